// The IRC client on any byte stream from its server: the input is cut into arrivals (each
// first byte says how many bytes follow it in that arrival) and fed to a registered client in
// a channel, with the clock moving on between arrivals. What the client puts on the wire must
// stay one command per line, whatever the server sent, and nothing may crash.
//
//   build-fuzz/fuzz/irc_client_fuzz -max_len=4096 build-fuzz/corpus/irc_client_fuzz fuzz/corpus/irc

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "irc/irc_client.h"
#include "platform/testing/fake_link.h"
#include "platform/manual_clock.h"

namespace {

// Every write is one line: CR LF at its end and no CR, LF or NUL before.
void checkWire(const platform::FakeLink& link) {
  for (const std::string& bytes : link.sent) {
    FUZZ_CHECK(bytes.size() >= 2 && bytes.ends_with("\r\n"));
    const std::string_view line(bytes.data(), bytes.size() - 2);
    FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::ManualClock clock;
  platform::FakeLink link;
  irc::TIRCClient client(link, clock);
  client.connectLink();
  client.Server = "irc.test";
  client.SetNick("Bot");
  client.AltNick = "Bot";  // the numbered fallback runs too
  client.LocalHostName = [] { return std::string("host"); };
  client.LocalTimeText = [] { return std::string("now"); };
  // An owner that answers messages with their own text, as the chat commands do.
  client.OnMessage = [&](irc::TUser* user, irc::TChannel*, const std::string& text) {
    client.Say(user->Nick(), text);
  };
  client.Connect();
  link.accept();
  link.receive(":irc.test 001 Bot :Welcome\r\n:Bot!bot@host JOIN #c\r\n");

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  while (at < input.size()) {
    const std::size_t length = static_cast<unsigned char>(input[at]) + 1;
    const std::string_view arrival = input.substr(at + 1, length);
    at += 1 + length;
    link.receive(arrival);
    client.Say("#c", arrival);  // announcement texts come from players
    clock.advance(1000);
  }
  clock.advance(200000);  // the flood guard empties its queue or drops what waited too long
  checkWire(link);
  link.drop("gone");
  FUZZ_CHECK(!client.IsConnected());
  return 0;
}
