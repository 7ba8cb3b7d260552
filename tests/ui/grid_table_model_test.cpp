/*
 * Checks that a Qt table model over a player grid shows the same cells as the grid and announces
 * each change correctly. The grid is the owner of the data and is changed directly; the model is
 * attached to it by its constructor and must follow without being told by the test. Grid row 0
 * holds the captions, so model row 0 is grid row 1, and that shift runs through the comparisons.
 * Fixed cases cover captions, the empty grid, the model's end and sorting, and a random run with a
 * fixed seed mixes the changes.
 */
#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "matchlog/player_grid.h"
#include "ui/grid_table_model.h"
#include "ui/text_decoding.h"

namespace {

// The position of "CID" in the captions that the tests below pass to the grid.
constexpr int kKeyColumn = 2;

// The model shows exactly the grid's data rows, cell by cell.
void compareWithGrid(const ui::GridTableModel& model, const matchlog::PlayerGrid& grid) {
  // A failed QCOMPARE leaves this helper but not its caller, so a caller with more steps has to
  // ask currentTestFailed() itself.
  QCOMPARE(model.rowCount(), grid.rowCount() - 1);
  QCOMPARE(model.columnCount(), grid.columnCount());
  for (int row = 0; row < model.rowCount(); ++row) {
    for (int column = 0; column < model.columnCount(); ++column) {
      QCOMPARE(model.data(model.index(row, column)).toString(),
               ui::shownText(grid.cell(row + 1, column)));
    }
  }
}

}  // namespace

class GridTableModelTest : public QObject {
  Q_OBJECT
 private slots:
  void header_captions_are_the_grids_row_0() {
    matchlog::PlayerGrid grid({"Name", "TOT", "CID", "J\xf6rg"}, kKeyColumn);
    ui::GridTableModel model(grid);
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("Name"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString("CID"));
    // The grid holds the Latin-1 byte f6, and the model has to give the same letter decoded,
    // written here as UTF-8 c3 b6.
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QString::fromUtf8("J\xc3\xb6rg"));
    QVERIFY(!model.headerData(4, Qt::Horizontal).isValid());
  }

  void an_empty_grid_shows_its_blank_row() {
    matchlog::PlayerGrid grid({"Name", "TOT", "CID"}, kKeyColumn);
    ui::GridTableModel model(grid);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QString());
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);  // a table: no children
  }

  void a_model_that_goes_leaves_its_grid() {
    matchlog::PlayerGrid grid({"Name", "TOT", "CID"}, kKeyColumn);
    { ui::GridTableModel model(grid); }
    // Told to nobody: a model still registered would be reached after its end.
    grid.setCell(grid.appendRow(), 0, "Alpha");
    grid.setCell(grid.appendRow(), 0, "Beta");
    grid.removeRow(1);
    grid.clear();
    // Even after clear the grid counts two rows: the captions and one blank row.
    QCOMPARE(grid.rowCount(), 2);
  }

  // Appends, updates with sorts, key rewrites, removals and clears, with few keys and totals so
  // that ties, repeated and empty keys occur; a model tester checks every notification.
  void follows_the_grid_through_any_mix_of_changes() {
    // The seed is fixed and mt19937 is defined by the C++ standard, so a round and step reported
    // as failing come up again on the next run.
    std::mt19937 random(4417);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 40; ++round) {
      matchlog::PlayerGrid grid({"Name", "TOT", "CID", "PID"}, kKeyColumn);
      ui::GridTableModel model(grid);
      // Fatal ends the program at the first notification that breaks the model rules, close to the
      // change that caused it.
      QAbstractItemModelTester tester(&model,
                                      QAbstractItemModelTester::FailureReportingMode::Fatal);
      for (int step = 0; step < 80; ++step) {
        // About one key in 13 is empty and the others are "0" to "11", so 80 steps repeat keys
        // often.
        const std::string key = pick(13) == 0 ? std::string() : std::to_string(pick(12));
        const int row = grid.findRow(key);
        // Of 24 values, 0 clears, 1 rewrites a key, 2 to 8 append, 9 to 13 remove and 14 to 23
        // update and sort.
        const int action = pick(24);
        if (action == 0) {
          grid.clear();
        } else if (action == 1) {
          if (row > 0) grid.setCell(row, kKeyColumn, std::to_string(pick(12)));
        } else if (action < 9) {
          const int added = grid.appendRow();
          grid.setCell(added, 0, "name \xe9" + key);  // Latin-1, as an older client sends
          grid.setCell(added, kKeyColumn, key);
          grid.setNumbers(added, 1, std::vector<std::int32_t>{pick(5) - 1});
          grid.setCell(added, 3, std::to_string(step));
        } else if (action < 14) {
          if (row > 0) grid.removeRow(row);
        } else if (row > 0) {
          // Totals run from -1 to 5, so ties are common when the sort follows.
          grid.setNumbers(row, 1, std::vector<std::int32_t>{pick(7) - 1});
          grid.sortByTotal();
        }
        compareWithGrid(model, grid);
        if (QTest::currentTestFailed()) {
          QFAIL(qPrintable(QString("round %1 step %2").arg(round).arg(step)));
        }
      }
    }
  }

  // A selection stays with its player when a sort moves the rows.
  void a_sort_carries_persistent_indexes_to_the_rows_moved() {
    matchlog::PlayerGrid grid({"Name", "TOT", "CID"}, kKeyColumn);
    ui::GridTableModel model(grid);
    for (const char* id : {"a", "b", "c", "d"}) {
      // The first append takes over the blank row, so a to d land in grid rows 1 to 4.
      const int row = grid.appendRow();
      grid.setCell(row, 0, std::string("name ") + id);
      grid.setCell(row, kKeyColumn, id);
    }
    std::vector<QPersistentModelIndex> held;
    for (int row = 0; row < 4; ++row) held.emplace_back(model.index(row, 0));
    QSignalSpy layoutChanged(&model, &QAbstractItemModel::layoutChanged);
    grid.setNumbers(4, 1, std::vector<std::int32_t>{9});  // d goes first
    grid.setNumbers(2, 1, std::vector<std::int32_t>{5});  // then b
    grid.sortByTotal();
    QVERIFY(layoutChanged.count() >= 1);
    const QStringList names{"name a", "name b", "name c", "name d"};
    for (int i = 0; i < 4; ++i) {
      QVERIFY(held[i].isValid());
      // Each held index was made for one player and must still show that name, wherever the sort
      // has put the row.
      QCOMPARE(held[i].data().toString(), names[i]);
    }
    QCOMPARE(model.data(model.index(0, 0)).toString(), QString("name d"));
  }
};

QTEST_MAIN(GridTableModelTest)
#include "grid_table_model_test.moc"
