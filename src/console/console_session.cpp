/*
 * Runs a console session from start to end as a chain of timers and link events. StartButtonClick
 * resets the per-session state and opens the link; TelnetConnected then starts the wait for the
 * password prompt, and beginStartUp leads through two timers to the end of start-up. Every end
 * goes through ResetConsoleSession, and TelnetSessionClosed may then arm a reconnect that calls
 * StartButtonClick again. The shared flags tell the stages apart, and StopRequested decides
 * whether an end is final.
 */
#include "console/console_session.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "console/tagged_queries.h"
#include "platform/whole_number.h"

namespace console {

// The tick handlers capture this, so the session must stay at one address while its timers can
// fire.
ConsoleSession::ConsoleSession(platform::Link& link, platform::Clock& clock, SessionFlags& flags,
                               ConsoleDisplay& display, LineAssembler& assembler,
                               ReplyDispatcher& dispatcher, CommandQueue& commands,
                               MissionCatalogue& catalogue, matchlog::MatchLog& log,
                               const config::AppSettings& settings)
    : link_(link),
      flags_(flags),
      display_(display),
      assembler_(assembler),
      dispatcher_(dispatcher),
      commands_(commands),
      catalogue_(catalogue),
      log_(log),
      settings_(settings),
      rconDelayTimer1(clock.createTimer()),
      rconDelayTimer2(clock.createTimer()),
      TimerAntiIdle(clock.createTimer()),
      TimerT2Reconnect(clock.createTimer()),
      promptWait_(clock.createTimer()),
      antiIdleAnswerWait_(clock.createTimer()) {
  rconDelayTimer1->setInterval(kStartupPlayersMs);
  rconDelayTimer1->setTickHandler([this] { rconDelayTimer1Timer(); });
  rconDelayTimer2->setInterval(kStartupVariablesMs);
  rconDelayTimer2->setTickHandler([this] { rconDelayTimer2Timer(); });
  TimerAntiIdle->setInterval(kAntiIdleMs);
  TimerAntiIdle->setTickHandler([this] { TimerAntiIdleTimer(); });
  // No interval is set here, because TelnetSessionClosed derives it from the setting each time.
  // Stopping first makes each arming give one attempt.
  TimerT2Reconnect->setTickHandler([this] {
    TimerT2Reconnect->stop();
    StartButtonClick();
  });
  promptWait_->setInterval(kPromptWaitMs);
  promptWait_->setTickHandler([this] {
    closeSilentSession(
        "The game server sent no password prompt within 30 seconds of the "
        "connect; closing the session");
  });
  antiIdleAnswerWait_->setInterval(kAntiIdleAnswerMs);
  antiIdleAnswerWait_->setTickHandler([this] {
    closeSilentSession(
        "The game server did not answer the anti-idle echo within 60 seconds; "
        "closing the session");
  });
}

void ConsoleSession::TelnetConnected() {
  promptWait_->restart();
}

void ConsoleSession::passwordPromptArrived() {
  promptWait_->stop();
}

void ConsoleSession::antiIdleAnswered() {
  antiIdleAnswerWait_->stop();
}

// The reason is stored before abort(), because the link may call TelnetSessionClosed from inside
// that call, and the reason is picked up there.
void ConsoleSession::closeSilentSession(std::string reason) {
  promptWait_->stop();
  antiIdleAnswerWait_->stop();
  silenceReason_ = std::move(reason);
  // A real link reports the end at once; should one not, the end is handled here.
  link_.abort();
  // TelnetSessionClosed empties silenceReason_, so a text still present means it has not run; this
  // keeps one end from being handled twice.
  if (!silenceReason_.empty()) TelnetSessionClosed({});
}

void ConsoleSession::beginStartUp() {
  rconDelayTimer1->start();
}

// Replaces the whole set. Callers copy controls_, change what differs and pass it back, so that
// observers get one notice for a complete state.
void ConsoleSession::setControls(SessionControls controls) {
  controls_ = controls;
  if (controlsChanged) controlsChanged();
}

void ConsoleSession::StartButtonClick() {
  // A reconnect still pending would start a second session over this one.
  TimerT2Reconnect->stop();
  // Comes before anything that asks the dispatcher for its token: the start-up and anti-idle
  // queries both carry it.
  dispatcher_.sessionStarted(drawSessionToken());
  flags_.EchoDisabled = false;
  assembler_.clearPendingLine();
  catalogue_.clearLists();
  // Clears the mark of an earlier Stop, without which a later loss of the connection would not
  // lead to a reconnect.
  flags_.StopRequested = false;
  log_.sessionStarted();
  flags_.SessionStarting = true;
  flags_.PasswordSent = false;
  flags_.QueryingPlayers = false;
  SessionControls controls = controls_;
  controls.ConnectionSettings = false;
  controls.KickAndBan = false;
  controls.StopButton = true;
  controls.StartButton = false;
  controls.RconComboBox = false;
  setControls(controls);
  TimerAntiIdle->setInterval(kAntiIdleMs);
  TimerAntiIdle->start();
  if (link_.isConnected()) {  // the connection is kept; only the session is new
    promptWait_->restart();
    return;
  }
  const std::optional<std::uint16_t> port = platform::parsePort(settings_.rconport);
  if (!port) {
    show("Cannot connect: the console port \"" + settings_.rconport +
         "\" is not a number from 1 to 65535");
    flags_.StopRequested = true;  // trying again cannot help
    // Undoes the controls and the anti-idle timer already set above, as no link event will follow
    // to do it.
    ResetConsoleSession();
    return;
  }
  display_.addWholeLine("Connecting to " + settings_.server + " port " + std::to_string(*port));
  link_.open(settings_.server, *port);
}

// StopRequested is set before the link closes, so that the close, when reported, does not arm a
// reconnect.
void ConsoleSession::StopButtonClick() {
  TimerT2Reconnect->stop();
  flags_.StopRequested = true;
  ResetConsoleSession();
  link_.close();
}

// Can run twice for one end, once from Stop and once when the link reports its close, so each step
// must bear repeating.
void ConsoleSession::ResetConsoleSession() {
  log_.server.MissionName = matchlog::kUnknownMission;
  log_.server.MissionType.clear();
  if (sessionReset) sessionReset();
  rconDelayTimer2->stop();
  rconDelayTimer1->stop();
  flags_.SessionStarting = false;
  flags_.QueryingPlayers = false;
  flags_.ReadingVariables = false;
  log_.timers.Min->stop();
  log_.timers.OutputStatString->stop();
  log_.timers.MapChanged->stop();
  TimerAntiIdle->stop();
  promptWait_->stop();
  antiIdleAnswerWait_->stop();
  // Nothing of this session may reach the next one: no queued command, no score sound.
  commands_.clear();
  log_.sounds.stopAll();
  log_.players.ResetDaddlers(true);  // the grids follow: an emptied table empties them
  log_.events.ResetMatch();
  if (statusChanged) statusChanged();
  SessionControls controls = controls_;
  controls.ConnectionSettings = true;
  controls.RconComboBox = true;
  controls.StartButton = true;
  controls.StopButton = false;
  setControls(controls);
  if (statusShown) statusShown("No T2 Connection");
}

void ConsoleSession::TelnetSessionClosed(const std::string& errorText) {
  // The link's own error text wins over the silence reason; the line below then discards an unused
  // reason so it cannot appear at a later end.
  const std::string reason = errorText.empty() ? std::exchange(silenceReason_, {}) : errorText;
  silenceReason_.clear();
  // Must precede the reset, which clears SessionStarting: a session that ends during start-up is
  // not announced.
  if (!flags_.SessionStarting && posted) posted("Disconnected from Tribes 2 Server");
  ResetConsoleSession();
  if (!reason.empty()) show(reason);
  show("Disconnected");
  show("");
  // A wrong password stays wrong: trying it again every few seconds helps no one.
  if (!settings_.t2reconnect || flags_.StopRequested || dispatcher_.passwordRefused()) return;
  // Text that is no whole number, zero and negative values all give the default delay.
  std::int32_t seconds =
      platform::parseWholeNumber(settings_.t2reconnectdelay).value_or(kDefaultReconnectSeconds);
  if (seconds <= 0) seconds = kDefaultReconnectSeconds;
  // Keeps the product in milliseconds within 32 bits: the cap is 2147483 seconds, or 2147483000
  // ms.
  seconds = std::min(seconds, INT32_MAX / 1000);
  TimerT2Reconnect->setInterval(seconds * 1000);
  show("Auto Reconnect in " + std::to_string(seconds) + " seconds...");
  TimerT2Reconnect->start();
  SessionControls controls = controls_;
  // The reset has just turned Stop off; it is needed again so that the user can cancel the pending
  // reconnect.
  controls.StopButton = true;
  setControls(controls);
}

// The queries go through the paced queue, so they leave one by one while ReadingVariables is set,
// until the second timer ends start-up.
void ConsoleSession::rconDelayTimer1Timer() {
  flags_.QueryingPlayers = false;
  flags_.ReadingVariables = true;
  for (std::string& query : startupQueries(dispatcher_.SessionToken())) {
    commands_.QueueRconCmd(std::move(query));
  }
  rconDelayTimer2->start();
}

// Ends start-up by time alone, whether or not the answers came, and gives back the command box and
// kick and ban that StartButtonClick took away.
void ConsoleSession::rconDelayTimer2Timer() {
  flags_.SessionStarting = false;
  flags_.ReadingVariables = false;
  flags_.QueryingPlayers = false;
  rconDelayTimer2->stop();
  SessionControls controls = controls_;
  controls.RconComboBox = true;
  controls.KickAndBan = true;
  setControls(controls);
  rconDelayTimer1->stop();
}

void ConsoleSession::TimerAntiIdleTimer() {
  // Without a connection no answer wait may start, or its expiry would close a session that has no
  // link.
  if (!link_.isConnected()) return;
  // Sent directly, not queued, so waiting commands do not delay the echo; the line end is
  // therefore added here.
  link_.send(antiIdleQuery(dispatcher_.SessionToken()) + "\n");
  // An earlier echo still unanswered keeps its deadline.
  antiIdleAnswerWait_->start();
}

}  // namespace console
