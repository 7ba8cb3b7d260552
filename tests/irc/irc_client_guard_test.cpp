// What keeps a hostile or dead server from costing us without bound: the PONG that waits for
// the link to drain, the welcome and silence timeouts, and the protocol's line limit.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "irc/irc_client.h"
#include "irc/outgoing.h"
#include "platform/manual_clock.h"
#include "platform/testing/fake_link.h"

namespace irc {
namespace {

using Texts = std::vector<std::string>;

class IrcClientGuardTest : public testing::Test {
 protected:
  IrcClientGuardTest() {
    client.connectLink();
    client.Server = "irc.example.net";
    client.SetNick("Bot");
    client.Username = "announcer";
    client.LocalHostName = [] { return "gamehost"; };
    client.OnError = [this](TUser*, const std::string&, const std::string& error) {
      errors.push_back(error);
    };
    client.OnDisconnect = [this] { ++disconnects; };
  }

  void connect() {
    client.Connect();
    link.accept();
  }
  // Welcomed by irc.test, our address known (":Bot!announcer@gamehost " is 24 bytes), the
  // flood guard's burst nearly full again and nothing recorded.
  void registered() {
    connect();
    receive(":irc.test 001 Bot :Welcome");
    clock.advance(10000);
    receive(":Bot!announcer@gamehost JOIN #match");  // the last word from the server
    link.sent.clear();
    errors.clear();
  }
  void receive(const std::string& line) { link.receive(line + "\r\n"); }
  // What was sent, each line checked against the protocol's limit first.
  Texts sent() const {
    Texts lines;
    for (const std::string& bytes : link.sent) {
      EXPECT_LE(bytes.size(), kMaxLineLength) << bytes;
      EXPECT_TRUE(bytes.ends_with("\r\n")) << bytes;
      const std::string line = bytes.substr(0, bytes.size() - 2);
      EXPECT_EQ(line.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << bytes;
      lines.push_back(line);
    }
    return lines;
  }

  platform::ManualClock clock;
  platform::FakeLink link;
  TIRCClient client{link, clock};
  Texts errors;
  int disconnects = 0;
};

// --- PONG while the link holds unsent bytes ---

TEST_F(IrcClientGuardTest, pings_while_the_link_holds_bytes_get_one_pong_for_the_newest) {
  registered();
  link.unsent = 4096;
  link.receive("PING :a\r\nPING :b\r\nPING :c\r\n");
  EXPECT_EQ(sent(), Texts{});
  link.drain();
  EXPECT_EQ(sent(), Texts{"PONG :c"});
  link.drain();
  EXPECT_EQ(sent(), Texts{"PONG :c"});  // answered once
  receive("PING :d");
  EXPECT_EQ(sent(), (Texts{"PONG :c", "PONG :d"}));  // a drained link answers at once
}

TEST_F(IrcClientGuardTest, a_waiting_pong_is_forgotten_with_its_session) {
  registered();
  link.unsent = 4096;
  receive("PING :old");
  link.drop("Connection reset by peer");
  connect();
  link.sent.clear();
  link.drain();
  EXPECT_EQ(sent(), Texts{});
}

// --- timeouts ---

TEST_F(IrcClientGuardTest, no_welcome_within_60_seconds_closes_the_link) {
  connect();
  clock.advance(TIRCClient::kWelcomeTimeoutMs - 1);
  EXPECT_EQ(link.aborts, 0);
  EXPECT_EQ(client.State(), isConnected);
  clock.advance(1);
  EXPECT_EQ(link.aborts, 1);
  EXPECT_EQ(errors, Texts{TIRCClient::kWelcomeTimeoutText});
  EXPECT_EQ(disconnects, 1);
  EXPECT_EQ(client.State(), isDisconnected);
}

// A TCP connect or TLS handshake that never ends is waited for no longer.
TEST_F(IrcClientGuardTest, a_connect_that_never_completes_is_given_up_at_the_same_time) {
  std::vector<std::string> failures;
  client.OnConnectFailed = [&](const std::string& reason) { failures.push_back(reason); };
  link.reportsAbort = true;
  client.Connect();
  clock.advance(TIRCClient::kWelcomeTimeoutMs - 1);
  EXPECT_EQ(link.aborts, 0);
  clock.advance(1);
  EXPECT_EQ(link.aborts, 1);
  EXPECT_EQ(errors, Texts{TIRCClient::kWelcomeTimeoutText});
  EXPECT_EQ(failures, Texts{});  // said once
  EXPECT_EQ(disconnects, 1);
}

TEST_F(IrcClientGuardTest, the_welcome_countdown_runs_from_the_connect) {
  client.Connect();
  clock.advance(30000);
  link.accept();
  clock.advance(TIRCClient::kWelcomeTimeoutMs - 30000);
  EXPECT_EQ(link.aborts, 1);
}

TEST_F(IrcClientGuardTest, a_welcome_in_time_stops_the_welcome_timeout) {
  connect();
  clock.advance(TIRCClient::kWelcomeTimeoutMs - 1);
  receive(":irc.test 001 Bot :Welcome");
  clock.advance(TIRCClient::kSilenceMs - 1);
  EXPECT_EQ(link.aborts, 0);
  EXPECT_EQ(client.State(), isRegistered);
}

TEST_F(IrcClientGuardTest, silence_sends_a_ping_and_no_answer_closes) {
  registered();
  clock.advance(TIRCClient::kSilenceMs - 1);
  EXPECT_EQ(sent(), Texts{});
  clock.advance(1);
  EXPECT_EQ(sent(), Texts{"PING :irc.test"});
  clock.advance(TIRCClient::kPingAnswerMs - 1);
  EXPECT_EQ(link.aborts, 0);
  clock.advance(1);
  EXPECT_EQ(link.aborts, 1);
  EXPECT_EQ(errors, Texts{TIRCClient::kSilenceTimeoutText});
  EXPECT_EQ(client.State(), isDisconnected);
}

TEST_F(IrcClientGuardTest, an_answer_to_our_ping_keeps_the_session_and_restarts_the_silence) {
  registered();
  clock.advance(TIRCClient::kSilenceMs);
  clock.advance(30000);
  receive(":irc.test PONG irc.test :irc.test");
  clock.advance(TIRCClient::kPingAnswerMs);
  EXPECT_EQ(link.aborts, 0);
  EXPECT_EQ(sent(), Texts{"PING :irc.test"});
  clock.advance(TIRCClient::kSilenceMs - TIRCClient::kPingAnswerMs);
  EXPECT_EQ(sent(), (Texts{"PING :irc.test", "PING :irc.test"}));
}

// The server names itself with any bytes it likes; our PING carries the name only up to a
// byte that would end the line early.
TEST_F(IrcClientGuardTest, the_silence_ping_never_carries_a_line_break_of_the_servers_name) {
  registered();
  client.Server = std::string("irc.hh\0ps\r\nQUIT", 15);
  clock.advance(TIRCClient::kSilenceMs);
  ASSERT_FALSE(link.sent.empty());
  EXPECT_EQ(link.sent.back(), "PING :irc.hh\r\n");
}

TEST_F(IrcClientGuardTest, any_line_from_the_server_resets_the_silence) {
  registered();
  clock.advance(TIRCClient::kSilenceMs - 1000);
  receive(":alice!a@h PRIVMSG #match :still here");
  clock.advance(TIRCClient::kSilenceMs - 1);
  EXPECT_EQ(sent(), Texts{});
  clock.advance(1);
  EXPECT_EQ(sent(), Texts{"PING :irc.test"});
}

TEST_F(IrcClientGuardTest, a_session_that_ended_leaves_no_timeout_running) {
  registered();
  link.drop("Connection reset by peer");
  clock.advance(TIRCClient::kSilenceMs + TIRCClient::kPingAnswerMs);
  EXPECT_EQ(sent(), Texts{});
  EXPECT_EQ(link.aborts, 0);
  EXPECT_EQ(disconnects, 1);
}

// --- the line limit: 512 bytes with CR LF ---

struct PongCase {
  const char* name;
  std::size_t tokenLength;
  std::size_t pongLength;  // with CR LF
};

class PongLength : public IrcClientGuardTest, public testing::WithParamInterface<PongCase> {};

// "PING " and a token without a colon is the way a legal 512-byte PING asks for 513 bytes back.
TEST_P(PongLength, a_pong_is_cut_to_fit) {
  registered();
  const std::string token(GetParam().tokenLength, 't');
  receive("PING " + token);
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(link.sent[0].size(), GetParam().pongLength);
  EXPECT_EQ(sent()[0], "PONG :" + token.substr(0, GetParam().pongLength - 8));
}

INSTANTIATE_TEST_SUITE_P(Lengths, PongLength,
                         testing::Values(PongCase{"pong_of_511", 503, 511},
                                         PongCase{"pong_of_512", 504, 512},
                                         PongCase{"ping_of_512_wants_513", 505, 512}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TargetCase {
  const char* name;
  std::size_t targetLength;
  std::size_t lines;  // of "hi"
};

class TargetRoom : public IrcClientGuardTest, public testing::WithParamInterface<TargetCase> {};

// With our 24-byte prefix, "PRIVMSG <target> :" and CR LF, a target of 476 bytes leaves no
// room for a single byte of text.
TEST_P(TargetRoom, a_target_that_leaves_no_room_gets_no_message_and_says_so) {
  registered();
  const std::string target = "#" + std::string(GetParam().targetLength - 1, 'c');
  client.Say(target, "hi");
  const Texts lines = sent();
  EXPECT_EQ(lines.size(), GetParam().lines);
  for (const std::string& line : lines) EXPECT_LE(24 + line.size() + 2, kMaxLineLength);
  if (GetParam().lines == 0) {
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("A message to #ccc")) << errors[0];
  } else {
    EXPECT_EQ(errors, Texts{});
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, TargetRoom,
                         testing::Values(TargetCase{"room_for_two_bytes", 474, 1},
                                         TargetCase{"room_for_one_byte", 475, 2},
                                         TargetCase{"no_room", 476, 0},
                                         TargetCase{"far_too_long", 600, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IrcClientGuardTest, a_ctcp_query_from_a_very_long_nick_gets_lines_that_fit_or_none) {
  registered();
  for (const std::size_t length : {430u, 470u, 490u}) {
    clock.advance(TIRCClient::kCtcpAnswerIntervalMs);
    receive(":" + std::string(length, 'n') + "!u@h PRIVMSG Bot :\x01VERSION\x01");
  }
  const Texts lines = sent();
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    EXPECT_LE(24 + line.size() + 2, kMaxLineLength) << line;
    EXPECT_TRUE(line.starts_with("NOTICE " + std::string(430, 'n')) ||
                line.starts_with("NOTICE " + std::string(470, 'n')))
        << line;
  }
  EXPECT_EQ(errors.size(), 1u);  // the 490-byte nick leaves no room
}

TEST_F(IrcClientGuardTest, topic_part_and_quit_texts_are_cut_to_fit) {
  registered();
  const std::string hostName(2971, 'h');
  client.ChangeTopic("#match", hostName);
  client.Part("#match", std::string(600, 'p'));
  client.Quit(std::string(600, 'q'));
  const Texts lines = sent();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "TOPIC #match :" + hostName.substr(0, 510 - 14));
  EXPECT_EQ(lines[1], "PART #match :" + std::string(510 - 13, 'p'));
  EXPECT_EQ(lines[2], "QUIT :" + std::string(510 - 6, 'q'));
  EXPECT_EQ(errors, Texts{});  // cut where made, not by the last guard
}

TEST_F(IrcClientGuardTest, a_topic_is_cut_between_utf8_characters_and_latin1_bytes) {
  registered();
  const std::string head = "TOPIC #match :";
  const std::string fill(510 - head.size() - 1, 'a');
  client.ChangeTopic("#match", fill + "\xE2\x82\xAC");  // the euro sign would end 2 bytes past
  client.ChangeTopic("#match", fill + "\xE9\xE9");
  EXPECT_EQ(sent(), (Texts{head + fill, head + fill + "\xE9"}));
}

TEST_F(IrcClientGuardTest, the_last_guard_cuts_any_other_line_and_says_so) {
  registered();
  client.SendLine("JOIN #" + std::string(600, 'j'));
  const Texts lines = sent();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "JOIN #" + std::string(510 - 6, 'j'));
  EXPECT_EQ(errors, Texts{"A line longer than 512 bytes was cut to fit"});
}

TEST_F(IrcClientGuardTest, registration_lines_keep_the_limit_too) {
  client.RealName = std::string(700, 'r');
  connect();
  const Texts lines = sent();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].size(), 510u);
}

// --- announcements under load ---

// A busy match: what waits is joined into lines that the server relays whole with our prefix,
// in order, and an answer to a private command goes before all of it.
TEST_F(IrcClientGuardTest, announcements_that_wait_are_joined_to_fit_and_an_answer_goes_first) {
  registered();
  clock.advance(60000);  // the whole burst free
  Texts announced;
  for (int i = 1; i <= 80; ++i) {  // eight a line: all within the 30 s an announcement may wait
    announced.push_back("Razor (S:5 K:3) killed Nova" + std::to_string(i) + " with a spinfusor");
    client.Announce("#match", announced.back(), kOrdinaryAnnouncement);
  }
  client.Say("Watcher", "12/32 Players");
  ASSERT_EQ(sent().size(), 5u);  // the burst went as it came
  clock.advance(2000);
  ASSERT_EQ(sent().size(), 6u);
  EXPECT_EQ(sent().back(), "PRIVMSG Watcher :12/32 Players");
  clock.advance(60000);

  const std::string head = "PRIVMSG #match :";
  const std::string prefix = ":Bot!announcer@gamehost ";
  Texts received;
  for (const std::string& line : sent()) {
    if (!line.starts_with(head)) continue;
    EXPECT_LE(prefix.size() + line.size() + 2, kMaxLineLength) << line;
    std::string_view text = std::string_view(line).substr(head.size());
    for (std::size_t bar; (bar = text.find(kJoinSeparator)) != std::string_view::npos;) {
      received.emplace_back(text.substr(0, bar));
      text.remove_prefix(bar + kJoinSeparator.size());
    }
    received.emplace_back(text);
  }
  EXPECT_EQ(received, announced);
  EXPECT_EQ(errors, Texts{});
}

}  // namespace
}  // namespace irc
