// The program as a whole, without a window: it owns every long-lived object, wires the
// console session, the match log, the announcements, the IRC client and the settings together,
// and runs the start-up and the shut-down. The front ends (the window, the headless mode) give
// it a clock, the two links and the local address list, and show what it reports.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window_model.h"
#include "config/favorites_list.h"
#include "config/settings_file.h"
#include "config/setup_dialog.h"
#include "console/command_queue.h"
#include "console/console_display.h"
#include "console/console_session.h"
#include "console/favorites_session.h"
#include "console/line_assembly.h"
#include "console/mission_catalogue.h"
#include "console/reply_dispatcher.h"
#include "console/session_flags.h"
#include "irc/irc_client.h"
#include "matchlog/match_log.h"
#include "platform/audit_log.h"
#include "platform/clock.h"
#include "platform/link.h"
#include "platform/local_addresses.h"
#include "reporting/announcer.h"
#include "reporting/chat_commands.h"
#include "reporting/client_output.h"
#include "reporting/irc_session.h"
#include "reporting/irc_window.h"
#include "reporting/match_log_tail.h"

namespace app {

class Program {
  // First, since every part below keeps a reference to the settings.
  platform::Clock& clock_;
  std::string settingsPath_;
  config::StoredSettings stored_;
  std::vector<std::string> loadNotices_;

 public:
  // settings: as loaded from settingsPath. consoleLink carries the telnet console.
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
  // Saves the settings, then leaves IRC if a session is up or being set up. A failed save is
  // returned; the IRC quit runs all the same.
  std::optional<std::string> shutDown();

  const std::string& settingsPath() const { return settingsPath_; }
  config::StoredSettings& settings() { return stored_; }

  // --- everything the views show or drive ---
  matchlog::MatchLog log;
  console::SessionFlags flags;
  console::ConsoleDisplay display;
  console::CommandQueue commands;
  console::MissionCatalogue catalogue;
  console::ReplyDispatcher dispatcher;
  console::LineAssembler assembler;
  console::ConsoleSession session;
  irc::TIRCClient client;
  reporting::ClientOutput output{client};
  reporting::Announcer announcer;
  reporting::MatchLogTail tail;
  config::SetupDialog setup;
  reporting::IrcWindow ircWindow;
  reporting::IrcSession ircSession;
  platform::AuditLog audit;
  reporting::ChatCommands chat;
  console::FavoritesSession favoritesConsole;
  config::FavoritesList favorites;
  MainWindowModel mainWindow{log};

  // A console display line is final once another follows it; the headless mode prints these.
  std::function<void(const std::string& line)> consoleLineDone;
  // Every line the IRC window shows, as shown.
  std::function<void(const std::string& line)> ircLineAdded;

 private:
  void wire();
  void updateActions();
  void startConsoleAfterIrc();
  void startPendingConsole();

  std::unique_ptr<platform::Timer> consoleWait_;
  bool consolePending_ = false;
};

}  // namespace app
