#include "ui/grid_table_model.h"

#include <map>

#include "ui/text_decoding.h"

namespace ui {

GridTableModel::GridTableModel(matchlog::PlayerGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), rows_(grid.rowCount() - 1) {
  readKeys();
  grid_.setObserver(this);
}

GridTableModel::~GridTableModel() {
  grid_.setObserver(nullptr);
}

int GridTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : grid_.columnCount();
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  // Inside a removal the grid may already hold fewer rows than the views were told of.
  const int gridRow = index.row() + 1;
  if (gridRow >= grid_.rowCount()) return {};
  return shownText(grid_.cell(gridRow, index.column()));
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  if (section < 0 || section >= grid_.columnCount()) return {};
  return shownText(grid_.cell(0, section));
}

void GridTableModel::readKeys() {
  keys_.clear();
  for (int row = 1; row < grid_.rowCount(); ++row) keys_.push_back(grid_.keyOf(row));
}

void GridTableModel::rowsInserted(int first, int last) {
  beginInsertRows({}, first - 1, last - 1);
  for (int row = first; row <= last; ++row) {
    keys_.insert(keys_.begin() + (row - 1), grid_.keyOf(row));
  }
  rows_ += last - first + 1;
  endInsertRows();
}

void GridTableModel::rowChanged(int row) {
  keys_[row - 1] = grid_.keyOf(row);
  emit dataChanged(index(row - 1, 0), index(row - 1, grid_.columnCount() - 1));
}

void GridTableModel::rowsAboutToBeRemoved(int, int) {
  // Nothing yet: between this call and rowsRemoved the grid moves the last row's cells into
  // the place of the one taken out, which must reach the views as a change of that row after
  // the removal, not as a change of a neighbour in the middle of it.
}

void GridTableModel::rowsRemoved(int first, int last) {
  beginRemoveRows({}, first - 1, last - 1);
  keys_.erase(keys_.begin() + (first - 1), keys_.begin() + last);
  rows_ -= last - first + 1;
  endRemoveRows();
}

void GridTableModel::rowsReordered() {
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Each row goes where its key is now; of rows with equal keys the first goes to the first.
  std::multimap<std::string, int> newRows;
  for (int row = 0; row < rows_; ++row) newRows.emplace(grid_.keyOf(row + 1), row);
  std::vector<int> moved(rows_);
  for (int row = 0; row < rows_; ++row) {
    const auto found = newRows.lower_bound(keys_[row]);
    if (found == newRows.end() || found->first != keys_[row]) {
      moved[row] = row;
      continue;
    }
    moved[row] = found->second;
    newRows.erase(found);
  }
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& old : from) to.append(index(moved[old.row()], old.column()));
  changePersistentIndexList(from, to);
  readKeys();
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GridTableModel::gridReset() {
  beginResetModel();
  rows_ = grid_.rowCount() - 1;
  readKeys();
  endResetModel();
}

}  // namespace ui
