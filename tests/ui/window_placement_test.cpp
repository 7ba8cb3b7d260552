/*
 * Checks that stored window rectangles are put on real windows and read back unchanged, and that a
 * window stored off every screen opens where it can be seen. The usual path is settings, apply,
 * show, settle, read back and compare. Stored geometry lists height before width, while QRect and
 * QSize take width first, so the numbers swap places between the two. Reading back also acts on
 * the window: mainWindowPlacement returns a maximised or minimised window to normal, and
 * childGeometry pulls a child back inside the area's left and top edges.
 */
#include "ui/window_placement.h"

#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>
#include <string>

#include "config/settings_file.h"
#include "platform/testing/scratch_directory.h"

namespace {

using config::WindowGeometry;
using config::WindowPlacement;
using config::WindowState;

QRect primaryScreen() {
  return QGuiApplication::primaryScreen()->availableGeometry();
}

// Lets the platform finish what the last state change started.
void settle() {
  QCoreApplication::processEvents();
}

// The main window as the program builds it: an MDI area holding the IRC, server connection
// and player statistics windows.
struct MainWindowWithChildren {
  QMainWindow window;
  QMdiArea* area = new QMdiArea;
  QMdiSubWindow* irc;
  QMdiSubWindow* tfc;
  QMdiSubWindow* grid;

  MainWindowWithChildren() {
    // The window takes ownership of the area, and the area of its subwindows, so none of these raw
    // pointers is deleted here.
    window.setCentralWidget(area);
    irc = area->addSubWindow(new QWidget);
    tfc = area->addSubWindow(new QWidget);
    grid = area->addSubWindow(new QWidget);
  }
  // Geometry and state are set before anything is shown, so the windows open in place; settle()
  // then lets the state change and layout finish before a test measures.
  void apply(const config::StoredSettings& settings) {
    ui::applyMainWindowPlacement(window, settings.mainWindow);
    ui::applyChildGeometry(*irc, settings.winIrc);
    ui::applyChildGeometry(*tfc, settings.winTfc);
    ui::applyChildGeometry(*grid, settings.winGrid);
    window.show();
    for (QMdiSubWindow* child : {irc, tfc, grid}) child->show();
    settle();
  }
  // Writes the four placements and leaves the other settings as they were. The main window comes
  // first, because reading it may bring it back from maximised; the children are then read in the
  // normal window.
  void readBack(config::StoredSettings& settings) {
    settings.mainWindow = ui::mainWindowPlacement(window);
    settings.winIrc = ui::childGeometry(*irc);
    settings.winTfc = ui::childGeometry(*tfc);
    settings.winGrid = ui::childGeometry(*grid);
  }
};

}  // namespace

class WindowPlacementTest : public QObject {
  Q_OBJECT

  platform::ScratchDirectory dir_{QDir::tempPath().toStdString()};

  // Replaces the one settings file these tests share. An error in it ends the whole run, since a
  // test on settings that failed to load would mean nothing.
  config::StoredSettings load(const std::string& text) {
    dir_.writeFile("vexmoor.ini", text);
    const config::LoadedSettings loaded = config::LoadSettings(dir_.path("vexmoor.ini"));
    if (loaded.error) qFatal("%s", loaded.error->c_str());
    return loaded.settings;
  }

 private slots:
  void off_every_screen_moves_to_the_primary_data() {
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("primary");
    QTest::addColumn<QRect>("placed");
    const QRect screen(0, 0, 1920, 1080);
    const QRect leftOfIt(-1280, 0, 1280, 1024);
    // A window that overlaps some screen is left exactly as it is, even if it sticks out. One that
    // touches none goes to the primary's top left corner, cut to the primary's size if larger.
    QTest::newRow("on the screen")
        << QRect(100, 50, 812, 612) << QList{screen} << screen << QRect(100, 50, 812, 612);
    QTest::newRow("partly on") << QRect(1800, 1000, 812, 612) << QList{screen} << screen
                               << QRect(1800, 1000, 812, 612);
    QTest::newRow("maximised frame past the edges")
        << QRect(-8, -8, 1936, 1096) << QList{screen} << screen << QRect(-8, -8, 1936, 1096);
    // The screen covers columns 0 to 1919, so a window starting at 1920 shares no pixel with it.
    QTest::newRow("just past the right edge")
        << QRect(1920, 0, 812, 612) << QList{screen} << screen << QRect(0, 0, 812, 612);
    // The right edge is at -900 + 812 = -88, still left of the screen. With the second screen, in
    // a later row, the same window is visible and stays.
    QTest::newRow("off to the left")
        << QRect(-900, 100, 812, 612) << QList{screen} << screen << QRect(0, 0, 812, 612);
    QTest::newRow("below") << QRect(100, 1080, 812, 612) << QList{screen} << screen
                           << QRect(0, 0, 812, 612);
    QTest::newRow("on the second screen") << QRect(-900, 100, 812, 612) << QList{screen, leftOfIt}
                                          << screen << QRect(-900, 100, 812, 612);
    QTest::newRow("off both, primary is the second")
        << QRect(5000, 5000, 812, 612) << QList{screen, leftOfIt} << leftOfIt
        << QRect(-1280, 0, 812, 612);
    // Cut from 2000 x 1200 to the screen's 1920 x 1080 because it has to be moved; the next row
    // shows the same size kept when the window is already on the screen.
    QTest::newRow("larger than the primary, off it")
        << QRect(3000, 0, 2000, 1200) << QList{screen} << screen << QRect(0, 0, 1920, 1080);
    QTest::newRow("larger than the primary, on it")
        << QRect(0, 0, 2000, 1200) << QList{screen} << screen << QRect(0, 0, 2000, 1200);
    // The corner is that of the primary's rectangle, here 0, 40, and not the origin.
    QTest::newRow("primary below the origin")
        << QRect(-900, 0, 800, 600) << QList{QRect(0, 40, 1920, 1040)} << QRect(0, 40, 1920, 1040)
        << QRect(0, 40, 800, 600);
  }
  void off_every_screen_moves_to_the_primary() {
    QFETCH(QRect, window);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, primary);
    QFETCH(QRect, placed);
    QCOMPARE(ui::placedOnScreens(window, screens, primary), placed);
  }

  void stored_off_screen_window_opens_on_the_screen() {
    // Read as left, top, height, width and state: 812 wide and 612 high, far beyond the screen.
    const config::StoredSettings settings = load("[Windows]\nMainForm=5000, 5000, 612, 812, 0\n");
    QMainWindow window;
    ui::applyMainWindowPlacement(window, settings.mainWindow);
    window.show();
    settle();
    // At the corner; the platform may push the window in by its frame.
    QVERIFY(primaryScreen().contains(window.frameGeometry().topLeft()));
    QVERIFY(window.geometry().top() < primaryScreen().top() + 40);
    QVERIFY(window.geometry().left() < primaryScreen().left() + 40);
    // The size is kept unless the test platform's screen is smaller than it.
    QCOMPARE(window.size(), QSize(812, 612).boundedTo(primaryScreen().size()));
  }

  void settings_file_round_trip() {
    // Height and width differ in each entry, so swapping them anywhere on the way would show.
    config::StoredSettings settings = load(
        "[Windows]\nMainForm=40, 30, 400, 500, 0\n"
        "[win_irc]\nleft=5\ntop=6\nheight=150\nwidth=250\n"
        "[win_tfc]\nleft=20\ntop=30\nheight=160\nwidth=260\n"
        "[win_grid]\nleft=35\ntop=45\nheight=170\nwidth=270\n");
    MainWindowWithChildren first;
    first.apply(settings);
    first.readBack(settings);
    QCOMPARE(settings.mainWindow, (WindowPlacement{40, 30, 400, 500, WindowState::normal}));
    QCOMPARE(settings.winIrc, (WindowGeometry{5, 6, 150, 250}));
    QCOMPARE(settings.winTfc, (WindowGeometry{20, 30, 160, 260}));
    QCOMPARE(settings.winGrid, (WindowGeometry{35, 45, 170, 270}));

    // The normal bounds are set just before maximising: these, and not the maximised size, are
    // what must be read back along with the state.
    first.window.setGeometry(60, 70, 520, 380);
    first.window.showMaximized();
    first.irc->setGeometry(15, 25, 300, 200);
    // Past the left and top edges; it is read back below as 0, 0 with its size unchanged.
    first.grid->move(-30, -10);
    settle();
    first.readBack(settings);
    QCOMPARE(settings.mainWindow, (WindowPlacement{60, 70, 380, 520, WindowState::maximised}));
    QCOMPARE(settings.winIrc, (WindowGeometry{15, 25, 200, 300}));
    QCOMPARE(settings.winTfc, (WindowGeometry{20, 30, 160, 260}));
    QCOMPARE(settings.winGrid, (WindowGeometry{0, 0, 170, 270}));

    // No error text means that the file was written.
    QCOMPARE(config::SaveSettings(dir_.path("vexmoor.ini"), settings).error, std::nullopt);
    const config::StoredSettings reloaded = config::LoadSettings(dir_.path("vexmoor.ini")).settings;
    QCOMPARE(reloaded.mainWindow, settings.mainWindow);
    QCOMPARE(reloaded.winIrc, settings.winIrc);
    QCOMPARE(reloaded.winTfc, settings.winTfc);
    QCOMPARE(reloaded.winGrid, settings.winGrid);

    // Opened and closed again untouched, nothing moves.
    MainWindowWithChildren second;
    // The second set of windows opens from the file just written, maximised this time, and must
    // give back the same settings.
    second.apply(reloaded);
    config::StoredSettings again = reloaded;
    second.readBack(again);
    QVERIFY(again == reloaded);
  }

  void maximised_window_closes_normal_and_opens_maximised_over_its_bounds() {
    QMainWindow first;
    ui::applyMainWindowPlacement(first, {50, 40, 300, 400, WindowState::normal});
    first.show();
    settle();
    first.showMaximized();
    settle();
    // Makes sure that the platform really enlarged the window; otherwise the checks of the normal
    // bounds below would pass without proving anything.
    QVERIFY(first.geometry() != QRect(50, 40, 400, 300));

    const WindowPlacement saved = ui::mainWindowPlacement(first);
    QCOMPARE(saved, (WindowPlacement{50, 40, 300, 400, WindowState::maximised}));
    // Reading the placement has taken the window out of the maximised state, although the
    // placement itself still says maximised.
    QCOMPARE(first.windowState() & Qt::WindowMaximized, Qt::WindowStates());
    settle();
    QCOMPARE(first.geometry(), QRect(50, 40, 400, 300));

    QMainWindow second;
    ui::applyMainWindowPlacement(second, saved);
    second.show();
    settle();
    QVERIFY(second.isMaximized());
    // While maximised, the window must remember the stored bounds as those to return to.
    QCOMPARE(second.normalGeometry(), QRect(50, 40, 400, 300));
    QCOMPARE(ui::mainWindowPlacement(second), saved);
    settle();
    QCOMPARE(second.geometry(), QRect(50, 40, 400, 300));
  }

  void minimised_window_keeps_its_bounds_and_state() {
    QMainWindow window;
    ui::applyMainWindowPlacement(window, {50, 40, 300, 400, WindowState::minimised});
    window.show();
    settle();
    QVERIFY(window.isMinimized());
    // The placement keeps the minimised state and the full bounds, while the reading itself brings
    // the window back up, as the next check shows.
    QCOMPARE(ui::mainWindowPlacement(window),
             (WindowPlacement{50, 40, 300, 400, WindowState::minimised}));
    QVERIFY(!window.isMinimized());
  }

  void child_past_the_edge_is_moved_to_it_data() {
    QTest::addColumn<QPoint>("dragged");
    QTest::addColumn<QPoint>("saved");
    // The two axes are corrected separately: a negative coordinate becomes 0 and the other stays,
    // so -30, 40 gives 0, 40.
    QTest::newRow("past both") << QPoint(-30, -10) << QPoint(0, 0);
    QTest::newRow("past the left") << QPoint(-30, 40) << QPoint(0, 40);
    QTest::newRow("past the top") << QPoint(25, -5) << QPoint(25, 0);
    QTest::newRow("inside") << QPoint(25, 40) << QPoint(25, 40);
  }
  void child_past_the_edge_is_moved_to_it() {
    QFETCH(QPoint, dragged);
    QFETCH(QPoint, saved);
    QMainWindow window;
    auto* area = new QMdiArea;
    window.setCentralWidget(area);
    QMdiSubWindow* child = area->addSubWindow(new QWidget);
    ui::applyChildGeometry(*child, {10, 10, 200, 300});
    window.show();
    child->show();
    child->move(dragged);
    QCOMPARE(ui::childGeometry(*child), (WindowGeometry{saved.x(), saved.y(), 200, 300}));
    // The child itself has been moved, not just the numbers that are saved.
    QCOMPARE(child->pos(), saved);
  }

  void setup_dialog_takes_only_its_position() {
    QDialog dialog;
    dialog.resize(362, 286);
    // The stored height 1 and width 2 must be ignored: the dialog keeps its 362 x 286.
    ui::applySetupDialogPosition(dialog, {66, 77, 1, 2});
    QCOMPARE(dialog.pos(), QPoint(66, 77));
    QCOMPARE(dialog.size(), QSize(362, 286));

    // A position off the screen falls back to the primary's top left corner, as for the main
    // window.
    ui::applySetupDialogPosition(dialog, {9000, 9000, 286, 362});
    QCOMPARE(dialog.pos(), primaryScreen().topLeft());
  }
};

QTEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
