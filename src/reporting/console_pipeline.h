// The console side, built in one place: the match log, the session flags, the console display,
// the command queue, the mission catalogue, the reply dispatcher, line assembly, and the match
// log tail with its announcer, in the order each needs the ones before. The program, the replay,
// the benchmarks and the tests build it here; connect() joins the parts to each other and
// connectSession() a console session to them. What lies outside (the console link, the IRC
// output, another line handler) is given.
#pragma once

#include <functional>
#include <string_view>

#include "config/app_settings.h"
#include "console/command_queue.h"
#include "console/console_display.h"
#include "console/console_session.h"
#include "console/line_assembly.h"
#include "console/line_handler.h"
#include "console/mission_catalogue.h"
#include "console/reply_dispatcher.h"
#include "console/session_flags.h"
#include "matchlog/match_log.h"
#include "platform/clock.h"
#include "platform/link.h"
#include "reporting/announcer.h"
#include "reporting/irc_output.h"
#include "reporting/match_log_tail.h"

namespace reporting {

class ConsolePipeline {
 public:
  // console: where the command queue sends. lines: where line assembly hands the lines, when
  // not the reply dispatcher (the replay steps its clock after each; a benchmark parses them).
  ConsolePipeline(platform::Clock& clock, platform::Link& console, IrcOutput& irc,
                  const config::AppSettings& settings, console::LineHandler* lines = nullptr);
  ConsolePipeline(const ConsolePipeline&) = delete;
  ConsolePipeline& operator=(const ConsolePipeline&) = delete;

  // The connections among the parts, the same wherever the pipeline runs. A callback set after
  // this replaces the one made here.
  void connect();
  // A console session's: the link's bytes to line assembly, its start and end to the session,
  // the prompt, the connected step and the anti-idle answer to the session.
  void connectSession(console::ConsoleSession& session, platform::Link& link);

  // A session's plain bytes as they arrive, before line assembly sees them (a recording).
  std::function<void(std::string_view bytes)> bytesReceived;

  matchlog::MatchLog log;
  console::SessionFlags flags;
  console::ConsoleDisplay display;
  console::CommandQueue commands;
  console::MissionCatalogue catalogue;
  console::ReplyDispatcher dispatcher;
  console::LineAssembler assembler;
  Announcer announcer;
  MatchLogTail tail;
};

}  // namespace reporting
