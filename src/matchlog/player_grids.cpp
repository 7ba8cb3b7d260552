/*
 * Mirrors the player table into three grids by reacting to the table's events. The team text picks
 * the grid, and in whole upkeep the client id finds the row, so sorting rows or entries breaks no
 * link. In members-only upkeep the events change just listedIn_, which runs parallel to the
 * table's entries, and the counts in listed_. That list has to follow each addition, removal and
 * sort of the table, or later events would touch the wrong entry.
 */
#include "matchlog/player_grids.h"

#include <array>
#include <string>
#include <vector>

#include "matchlog/statistics_columns.h"

namespace matchlog {
namespace {

// Gives 20 captions: the name at 0, the statistics at 1 to 16, then IP, CID and PID at 17 to 19,
// in step with the kTeam...Column constants that fillRow() writes by.
std::vector<std::string> teamCaptions() {
  std::vector<std::string> captions{"Name"};
  for (const StatisticsColumn& column : kStatisticsColumns) captions.emplace_back(column.caption);
  for (const char* caption : {"IP", "CID", "PID"}) captions.emplace_back(caption);
  return captions;
}

constexpr int kObserverKeyColumn = 2;

}  // namespace

PlayerGrids::PlayerGrids(PlayerTable& players)
    : GridBlue(teamCaptions(), kTeamKeyColumn),
      GridRed(teamCaptions(), kTeamKeyColumn),
      GridNoTeam({"Name", "IP", "CID", "PID"}, kObserverKeyColumn),
      players_(players) {}

PlayerGrid* PlayerGrids::gridOfTeam(std::string_view team) {
  if (team.empty()) return &GridNoTeam;
  if (team.size() > 1) return nullptr;
  switch (team[0]) {
    case '1': return &GridBlue;
    case '2': return &GridRed;
    case '0': return &GridNoTeam;
    default: return nullptr;
  }
}

bool PlayerGrids::UpdateGrid(int index) {
  if (index <= 0 || index > players_.DaddlerCount()) return false;
  const DaddlerType& e = players_.entry(index);
  PlayerGrid* grid = gridOfTeam(e.Team);
  if (!grid) return false;
  // There is no row to write here, so the answer is whether the entry is listed in its team's
  // grid.
  if (upkeep_ == Upkeep::MembersOnly) return listedIn_[index] == numberOf(grid);
  const int row = grid->findRow(e.ClientId);
  if (row == 0) return false;
  fillRow(*grid, row, e, true);
  // Sorting may move the row just written, so row must not be used after this.
  if (grid != &GridNoTeam) grid->sortByTotal();
  return true;
}

void PlayerGrids::RemoveFromGrid(const PlayerRecord& ref) {
  const int index = players_.DaddlerPosition(ref, false);
  if (index == 0) return;
  removeRow(index, players_.entry(index).Team);
  if (players_.statusChanged) players_.statusChanged();
}

void PlayerGrids::ClearGrids() {
  clearRows();
  if (players_.statusChanged) players_.statusChanged();
}

void PlayerGrids::clearRows() {
  for (PlayerGrid* grid : all()) grid->clear();
  // Slot 0 stands for the table's placeholder entry, hence one slot more than players. On a full
  // reset the table has already shrunk, which leaves just that slot.
  listedIn_.assign(players_.DaddlerCount() + 1, kNotListed);
  listed_ = {};
}

int PlayerGrids::playersIn(const PlayerGrid& grid) const {
  if (upkeep_ == Upkeep::Whole) return matchlog::playersIn(grid);
  const std::int8_t number = numberOf(&grid);
  return number == kNotListed ? 0 : listed_[number];
}

std::int8_t PlayerGrids::numberOf(const PlayerGrid* grid) const {
  if (grid == &GridBlue) return 0;
  if (grid == &GridRed) return 1;
  if (grid == &GridNoTeam) return 2;
  return kNotListed;
}

void PlayerGrids::list(int index, const PlayerGrid* grid) {
  if (listedIn_.size() <= static_cast<std::size_t>(index)) listedIn_.resize(index + 1, kNotListed);
  // An entry counts in one grid at a time, so its old listing is taken back first.
  unlist(index);
  listedIn_[index] = numberOf(grid);
  if (listedIn_[index] != kNotListed) ++listed_[listedIn_[index]];
}

void PlayerGrids::unlist(int index) {
  std::int8_t& number = listedIn_[index];
  if (number != kNotListed) --listed_[number];
  number = kNotListed;
}

void PlayerGrids::entryAdded(int index) {
  // A new entry has no team yet, and gridOfTeam() maps an empty team to this same grid, so a later
  // move finds the entry there.
  if (upkeep_ == Upkeep::MembersOnly) return list(index, &GridNoTeam);
  const DaddlerType& added = players_.entry(index);
  const int row = GridNoTeam.appendRow();
  GridNoTeam.setCell(row, 0, added.Name);
  GridNoTeam.setCell(row, 1, added.IP);
  GridNoTeam.setCell(row, 2, added.ClientId);
  GridNoTeam.setCell(row, 3, added.PlayerId);
}

void PlayerGrids::entryMovedTeam(int index, std::string_view oldTeam) {
  // The entry already carries its new team, so its old row can be found only through oldTeam.
  removeRow(index, oldTeam);
  const DaddlerType& moved = players_.entry(index);
  PlayerGrid* grid = gridOfTeam(moved.Team);
  if (!grid) return;
  if (upkeep_ == Upkeep::MembersOnly) return list(index, grid);
  fillRow(*grid, grid->appendRow(), moved, false);
}

void PlayerGrids::entryRemoved(int index) {
  removeRow(index, players_.entry(index).Team);
  if (upkeep_ == Upkeep::MembersOnly) {
    // The table moves its last entry into the place of the one taken out.
    listedIn_[index] = listedIn_.back();
    // With five entries and entry 2 removed, slot 5's value now sits in slot 2 and the spare slot
    // goes.
    listedIn_.pop_back();
  }
}

void PlayerGrids::tableSorted(std::span<const int> previousIndex) {
  if (upkeep_ == Upkeep::Whole) return;  // rows are found by client id, not by entry
  // Slots are overwritten in turn, so the old values are read from a copy: with previousIndex {0,
  // 3, 1, 2}, slot 3 needs old slot 2 after slot 2 has changed. The counts stay, as no entry
  // changes grid.
  const std::vector<std::int8_t> before = listedIn_;
  for (std::size_t index = 1; index < previousIndex.size(); ++index) {
    listedIn_[index] = before[previousIndex[index]];
  }
}

void PlayerGrids::removeRow(int index, std::string_view team) {
  PlayerGrid* grid = gridOfTeam(team);
  if (!grid) return;
  if (upkeep_ == Upkeep::MembersOnly) {
    // After clearRows() an entry may be listed nowhere; the test keeps the count from being
    // lowered for it.
    if (listedIn_[index] == numberOf(grid)) unlist(index);
    return;
  }
  if (const int row = grid->findRow(players_.entry(index).ClientId); row > 0) {
    grid->removeRow(row);
  }
}

void PlayerGrids::setUpkeep(Upkeep upkeep) {
  if (upkeep == upkeep_) return;
  const int count = players_.DaddlerCount();
  if (upkeep == Upkeep::MembersOnly) {
    // The lists from the rows, which then give back their room.
    listedIn_.assign(count + 1, kNotListed);
    listed_ = {};
    upkeep_ = upkeep;
    for (int index = 1; index <= count; ++index) {
      for (PlayerGrid* grid : all()) {
        if (grid->findRow(players_.entry(index).ClientId) > 0) list(index, grid);
      }
    }
    for (PlayerGrid* grid : all()) grid->clear();
    return;
  }
  upkeep_ = upkeep;
  for (int index = 1; index <= count; ++index) {
    if (listedIn_[index] == kNotListed) continue;
    PlayerGrid& grid = *all()[listedIn_[index]];
    fillRow(grid, grid.appendRow(), players_.entry(index), false);
  }
  GridBlue.sortByTotal();
  GridRed.sortByTotal();
  listedIn_.assign(1, kNotListed);
  listed_ = {};
}

void PlayerGrids::fillRow(PlayerGrid& grid, int row, const DaddlerType& e, bool keyHeld) {
  if (&grid == &GridNoTeam) {
    grid.setCell(row, 0, e.Name);
    grid.setCell(row, 1, e.IP);
    if (!keyHeld) grid.setCell(row, 2, e.ClientId);
    grid.setCell(row, 3, e.PlayerId);
    return;
  }
  std::array<std::int32_t, kStatisticsColumns.size()> numbers;
  for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = kStatisticsColumns[i].of(e);
  grid.setCell(row, 0, e.Name);
  grid.setNumbers(row, kFirstStatisticsGridColumn, numbers);
  grid.setCell(row, kTeamIpColumn, e.IP);
  if (!keyHeld) grid.setCell(row, kTeamKeyColumn, e.ClientId);
  grid.setCell(row, kTeamPlayerIdColumn, e.PlayerId);
}

}  // namespace matchlog
