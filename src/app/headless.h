// The program without a window: it connects the IRC session and then the console, and prints
// each console display line as "console: TEXT" and each IRC window line as "irc: TEXT", each
// stamped with the local time, until SIGINT, SIGTERM or SIGHUP, then runs the normal shut-down.
#pragma once

#include <optional>
#include <string>

namespace app {

struct HeadlessOptions {
  std::optional<std::string> configPath;  // the default settings file when absent
  std::optional<std::string> recordFile;  // the console stream is written here, for --replay
  bool timestamps = true;                 // off, or where the journal stamps the lines itself
};

// The exit code: 0 after a signal, 2 when the settings do not let it start (the file named by
// --config missing or unreadable, a port that is none, another program on the same file) or
// the recording cannot be made.
int runHeadless(const HeadlessOptions& options);

}  // namespace app
