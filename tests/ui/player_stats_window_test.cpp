/*
 * Checks the window with the three player grids on its own, without a whole program around it. A
 * change in the player table goes to the grids as its observer, and the window's views show the
 * models of those grids. Column widths go both ways: the stored settings give the first widths,
 * and a resized column is written back to them. Captions come from a function that is asked again
 * when refreshCaptions is called. Box placement is tested first as plain arithmetic and then on a
 * shown window.
 */
#include <QApplication>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <array>
#include <string>
#include <vector>

#include "config/stored_settings.h"
#include "matchlog/player_grids.h"
#include "matchlog/player_table.h"
#include "matchlog/server_picture.h"
#include "player_refs.h"
#include "ui/player_stats_window.h"

namespace {

// The order of the members matters, because each is built from those above it: the table from the
// server picture, the grids from the table, the window from the grids, names and settings. They
// are destroyed in reverse, so the window goes first.
struct Fixture {
  matchlog::ServerPicture server;
  matchlog::PlayerTable players{server};
  matchlog::PlayerGrids grids{players};
  config::StoredSettings settings;
  std::array<std::string, 3> names{"Observer", "Storm", "Inferno"};  // by team number
  // The function reads the names at each call, so a test can change them after the window has been
  // built.
  ui::PlayerStatsWindow window{grids, [this](int team) { return names[team]; }, settings.gridBlue,
                               settings.gridRed, settings.gridNoTeam};
  // This connects the table to the grids; it is how a team change made on the table reaches the
  // rows on screen.
  Fixture() { players.setObserver(&grids); }
};

// Each view is a direct child of its group box. If another widget came between them, the cast
// would give null.
QGroupBox* boxOf(QTableView* view) {
  return qobject_cast<QGroupBox*>(view->parentWidget());
}

QString nameInRow(QTableView* view, int row) {
  return view->model()->index(row, 0).data().toString();
}

}  // namespace

class PlayerStatsWindowTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt runs the test of the same name once for each row. At 642 by 300 a team box is 38% wide,
  // 243.96 or 244; red starts at 3 + 244 + 5 = 252 and the observers at 252 + 244 + 5 = 501. They
  // get what is left less 5, 642 - 501 - 5 = 136, and the height is 300 - 8 = 292.
  void boxes_follow_the_panel_size_data() {
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<QRect>("blue");
    QTest::addColumn<QRect>("red");
    QTest::addColumn<QRect>("observers");
    QTest::newRow("stored size") << QSize(642, 300) << QRect(3, 2, 244, 292)
                                 << QRect(252, 2, 244, 292) << QRect(501, 2, 136, 292);
    QTest::newRow("wide") << QSize(1000, 600) << QRect(3, 2, 380, 592) << QRect(388, 2, 380, 592)
                          << QRect(773, 2, 222, 592);
    // 38% of 25 is 9.5 and rounds up; the observers' box has no width left.
    QTest::newRow("half a pixel") << QSize(25, 20) << QRect(3, 2, 10, 12) << QRect(18, 2, 10, 12)
                                  << QRect(33, 2, 0, 12);
    // Widths and heights that would be negative are held at 0, while the left edges still move on
    // by the gap of 5.
    QTest::newRow("nothing") << QSize(0, 0) << QRect(3, 2, 0, 0) << QRect(8, 2, 0, 0)
                             << QRect(13, 2, 0, 0);
  }
  void boxes_follow_the_panel_size() {
    QFETCH(QSize, panel);
    QFETCH(QRect, blue);
    QFETCH(QRect, red);
    QFETCH(QRect, observers);
    const ui::GridBoxes boxes = ui::layOutGridBoxes(panel.width(), panel.height());
    QCOMPARE(boxes.blue, blue);
    QCOMPARE(boxes.red, red);
    QCOMPARE(boxes.observers, observers);
  }

  void a_resized_window_places_its_boxes_by_the_rule() {
    Fixture f;
    f.window.resize(642, 300);
    f.window.show();
    // Showing and resizing take effect through events, so these must be processed before the
    // geometry is read.
    QCoreApplication::processEvents();
    const ui::GridBoxes boxes = ui::layOutGridBoxes(642, 300);
    QCOMPARE(boxOf(f.window.grid(1))->geometry(), boxes.blue);
    QCOMPARE(boxOf(f.window.grid(2))->geometry(), boxes.red);
    QCOMPARE(boxOf(f.window.grid(0))->geometry(), boxes.observers);
    f.window.resize(800, 400);
    QCoreApplication::processEvents();
    // The red box is checked after the second resize because both its left edge and its width
    // depend on the panel's width.
    QCOMPARE(boxOf(f.window.grid(2))->geometry(), ui::layOutGridBoxes(800, 400).red);
  }

  void each_grid_is_named_and_styled_data() {
    QTest::addColumn<int>("team");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("columns");
    QTest::newRow("team 1") << 1 << "GridBlue" << 20;
    QTest::newRow("team 2") << 2 << "GridRed" << 20;
    // Observers have no score to show in detail, so their grid has 4 columns and not 20.
    QTest::newRow("observers") << 0 << "GridNoTeam" << 4;
  }
  void each_grid_is_named_and_styled() {
    QFETCH(int, team);
    QFETCH(QString, name);
    QFETCH(int, columns);
    Fixture f;
    QCOMPARE(f.window.windowTitle(), QString("Player Stats"));
    QTableView* view = f.window.grid(team);
    QVERIFY(view);
    QCOMPARE(f.window.findChild<QTableView*>(name), view);
    QCOMPARE(view->model()->columnCount(), columns);
    QCOMPARE(view->toolTip(), QString("Right Click for Player Options"));
    // With this policy a right-click emits a signal and shows nothing by itself, which leaves the
    // menu to other code.
    QCOMPARE(view->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(view->font().pixelSize(), 9);
    // The expected family is chosen by what is installed, so the test holds on machines with and
    // without the Terminal font.
    const QString fixedFamily = QFontDatabase::hasFamily("Terminal")
                                    ? QString("Terminal")
                                    : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QCOMPARE(view->font().family(), fixedFamily);
    QCOMPARE(view->palette().color(QPalette::Base), QColor("#000080"));
    QCOMPARE(view->palette().color(QPalette::Text), QColor(Qt::white));
    // The header gets its colours from a style sheet, so the sheet's text is searched; the grid's
    // own colours are read from the palette.
    const QString headerStyle = view->horizontalHeader()->styleSheet();
    QVERIFY2(
        headerStyle.contains("background-color: black") && headerStyle.contains("color: white"),
        qPrintable(headerStyle));
    QVERIFY(view->showGrid());
    QVERIFY(view->verticalHeader()->isHidden());
    QCOMPARE(view->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    // No player has been added, so the height is read from the blank row an empty grid keeps.
    QCOMPARE(view->rowHeight(0), 12);
    QCOMPARE(view->horizontalHeader()->defaultSectionSize(), 25);
    QCOMPARE(view->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    QVERIFY(!f.window.grid(3));
  }

  void stored_widths_apply_and_a_resized_column_is_written_back() {
    Fixture f;
    QTableView* blue = f.window.grid(1);
    QTableView* observers = f.window.grid(0);
    for (int column = 0; column < 20; ++column) {
      QCOMPARE(blue->columnWidth(column), config::defaultTeamGridWidths()[column]);
    }
    QCOMPARE(observers->columnWidth(3), config::defaultNoTeamGridWidths()[3]);
    // Resizing a section from code raises the same signal as dragging it with the mouse, so this
    // takes the path of a user's change.
    blue->horizontalHeader()->resizeSection(4, 40);
    observers->horizontalHeader()->resizeSection(0, 130);
    QCOMPARE(f.settings.gridBlue[4], 40);
    QCOMPARE(f.settings.gridNoTeam[0], 130);
    // Blue and red start from equal defaults, so this shows that a change to one does not reach
    // the other's list.
    QCOMPARE(f.settings.gridRed, config::defaultTeamGridWidths());  // another grid's own
  }

  void captions_are_the_team_names_until_refreshed() {
    Fixture f;
    QCOMPARE(boxOf(f.window.grid(1))->title(), QString("Storm"));
    QCOMPARE(boxOf(f.window.grid(2))->title(), QString("Inferno"));
    QCOMPARE(boxOf(f.window.grid(0))->title(), QString("Observer"));
    f.names = {"Watchers", "Blood Eagle", "Diamond Sw\xf6rd"};  // Latin-1 from the server
    // Changing the names alone does nothing to the titles; they wait for refreshCaptions.
    QCOMPARE(boxOf(f.window.grid(1))->title(), QString("Storm"));
    f.window.refreshCaptions();
    QCOMPARE(boxOf(f.window.grid(1))->title(), QString("Blood Eagle"));
    // The single byte F6 and the two bytes C3 B6 are the same letter, in Latin-1 and in UTF-8.
    // Reading the server's name as UTF-8 would spoil it.
    QCOMPARE(boxOf(f.window.grid(2))->title(), QString::fromUtf8("Diamond Sw\xc3\xb6rd"));
    QCOMPARE(boxOf(f.window.grid(0))->title(), QString("Watchers"));
  }

  void rows_follow_the_players_between_teams() {
    Fixture f;
    QTableView* blue = f.window.grid(1);
    QTableView* red = f.window.grid(2);
    f.players.TeamChanged(matchlog::ref("Razor", "2001"), "1");
    // The first player takes the place of the blank row, so the count is 1 and not 2.
    QCOMPARE(blue->model()->rowCount(), 1);
    QCOMPARE(nameInRow(blue, 0), QString("Razor"));
    f.players.TeamChanged(matchlog::ref("Nova", "2002"), "1");
    QCOMPARE(blue->model()->rowCount(), 2);
    QCOMPARE(nameInRow(blue, 1), QString("Nova"));
    // The move must take Razor out of the first grid as well as add him to the second; Nova then
    // moves up from row 1 to row 0.
    f.players.TeamChanged(matchlog::ref("Razor", "2001"), "2");
    QCOMPARE(blue->model()->rowCount(), 1);
    QCOMPARE(nameInRow(blue, 0), QString("Nova"));
    QCOMPARE(red->model()->rowCount(), 1);
    QCOMPARE(nameInRow(red, 0), QString("Razor"));
    f.grids.ClearGrids();
    // A cleared grid goes back to one blank row and does not drop to none.
    QCOMPARE(blue->model()->rowCount(), 1);
    QCOMPARE(nameInRow(blue, 0), QString());
  }
};

QTEST_MAIN(PlayerStatsWindowTest)
#include "player_stats_window_test.moc"
