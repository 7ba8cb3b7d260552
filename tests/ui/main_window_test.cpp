// The main window on the offscreen platform over a whole program with fake links: every tool
// button and menu item reaches its action, the status bar and the caption follow the model,
// and the grids follow the match log.
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "app/program.h"
#include "config/settings_file.h"
#include "reporting/program_texts.h"
#include "program_fixture.h"
#include "ui/console_window.h"
#include "ui/favorites_window.h"
#include "ui/maps_window.h"
#include "ui/player_menus.h"
#include "ui/server_menu.h"
#include "ui/setup_dialog_view.h"
#include "ui/irc_window_view.h"
#include "ui/main_window.h"
#include "ui/player_stats_window.h"

namespace {

struct Fixture : testing_ui::FakeProgram {
  explicit Fixture(const std::string& settings = "[data]\nircserver=irc.example.net\n")
      : FakeProgram(settings) {
    // The window exists before the program starts, so it has to pick up what starting changes;
    // refresh then brings its buttons up to date.
    window = std::make_unique<ui::TFormMain>(*program);
    window->show();
    program->start(false);
    window->refresh();
  }
  // Console bytes as they come from the telnet stream, lines ended by CR LF.
  void feedConsole(const char* lines) {
    // The length is passed without the closing zero. The text may end in the middle of a line, and
    // the rest can come with the next call.
    program->pipeline.assembler.TelnetDataAvailable(lines, std::strlen(lines));
    // The views follow at the next turn of the event loop.
    QCoreApplication::processEvents();
  }

  // As a member of the derived struct the window is destroyed before the FakeProgram base, whose
  // program it refers to.
  std::unique_ptr<ui::TFormMain> window;
};

QStringList toolBarLayout(const QToolBar* bar) {
  QStringList names;
  for (const QAction* action : bar->actions()) {
    // Separators have no name worth comparing and are written as "|", so one string list checks
    // both the order and the grouping.
    names << (action->isSeparator() ? QString("|") : action->objectName());
  }
  return names;
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void tool_bar_has_seven_groups_with_pictures_and_hints() {
    Fixture f;
    QCOMPARE(toolBarLayout(f.window->toolBar()),
             QStringList({"btnConnect", "btnQuit", "|", "StartButton", "StopButton", "FavButton",
                          "|", "ToolButton2", "ToolButton14", "|", "ToolButton1", "ToolButton4",
                          "ToolButton6", "|", "ToolButton12", "ToolButton13", "ToolButton11", "|",
                          "ToolButtonResetPlayers", "|", "ToolButtonDump",
                          "ParseCheckStringAction"}));
    const QList<QPair<QString, QString>> hints = {
        {"btnConnect", "Connect to IRC"},
        {"btnQuit", "Disconnect from IRC"},
        {"StartButton", "Connect to Tribes 2 Server"},
        {"StopButton", "Disconnect from Tribes 2 Server"},
        {"FavButton", "Favorites"},
        {"ToolButton2", "Setup"},
        {"ToolButton14", "Show Map Window"},
        {"ToolButton1", "Cascade"},
        {"ToolButton4", "Tile Horiz"},
        {"ToolButton6", "Tile Vert"},
        {"ToolButton12", "Show T2 Server Connection Window"},
        {"ToolButton13", "Show Player Stats Window"},
        {"ToolButton11", "Show IRC Window"},
        {"ToolButtonResetPlayers", "Reset Variables"},
    };
    for (const auto& [name, hint] : hints) {
      QAction* action = f.window->action(name);
      QVERIFY2(action, qPrintable(name));
      QCOMPARE(action->toolTip(), hint);
      // An icon whose picture cannot be loaded still exists but gives a null pixmap, so the pixmap
      // is what has to be checked.
      QVERIFY2(!action->icon().pixmap(24, 24).isNull(), qPrintable(name));
    }
    // QAction falls back to its own text when no hint is set, so an empty hint also means that the
    // action carries no text.
    QVERIFY(f.window->action("ToolButtonDump")->toolTip().isEmpty());
  }

  void start_up_state_of_buttons_diagnostics_and_about_menu() {
    Fixture f;
    // With no session running, each pair offers the connecting button and holds back the other.
    QVERIFY(f.window->action("btnConnect")->isEnabled());
    QVERIFY(!f.window->action("btnQuit")->isEnabled());
    QVERIFY(f.window->action("StartButton")->isEnabled());
    QVERIFY(!f.window->action("StopButton")->isEnabled());
    for (const char* hidden : {"ToolButtonResetPlayers", "ToolButtonDump"}) {
      QVERIFY(!f.window->action(hidden)->isVisible());
      QVERIFY(!f.window->action(hidden)->isEnabled());
    }
    QVERIFY(!f.window->parseCheckString()->isEnabled());
    QVERIFY(!f.window->parseCheckString()->isVisible());
    // No homepage yet: the About menu and its items stay out of sight.
    QMenu* about = f.window->findChild<QMenu*>("MenuAbout");
    QVERIFY(about);
    // A menu's place in the menu bar is shown or hidden through its menuAction, not through the
    // QMenu widget.
    QVERIFY(!about->menuAction()->isVisible());
    QVERIFY(!f.window->action("Homepage")->isVisible());
  }

  void session_buttons_reach_the_sessions() {
    Fixture f;
    f.window->action("btnConnect")->trigger();
    QCOMPARE(f.irc.opens, 1);
    // refresh applies the session's new state to the buttons at once, without a turn of the event
    // loop.
    f.window->refresh();
    QVERIFY(f.window->action("btnQuit")->isEnabled());
    f.window->action("btnQuit")->trigger();
    // Either way of ending counts, because the link was never accepted and may be aborted instead
    // of closed.
    QVERIFY(f.irc.closes + f.irc.aborts >= 1);
    f.window->action("StartButton")->trigger();
    QCOMPARE(f.console.opens, 1);
    f.window->refresh();
    QVERIFY(!f.window->action("StartButton")->isEnabled());
    QVERIFY(f.window->action("StopButton")->isEnabled());
    QVERIFY(!f.window->console()->commandBox()->isEnabled());  // not while it logs in
    f.window->action("StopButton")->trigger();
    f.window->refresh();
    QVERIFY(f.window->action("StartButton")->isEnabled());
  }

  void dialog_buttons_ask_for_their_dialogs() {
    Fixture f;
    for (const auto& [name, signal] :
         QList<QPair<QString, const char*>>{{"FavButton", SIGNAL(favoritesRequested())},
                                            {"ToolButton2", SIGNAL(setupRequested())},
                                            {"ToolButton14", SIGNAL(mapsRequested())}}) {
      // The signal comes from the table as SIGNAL text, which lets one loop watch three different
      // signals.
      QSignalSpy spy(f.window.get(), signal);
      f.window->action(name)->trigger();
      QCOMPARE(spy.count(), 1);
    }
    // All three can be visible together because trigger() returns while the dialog is still open;
    // a dialog run with its own event loop would stop the test here.
    QVERIFY(f.window->maps()->isVisible());
    QVERIFY(f.window->favorites()->isVisible());
    QVERIFY(f.window->setup()->isVisible());
    QCOMPARE(f.window->maps()->windowTitle(), QString("Available Maps"));
    QCOMPARE(f.window->favorites()->windowTitle(), QString("Favorites"));
    QCOMPARE(f.window->setup()->windowTitle(), QString("Setup"));
    // Each grid has its menu.
    for (int team : {1, 2, 0}) QVERIFY(f.window->playerMenus()->menu(team));
    // And the console display its server settings menu.
    QVERIFY(f.window->serverMenu()->menu());
    // The menu has to belong to the display, since that is where the right click happens.
    QCOMPARE(f.window->serverMenu()->menu()->parent(), f.window->console()->display());
  }

  void show_buttons_bring_back_a_closed_child_and_raise_it() {
    Fixture f;
    const QList<QPair<QString, QMdiSubWindow*>> children = {
        {"ToolButton12", f.window->consoleWindow()},
        {"ToolButton13", f.window->statsWindow()},
        {"ToolButton11", f.window->ircWindow()}};
    QCOMPARE(f.window->ircWindow()->windowTitle(), QString("IRC"));
    QCOMPARE(f.window->statsWindow()->windowTitle(), QString("Player Stats"));
    QCOMPARE(f.window->consoleWindow()->windowTitle(), QString("Tribes 2 Server Connection"));
    for (const auto& [button, child] : children) {
      QVERIFY(child->isVisible());
      child->close();  // only goes down to an icon
      // Closing a child must not destroy it: the pointers in the table and the check for it in the
      // workspace rely on its being minimised instead.
      QVERIFY(child->isMinimized());
      QVERIFY(f.window->workspace()->subWindowList().contains(child));
      f.window->action(button)->trigger();
      QVERIFY(!child->isMinimized());
      // Restoring is not enough; the child must also become the active one, or it could stay
      // behind the others.
      QCOMPARE(f.window->workspace()->activeSubWindow(), child);
    }
  }

  void tiling_and_cascading_from_the_tool_bar_and_the_menu() {
    Fixture f;
    f.window->resize(900, 700);
    // The new size reaches the workspace through events, so these are handled before its viewport
    // is measured.
    QCoreApplication::processEvents();
    const QSize area = f.window->workspace()->viewport()->size();
    // Each arrangement is reached twice, by a tool button and by a menu item, and both have to
    // give the same places.
    for (const char* item : {"ToolButton4", "TileHoriz1"}) {
      f.window->action(item)->trigger();
      // IRC comes first and gets a third of the height, rounded down.
      QCOMPARE(f.window->ircWindow()->geometry(), QRect(0, 0, area.width(), area.height() / 3));
      // The console comes last and has to reach the lower edge. QRect::bottom() is top + height -
      // 1, hence the - 1.
      QCOMPARE(f.window->consoleWindow()->geometry().bottom(), area.height() - 1);
    }
    for (const char* item : {"ToolButton6", "TileVert1"}) {
      f.window->action(item)->trigger();
      QCOMPARE(f.window->ircWindow()->geometry(), QRect(0, 0, area.width() / 3, area.height()));
      QCOMPARE(f.window->consoleWindow()->geometry().right(), area.width() - 1);
    }
    for (const char* item : {"ToolButton1", "Cascade1"}) {
      // Tiling first gives both rounds the same starting point, so the second does not find
      // windows already cascaded by the first.
      f.window->action("ToolButton6")->trigger();
      f.window->action(item)->trigger();
      QVERIFY(f.window->ircWindow()->geometry().topLeft() !=
              f.window->consoleWindow()->geometry().topLeft());
      QVERIFY(f.window->ircWindow()->geometry().width() < area.width() / 3 + 200);
    }
  }

  void tiled_places_share_the_area_without_gaps() {
    const auto places = ui::tiledPlaces(QSize(100, 50), 3, Qt::Vertical);
    QCOMPARE(int(places.size()), 3);
    // 100 / 3 gives 33, and the last place takes what is left: 33 + 33 + 34 = 100. Vertical here
    // means columns side by side.
    QCOMPARE(places[0], QRect(0, 0, 33, 50));
    QCOMPARE(places[1], QRect(33, 0, 33, 50));
    QCOMPARE(places[2], QRect(66, 0, 34, 50));
    QCOMPARE(ui::tiledPlaces(QSize(80, 10), 1, Qt::Horizontal)[0], QRect(0, 0, 80, 10));
    // No windows gives no places, so a caller must not read the first one without checking.
    QVERIFY(ui::tiledPlaces(QSize(80, 10), 0, Qt::Horizontal).empty());
  }

  void status_bar_panels_and_caption_follow_the_model() {
    Fixture f("[data]\nminchars=80\nserver=10.0.0.7\nrconport=28002\n");
    // The 80 in "0/80" comes from minchars in the settings above; the sixth panel starts out
    // empty.
    const QStringList startup = {"Not connected to IRC", "0/80", "No T2 Connection",
                                 "0/0 Players", "0 Storm  0 Inferno  0 Observer", ""};
    // Five panels have fixed widths. The sixth has no exact width to compare and is checked for a
    // minimum of 50.
    const int widths[] = {150, 45, 150, 80, 190};
    for (int i = 0; i < 6; ++i) QCOMPARE(f.window->panel(i)->text(), startup[i]);
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(f.window->panel(i)->width(), widths[i]);
      QCOMPARE(f.window->panel(i)->alignment(), Qt::AlignCenter);
    }
    QVERIFY(f.window->panel(5)->width() >= 50);
    QCOMPARE(f.window->windowTitle(), QString::fromStdString(reporting::startupCaption()));
    f.program->session.StartButtonClick();
    f.console.accept();
    // The password prompt arrives over the accepted link, and after it the panel names the server
    // and port taken from the settings.
    f.console.receive("Enter Password:");
    QCoreApplication::processEvents();
    QCOMPARE(f.window->panel(2)->text(), QString("T2: 10.0.0.7:28002"));
    // The caption is set in the program, not on the window, which takes it over at the next turn
    // of the event loop.
    f.program->mainWindow.setCaption(reporting::joinedCaption("irc.example.net", "#tfc"));
    QCoreApplication::processEvents();
    QCOMPARE(f.window->windowTitle(),
             QString::fromStdString(reporting::joinedCaption("irc.example.net", "#tfc")));
  }

  void grids_follow_a_replayed_match() {
    Fixture f;
    // The log is put into a session by hand, as these lines come without a real connection that
    // would do it.
    f.program->pipeline.log.sessionStarted();
    // Razor and Quill are on team 1 and Nova is on team 2. Quill makes both kills, so Quill has to
    // end above Razor although Razor joined first.
    f.feedConsole(
        "LOG: Razor (pl 1/cl 2001) joined team 1\r\n"
        "LOG: Nova (pl 2/cl 2002) joined team 2\r\n"
        "LOG: Quill (pl 3/cl 2003) joined team 1\r\n"
        "LOG: Razor (pl 1/cl 2001) killed by Quill (pl 3/cl 2003) using disc\r\n"
        "LOG: Nova (pl 2/cl 2002) killed by Quill (pl 3/cl 2003) using disc\r\n");
    QCoreApplication::processEvents();
    QAbstractItemModel* blue = f.window->playerStats()->grid(1)->model();
    // Two players give two rows; the blank row of the empty grid is gone.
    QCOMPARE(blue->rowCount(), 2);
    QCOMPARE(blue->index(0, 0).data().toString(), QString("Quill"));  // the highest total first
    QCOMPARE(blue->index(1, 0).data().toString(), QString("Razor"));
    QCOMPARE(f.window->playerStats()->grid(2)->model()->index(0, 0).data().toString(),
             QString("Nova"));
    // The counts are compared as exact text: after an update there are single spaces and one at
    // the end, unlike the start-up text with its double spaces.
    QCOMPARE(f.window->panel(4)->text(), QString("2 Storm 1 Inferno 0 Observer "));
    // Three players have joined; the second number is still 0, its start-up value.
    QCOMPARE(f.window->panel(3)->text(), QString("3/0 Players"));
    // The score is cut off at the edge of a narrow window; hovering shows it whole.
    QCOMPARE(f.window->panel(5)->toolTip(), f.window->panel(5)->text());
    QVERIFY(f.window->panel(5)->text().endsWith("Inferno 0"));
  }

  void team_names_from_the_server_caption_the_group_boxes() {
    Fixture f;
    const auto caption = [&](int team) {
      // The title is read as a property of the grid's parent, so the test does not depend on the
      // parent's class.
      return f.window->playerStats()->grid(team)->parentWidget()->property("title").toString();
    };
    QCOMPARE(caption(1), QString("Storm"));
    QCOMPARE(caption(0), QString("Observer"));
    // The list is indexed by team number, so the observers' name comes first, at 0.
    f.program->pipeline.log.server.TeamNames = {"Watchers", "Diamond Sword", "Blood Eagle"};
    // Setting the names alone announces nothing; this call passes them on, and the window shows
    // them after the events are handled.
    f.program->mainWindow.UpdateStatusBar();
    QCoreApplication::processEvents();
    QCOMPARE(caption(1), QString("Diamond Sword"));
    QCOMPARE(caption(2), QString("Blood Eagle"));
    QCOMPARE(caption(0), QString("Watchers"));
  }

  void console_display_and_command_box() {
    Fixture f("[data]\nrconcmd=status\n");
    ui::ConsoleWindow* console = f.window->console();
    QCOMPARE(console->commandBox()->currentText(), QString("status"));
    QCOMPARE(console->display()->toolTip(), QString("Right Click for Server Options"));
    QVERIFY(console->display()->isReadOnly());
    f.feedConsole("first line\r\nsecond ");
    // A line without its CR LF is shown already, as the last line, and the next bytes continue it.
    QCOMPARE(console->display()->toPlainText(), QString("first line\nsecond "));
    f.feedConsole("half\r\n");
    // The end of the line opens a new, empty one, hence the final line break.
    QVERIFY(console->display()->toPlainText().endsWith("first line\nsecond half\n"));
    QCOMPARE(console->display()->blockCount(), int(f.program->pipeline.display.count()));
    for (int i = 0; i < 500; ++i) f.feedConsole("another line\r\n");
    // After 500 more lines the view still has to hold as many lines as the program's display,
    // whatever that one keeps.
    QCOMPARE(console->display()->blockCount(), int(f.program->pipeline.display.count()));

    f.program->session.StartButtonClick();
    f.console.accept();
    // Whatever was sent while connecting is dropped, so back() below can only be the command.
    f.console.sent.clear();
    f.window->refresh();
    console->commandBox()->setEnabled(true);  // as after the login
    QTest::keyClicks(console->commandBox(), QString(" listplayers").remove(0, 1));
    // The box may still hold "status" from the settings together with the typed keys, so its whole
    // text is set before Return.
    console->commandBox()->setEditText("listplayers");
    QTest::keyClick(console->commandBox()->lineEdit(), Qt::Key_Return);
    QVERIFY(!f.console.sent.empty());
    // A command goes out ended by a single LF, not CR LF.
    QCOMPARE(QString::fromStdString(f.console.sent.back()), QString("listplayers\n"));
    QTest::keyClick(console->commandBox()->lineEdit(), Qt::Key_Return);
    QCOMPARE(console->commandBox()->count(), 1);  // sent twice, listed once
  }

  void irc_window_shows_lines_and_takes_commands() {
    Fixture f;
    ui::IrcWindowView* view = f.window->irc();
    for (int i = 0; i < 250; ++i) f.program->ircWindow.AddLine("line " + std::to_string(i));
    QCoreApplication::processEvents();
    // 250 lines numbered 0 to 249 go in and 201 stay, so the oldest one left is 249 - 200 = 49.
    QCOMPARE(view->display()->blockCount(), 201);
    QVERIFY(view->display()->toPlainText().startsWith("line 49\n"));
    // The literal is split after \x03 because a hex escape takes every hex digit that follows and
    // would swallow the 0. The bold and colour codes must not appear in the shown text.
    f.program->ircWindow.AddLine("\x02\x03" "0,02Razor\x03\x02 capped");
    QCoreApplication::processEvents();
    QVERIFY(view->display()->toPlainText().endsWith("\nRazor capped"));
    QTest::keyClicks(view->commandLine(), "hello");
    QTest::keyClick(view->commandLine(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // The command line is emptied although the text could not be sent, as no channel is joined.
    QVERIFY(view->commandLine()->text().isEmpty());
    QVERIFY(view->display()->toPlainText().endsWith("*** No current channel"));
  }

  void quit_saves_the_settings_with_the_placement_and_widths() {
    Fixture f;
    f.window->action("Quit")->trigger();
    QVERIFY(!f.window->isVisible());
    // The file is read back independently and compared with the values in memory, so a setting
    // changed on quitting but not written is noticed.
    const config::LoadedSettings saved = config::LoadSettings(f.path);
    QCOMPARE(saved.settings.gridBlue, f.program->settings().gridBlue);
    QCOMPARE(saved.settings.mainWindow, f.program->settings().mainWindow);
  }

  void a_minimised_child_is_saved_with_the_bounds_it_returns_to() {
    Fixture f;
    f.window->statsWindow()->setGeometry(40, 30, 500, 260);
    // The window is left minimised on purpose, so its current geometry is that of the icon and not
    // the one to save.
    f.window->statsWindow()->close();  // down to an icon
    QVERIFY(f.window->statsWindow()->isMinimized());
    f.window->close();
    const config::LoadedSettings saved = config::LoadSettings(f.path);
    // WindowGeometry puts the height before the width: setGeometry(40, 30, 500, 260) becomes {40,
    // 30, 260, 500}.
    QCOMPARE(saved.settings.winGrid, (config::WindowGeometry{40, 30, 260, 500}));
  }

  void hidden_diagnostics_are_composed() {
    Fixture f;
    f.program->pipeline.log.sessionStarted();
    f.feedConsole("LOG: Razor (pl 1/cl 2001) joined team 1\r\n");
    QCOMPARE(f.program->pipeline.log.players.DaddlerCount(), 1);
    // The action starts out disabled, and a trigger on a disabled action is ignored.
    f.window->action("ToolButtonResetPlayers")->setEnabled(true);
    f.window->action("ToolButtonResetPlayers")->trigger();
    QCOMPARE(f.program->pipeline.log.players.DaddlerCount(), 0);
    // The grid falls back to its blank row, and the view has followed without a turn of the event
    // loop.
    QCOMPARE(f.window->playerStats()->grid(1)->model()->index(0, 0).data().toString(), QString());

    f.window->parseCheckString()->setEnabled(true);
    f.window->parseCheckString()->setText("LOG: Nova (pl 2/cl 2002) joined team 2");
    // The classifier takes the text as soon as it changes, without Return.
    QCOMPARE(f.program->pipeline.log.classifier.ParseCheckString,
             std::string("LOG: Nova (pl 2/cl 2002) joined team 2"));
    f.window->parseCheckString()->clear();

    // The dumps are written to the current directory, so the test moves to its scratch directory
    // to keep them out of the place it was started from.
    const QString before = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(f.scratch.path()));
    f.window->action("ToolButtonDump")->setEnabled(true);
    f.window->action("ToolButtonDump")->trigger();
    const QStringList written = QDir().entryList(QDir::Files);
    // The directory is put back before the check, because a failing QVERIFY2 returns at once and
    // would leave the process in the scratch directory.
    QDir::setCurrent(before);
    QVERIFY2(written.size() >= 3, qPrintable(written.join(",")));  // the ini and two dumps
  }
};

// QTEST_MAIN supplies a main() with a QApplication, which the widgets here need. The include after
// it brings in the moc output for the class defined in this .cpp.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
