// The three player grids, the visible copy of the player table: team 1, team 2 and the
// observers. They follow the table's events and keep the rules of the grids: a new player's row
// reuses a blank first row, a removed row takes the last one's cells, team grids are ordered by
// total after every update.
//
// Where nothing shows the grids (the headless program, a replay that does not print them), they
// keep only which players each one holds, which is all their counts need: a grid's upkeep is
// most of what an update of the table costs.
#pragma once

#include <string_view>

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

  // Whole grids: every cell and the order by total (the default). Members only: each grid holds
  // the right players under their names and client ids, their other cells and order go stale.
  // Choose before the first event; turning whole upkeep on later refills and sorts the rows.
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

 private:
  // keyHeld: the row was found by the entry's client id, which its key cell holds already.
  void fillRow(PlayerGrid& grid, int row, const DaddlerType& entry, bool keyHeld);
  void removeRow(const DaddlerType& entry, std::string_view team);

  PlayerTable& players_;
  Upkeep upkeep_ = Upkeep::Whole;
};

}  // namespace matchlog
