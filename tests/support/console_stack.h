// The console side as the program wires it, on a clock and a link of the test's choosing.
#pragma once

#include "config/app_settings.h"
#include "console/command_queue.h"
#include "console/console_display.h"
#include "console/line_assembly.h"
#include "console/mission_catalogue.h"
#include "console/reply_dispatcher.h"
#include "console/session_flags.h"
#include "matchlog/match_log.h"

struct ConsoleStack {
  ConsoleStack(platform::Clock& clock, platform::Link& link)
      : log(clock, settings), commands(link, clock) {}

  config::AppSettings settings;
  matchlog::MatchLog log;
  console::SessionFlags flags;
  console::ConsoleDisplay display;
  console::CommandQueue commands;
  console::MissionCatalogue catalogue;
  console::ReplyDispatcher dispatcher{flags, display, commands, catalogue, log, settings};
  console::LineAssembler assembler{display, flags, dispatcher};

  bool shows(const std::string& line) const {
    for (std::size_t i = 0; i < display.count(); ++i) {
      if (display.line(i) == line) return true;
    }
    return false;
  }
};
