#include "matchlog/player_grid.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "lookup/short_hash.h"
#include "platform/whole_number.h"

namespace matchlog {
namespace {

std::uint64_t hashOf(std::string_view text) {
  return lookup::shortHash(text);
}

}  // namespace

PlayerGrid::PlayerGrid(std::vector<std::string> captions, int keyColumn)
    : columns_(static_cast<int>(captions.size())), keyColumn_(keyColumn) {
  appendBlankRow();
  stored_[order_[0]].text = std::move(captions);
  appendBlankRow();
}

void PlayerGrid::blank(Row& row) const {
  row.text.resize(columns_);
  for (std::string& text : row.text) text.clear();
  row.numbers.assign(columns_, 0);
  row.unformatted = 0;
}

void PlayerGrid::appendBlankRow() {
  // Rows taken out stay allocated past the count, for the next player who comes in.
  if (rowCount_ == static_cast<int>(stored_.size())) {
    stored_.emplace_back();
    order_.push_back(rowCount_);
    rowOf_.push_back(rowCount_);
    keyHashes_.push_back(0);
  }
  const int row = rowCount_++;
  const int stored = order_[row];
  blank(stored_[stored]);
  totals_.push_back(0);
  checkOrderAround(row);
  if (observer_ && row > 0) observer_->rowsInserted(row, row);
}

void PlayerGrid::checkOrderAround(int row) {
  if (row < 1) return;
  if (!ordered_) {
    // A second row that may be out of place leaves the order of the others unknown.
    if (row != outOfPlace_) outOfPlace_ = 0;
    return;
  }
  // One changed total keeps ordered rows ordered when it stays between its neighbours.
  const int last = rowCount() - 1;
  ordered_ = (row == 1 || totals_[row - 1] >= totals_[row]) &&
             (row == last || totals_[row] >= totals_[row + 1]);
  if (!ordered_) outOfPlace_ = row;
}

void PlayerGrid::place(int row, int stored) {
  order_[row] = stored;
  rowOf_[stored] = row;
}

void PlayerGrid::swapRows(int a, int b) {
  const int storedA = order_[a];
  place(a, order_[b]);
  place(b, storedA);
  std::swap(totals_[a], totals_[b]);
}

void PlayerGrid::indexKey(int stored) {
  const std::string& key = stored_[stored].text[keyColumn_];
  if (key.empty()) return;
  keyHashes_[stored] = hashOf(key);
  rowsByKey_.insert(keyHashes_[stored], stored);
}

void PlayerGrid::unindexKey(int stored) {
  if (!stored_[stored].text[keyColumn_].empty()) rowsByKey_.erase(keyHashes_[stored], stored);
}

std::string PlayerGrid::numberText(std::int32_t value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::string(digits, end);
}

void PlayerGrid::replaceCell(int row, int column, std::string_view text) {
  const int stored = order_[row];
  Row& r = stored_[stored];
  const bool key = column == keyColumn_ && row > 0;  // the header is no data row
  if (key) unindexKey(stored);
  r.text[column].assign(text);
  r.unformatted &= ~(std::uint64_t{1} << column);
  if (column == kTotalColumn) setTotal(row, platform::parseWholeNumber(text).value_or(0));
  if (key) indexKey(stored);
  if (row > 0) changed(row);
}

int PlayerGrid::appendRow() {
  if (rowCount() > 2 || !stored_[order_[1]].text[0].empty()) appendBlankRow();
  return rowCount() - 1;
}

int PlayerGrid::findRow(std::string_view clientId) const {
  if (clientId.empty()) {
    // Rows without a key, blank ones mostly, are not indexed: they are asked for seldom.
    for (int row = 1; row < rowCount(); ++row) {
      if (keyOf(row).empty()) return row;
    }
    return 0;
  }
  // Equal keys may be held by several rows; the first of them answers, as a scan would.
  int found = 0;
  rowsByKey_.forEach(hashOf(clientId), [&](int stored) {
    const int row = rowOf_[stored];
    if ((found == 0 || row < found) && keyOf(row) == clientId) {
      found = row;
    }
  });
  return found;
}

void PlayerGrid::removeRow(int row) {
  if (row < 1 || row >= rowCount()) return;
  const int stored = order_[row];
  unindexKey(stored);
  if (rowCount() > 2) {
    const int last = rowCount() - 1;
    // To a view the last row goes, and its cells take the place of the row taken out.
    if (observer_) observer_->rowsAboutToBeRemoved(last, last);
    // The last row moves up; the row taken out waits past the count to be used again.
    swapRows(row, last);
    --rowCount_;
    totals_.pop_back();
    // The row moved up may be out of place; it takes the number of the one taken out, which
    // may have been the row out of place.
    checkOrderAround(row < rowCount() ? row : rowCount() - 1);
    if (observer_) {
      observer_->rowsRemoved(last, last);
      if (row < last) observer_->rowChanged(row);
    }
  } else {
    blank(stored_[stored]);
    totals_[row] = 0;
    changed(row);
  }
}

void PlayerGrid::sortByTotal() {
  const int rows = rowCount();
  // Sorting rows already in order exchanges nothing; most updates leave them so.
  if (ordered_ || rows < 3) return;
  ordered_ = true;
  if (outOfPlace_ > 0) {
    if (placeOutOfPlaceRow(outOfPlace_) && observer_) observer_->rowsReordered();
    return;
  }
  bool exchanged = false;
  // Selection by the first highest value, as the grid always sorted: equal totals swap only
  // as the exchanges move them. A leading row that no later row beats stays where it is, so
  // the selection starts at the first row that some later row beats.
  int start = rows - 1;
  std::int32_t highestBelow = totals_[rows - 1];
  for (int r = rows - 2; r >= 1; --r) {
    if (totals_[r] < highestBelow) start = r;
    highestBelow = std::max(highestBelow, totals_[r]);
  }
  for (int r = start; r < rows - 1; ++r) {
    const int best = firstHighest(totals_.data(), r, rows);
    if (best != r) {
      swapRows(r, best);
      exchanged = true;
    }
  }
  if (exchanged && observer_) observer_->rowsReordered();
}

int PlayerGrid::firstHighest(const std::int32_t* totals, int first, int end) {
  // The highest, then the first row that holds it: two plain passes the compiler can run
  // several rows at a time, where one pass that keeps the best row's number cannot.
  std::int32_t highest = totals[first];
  for (int row = first + 1; row < end; ++row) highest = std::max(highest, totals[row]);
  int row = first;
  while (totals[row] != highest) ++row;
  return row;
}

bool PlayerGrid::placeOutOfPlaceRow(int row) {
  // The exchanges the selection above makes when every row but this one is in order, found
  // without its scans. A row that rose is exchanged with the first row above that it beats,
  // and the row then in its place with each later one that this beats, so that the first of
  // equal totals moves to their end. A row that fell goes down past each row that beats it.
  int first = row;
  while (first > 1 && totals_[first - 1] < totals_[row]) --first;
  for (int above = first; above < row; ++above) {
    if (totals_[above] < totals_[row]) swapRows(above, row);
  }
  if (first < row) return true;
  int at = row;
  for (; at + 1 < rowCount() && totals_[at + 1] > totals_[at]; ++at) swapRows(at, at + 1);
  return at > row;
}

void PlayerGrid::clear() {
  rowCount_ = 2;
  totals_.resize(2);
  blank(stored_[order_[1]]);
  totals_[1] = 0;
  rowsByKey_.clear();
  ordered_ = true;
  if (observer_) observer_->gridReset();
}

}  // namespace matchlog
