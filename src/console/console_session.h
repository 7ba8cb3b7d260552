// The one session with the game server's console: start (connect, then the login that the
// reply dispatcher answers), the timed start-up sequence, anti-idle, stop, and the reset and
// optional reconnect when the session ends. The enabled state of the controls that depend on
// the session is kept as a model for the window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "config/app_settings.h"
#include "console/command_queue.h"
#include "console/console_display.h"
#include "console/line_assembly.h"
#include "console/mission_catalogue.h"
#include "console/reply_dispatcher.h"
#include "console/session_flags.h"
#include "matchlog/match_log.h"
#include "platform/clock.h"
#include "platform/link.h"

namespace console {

// What the user may press while the session is in its present state.
struct SessionControls {
  bool StartButton = true;
  bool StopButton = false;
  bool RconComboBox = true;
  bool KickAndBan = true;          // the six "Kick" and "Ban" items of the player grids
  bool ConnectionSettings = true;  // host, port, "My IP", "Resolve IP", "Resolve on Startup"
};

class ConsoleSession {
 public:
  static constexpr int kStartupPlayersMs = 2500;
  static constexpr int kStartupVariablesMs = 500;
  static constexpr int kAntiIdleMs = 300000;
  static constexpr int kDefaultReconnectSeconds = 20;
  // How long a console that says nothing is waited for: for its password prompt after the
  // connect, for the answer to an anti-idle echo.
  static constexpr int kPromptWaitMs = 30000;
  static constexpr int kAntiIdleAnswerMs = 60000;

  // The link's notifications and the dispatcher's prompt, connected step and anti-idle answer
  // are connected by the owner: to TelnetConnected, TelnetSessionClosed, passwordPromptArrived,
  // beginStartUp and antiIdleAnswered.
  ConsoleSession(platform::Link& link, platform::Clock& clock, SessionFlags& flags,
                 ConsoleDisplay& display, LineAssembler& assembler, ReplyDispatcher& dispatcher,
                 CommandQueue& commands, MissionCatalogue& catalogue, matchlog::MatchLog& log,
                 const config::AppSettings& settings);

  void StartButtonClick();
  void StopButtonClick();
  void TelnetConnected();
  void TelnetSessionClosed(const std::string& errorText);
  void passwordPromptArrived();
  void antiIdleAnswered();
  // The console reached its connected step: the start-up queries follow.
  void beginStartUp();
  void ResetConsoleSession();

  const SessionControls& controls() const { return controls_; }
  bool reconnectPending() const { return TimerT2Reconnect->isRunning(); }

  std::function<void(const std::string& text)> posted;       // a line for the IRC channel
  std::function<void(const std::string& text)> statusShown;  // status bar panel 2
  std::function<void()> sessionReset;  // the announcement side forgets this session
  std::function<void()> statusChanged;
  std::function<void()> controlsChanged;

 private:
  void rconDelayTimer1Timer();
  void rconDelayTimer2Timer();
  void TimerAntiIdleTimer();
  // Ends a session whose console went silent as if the link had dropped, saying why.
  void closeSilentSession(std::string reason);
  void setControls(SessionControls controls);
  void show(const std::string& text) { display_.addLine(text); }

  platform::Link& link_;
  SessionFlags& flags_;
  ConsoleDisplay& display_;
  LineAssembler& assembler_;
  ReplyDispatcher& dispatcher_;
  CommandQueue& commands_;
  MissionCatalogue& catalogue_;
  matchlog::MatchLog& log_;
  const config::AppSettings& settings_;
  SessionControls controls_;
  std::unique_ptr<platform::Timer> rconDelayTimer1;
  std::unique_ptr<platform::Timer> rconDelayTimer2;
  std::unique_ptr<platform::Timer> TimerAntiIdle;
  std::unique_ptr<platform::Timer> TimerT2Reconnect;
  std::unique_ptr<platform::Timer> promptWait_;
  std::unique_ptr<platform::Timer> antiIdleAnswerWait_;
  std::string silenceReason_;  // why this program ended the session, until the end is handled
};

}  // namespace console
