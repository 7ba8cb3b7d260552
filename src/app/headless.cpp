#include "app/headless.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include "config/settings_file.h"
#include "config/settings_path.h"
#include "console/console_session.h"
#include "platform/qt/qt_clock.h"
#include "platform/qt/qt_tcp_link.h"
#include "platform/telnet_stream.h"
#include "reporting/announcer.h"
#include "reporting/match_log_tail.h"

namespace app {
namespace {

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

// Until the IRC client is part of the program, nothing is registered: posts are only shown.
class NoIrc final : public reporting::IrcOutput {
 public:
  explicit NoIrc(const std::string& nick) : nick_(nick) {}
  bool isRegistered() const override { return false; }
  std::string Nick() const override { return nick_; }
  void Say(std::string_view, std::string_view) override {}
  void ChangeTopic(std::string_view, std::string_view) override {}

 private:
  const std::string& nick_;
};

}  // namespace

int runHeadless(const std::optional<std::string>& configPath) {
  const std::string path = configPath.value_or(config::defaultSettingsPath());
  config::LoadedSettings loaded = config::LoadSettings(path);
  if (loaded.error) {
    std::fprintf(stderr, "vexmoor: %s\n", loaded.error->c_str());
    return 2;
  }
  config::StoredSettings stored = std::move(loaded.settings);
  const config::AppSettings& settings = stored.data;

  int argc = 0;
  QCoreApplication application(argc, nullptr);
  platform::QtClock clock;
  platform::QtTcpLink tcp;
  platform::TelnetStream telnet(tcp);
  matchlog::MatchLog log(clock, settings);
  NoIrc irc(settings.nick);
  reporting::Announcer announcer(irc, log, settings);
  announcer.CurrentChannel = settings.channel;
  reporting::MatchLogTail tail(log, announcer, settings);
  console::SessionFlags flags;
  console::ConsoleDisplay display;
  console::CommandQueue commands(telnet, clock);
  console::MissionCatalogue catalogue;
  console::ReplyDispatcher dispatcher(flags, display, commands, catalogue, log, settings);
  console::LineAssembler assembler(display, flags, dispatcher);
  console::ConsoleSession session(telnet, clock, flags, display, assembler, dispatcher, commands,
                                  catalogue, log, settings);

  // A display line is final once another follows it: received text goes to the last one.
  display.lineAdded = [&] {
    if (display.count() >= 2) print("console: ", display.line(display.count() - 2));
  };
  log.players.noticeRaised = [&](std::string_view text) { display.addLine(text); };
  announcer.ircWindowLine = [](const std::string& line) { print("irc: ", line); };
  const auto post = [&](const std::string& text) {
    announcer.PostLine(announcer.CurrentChannel, text);
  };
  dispatcher.posted = post;
  session.posted = post;
  dispatcher.matchLogLine = [&](std::string_view line) { tail.handle(line); };
  dispatcher.missionReported = [&] { announcer.SetTopic(); };
  session.sessionReset = [&] {
    tail.PendingAnnouncement.clear();
    announcer.LastTopic = "---";
  };
  for (const std::string& notice : loaded.notices) display.addLine(notice);

  std::signal(SIGINT, stopOnSignal);
  std::signal(SIGTERM, stopOnSignal);
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (stopSignal) application.quit();
  });
  watch.start(100);

  session.StartButtonClick();
  application.exec();

  // The normal shut-down: the session ends, the settings are saved.
  session.StopButtonClick();
  if (display.count() > 0 && !display.lastLine().empty()) print("console: ", display.lastLine());
  if (const auto error = config::SaveSettings(path, stored)) {
    std::fprintf(stderr, "vexmoor: %s\n", error->c_str());
  }
  return 0;
}

}  // namespace app
