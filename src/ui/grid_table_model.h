// One player grid as a Qt table model: the grid's data rows as rows, its header row as the
// column captions. It follows the grid through the grid's notifications alone and reads every
// cell from the grid as it is asked.
#pragma once

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "matchlog/player_grid.h"

namespace ui {

// The grid must outlive the model; the model is the grid's one observer while it lives.
class GridTableModel final : public QAbstractTableModel, private matchlog::GridObserver {
  Q_OBJECT

 public:
  explicit GridTableModel(matchlog::PlayerGrid& grid, QObject* parent = nullptr);
  ~GridTableModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  // The grid tells of a change after it is made, so the model keeps the row count its
  // views were last told of, and each data row's key, to carry selections through a sort.
  void rowsInserted(int first, int last) override;
  void rowChanged(int row) override;
  void rowsAboutToBeRemoved(int first, int last) override;
  void rowsRemoved(int first, int last) override;
  void rowsReordered() override;
  void gridReset() override;

  void readKeys();

  matchlog::PlayerGrid& grid_;
  int rows_;
  std::vector<std::string> keys_;  // by model row
};

}  // namespace ui
