#include "app/headless.h"

#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/program.h"
#include "app/quit_grace.h"
#include "config/settings_file.h"
#include "config/settings_path.h"
#include "platform/escaped_text.h"
#include "platform/qt/qt_clock.h"
#include "platform/qt/qt_local_addresses.h"
#include "platform/qt/qt_tcp_link.h"
#include "platform/telnet_stream.h"

namespace app {
namespace {

// The signal handler writes to this pipe; the event loop watches its other end, so the
// program sleeps until a signal or one of its own timers or sockets wakes it.
int stopPipe[2] = {-1, -1};

void stopOnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}

// IRC users and the game server choose these bytes: escaped, none reaches the operator's
// terminal as a control (our own bold and colour codes show as escapes too).
void print(std::string_view prefix, std::string_view text) {
  const std::string shown = platform::escapeControlBytes(text);
  std::fwrite(prefix.data(), 1, prefix.size(), stdout);
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

int runHeadless(const std::optional<std::string>& configPath) {
  // Watched before the settings load, which may be slow: a signal meanwhile waits in the pipe
  // and stops the program, with its save, once the event loop runs.
  if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "vexmoor: cannot watch for signals: %s\n", std::strerror(errno));
    return 2;
  }
  std::signal(SIGINT, stopOnSignal);
  std::signal(SIGTERM, stopOnSignal);

  const std::string path = configPath.value_or(config::defaultSettingsPath());
  config::LoadedSettings loaded = config::LoadSettings(path);
  if (loaded.error) {
    std::fprintf(stderr, "vexmoor: %s\n", loaded.error->c_str());
    return 2;
  }

  int argc = 0;
  QCoreApplication application(argc, nullptr);
  platform::QtClock clock;
  platform::QtTcpLink consoleTcp;
  platform::TelnetStream telnet(consoleTcp);
  platform::QtTcpLink ircTcp;
  platform::QtLocalAddresses addresses;
  Program program(path, std::move(loaded), clock, telnet, ircTcp, addresses);
  // No window shows the grids; their counts are all that is read.
  program.pipeline.log.grids.setUpkeep(matchlog::PlayerGrids::Upkeep::MembersOnly);
  program.consoleLineDone = [](const std::string& line) { print("console: ", line); };
  program.ircLineAdded = [](const std::string& line) { print("irc: ", line); };
  program.historyLineShown = [](const std::string& line) {
    const std::string shown = platform::escapeControlBytes(line);
    std::fprintf(stderr, "vexmoor: %s\n", shown.c_str());
  };

  QSocketNotifier stopNotifier(stopPipe[0], QSocketNotifier::Read);
  QObject::connect(&stopNotifier, &QSocketNotifier::activated, &application,
                   &QCoreApplication::quit);

  // A signal during the load: nothing is started, the settings are still saved.
  char pending = 0;
  if (::read(stopPipe[0], &pending, 1) != 1) {
    program.start(true);
    application.exec();
  }

  // The normal shut-down: settings saved, then IRC left. The QUIT is given a moment to reach
  // the server; the console session ends with the program.
  if (const auto error = program.shutDown()) std::fprintf(stderr, "vexmoor: %s\n", error->c_str());
  letIrcQuitGo(application, program);
  const console::ConsoleDisplay& display = program.pipeline.display;
  if (display.count() > 0 && !display.lastLine().empty()) print("console: ", display.lastLine());
  return 0;
}

}  // namespace app
