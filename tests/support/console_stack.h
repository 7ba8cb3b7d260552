// The console side as the program builds and connects it, on a clock and a link of the test's
// choosing, with no IRC client. A callback a test sets after construction replaces the
// pipeline's connection.
#pragma once

#include <string>

#include "config/app_settings.h"
#include "reporting/console_pipeline.h"
#include "reporting/irc_output.h"

// What the pipeline is given, made before it.
struct ConsoleStackInputs {
  config::AppSettings settings;
  reporting::NoIrcOutput irc;
};

struct ConsoleStack : ConsoleStackInputs, reporting::ConsolePipeline {
  ConsoleStack(platform::Clock& clock, platform::Link& link)
      : reporting::ConsolePipeline(clock, link, irc, settings) {
    connect();
  }

  bool shows(const std::string& line) const {
    for (std::size_t i = 0; i < display.count(); ++i) {
      if (display.line(i) == line) return true;
    }
    return false;
  }
};
