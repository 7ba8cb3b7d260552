// The program without a window: it connects the console session at once and prints each
// console display line as "console: TEXT" and each IRC window line as "irc: TEXT", until
// SIGINT or SIGTERM, then runs the normal shut-down.
#pragma once

#include <optional>
#include <string>

namespace app {

// The exit code: 0 after a signal, 2 when the settings do not let it start (the file named by
// --config missing or unreadable, a port that is none, another program on the same file).
int runHeadless(const std::optional<std::string>& configPath);

}  // namespace app
