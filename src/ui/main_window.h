// TFormMain, the frame of the window program: a workspace holding the IRC, player statistics
// and server connection windows, the tool bar and menu that start every main action, the
// status bar of six panels and the caption, all shown from the program's main window model.
#pragma once

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <array>
#include <vector>

#include "app/program.h"

namespace ui {

class ConsoleWindow;
class FavoritesWindow;
class IrcWindowView;
class MapsWindow;
class PlayerMenus;
class PlayerStatsWindow;
class ServerMenu;
class SetupDialogView;

// The places of count windows tiled in area, in order: Qt::Horizontal stacks them one above
// the other at full width, Qt::Vertical puts them side by side at full height.
std::vector<QRect> tiledPlaces(QSize area, int count, Qt::Orientation orientation);

class TFormMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TFormMain(app::Program& program, QWidget* parent = nullptr);
  ~TFormMain() override;

  // The mail address of the "About" menu; the homepage is the program's.
  static constexpr const char* kAuthorMail = "";

  QMdiArea* workspace() const { return workspace_; }
  QMdiSubWindow* ircWindow() const { return ircFrame_; }
  QMdiSubWindow* statsWindow() const { return statsFrame_; }
  QMdiSubWindow* consoleWindow() const { return consoleFrame_; }
  PlayerStatsWindow* playerStats() const { return stats_; }
  ConsoleWindow* console() const { return console_; }
  IrcWindowView* irc() const { return ircView_; }
  PlayerMenus* playerMenus() const { return playerMenus_; }
  MapsWindow* maps() const { return maps_; }
  FavoritesWindow* favorites() const { return favorites_; }
  SetupDialogView* setup() const { return setup_; }
  ServerMenu* serverMenu() const { return serverMenu_; }
  QToolBar* toolBar() const { return toolBar_; }
  QLabel* panel(int index) const { return panels_.at(index); }
  QLineEdit* parseCheckString() const { return parseCheck_; }
  // The tool bar's and the menu's actions by the names of their buttons and items.
  QAction* action(const QString& name) const;

  // Tiles the shown child windows: Qt::Horizontal one above the other, Qt::Vertical side by side.
  void tile(Qt::Orientation orientation);
  // Puts the stored placement of the main and child windows on them; at start, before show.
  void applyPlacement();
  // Shows a child window and brings it to the front.
  void showChild(QMdiSubWindow* child);
  // The caption, the panels and the enabled state of the actions, from the model.
  void refresh();

 signals:
  // The tool bar asks for the favourites, Setup and maps windows.
  void favoritesRequested();
  void setupRequested();
  void mapsRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* addButton(const char* name, const char* icon, const char* hint);
  void buildToolBar();
  void buildMenus();
  void buildStatusBar();
  // icon: the picture of the tool bar button that shows it.
  QMdiSubWindow* addChild(QWidget* child, const char* icon);
  void connectProgram();
  void scheduleRefresh();
  // Writes the windows' placement into the settings; at close, before they are saved.
  void storePlacement();

  app::Program& program_;
  QMdiArea* workspace_;
  QToolBar* toolBar_ = nullptr;
  IrcWindowView* ircView_ = nullptr;
  PlayerStatsWindow* stats_ = nullptr;
  ConsoleWindow* console_ = nullptr;
  PlayerMenus* playerMenus_ = nullptr;
  MapsWindow* maps_ = nullptr;
  FavoritesWindow* favorites_ = nullptr;
  SetupDialogView* setup_ = nullptr;
  ServerMenu* serverMenu_ = nullptr;  // owned by the console display
  QMdiSubWindow* ircFrame_ = nullptr;
  QMdiSubWindow* statsFrame_ = nullptr;
  QMdiSubWindow* consoleFrame_ = nullptr;
  QLineEdit* parseCheck_ = nullptr;
  std::array<QLabel*, 6> panels_{};
  bool refreshPending_ = false;
  bool shutDown_ = false;
};

}  // namespace ui
