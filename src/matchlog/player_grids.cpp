#include "matchlog/player_grids.h"

#include <array>
#include <string>
#include <vector>

#include "matchlog/statistics_columns.h"

namespace matchlog {
namespace {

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
  const int row = grid->findRow(e.ClientId);
  if (row == 0) return false;
  fillRow(*grid, row, e, true);
  if (grid != &GridNoTeam) grid->sortByTotal();
  return true;
}

void PlayerGrids::RemoveFromGrid(const PlayerRecord& ref) {
  const int index = players_.DaddlerPosition(ref, false);
  if (index == 0) return;
  const DaddlerType& e = players_.entry(index);
  removeRow(e, e.Team);
  if (players_.statusChanged) players_.statusChanged();
}

void PlayerGrids::ClearGrids() {
  GridBlue.clear();
  GridRed.clear();
  GridNoTeam.clear();
  if (players_.statusChanged) players_.statusChanged();
}

void PlayerGrids::entryAdded(int index) {
  const DaddlerType& added = players_.entry(index);
  const int row = GridNoTeam.appendRow();
  GridNoTeam.setCell(row, 0, added.Name);
  GridNoTeam.setCell(row, 1, added.IP);
  GridNoTeam.setCell(row, 2, added.ClientId);
  GridNoTeam.setCell(row, 3, added.PlayerId);
}

void PlayerGrids::entryMovedTeam(int index, std::string_view oldTeam) {
  const DaddlerType& moved = players_.entry(index);
  removeRow(moved, oldTeam);
  if (PlayerGrid* grid = gridOfTeam(moved.Team)) fillRow(*grid, grid->appendRow(), moved, false);
}

void PlayerGrids::entryRemoved(int index) {
  const DaddlerType& e = players_.entry(index);
  removeRow(e, e.Team);
}

void PlayerGrids::removeRow(const DaddlerType& e, std::string_view team) {
  if (PlayerGrid* grid = gridOfTeam(team)) {
    if (const int row = grid->findRow(e.ClientId); row > 0) grid->removeRow(row);
  }
}

void PlayerGrids::setUpkeep(Upkeep upkeep) {
  const bool refill = upkeep == Upkeep::Whole && upkeep_ != Upkeep::Whole;
  upkeep_ = upkeep;
  if (!refill) return;
  for (int index = 1; index <= players_.DaddlerCount(); ++index) UpdateGrid(index);
}

void PlayerGrids::fillRow(PlayerGrid& grid, int row, const DaddlerType& e, bool keyHeld) {
  if (upkeep_ == Upkeep::MembersOnly) {
    // What finds and counts the row: the name marks it used, the client id is its key.
    grid.setCell(row, 0, e.Name);
    if (!keyHeld) grid.setCell(row, grid.keyColumn(), e.ClientId);
    return;
  }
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
