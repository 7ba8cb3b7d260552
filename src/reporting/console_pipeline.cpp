/*
 * Builds the console parts and joins them by callbacks. Bytes from the link go to the assembler,
 * whose lines go to the dispatcher or the given handler; the dispatcher hands match log lines to
 * the tail. The callbacks hold references, so the pipeline and the session have to outlive their
 * use.
 */
#include "reporting/console_pipeline.h"

#include <string>

#include "console/tagged_queries.h"

namespace reporting {

ConsolePipeline::ConsolePipeline(platform::Clock& clock, platform::Link& console, IrcOutput& irc,
                                 const config::AppSettings& settings, console::LineHandler* lines)
    : log(clock, settings),
      commands(console, clock),
      dispatcher(flags, display, commands, catalogue, log, settings),
      assembler(display, flags, lines ? *lines : dispatcher),
      announcer(irc, log, settings),
      tail(clock, log, announcer, settings) {}

void ConsolePipeline::connect() {
  dispatcher.matchLogLine = [&tail = tail](std::string_view line) { tail.handle(line); };
  catalogue.noticeRaised = [this](const std::string& text) { display.addLine(text); };
  log.events.missionQueryWanted = [this] {
    // The token is read when the query is queued, not when connect() runs, so the query carries
    // the one then current.
    commands.QueueRconCmd(console::missionQuery(dispatcher.SessionToken()));
  };
  log.sounds.cueDue = [this](const std::string& text) {
    announcer.PostSoundCue(announcer.CurrentChannel, text);
  };
  log.timers.OutputStatString->setTickHandler([this] { announcer.OutputStatStringTimer(); });
  log.timers.Min->setTickHandler([this] { announcer.MinTimer(); });
}

void ConsolePipeline::connectSession(console::ConsoleSession& session, platform::Link& link) {
  link.dataReceived = [this](std::string_view bytes) {
    // Looked up at each arrival, so a recorder can be set or removed after the session is
    // connected.
    if (bytesReceived) bytesReceived(bytes);
    assembler.TelnetDataAvailable(bytes.data(), bytes.size());
  };
  link.connected = [&session] { session.TelnetConnected(); };
  link.closed = [&session](const std::string& errorText) {
    session.TelnetSessionClosed(errorText);
  };
  dispatcher.connectedStepReached = [&session] { session.beginStartUp(); };
  dispatcher.passwordPromptArrived = [&session] { session.passwordPromptArrived(); };
  dispatcher.antiIdleAnswered = [&session] { session.antiIdleAnswered(); };
}

}  // namespace reporting
