#include "app/headless.h"

#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <variant>

#include "app/console_recording.h"
#include "app/line_output.h"
#include "app/program.h"
#include "app/quit_grace.h"
#include "app/settings_start.h"
#include "config/settings_file.h"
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

}  // namespace

int runHeadless(const HeadlessOptions& options) {
  LineOutput out = LineOutput::forStream(stdout, options.timestamps);
  LineOutput err = LineOutput::forStream(stderr, options.timestamps);
  // Watched before the settings load, which may be slow: a signal meanwhile waits in the pipe
  // and stops the program, with its save, once the event loop runs.
  if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    err.print("vexmoor: ", std::string("cannot watch for signals: ") + std::strerror(errno));
    return 2;
  }
  std::signal(SIGINT, stopOnSignal);
  std::signal(SIGTERM, stopOnSignal);
  // The end of the terminal it ran in stops it as cleanly, unless it was started to outlive
  // the terminal (nohup leaves SIGHUP ignored).
  struct sigaction hangUp {};
  if (::sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN) {
    std::signal(SIGHUP, stopOnSignal);
  }

  StartSettings settings = openSettings(options.configPath, config::EditedIn::file);
  for (const std::string& line : settings.notices) err.print("vexmoor: ", line);
  for (const std::string& line : settings.errors) err.print("vexmoor: ", line);
  if (!settings.errors.empty()) return 2;
  const std::string& path = settings.path;
  std::optional<ConsoleRecording> recording;
  if (options.recordFile) {
    auto opened = ConsoleRecording::open(*options.recordFile);
    if (const std::string* reason = std::get_if<std::string>(&opened)) {
      err.print("vexmoor: ", "cannot record to " + *options.recordFile + ": " + *reason);
      return 2;
    }
    recording = std::move(std::get<ConsoleRecording>(opened));
  }

  int argc = 0;
  QCoreApplication application(argc, nullptr);
  platform::QtClock clock;
  platform::QtTcpLink consoleTcp;
  platform::TelnetStream telnet(consoleTcp);
  platform::QtTcpLink ircTcp;
  platform::QtLocalAddresses addresses;
  Program program(path, std::move(settings.loaded), clock, telnet, ircTcp, addresses);
  // No window shows the grids; their counts are all that is read.
  program.pipeline.log.grids.setUpkeep(matchlog::PlayerGrids::Upkeep::MembersOnly);
  program.consoleLineDone = [&out](const std::string& line) { out.print("console: ", line); };
  program.ircLineAdded = [&out](const std::string& line) { out.print("irc: ", line); };
  if (recording) {
    // A recording that fails stops, said once; the program goes on without it.
    program.pipeline.bytesReceived = [&recording, &err](std::string_view bytes) {
      if (!recording) return;
      if (const auto failure = recording->write(bytes)) {
        err.print("vexmoor: ", "recording to " + recording->path() + " stopped: " + *failure);
        recording.reset();
      }
    };
  }
  // A line about the match history, which would otherwise be seen in no window.
  program.historyLineShown = [&err](const std::string& line) { err.print("vexmoor: ", line); };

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
  const config::SaveReport saved = program.shutDown();
  for (const std::string& line : saved.bothChanged) err.print("vexmoor: ", line);
  if (saved.error) err.print("vexmoor: ", *saved.error);
  letIrcQuitGo(application, program);
  const console::ConsoleDisplay& display = program.pipeline.display;
  if (display.count() > 0 && !display.lastLine().empty())
    out.print("console: ", display.lastLine());
  return 0;
}

}  // namespace app
