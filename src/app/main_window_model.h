// The main window without its widgets: the caption, the six status bar panels and the enabled
// state of the actions that follow the two sessions. The window shows it; the headless mode
// has no use for it beyond the status texts.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "matchlog/match_log.h"

namespace app {

enum StatusPanel : int {
  PanelIrc = 0,
  PanelJoining = 1,  // pending announcement length / minimum characters
  PanelConsole = 2,
  PanelPlayers = 3,
  PanelTeams = 4,
  PanelScore = 5,
};

struct MainWindowActions {
  bool btnConnect = true;
  bool btnQuit = false;
  bool StartButton = true;
  bool StopButton = false;
  // The Setup dialog's channel buttons, and its console host, port and address fields, which
  // stay as they are while a console session is open.
  bool btnJoin = false;
  bool btnPart = false;
  bool ConnectionSettings = true;
  // Debugging aids that stay hidden and disabled.
  bool ToolButtonResetPlayers = false;
  bool ToolButtonDump = false;
  bool ParseCheckString = false;

  bool operator==(const MainWindowActions&) const = default;
};

class MainWindowModel {
 public:
  explicit MainWindowModel(const matchlog::MatchLog& log) : log_(log) {}

  // Panels 3 to 5 from the players, the teams, the mission and the score.
  void UpdateStatusBar();
  void setPanel(StatusPanel panel, std::string text);
  void setCaption(std::string caption);
  void setActions(const MainWindowActions& actions);

  const std::string& caption() const { return caption_; }
  // The name the server gives team 0 (observers), 1 or 2, for the grids' group boxes and the
  // team menus; "Observer", "Storm" and "Inferno" until a session has named them.
  std::string_view teamCaption(int team) const;
  const std::string& panel(StatusPanel panel) const { return panels_[panel]; }
  const MainWindowActions& actions() const { return actions_; }

  std::function<void()> changed;

 private:
  void report() {
    if (changed) changed();
  }

  const matchlog::MatchLog& log_;
  std::string caption_;
  // The texts the panels carry until something writes them.
  std::array<std::string, 6> panels_{
      "IRC Status", "0/0", "T2 Status", "0/0 Players", "0 Storm  0 Inferno  0 Observer", ""};
  MainWindowActions actions_;
};

}  // namespace app
