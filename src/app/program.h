// The program as a whole, without a window: it owns every long-lived object (the IRC client,
// the console pipeline, the console and IRC sessions, the settings, the models the views show),
// connects all their callbacks in one place, wire(), in the order they run, and runs the
// start-up and the shut-down. The front ends (the window, the headless mode) give it a clock,
// the two links and the local address list, and show what it reports.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window_model.h"
#include "admin/player_admin.h"
#include "admin/server_settings.h"
#include "config/favorites_list.h"
#include "config/settings_file.h"
#include "config/setup_dialog.h"
#include "console/command_box.h"
#include "console/console_session.h"
#include "console/favorites_session.h"
#include "history/history_keeper.h"
#include "irc/irc_client.h"
#include "platform/audit_log.h"
#include "platform/clock.h"
#include "platform/link.h"
#include "platform/local_addresses.h"
#include "reporting/chat_commands.h"
#include "reporting/client_output.h"
#include "reporting/console_pipeline.h"
#include "reporting/irc_session.h"
#include "reporting/irc_window.h"

namespace app {

class Program {
  // First, since every part below keeps a reference to the settings.
  platform::Clock& clock_;
  std::string settingsPath_;
  config::StoredSettings stored_;
  std::vector<std::string> loadNotices_;
  // What the save merges the run's changes against.
  config::SettingsAtLoad atLoad_;

 public:
  // settings: as loaded from settingsPath; its notices are shown on the console display at
  // start. consoleLink carries the telnet console.
  Program(std::string settingsPath, config::LoadedSettings settings, platform::Clock& clock,
          platform::Link& consoleLink, platform::Link& ircLink,
          platform::LocalAddresses& addresses);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // With both sessions to connect, the console waits this long at most for the IRC session to
  // join its channel, so that the console's first announcements are not lost.
  static constexpr int kConsoleWaitMs = 15000;

  // The start-up after the windows exist; connects the sessions the settings ask for, or both.
  // The console follows once IRC has joined its channel or given up, or after kConsoleWaitMs.
  void start(bool connectBoth);
  // Saves the settings, then leaves IRC if a session is up or being set up. What the save has
  // to say (a failure, a key changed both in the file and here) is returned for the front end
  // to show; the IRC quit runs all the same.
  config::SaveReport shutDown();

  const std::string& settingsPath() const { return settingsPath_; }
  config::StoredSettings& settings() { return stored_; }

  // --- everything the views show or drive ---
  irc::TIRCClient client;
  reporting::ClientOutput output{client};
  // The console side, as the replay and the tests build it too: pipeline.log, pipeline.display,
  // pipeline.commands, pipeline.announcer and the rest.
  reporting::ConsolePipeline pipeline;
  console::ConsoleSession session;
  config::SetupDialog setup;
  reporting::IrcWindow ircWindow;
  reporting::IrcSession ircSession;
  platform::AuditLog audit;
  reporting::ChatCommands chat;
  console::FavoritesSession favoritesConsole;
  config::FavoritesList favorites;
  MainWindowModel mainWindow{pipeline.log};
  // The console window's command box; its text is kept as the rconcmd setting.
  console::CommandBox commandBox;
  // The player grids' menus and the message dialog's fields, kept between uses.
  admin::PlayerAdmin playerAdmin;
  admin::MessageDialog messageDialog;
  // The console window's server settings menu and its value dialog.
  admin::ServerSettings serverSettings;
  // The match history, unless the settings turn it off or name no usable one: every final
  // score table is recorded there.
  std::unique_ptr<history::HistoryKeeper> history;
  // The waiting matches get this long to be written at the shut-down.
  static constexpr int kHistoryFinishMs = 3000;

  // The hidden diagnostics of the main window: the reset of the match and every player, the
  // dump of the player table into the working directory (an error goes to the console
  // display), and a line the classifier reads in place of every log line while it is set.
  void resetPlayers();
  // The maps window's double click: the three commands of the change of mission are queued,
  // and so go out at the queue's pace; nothing for an entry either list does not hold.
  void changeMission(int mapIndex, int typeIndex);
  void dumpPlayers();
  void setParseCheck(const std::string& text);

  // A console display line is final once another follows it; the headless mode prints these.
  std::function<void(const std::string& line)> consoleLineDone;
  // The console display's changes, for a view; each after the display changed.
  std::function<void()> consoleLineAdded;
  std::function<void()> consoleLastLineChanged;
  std::function<void()> consoleFirstLineDeleted;
  // Every line the IRC window shows, as shown.
  std::function<void(const std::string& line)> ircLineAdded;
  // A line about the match history, shown on the console display too.
  std::function<void(const std::string& line)> historyLineShown;

 private:
  void wire(platform::Link& consoleLink);
  void updateActions();
  void startConsoleAfterIrc();
  void startPendingConsole();

  std::unique_ptr<platform::Timer> consoleWait_;
  bool consolePending_ = false;
  std::string historyChoiceError_;  // why there is no history although it is on
};

}  // namespace app
