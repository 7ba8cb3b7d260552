// The console path on any byte stream from the game server: the bytes arrive over a fake link
// through the telnet stream, line assembly, the reply dispatcher, the match log tail and the
// announcer, as in the program, with a session whose token is known so that the tagged replies
// are reached. The announcer speaks through a real IRC client, registered on a fake link of its
// own, and what is checked is what that client writes: one whole line per write, no CR, LF or
// NUL inside, at most 512 bytes with its CR LF.
//
// Input: three header bytes, then the stream. The first header byte + 1 is the size of each
// arrival, the second the time that passes after each arrival in tenths of a second (so the
// start-up, the joined announcements, the flag timers and the paced final score lines fire),
// the third picks settings: bit 0 score sounds, bits 1-2 how many characters an announcement
// waits for before it is posted.
//
//   build-fuzz/fuzz/console_path_fuzz -max_len=4096 build-fuzz/corpus/console_path_fuzz
//     fuzz/corpus/console_path
//
// VEXMOOR_FUZZ_LINE_LIMIT=0 in the environment leaves the 512-byte check out, for a run that
// looks for other faults while an overlong line is known and not yet fixed. VEXMOOR_FUZZ_SHOW=1
// prints each line written on the IRC link, to read what an input made of the match.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "config/app_settings.h"
#include "console/console_session.h"
#include "fuzz_check.h"
#include "irc/irc_client.h"
#include "irc/outgoing.h"
#include "platform/manual_clock.h"
#include "platform/telnet_stream.h"
#include "platform/testing/fake_link.h"
#include "reporting/client_output.h"
#include "reporting/console_pipeline.h"

namespace {

constexpr std::string_view kToken = "1234567890";
constexpr std::string_view kChannel = "#c";
constexpr std::size_t kHeaderBytes = 3;
constexpr const char* kMinCharsChoices[] = {"0", "40", "120", "400"};

// Whether the environment variable is set to anything but "0", or unset and on by default.
bool switchedOn(const char* name, bool byDefault) {
  const char* value = std::getenv(name);
  return value == nullptr ? byDefault : std::strcmp(value, "0") != 0;
}

bool lineLimitChecked() {
  static const bool checked = switchedOn("VEXMOOR_FUZZ_LINE_LIMIT", true);
  return checked;
}

bool wireShown() {
  static const bool shown = switchedOn("VEXMOOR_FUZZ_SHOW", false);
  return shown;
}

// Every write so far is one line: CR LF at its end, no CR, LF or NUL before, and short enough
// for any IRC server. Checked as the writes happen, then forgotten, so a long run keeps no pile.
void checkWire(platform::FakeLink& link) {
  for (const std::string& bytes : link.sent) {
    if (wireShown()) std::fprintf(stderr, "irc: %zu %s", bytes.size(), bytes.c_str());
    FUZZ_CHECK(bytes.size() >= 2 && bytes.ends_with("\r\n"));
    const std::string_view line(bytes.data(), bytes.size() - 2);
    FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos);
    if (lineLimitChecked()) FUZZ_CHECK(bytes.size() <= irc::kMaxLineLength);
  }
  link.sent.clear();
}

config::AppSettings settingsFor(unsigned char choice) {
  config::AppSettings settings;
  settings.channel = std::string(kChannel);
  settings.nick = "Vexmoor";
  settings.rconpassword = "secret";
  settings.sounds = (choice & 1) != 0;
  settings.minchars = kMinCharsChoices[(choice >> 1) & 3];
  settings.t2reconnect = false;
  return settings;
}

// The parts the program builds around the pipeline, wired as Program::wire wires them.
struct ConsolePath {
  ConsolePath(platform::ManualClock& clock, const config::AppSettings& settings)
      : telnet(consoleLink),
        client(ircLink, clock),
        output(client),
        pipeline(clock, telnet, output, settings),
        session(telnet, clock, pipeline.flags, pipeline.display, pipeline.assembler,
                pipeline.dispatcher, pipeline.commands, pipeline.catalogue, pipeline.log,
                settings) {
    pipeline.connect();
    pipeline.connectSession(session, telnet);
    reporting::Announcer& announcer = pipeline.announcer;
    announcer.CurrentChannel = settings.channel;
    const auto post = [&announcer](const std::string& text) {
      announcer.PostLine(announcer.CurrentChannel, text);
    };
    pipeline.dispatcher.posted = post;
    session.posted = post;
    pipeline.dispatcher.missionReported = [&announcer] { announcer.SetTopic(); };
    session.sessionReset = [this] {
      pipeline.tail.PendingAnnouncement.clear();
      pipeline.announcer.LastTopic = "---";
    };
    // What the window would show: a line that is not sent is still echoed, and a status shown.
    pipeline.log.players.noticeRaised = [this](std::string_view text) {
      pipeline.display.addLine(text);
    };
    announcer.ircWindowLine = [](const std::string&) {};
    pipeline.tail.joinStatusChanged = [](const std::string&) {};
  }

  void registerOnIrc(const config::AppSettings& settings) {
    client.connectLink();
    client.Server = "irc.test";
    client.SetNick(settings.nick);
    client.LocalHostName = [] { return std::string("host"); };
    client.LocalTimeText = [] { return std::string("now"); };
    client.Connect();
    ircLink.accept();
    ircLink.receive(":irc.test 001 Vexmoor :Welcome\r\n:Vexmoor!vexmoor@host JOIN #c\r\n");
    checkWire(ircLink);
  }

  // A session as the Start button opens it, with a token the inputs can name.
  void startSession() {
    session.StartButtonClick();
    pipeline.dispatcher.sessionStarted(std::string(kToken));
    consoleLink.accept();
  }

  platform::FakeLink consoleLink;
  platform::TelnetStream telnet;
  platform::FakeLink ircLink;
  irc::TIRCClient client;
  reporting::ClientOutput output;
  reporting::ConsolePipeline pipeline;
  console::ConsoleSession session;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  const std::size_t arrivalSize = std::size_t{data[0]} + 1;
  const std::int64_t stepMs = std::int64_t{data[1]} * 100;
  const config::AppSettings settings = settingsFor(data[2]);

  platform::ManualClock clock;
  ConsolePath path(clock, settings);
  path.registerOnIrc(settings);
  path.startSession();

  std::string_view stream(reinterpret_cast<const char*>(data) + kHeaderBytes, size - kHeaderBytes);
  while (!stream.empty()) {
    const std::string_view arrival = stream.substr(0, arrivalSize);
    stream.remove_prefix(arrival.size());
    path.consoleLink.receive(arrival);
    clock.advance(stepMs);
    checkWire(path.ircLink);
  }
  // The match's timers run out, the console goes away, and what waits is paced out or dropped.
  for (int second = 0; second < 120; ++second) clock.advance(1000);
  path.consoleLink.drop("gone");
  for (int second = 0; second < 300; ++second) clock.advance(1000);
  checkWire(path.ircLink);
  return 0;
}
