// The window program on a real X server, composed as the program composes it, against a real
// IRC server and the console simulator playing the demo match: the caption, the status bar,
// the grids and the views follow the match, the windows are saved as PNG screenshots into
// screenshots/ of the working directory, and closing the window saves the settings and leaves
// IRC. Run through run_under_xvfb.py, which gives it a display of its own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QMenu>
#include <QPushButton>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <string>
#include <vector>

#include "config/settings_file.h"
#include "platform/testing/scratch_directory.h"
#include "reporting/program_texts.h"
#include "ui/console_window.h"
#include "ui/favorites_window.h"
#include "ui/server_details_dialog.h"
#include "ui/maps_window.h"
#include "ui/player_menus.h"
#include "ui/server_menu.h"
#include "ui/setup_dialog_view.h"
#include "ui/irc_window_view.h"
#include "ui/main_window.h"
#include "ui/player_stats_window.h"
#include "ui/window_program.h"

#include "event_loop.h"
#include "ngircd_server.h"
#include "raw_irc_peer.h"

namespace {

const std::string kSource = VEXMOOR_SOURCE_DIR;
const std::string kChannel = "#vexmoor-demo";

// The console simulator playing the demo of scripts/run, on a free loopback port.
class DemoConsole {
 public:
  DemoConsole() {
    process_.setProgram("python3");
    process_.setArguments(
        {QString::fromStdString(kSource + "/tools/console-sim/console_sim.py"), "--port", "0",
         "--password", "demo", "--scenario",
         QString::fromStdString(kSource + "/tools/console-sim/scenarios/demo_match.txt")});
    process_.start();
    if (!process_.waitForStarted(5000)) {
      why = "python3 could not be started; the console simulator needs it";
      return;
    }
    runUntil([&] { return process_.canReadLine(); }, 10000);
    const std::string first = process_.readLine().trimmed().toStdString();
    if (first.rfind("listening on ", 0) == 0) {
      port = std::stoi(first.substr(13));
    } else {
      why = "the console simulator did not start: " + first +
            process_.readAllStandardError().toStdString();
    }
  }
  ~DemoConsole() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
  }
  int port = 0;
  std::string why;

 private:
  QProcess process_;
};

QString q(const std::string& text) {
  return QString::fromStdString(text);
}

// The names in the first column of a grid view, as its model gives them.
QStringList names(const QTableView* view) {
  QStringList out;
  const QAbstractItemModel* model = view->model();
  for (int row = 0; row < model->rowCount(); ++row) out << model->index(row, 0).data().toString();
  return out;
}

// Empty when the picture has enough colours and no colour covers nearly all of it.
std::string blankness(const QImage& image) {
  QHash<QRgb, qint64> counts;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) ++counts[line[x]];
  }
  qint64 most = 0;
  for (qint64 count : counts) most = std::max(most, count);
  const qint64 all = qint64(image.width()) * image.height();
  if (counts.size() <= 3) return std::to_string(counts.size()) + " colours only";
  if (most * 100 > all * 98) return "one colour covers over 98% of it";
  return {};
}

// Saves the picture as a PNG and reads it back: the size it should have, and not blank.
void saveAndCheck(const QPixmap& picture, const QString& path, QSize size) {
  SCOPED_TRACE(path.toStdString());
  ASSERT_FALSE(picture.isNull());
  ASSERT_TRUE(picture.save(path, "PNG"));
  const QImage saved = QImage(path).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), size);
  EXPECT_EQ(blankness(saved), "");
}

TEST(WindowProgram, shows_the_demo_match_saves_screenshots_and_shuts_down_on_close) {
  int argc = 1;
  char name[] = "window_e2e_test";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run this test through run_under_xvfb.py";

  platform::ScratchDirectory scratch(testing::TempDir());
  NgircdServer ircServer;
  ASSERT_TRUE(ircServer.start());
  const std::string serverName = ircServer.options().serverName;
  RawIrcPeer watcher;
  ASSERT_TRUE(watcher.connect(ircServer.port()));
  ASSERT_TRUE(watcher.registerAs("watcher"));
  ASSERT_TRUE(watcher.join(kChannel));
  DemoConsole demo;
  ASSERT_GT(demo.port, 0) << demo.why;

  const std::string settingsPath = scratch.path("vexmoor.ini");
  scratch.writeFile("vexmoor.ini",
                    "[data]\nircserver=127.0.0.1\nircserverport=" +
                        std::to_string(ircServer.port()) +
                        "\nnick=Vexmoor\naltnick=Vexmoor_\nchannel=" + kChannel +
                        "\nserver=127.0.0.1\nrconport=" + std::to_string(demo.port) +
                        "\nrconpassword=demo\nautojoindelay=0\nminutes=1\n"
                        "ircautoconnect=true\nt2autoconnect=true\n");
  config::LoadedSettings loaded = config::LoadSettings(settingsPath);
  ASSERT_FALSE(loaded.error) << *loaded.error;

  // The window program as vexmoor composes it.
  ui::WindowProgram windows(settingsPath, std::move(loaded));
  ui::TFormMain& window = windows.window();
  QStringList captions;
  QObject::connect(&window, &QWidget::windowTitleChanged,
                   [&](const QString& caption) { captions << caption; });
  windows.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));

  // Connected, then joined: the caption goes through both. The connection is shown by the
  // host it was made to; the server's own name is known from its welcome on.
  const QString connected = q(reporting::connectedCaption("127.0.0.1"));
  const QString joined = q(reporting::joinedCaption(serverName, kChannel));
  ASSERT_TRUE(runUntil([&] { return window.windowTitle() == joined; }, 15000))
      << window.windowTitle().toStdString() << "\n" << watcher.transcript();
  const qsizetype connectedAt = captions.indexOf(connected);
  EXPECT_GE(connectedAt, 0) << captions.join("\n").toStdString();
  EXPECT_GT(captions.indexOf(joined), connectedAt) << captions.join("\n").toStdString();
  EXPECT_TRUE(window.windowTitle().endsWith(q(" - " + serverName + " (" + kChannel + ")")));
  EXPECT_EQ(window.panel(0)->text(), "IRC: 127.0.0.1");

  // The console logs in once the channel is joined, and the demo's first kills follow.
  ASSERT_TRUE(runUntil(
      [&] { return window.panel(2)->text() == q("T2: 127.0.0.1:" + std::to_string(demo.port)); },
      15000))
      << window.panel(2)->text().toStdString();
  const std::string us = ":Vexmoor!";
  const auto kill = watcher.waitFor(
      [&](const std::string& line) {
        return line.starts_with(us) &&
               line.find(" PRIVMSG " + kChannel + " :") != std::string::npos &&
               line.find("killed") != std::string::npos;
      },
      45000);
  ASSERT_TRUE(kill) << watcher.transcript();
  const ui::PlayerStatsWindow& stats = *window.playerStats();
  ASSERT_TRUE(runUntil([&] {
    return names(stats.grid(1)).contains("Quill") && names(stats.grid(2)).contains("Ember");
  }, 10000));
  EXPECT_EQ(stats.grid(1)->objectName(), "GridBlue");
  EXPECT_EQ(stats.grid(2)->objectName(), "GridRed");
  EXPECT_TRUE(names(stats.grid(1)).contains("Razor")) << names(stats.grid(1)).join(",").toStdString();
  EXPECT_TRUE(names(stats.grid(2)).contains("Nova")) << names(stats.grid(2)).join(",").toStdString();
  EXPECT_TRUE(names(stats.grid(0)).contains("Watcher"))
      << names(stats.grid(0)).join(",").toStdString();
  ASSERT_TRUE(runUntil([&] { return window.panel(4)->text() == "2 Storm 2 Inferno 1 Observer "; },
                       5000))
      << window.panel(4)->text().toStdString();
  EXPECT_EQ(window.panel(3)->text(), "5/16 Players");

  // What the views show, as a user reads it.
  const QString ircShown = window.irc()->display()->toPlainText();
  const std::string killText = kill->substr(kill->find(" :", 1) + 2);
  const QString killShown = q(reporting::stripCodes(killText));
  EXPECT_TRUE(ircShown.contains(killShown)) << killShown.toStdString() << "\n---\n"
                                            << ircShown.toStdString();
  EXPECT_FALSE(ircShown.contains(QChar('\x03')));
  EXPECT_FALSE(ircShown.contains(QChar('\x02')));
  const QString consoleShown = window.console()->display()->toPlainText();
  for (const char* line : {"LOG: START MATCH", "LOG: Quill (pl 4/cl 2004) joined team 1",
                           "LOG: Razor (pl 1/cl 2001) killed by Nova (pl 2/cl 2002) using disc"}) {
    EXPECT_TRUE(consoleShown.contains(line)) << line << "\n---\n" << consoleShown.toStdString();
  }

  // The screenshots. Without a window manager there is no frame to grab, so the main window
  // comes from the screen as far as it is its own, else from its widgets.
  QApplication::processEvents();
  const QString folder = QDir::current().absoluteFilePath("screenshots");
  ASSERT_TRUE(QDir().mkpath(folder));
  QPixmap shot = window.screen()->grabWindow(window.winId());
  if (shot.size() != window.size() || !blankness(shot.toImage()).empty()) shot = window.grab();
  saveAndCheck(shot, folder + "/main_window.png", window.size());
  const struct {
    QMdiSubWindow* frame;
    const char* file;
  } children[] = {{window.ircWindow(), "irc_window.png"},
                  {window.statsWindow(), "player_stats.png"},
                  {window.consoleWindow(), "server_connection.png"}};
  for (const auto& child : children) {
    EXPECT_TRUE(child.frame->isVisible()) << child.file;
    saveAndCheck(child.frame->grab(), folder + "/" + child.file, child.frame->size());
  }

  // Each dialog and popup menu, opened as a user opens it, shown and not blank, with its
  // texts; each is closed again before the next.
  const auto shootOpen = [&](QWidget* shown, const char* file, const QString& expected) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(runUntil([&] { return shown->isVisible(); }, 5000));
    QApplication::processEvents();
    saveAndCheck(shown->grab(), folder + "/" + file, shown->size());
    QStringList texts{shown->windowTitle()};
    for (const QAction* action : shown->findChildren<QAction*>()) texts << action->text();
    if (const auto* menu = qobject_cast<const QMenu*>(shown)) {
      for (const QAction* action : menu->actions()) texts << action->text();
    }
    for (const QLabel* label : shown->findChildren<QLabel*>()) texts << label->text();
    for (const QAbstractButton* button : shown->findChildren<QAbstractButton*>()) {
      texts << button->text();
    }
    for (const QGroupBox* box : shown->findChildren<QGroupBox*>()) texts << box->title();
    for (const QTabWidget* tabs : shown->findChildren<QTabWidget*>()) {
      for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
    }
    EXPECT_TRUE(texts.join("\n").contains(expected))
        << expected.toStdString() << " not in:\n" << texts.join("\n").toStdString();
    shown->close();
  };
  window.action("ToolButton14")->trigger();
  shootOpen(window.maps(), "maps_window.png", "Available Maps");
  window.action("FavButton")->trigger();
  shootOpen(window.favorites(), "favorites_window.png", "Favorites");
  window.favorites()->open();
  window.favorites()->button("ButtonNew")->click();
  shootOpen(window.favorites()->serverDetails(), "server_details.png", "Server Details");
  window.favorites()->close();
  window.action("ToolButton2")->trigger();
  shootOpen(window.setup(), "setup_dialog.png", "Tribes 2 Server");
  // The IRC page, with the channel's key beside its name.
  window.action("ToolButton2")->trigger();
  window.setup()->findChild<QTabWidget*>()->setCurrentIndex(1);
  shootOpen(window.setup(), "setup_dialog_irc.png", "Key");
  const char* popups[] = {"popup_none.png", "popup_blue.png", "popup_red.png"};
  for (int team : {1, 2, 0}) {
    QTableView* grid = window.playerStats()->grid(team);
    const QPoint firstRow = grid->visualRect(grid->model()->index(0, 0)).center();
    window.playerMenus()->popup(team, firstRow);
    shootOpen(window.playerMenus()->menu(team), popups[team], "Kick/Ban");
  }
  QTableView* blue = window.playerStats()->grid(1);
  window.playerMenus()->prepare(1, blue->visualRect(blue->model()->index(0, 0)).center());
  window.playerMenus()->entry(1, "MessageToPlayer")->trigger();
  shootOpen(window.playerMenus()->messageDialog(), "message_dialog.png", "Alignment");
  window.serverMenu()->popup(QPoint(20, 20));
  shootOpen(window.serverMenu()->menu(), "server_menu.png", "Export Settings");
  window.serverMenu()->action("Timelimit", "Custom")->trigger();
  shootOpen(window.serverMenu()->dialog(), "value_dialog.png", "OK");

  // Closing the window is the shut-down: the settings with the placement, and the IRC quit.
  window.close();
  EXPECT_TRUE(watcher.waitFor(
      [&](const std::string& line) {
        return line.starts_with(us) && line.find(" QUIT") != std::string::npos;
      },
      10000))
      << watcher.transcript();
  const std::string saved = scratch.readFile("vexmoor.ini");
  EXPECT_NE(saved.find("[Windows]\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\nMainForm="), std::string::npos) << saved;
}

}  // namespace
