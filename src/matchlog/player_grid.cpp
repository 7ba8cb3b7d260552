#include "matchlog/player_grid.h"

#include <charconv>
#include <utility>

#include "platform/short_hash.h"
#include "platform/whole_number.h"

namespace matchlog {
namespace {

std::uint64_t hashOf(std::string_view text) {
  return platform::shortHash(text);
}

}  // namespace

PlayerGrid::PlayerGrid(std::vector<std::string> captions, int keyColumn,
                       std::vector<int> columnWidths)
    : columns_(static_cast<int>(captions.size())),
      keyColumn_(keyColumn),
      columnWidths_(std::move(columnWidths)) {
  Row header = blankRow();
  header.text = std::move(captions);
  rows_.push_back(std::move(header));
  rows_.push_back(blankRow());
  columnWidths_.resize(columns_, 25);
}

PlayerGrid::Row PlayerGrid::blankRow() const {
  Row row;
  row.text.resize(columns_);
  row.numbers.resize(columns_);
  row.keyHash = hashOf({});
  return row;
}

void PlayerGrid::formatCell(int row, int column) const {
  Row& r = rows_[row];
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, r.numbers[column]).ptr;
  r.text[column].assign(digits, end);
  r.unformatted &= ~(std::uint64_t{1} << column);
}

void PlayerGrid::setCell(int row, int column, std::string_view text) {
  Row& r = rows_[row];
  const std::uint64_t bit = std::uint64_t{1} << column;
  // A row is rewritten whole at every update; most of its texts are as they were.
  if (!(r.unformatted & bit) && r.text[column] == text) return;
  r.text[column].assign(text);
  r.unformatted &= ~bit;
  if (column == kTotalColumn) r.total = platform::parseWholeNumber(text).value_or(0);
  if (column == keyColumn_) r.keyHash = hashOf(text);
}

int PlayerGrid::appendRow() {
  if (rowCount() > 2 || !cell(1, 0).empty()) rows_.push_back(blankRow());
  return rowCount() - 1;
}

int PlayerGrid::findRow(std::string_view clientId) const {
  const std::uint64_t hash = hashOf(clientId);
  for (int row = 1; row < rowCount(); ++row) {
    if (rows_[row].keyHash == hash && cell(row, keyColumn_) == clientId) return row;
  }
  return 0;
}

void PlayerGrid::removeRow(int row) {
  if (row < 1 || row >= rowCount()) return;
  if (rowCount() > 2) {
    if (row != rowCount() - 1) rows_[row] = std::move(rows_.back());
    rows_.pop_back();
  } else {
    rows_[row] = blankRow();
  }
}

void PlayerGrid::sortByTotal() {
  if (rowCount() < 3) return;
  // Sorting rows already in order exchanges nothing; most updates leave them so.
  bool ordered = true;
  for (int r = 2; r < rowCount() && ordered; ++r) ordered = rows_[r - 1].total >= rows_[r].total;
  if (ordered) return;
  // Selection by the first highest value, as the grid always sorted: equal totals swap only
  // as the exchanges move them.
  for (int r = 1; r < rowCount() - 1; ++r) {
    int best = r;
    for (int candidate = r + 1; candidate < rowCount(); ++candidate) {
      if (rows_[candidate].total > rows_[best].total) best = candidate;
    }
    if (best != r) std::swap(rows_[r], rows_[best]);
  }
}

void PlayerGrid::clear() {
  rows_.resize(2);
  rows_[1] = blankRow();
}

}  // namespace matchlog
