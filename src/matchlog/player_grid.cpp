#include "matchlog/player_grid.h"

#include <utility>

#include "platform/whole_number.h"

namespace matchlog {

PlayerGrid::PlayerGrid(std::vector<std::string> captions, int keyColumn,
                       std::vector<int> columnWidths)
    : keyColumn_(keyColumn), columnWidths_(std::move(columnWidths)) {
  const std::size_t columns = captions.size();
  rows_.push_back(std::move(captions));
  rows_.emplace_back(columns);
  columnWidths_.resize(columns, 25);
}

int PlayerGrid::appendRow() {
  if (rowCount() > 2 || !rows_[1][0].empty()) rows_.emplace_back(columnCount());
  return rowCount() - 1;
}

int PlayerGrid::findRow(std::string_view clientId) const {
  for (int row = 1; row < rowCount(); ++row) {
    if (rows_[row][keyColumn_] == clientId) return row;
  }
  return 0;
}

void PlayerGrid::removeRow(int row) {
  if (row < 1 || row >= rowCount()) return;
  if (rowCount() > 2) {
    if (row != rowCount() - 1) rows_[row] = std::move(rows_.back());
    rows_.pop_back();
  } else {
    for (std::string& cell : rows_[row]) cell.clear();
  }
}

void PlayerGrid::sortByTotal() {
  if (rowCount() < 3) return;
  std::vector<int> totals;
  totals.reserve(rows_.size());
  for (const auto& row : rows_) totals.push_back(platform::parseWholeNumber(row[1]).value_or(0));
  // Selection by the first highest value, as the grid always sorted: equal totals swap only
  // as the exchanges move them.
  for (int r = 1; r < rowCount() - 1; ++r) {
    int best = r;
    for (int candidate = r + 1; candidate < rowCount(); ++candidate) {
      if (totals[candidate] > totals[best]) best = candidate;
    }
    if (best != r) {
      std::swap(rows_[r], rows_[best]);
      std::swap(totals[r], totals[best]);
    }
  }
}

void PlayerGrid::clear() {
  rows_.resize(2);
  for (std::string& cell : rows_[1]) cell.clear();
}

}  // namespace matchlog
