// The three player grids, the visible copy of the player table: team 1, team 2 and the
// observers. They follow the table's events and keep the rules of the grids: a new player's row
// reuses a blank first row, a removed row takes the last one's cells, team grids are ordered by
// total after every update.
//
// Where nothing shows the grids (the headless program, a replay that does not print them), they
// keep no rows, only which entry each one lists, which is all their counts need: a grid's upkeep
// is most of what an update of the table costs.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "matchlog/player_grid.h"
#include "matchlog/player_table.h"

namespace matchlog {

class PlayerGrids final : public PlayerTableObserver {
 public:
  explicit PlayerGrids(PlayerTable& players);

  PlayerGrid GridBlue;
  PlayerGrid GridRed;
  PlayerGrid GridNoTeam;

  // The grid of a team text, or nullptr for a text that names none.
  PlayerGrid* gridOfTeam(std::string_view team);
  // Writes the entry into its row of its team's grid; false when it has none.
  bool UpdateGrid(int index);
  void RemoveFromGrid(const PlayerRecord& ref);
  void ClearGrids();
  // The players one of the three grids lists, in either upkeep.
  int playersIn(const PlayerGrid& grid) const;

  // Whole grids: every cell and the order by total (the default). Members only: the grids keep
  // their blank row and count the entries each one lists. Best chosen before the first event;
  // a change later fills the rows from the lists, or the lists from the rows.
  enum class Upkeep { Whole, MembersOnly };
  void setUpkeep(Upkeep upkeep);
  Upkeep upkeep() const { return upkeep_; }

  // The table's events.
  void entryAdded(int index) override;
  void entryChanged(int index) override {
    if (upkeep_ == Upkeep::Whole) UpdateGrid(index);
  }
  void entryMovedTeam(int index, std::string_view oldTeam) override;
  void entryRemoved(int index) override;
  // No entry is left for a row to show.
  void tableReset() override { clearRows(); }
  void tableSorted(std::span<const int> previousIndex) override;

 private:
  static constexpr std::int8_t kNotListed = -1;

  // keyHeld: the row was found by the entry's client id, which its key cell holds already.
  void fillRow(PlayerGrid& grid, int row, const DaddlerType& entry, bool keyHeld);
  // Takes the entry out of the grid of team, in either upkeep.
  void removeRow(int index, std::string_view team);
  void clearRows();
  // The grid's place in all(), or kNotListed for none.
  std::int8_t numberOf(const PlayerGrid* grid) const;
  std::array<PlayerGrid*, 3> all() { return {&GridBlue, &GridRed, &GridNoTeam}; }
  // Members only.
  void list(int index, const PlayerGrid* grid);
  void unlist(int index);

  PlayerTable& players_;
  Upkeep upkeep_ = Upkeep::Whole;
  // Members only: by entry index, the number of the grid that lists it; and each grid's count.
  std::vector<std::int8_t> listedIn_ = {kNotListed};
  std::array<int, 3> listed_ = {};
};

}  // namespace matchlog
