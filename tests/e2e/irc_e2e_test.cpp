// The IRC client against a real ngircd on loopback, with a raw peer watching what it puts on
// the wire. Every wait is on events, with a deadline.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "event_loop.h"
#include "fake_host_lookup.h"
#include "irc/irc_client.h"
#include "irc_text.h"
#include "ngircd_server.h"
#include "platform/qt/qt_clock.h"
#include "platform/qt/qt_tcp_link.h"
#include "raw_irc_peer.h"

namespace {

using Texts = std::vector<std::string>;

// The client as the program runs it, with what it reported.
struct ClientSession {
  // The events are wired to plain counters and lists, so a test can wait on them with runUntil and
  // compare them afterwards. The callbacks capture this, so the session must stay where it was
  // built.
  explicit ClientSession(std::uint16_t port, const std::string& nick = "Vexbot",
                         const std::string& altNick = "Vexbot_") {
    client.connectLink();
    client.Server = "127.0.0.1";
    client.Port = std::to_string(port);
    client.SetNick(nick);
    client.AltNick = altNick;
    client.Username = "announcer";
    client.OnDisconnect = [this] { ++disconnects; };
    client.OnConnectFailed = [this](const std::string& reason) { failures.push_back(reason); };
    // Numeric and text are joined by a space. What the client says on its own account comes with
    // an empty numeric, which is why the expected strings in the nick tests begin with a space.
    client.OnError = [this](irc::TUser*, const std::string& numeric, const std::string& text) {
      errors.push_back(numeric + " " + text);
    };
    client.OnJoined = [this](irc::TChannel* channel) { joined.push_back(channel->Name()); };
    client.OnMessage = [this](irc::TUser* user, irc::TChannel*, const std::string& text) {
      messages.push_back(user->Nick() + ": " + text);
    };
    client.OnKicked = [this](irc::TUser* user, irc::TChannel* channel) {
      kicks.push_back(channel->Name() + " by " + user->Nick());
    };
    client.OnUnknownCommand = [this](irc::TUser* user, const std::string& command,
                                     const std::string& text) {
      // A command whose sender has no nick is left out, so a wait for this list to fill ends on
      // what a user did.
      if (!user->Nick().empty()) unknown.push_back(user->Nick() + " " + command + " " + text);
    };
  }

  // Waits for either end of the attempt, registered or disconnected, so a refusal needs no
  // deadline to run out. Disconnects are counted from before, which lets one session register
  // again: after a restart the count is already 1, and only a second disconnect ends the wait. The
  // last check tells success from the other ends.
  bool registers() {
    const int before = disconnects;
    client.Connect();
    return runUntil([&] { return client.State() == irc::isRegistered || disconnects > before; }) &&
           client.State() == irc::isRegistered;
  }
  // Looks through every join so far, under the exact name. A second call for a channel joined
  // earlier would therefore return at once, without waiting for the new join.
  bool joins(const std::string& channel) {
    client.Join(channel, "");
    return runUntil([&] { return std::count(joined.begin(), joined.end(), channel) > 0; });
  }

  // The order matters: the client is built from the link and the clock, so both come before it and
  // are destroyed after it.
  platform::QtClock clock;
  platform::QtTcpLink link{fakeHostLookup()};  // servers are given by address; no name is found
  irc::TIRCClient client{link, clock};
  int disconnects = 0;
  Texts failures;
  Texts errors;
  Texts joined;
  Texts messages;
  Texts kicks;
  Texts unknown;
};

// Each test gets a server of its own, so nicks and channels left by one cannot disturb the next.
// If the start fails, the test body is not run.
struct IrcEndToEnd : testing::Test {
  void SetUp() override { ASSERT_TRUE(server.start()); }

  // A raw peer registered under nick and in channel.
  void signOn(RawIrcPeer& peer, const std::string& nick, const std::string& channel = "") {
    // A failed ASSERT leaves only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(peer.connect(server.port())) << peer.transcript();
    ASSERT_TRUE(peer.registerAs(nick)) << peer.transcript();
    if (!channel.empty()) {
      ASSERT_TRUE(peer.join(channel)) << peer.transcript();
    }
  }

  // QCoreApplication keeps a reference to argc, so argc is declared first and outlives it.
  int argc = 0;
  QCoreApplication app{argc, nullptr};
  NgircdServer server;
};

TEST_F(IrcEndToEnd, registers_joins_and_talks_with_another_client) {
  ClientSession bot(server.port());
  ASSERT_TRUE(bot.registers()) << server.output();
  EXPECT_EQ(bot.client.Server, "irc.vexmoor.test");  // the name from the welcome
  EXPECT_EQ(bot.client.Nick(), "Vexbot");

  RawIrcPeer alice;
  // Alice is in the channel before the bot, otherwise the server would not show her its JOIN.
  ASSERT_NO_FATAL_FAILURE(signOn(alice, "alice", "#vexmoor"));
  ASSERT_TRUE(bot.joins("#vexmoor"));
  ASSERT_TRUE(alice.waitFor(":Vexbot!~announcer@127.0.0.1 JOIN :#vexmoor")) << alice.transcript();

  // The whole relayed line is compared, so the bold and colour codes must cross the server
  // unchanged.
  bot.client.Say("#vexmoor", ircText("{B}Storm{B} 1 - 0 {C}04Inferno{C}"));
  const auto said = alice.waitFor("PRIVMSG #vexmoor");
  ASSERT_TRUE(said) << alice.transcript();
  EXPECT_EQ(*said, ircText(":Vexbot!~announcer@127.0.0.1 PRIVMSG #vexmoor :{B}Storm{B} 1 - 0 "
                           "{C}04Inferno{C}"));

  alice.send("PRIVMSG Vexbot :!time");
  ASSERT_TRUE(runUntil([&] { return !bot.messages.empty(); }));
  EXPECT_EQ(bot.messages, (Texts{"alice: !time"}));
  const irc::TChannel* channel = bot.client.Channels().Find("#vexmoor");
  ASSERT_NE(channel, nullptr);
  // Index 0 is a member too; only a negative index means that alice is not in the list.
  EXPECT_GE(channel->IndexOf("alice"), 0);
}

TEST_F(IrcEndToEnd, a_taken_nick_falls_back_to_the_alternative) {
  RawIrcPeer holder;
  // The holder stays connected until the test ends, which keeps the nick taken while the bot
  // registers.
  ASSERT_NO_FATAL_FAILURE(signOn(holder, "Vexbot"));
  ClientSession bot(server.port());
  ASSERT_TRUE(bot.registers());
  EXPECT_EQ(bot.client.Nick(), "Vexbot_");
  // One refusal; the server's "no MOTD" is an error reply too.
  EXPECT_EQ(std::count_if(bot.errors.begin(), bot.errors.end(),
                          [](const std::string& error) { return error.starts_with("433 "); }),
            1)
      << testing::PrintToString(bot.errors);
}

// The server refuses the first nick as too long (432) and the second as taken (433); the
// client says so in plain words and registers with the alternative numbered.
TEST_F(IrcEndToEnd, refused_nicks_are_said_with_why_and_the_alternative_gets_a_number) {
  RawIrcPeer holder;
  ASSERT_NO_FATAL_FAILURE(signOn(holder, "Vexbot"));
  ClientSession bot(server.port(), "Vexmoorbot", "Vexbot");  // ten letters; the server takes 9
  ASSERT_TRUE(bot.registers()) << testing::PrintToString(bot.errors);
  // The number goes straight onto the alternative: Vexmoorbot is refused, Vexbot is held, so
  // Vexbot1 is next.
  EXPECT_EQ(bot.client.Nick(), "Vexbot1");
  const Texts& errors = bot.errors;
  for (const std::string said :
       {" nick 'Vexmoorbot' is not allowed (432: Nickname too long, max. 9 characters); trying "
        "'Vexbot'",
        " nick 'Vexbot' is in use (433); trying 'Vexbot1'"}) {
    EXPECT_EQ(std::count(errors.begin(), errors.end(), said), 1) << said << "\n"
                                                                 << testing::PrintToString(errors);
  }
}

// Eleven nicks are held: the first choice, the alternative, and the alternative with 1 to 9 added.
// The client has to give up after the last of them.
TEST_F(IrcEndToEnd, every_nick_taken_ends_the_session_naming_each) {
  std::vector<std::unique_ptr<RawIrcPeer>> holders;
  // Grows in the order in which the client tries the nicks, because the final message is compared
  // as a whole.
  std::string refused = "nick 'Vexbot' is in use (433)";
  for (const std::string nick :
       {"Vexbot", "Vexbot_", "Vexbot_1", "Vexbot_2", "Vexbot_3", "Vexbot_4", "Vexbot_5", "Vexbot_6",
        "Vexbot_7", "Vexbot_8", "Vexbot_9"}) {
    holders.push_back(std::make_unique<RawIrcPeer>());
    ASSERT_NO_FATAL_FAILURE(signOn(*holders.back(), nick));
    if (nick != "Vexbot") refused += ", nick '" + nick + "' is in use (433)";
  }
  ClientSession bot(server.port());
  EXPECT_FALSE(bot.registers());
  // One disconnect shows that the client ended the session itself; a wait that merely ran out
  // would leave 0.
  EXPECT_EQ(bot.disconnects, 1);
  ASSERT_FALSE(bot.errors.empty());
  EXPECT_EQ(bot.errors.back(), " No nick left to try: " + refused);
  EXPECT_FALSE(bot.client.IsConnected());
}

// With the alternative equal to the first choice, falling back to it gains nothing, so the
// numbered nicks must still be reached.
TEST_F(IrcEndToEnd, the_same_nick_twice_falls_back_to_numbered_ones) {
  RawIrcPeer holder;
  ASSERT_NO_FATAL_FAILURE(signOn(holder, "Vexbot"));
  ClientSession bot(server.port(), "Vexbot", "Vexbot");
  ASSERT_TRUE(bot.registers());
  EXPECT_EQ(bot.client.Nick(), "Vexbot1");
}

TEST_F(IrcEndToEnd, a_kick_and_a_topic_change_reach_the_client) {
  RawIrcPeer op;
  ASSERT_NO_FATAL_FAILURE(signOn(op, "chanop", "#vexmoor"));  // the first in is the operator
  ClientSession bot(server.port());
  ASSERT_TRUE(bot.registers());
  ASSERT_TRUE(bot.joins("#vexmoor"));

  op.send("TOPIC #vexmoor :Storm 2 - Inferno 1");
  // A topic change has no event of its own here; it arrives through OnUnknownCommand with its
  // parameters as raw text.
  ASSERT_TRUE(runUntil([&] { return !bot.unknown.empty(); }));
  EXPECT_EQ(bot.unknown.back(), "chanop TOPIC #vexmoor :Storm 2 - Inferno 1");

  op.send("MODE #vexmoor +o Vexbot");
  // Waits until the client's own member list shows the operator flag, so the topic is changed only
  // after the mode has arrived. The channel is looked up afresh on each pass, and a missing
  // channel or member counts as not yet.
  ASSERT_TRUE(runUntil([&] {
    const irc::TChannel* channel = bot.client.Channels().Find("#vexmoor");
    const int at = channel ? channel->IndexOf("Vexbot") : -1;
    return at >= 0 && (channel->Members()[at].Flags & irc::mfOp) != 0;
  }));
  bot.client.ChangeTopic("#vexmoor", "set by the bot");
  ASSERT_TRUE(op.waitFor(":Vexbot!~announcer@127.0.0.1 TOPIC #vexmoor :set by the bot"))
      << op.transcript();

  op.send("KICK #vexmoor Vexbot :enough");
  ASSERT_TRUE(runUntil([&] { return !bot.kicks.empty(); }));
  EXPECT_EQ(bot.kicks, (Texts{"#vexmoor by chanop"}));
  // A kick removes the channel from the client's list but leaves the session registered.
  EXPECT_EQ(bot.client.Channels().Find("#vexmoor"), nullptr);
  EXPECT_EQ(bot.client.State(), irc::isRegistered);
}

TEST_F(IrcEndToEnd, a_server_restart_ends_the_session_and_a_new_one_registers) {
  ClientSession bot(server.port());
  ASSERT_TRUE(bot.registers());
  ASSERT_TRUE(server.restart());
  ASSERT_TRUE(runUntil([&] { return bot.disconnects == 1; }));
  EXPECT_FALSE(bot.client.IsConnected());
  // The welcome gave Server the server's own name; the owner sets the host at each connect.
  bot.client.Server = "127.0.0.1";
  // This is a second registration on the same client object, so nothing left from the ended
  // session may hinder it, and the first-choice nick must be free again.
  ASSERT_TRUE(bot.registers()) << server.output();
  EXPECT_EQ(bot.client.Nick(), "Vexbot");
}

// A line break ends an IRC command, so whatever follows one in a text would be read as a new
// command. Both CR LF and a bare LF are tried, with a KICK and a QUIT.
TEST_F(IrcEndToEnd, no_text_puts_a_second_command_on_the_wire) {
  RawIrcPeer alice;
  ASSERT_NO_FATAL_FAILURE(signOn(alice, "alice", "#vexmoor"));
  ClientSession bot(server.port());
  ASSERT_TRUE(bot.registers());
  ASSERT_TRUE(bot.joins("#vexmoor"));
  bot.client.Say("#vexmoor", "gg\r\nKICK #vexmoor alice :injected");
  bot.client.Say("#vexmoor", "second\nQUIT :injected");
  bot.client.Say("#vexmoor", "third");
  // The third message is a marker: once alice has it, whatever the first two put on the wire has
  // arrived before it. The word must then be in none of her lines, not even as ordinary text.
  ASSERT_TRUE(alice.waitFor("PRIVMSG #vexmoor :third")) << alice.transcript();
  const Texts& seen = alice.lines();
  EXPECT_TRUE(std::none_of(seen.begin(), seen.end(), [](const std::string& line) {
    return line.find("injected") != std::string::npos;
  })) << alice.transcript();
  EXPECT_TRUE(bot.client.IsConnected());
}

TEST_F(IrcEndToEnd, a_long_message_arrives_whole_in_several_lines) {
  RawIrcPeer alice;
  ASSERT_NO_FATAL_FAILURE(signOn(alice, "alice", "#vexmoor"));
  ClientSession bot(server.port());
  ASSERT_TRUE(bot.registers());
  ASSERT_TRUE(bot.joins("#vexmoor"));
  std::string text;
  // Makes 1393 characters with the closing word. The prefix takes 47 of the 510 a line may hold
  // before CR LF, which leaves 463, so at least four lines are needed.
  for (int i = 0; i < 150; ++i) text += "player" + std::to_string(i) + " ";
  text += "end";
  bot.client.Say("#vexmoor", text);
  const std::string prefix = ":Vexbot!~announcer@127.0.0.1 PRIVMSG #vexmoor :";
  std::string joinedText;
  while (joinedText.size() < text.size()) {
    const auto line = alice.waitFor("PRIVMSG #vexmoor");
    ASSERT_TRUE(line) << alice.transcript();
    ASSERT_TRUE(line->starts_with(prefix)) << *line;
    // The 2 is for CR LF, which counts towards the limit of 512. The prefix counts too, although
    // the server adds it when relaying, so the client must leave room for it.
    EXPECT_LE(line->size() + 2, 512u);
    joinedText += line->substr(prefix.size());
  }
  // The pieces are joined with nothing between them, so a space dropped at a split would show
  // here.
  EXPECT_EQ(joinedText, text);
}

TEST_F(IrcEndToEnd, a_burst_of_lines_arrives_in_order_and_the_session_stays) {
  RawIrcPeer alice;
  ASSERT_NO_FATAL_FAILURE(signOn(alice, "alice", "#vexmoor"));
  ClientSession bot(server.port());
  ASSERT_TRUE(bot.registers());
  ASSERT_TRUE(bot.joins("#vexmoor"));
  for (int i = 1; i <= 8; ++i) bot.client.Say("#vexmoor", "line " + std::to_string(i));
  for (int i = 1; i <= 8; ++i) {
    ASSERT_TRUE(alice.waitFor("PRIVMSG #vexmoor :line " + std::to_string(i), 30000))
        << alice.transcript();
  }
  EXPECT_EQ(bot.client.State(), irc::isRegistered);
}

TEST_F(IrcEndToEnd, a_ctcp_version_query_is_answered_to_the_asking_nick) {
  RawIrcPeer alice;
  ASSERT_NO_FATAL_FAILURE(signOn(alice, "alice"));
  ClientSession bot(server.port());
  bot.client.Replies.Version = "Vexmoor test build";
  ASSERT_TRUE(bot.registers());
  // A CTCP query travels inside an ordinary PRIVMSG between two marker characters. The answer goes
  // out as a NOTICE, which by convention is never answered automatically, so two clients cannot
  // keep replying to each other.
  alice.send(ircText("PRIVMSG Vexbot :{A}VERSION{A}"));
  const auto answer = alice.waitFor("NOTICE alice");
  ASSERT_TRUE(answer) << alice.transcript();
  EXPECT_EQ(*answer,
            ircText(":Vexbot!~announcer@127.0.0.1 NOTICE alice :{A}VERSION Vexmoor test build{A}"));
}

TEST_F(IrcEndToEnd, a_host_that_cannot_be_resolved_ends_as_a_failed_connect) {
  ClientSession bot(server.port());
  bot.client.Server = "no-such-host.invalid";
  bot.client.Connect();
  // A failed connect reports its reason and also counts as a disconnect, so waiting for the
  // disconnect covers both.
  ASSERT_TRUE(runUntil([&] { return bot.disconnects == 1; }));
  EXPECT_EQ(bot.failures, Texts{"Host not found"});
  EXPECT_FALSE(bot.client.IsConnected());
}

// Stands outside the fixture because the server needs its TLS option before it starts.
TEST(IrcOverTls, registers_with_a_self_signed_server_only_when_told_to_accept_it) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  NgircdOptions options;
  options.tls = true;
  NgircdServer server(options);
  ASSERT_TRUE(server.start());

  ClientSession checked(server.tlsPort());
  checked.client.UseTls = true;
  // The certificate is checked by default, so this session ends before it registers. It never
  // takes the nick, which leaves Vexbot free for the second session.
  EXPECT_FALSE(checked.registers());
  ASSERT_EQ(checked.failures.size(), 1u);
  EXPECT_NE(checked.failures[0].find("self-signed"), std::string::npos) << checked.failures[0];

  ClientSession accepting(server.tlsPort());
  accepting.client.UseTls = true;
  accepting.client.VerifyPeer = false;
  ASSERT_TRUE(accepting.registers()) << server.output();
  RawIrcPeer alice;
  // Alice uses the plain port of the same server, so the message arriving shows that the TLS
  // session carries real traffic, not just a handshake.
  ASSERT_TRUE(alice.connect(server.port()));
  ASSERT_TRUE(alice.registerAs("alice"));
  accepting.client.Say("alice", "over tls");
  EXPECT_TRUE(alice.waitFor(":Vexbot!~announcer@127.0.0.1 PRIVMSG alice :over tls"))
      << alice.transcript();
}

}  // namespace
