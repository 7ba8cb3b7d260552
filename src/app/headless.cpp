#include "app/headless.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include "app/program.h"
#include "config/settings_file.h"
#include "config/settings_path.h"
#include "platform/qt/qt_clock.h"
#include "platform/qt/qt_local_addresses.h"
#include "platform/qt/qt_tcp_link.h"
#include "platform/telnet_stream.h"

namespace app {
namespace {

// How long the IRC quit may take at shut-down before the program ends anyway.
constexpr int kQuitGraceMs = 3000;

volatile std::sig_atomic_t stopSignal = 0;

void stopOnSignal(int signal) {
  stopSignal = signal;
}

void print(std::string_view prefix, std::string_view text) {
  std::fwrite(prefix.data(), 1, prefix.size(), stdout);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

int runHeadless(const std::optional<std::string>& configPath) {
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
  program.consoleLineDone = [](const std::string& line) { print("console: ", line); };
  program.ircLineAdded = [](const std::string& line) { print("irc: ", line); };

  std::signal(SIGINT, stopOnSignal);
  std::signal(SIGTERM, stopOnSignal);
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (stopSignal) application.quit();
  });
  watch.start(100);

  program.start(true);
  application.exec();

  // The normal shut-down: settings saved, then IRC left. The QUIT is given a moment to reach
  // the server; the console session ends with the program.
  if (const auto error = program.shutDown()) std::fprintf(stderr, "vexmoor: %s\n", error->c_str());
  QTimer quitDeadline;
  quitDeadline.setSingleShot(true);
  QObject::connect(&quitDeadline, &QTimer::timeout, &application, &QCoreApplication::quit);
  QTimer quitWatch;
  QObject::connect(&quitWatch, &QTimer::timeout, [&] {
    if (!program.client.IsConnected()) application.quit();
  });
  if (program.client.IsConnected()) {
    quitDeadline.start(kQuitGraceMs);
    quitWatch.start(20);
    application.exec();
  }
  const console::ConsoleDisplay& display = program.display;
  if (display.count() > 0 && !display.lastLine().empty()) print("console: ", display.lastLine());
  return 0;
}

}  // namespace app
