// One player grid as a model: a header row of captions and data rows of text cells, found by
// the client id in the key column. A grid always has at least one data row; an empty grid's
// single data row is blank.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hashed_rows.h"

namespace matchlog {

class PlayerGrid {
 public:
  PlayerGrid(std::vector<std::string> captions, int keyColumn, std::vector<int> columnWidths);

  // Rows include the header row 0.
  int rowCount() const { return rowCount_; }
  int columnCount() const { return columns_; }
  int keyColumn() const { return keyColumn_; }
  const std::string& cell(int row, int column) const {
    const Row& r = rows_[row];
    if (r.unformatted & (std::uint64_t{1} << column)) formatCell(row, column);
    return r.text[column];
  }
  void setCell(int row, int column, std::string_view text) {
    // A row is rewritten whole at every update; most of its texts are as they were.
    const Row& r = rows_[row];
    if (!(r.unformatted & (std::uint64_t{1} << column)) && r.text[column] == text) return;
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

  // Plain values for the settings file; the view applies them.
  std::vector<int>& columnWidths() { return columnWidths_; }
  const std::vector<int>& columnWidths() const { return columnWidths_; }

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
  void formatCell(int row, int column) const;
  void replaceCell(int row, int column, std::string_view text);
  void setTotal(int row, std::int32_t total);
  void checkOrderAround(int row);

  int columns_;
  mutable std::vector<Row> rows_;  // the first rowCount_ are the grid's
  int rowCount_ = 0;
  // Beside the rows, packed, since every sort scans them: the number in column 1 of each row
  // and a hash of its key column; and the data rows by that hash.
  std::vector<std::int32_t> totals_;
  std::vector<std::uint64_t> keyHashes_;
  platform::HashedRows rowsByKey_;
  bool ordered_ = true;  // the data rows' totals never rise from one row to the next
  int keyColumn_;
  std::vector<int> columnWidths_;
};

// Players in a grid: its data rows, none when the first one holds no client id.
inline int playersIn(const PlayerGrid& grid) {
  if (grid.cell(1, grid.keyColumn()).empty()) return 0;
  return grid.rowCount() - 1;
}

}  // namespace matchlog
