// One player grid as a model: a header row of captions and data rows of text cells, found by
// the client id in the key column. A grid always has at least one data row; an empty grid's
// single data row is blank. A view follows it through its notifications alone.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lookup/hashed_rows.h"
#include "lookup/short_hash.h"

namespace matchlog {

// What a view of a grid is told. Rows are grid rows, the header being row 0. Each call comes
// after the change it reports, except rowsAboutToBeRemoved, which comes before it, while the
// rows can still be read.
class GridObserver {
 public:
  virtual ~GridObserver() = default;
  virtual void rowsInserted(int first, int last) = 0;
  virtual void rowChanged(int row) = 0;
  virtual void rowsAboutToBeRemoved(int first, int last) = 0;
  virtual void rowsRemoved(int first, int last) = 0;
  // The data rows changed places: any row may now show another player.
  virtual void rowsReordered() = 0;
  // Back to the header and one blank data row.
  virtual void gridReset() = 0;
};

class PlayerGrid {
 public:
  PlayerGrid(std::vector<std::string> captions, int keyColumn);

  // Rows include the header row 0.
  int rowCount() const { return rowCount_; }
  int columnCount() const { return columns_; }
  int keyColumn() const { return keyColumn_; }
  // A number cell's text is made as it is read; reading changes nothing.
  std::string cell(int row, int column) const {
    const Row& r = stored_[order_[row]];
    if (r.unformatted & (std::uint64_t{1} << column)) return numberText(r.numbers[column]);
    return r.text[column];
  }
  // The key cell, which is never a number.
  const std::string& keyOf(int row) const { return stored_[order_[row]].text[keyColumn_]; }
  void setCell(int row, int column, std::string_view text) {
    // A row is rewritten whole at every update; most of its texts are as they were.
    const Row& r = stored_[order_[row]];
    const bool formatted = !(r.unformatted & (std::uint64_t{1} << column));
    if (formatted && r.text[column] == text) return;
    replaceCell(row, column, text);
  }
  // Number cells from firstColumn on, none of them the key column. Their texts are made only
  // when a cell is read, since most updates of a row are never looked at before the next one.
  void setNumbers(int row, int firstColumn, std::span<const std::int32_t> values);

  // The row a new player's cells go into: a blank first data row is reused, otherwise a row is
  // appended.
  int appendRow();
  // The first data row whose key column holds clientId, or 0 when none does.
  int findRow(std::string_view clientId) const;
  // Takes a data row out: the last row moves into its place; the single data row is blanked.
  void removeRow(int row);
  // Orders the data rows by the number in column 1, highest first.
  void sortByTotal();
  // Back to the header and one blank data row.
  void clear();

  // The one view told of every change, or none.
  void setObserver(GridObserver* observer) { observer_ = observer; }

 private:
  struct Row {
    std::vector<std::string> text;
    std::vector<std::int32_t> numbers;
    std::uint64_t unformatted = 0;  // columns whose text still has to be made from numbers
  };
  static constexpr int kTotalColumn = 1;
  void blank(Row& row) const;
  void appendBlankRow();
  void swapRows(int a, int b);
  void place(int row, int stored);
  void indexKey(int stored);
  void unindexKey(int stored);
  static std::string numberText(std::int32_t value);
  void changed(int row) {
    if (observer_) observer_->rowChanged(row);
  }
  void replaceCell(int row, int column, std::string_view text);
  void setTotal(int row, std::int32_t total);
  void checkOrderAround(int row);
  // Whether any row moved.
  bool placeOutOfPlaceRow(int row);
  // The first of the rows from first to before end with the highest total.
  static int firstHighest(const std::int32_t* totals, int first, int end);

  int columns_;
  // The cells stay where they are stored; a grid row names its stored row, so that the sort
  // and a removal move two numbers instead of two rows and leave the key index alone.
  std::vector<Row> stored_;
  std::vector<int> order_;  // the stored row of each grid row; past rowCount_ the spare ones
  std::vector<int> rowOf_;  // the grid row of each stored row
  int rowCount_ = 0;
  // By grid row, packed, since every sort scans them: the number in column 1.
  std::vector<std::int32_t> totals_;
  // By stored row: a hash of the key column; and the stored data rows that have a key by it.
  std::vector<std::uint64_t> keyHashes_;
  lookup::HashedRows rowsByKey_;
  bool ordered_ = true;  // the data rows' totals never rise from one row to the next
  int outOfPlace_ = 0;   // when not ordered: the only row that may be out of order, or 0
  int keyColumn_;
  GridObserver* observer_ = nullptr;
};

// Inline, so that a row's fixed set of numbers is copied without a call.
inline void PlayerGrid::setNumbers(int row, int firstColumn, std::span<const std::int32_t> values) {
  Row& r = stored_[order_[row]];
  std::copy(values.begin(), values.end(), r.numbers.begin() + firstColumn);
  r.unformatted |= ((std::uint64_t{1} << values.size()) - 1) << firstColumn;
  if (firstColumn <= kTotalColumn && kTotalColumn < firstColumn + int(values.size())) {
    setTotal(row, values[kTotalColumn - firstColumn]);
  }
  changed(row);
}

inline void PlayerGrid::setTotal(int row, std::int32_t total) {
  if (totals_[row] == total) return;
  totals_[row] = total;
  checkOrderAround(row);
}

// Players in a grid: its data rows, none when the first one holds no client id.
inline int playersIn(const PlayerGrid& grid) {
  if (grid.keyOf(1).empty()) return 0;
  return grid.rowCount() - 1;
}

}  // namespace matchlog
