/*
 * Runs a TIRCClient against a fake link and a manual clock: a test feeds it server lines, moves
 * the time, and compares what the link was sent and which events were raised. The Recorder hooks
 * the client's handlers and writes an event as one text, so the order of events is compared as
 * well as their content. The fixture's helpers build on each other, from connect through
 * registered to inChannel, and the last two clear the records so that a test sees only its own
 * effects. A derived fixture adds the SASL login.
 */
#include "irc/irc_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "irc_text.h"
#include "platform/manual_clock.h"
#include "platform/testing/fake_link.h"

namespace irc {
namespace {

using Texts = std::vector<std::string>;

// A user without a nick, such as the server itself, is shown by its address in parentheses, as
// (irc.test). A null user, as in the client's own errors, is shown as a dash.
std::string nickOf(const TUser* user) {
  if (!user) return "-";
  return user->Nick().empty() ? "(" + user->Address() + ")" : user->Nick();
}
std::string nameOf(const TChannel* channel) {
  return channel ? channel->Name() : "-";
}

// Every event the client raises, written as one text each, in order.
class Recorder {
 public:
  // The handlers hold this recorder's address, so it must stay where it is while the client can
  // raise events. A test that assigns one of these handlers again takes that event out of the
  // record.
  explicit Recorder(TIRCClient& c) {
    c.OnConnect = [this] { add("connect"); };
    c.OnDisconnect = [this] { add("disconnect"); };
    c.OnConnectFailed = [this](const std::string& reason) { add("connect failed: " + reason); };
    c.OnMessage = [this](TUser* u, TChannel* ch, const std::string& text) {
      add("message " + nickOf(u) + " " + nameOf(ch) + " [" + text + "]");
    };
    c.OnNotice = [this](TUser* u, TChannel* ch, const std::string& text) {
      add("notice " + nickOf(u) + " " + nameOf(ch) + " [" + text + "]");
    };
    c.OnAction = [this](TUser* u, TChannel* ch, const std::string& text) {
      add("action " + nickOf(u) + " " + nameOf(ch) + " [" + text + "]");
    };
    c.OnJoin = [this](TUser* u, TChannel* ch) { add("join " + nickOf(u) + " " + nameOf(ch)); };
    c.OnPart = [this](TUser* u, TChannel* ch) {
      // The reason is read from the user record, so the client must store it in Message before it
      // raises the event.
      add("part " + nickOf(u) + " " + nameOf(ch) + " [" + u->Message + "]");
    };
    c.OnJoined = [this](TChannel* ch) { add("joined " + nameOf(ch)); };
    c.OnParted = [this](TChannel* ch) { add("parted " + nameOf(ch)); };
    c.OnKick = [this](TUser* u, TUser* victim, TChannel* ch) {
      add("kick " + nickOf(u) + " " + nickOf(victim) + " " + nameOf(ch) + " [" + victim->Message +
          "]");
    };
    c.OnKicked = [this](TUser* u, TChannel* ch) { add("kicked " + nickOf(u) + " " + nameOf(ch)); };
    c.OnNickChange = [this](TUser* u, const std::string& nick) {
      add("nick " + nickOf(u) + " " + nick);
    };
    c.OnNickChanged = [this, &c] { add("own nick " + c.CurrentNick()); };
    c.OnTopic = [this](TUser* u, TChannel* ch) {
      add("topic " + nickOf(u) + " " + nameOf(ch) + " [" + ch->Topic() + "]");
    };
    c.OnNoTopic = [this](TChannel* ch) { add("no topic " + nameOf(ch)); };
    c.OnQuit = [this](TUser* u) { add("quit " + nickOf(u) + " [" + u->Message + "]"); };
    c.OnInvite = [this](TUser* u, const std::string& ch) { add("invite " + nickOf(u) + " " + ch); };
    c.OnInviting = [this](const std::string& nick, const std::string& ch) {
      add("inviting " + nick + " " + ch);
    };
    c.OnPingPong = [this] { add("pingpong"); };
    c.OnServerError = [this](const std::string& reason) { add("server error [" + reason + "]"); };
    c.OnError = [this](TUser* u, const std::string& numeric, const std::string& error) {
      // The client's own errors have an empty numeric and read as error - [text], the form that
      // ownErrors looks for.
      add("error " + nickOf(u) + (numeric.empty() ? "" : " " + numeric) + " [" + error + "]");
    };
    c.OnAway = [this](TUser* u) { add("away " + nickOf(u) + " [" + u->Message + "]"); };
    c.OnNowAway = [this] { add("now away"); };
    c.OnUnAway = [this] { add("unaway"); };
    c.OnWallops = [this](TUser* u, const std::string& text) {
      add("wallops " + nickOf(u) + " [" + text + "]");
    };
    c.OnSystem = [this](TUser* u, const std::string& command, const std::string& content) {
      add("system " + nickOf(u) + " " + command + " [" + content + "]");
    };
    // Makes the handler for one of the four member modes. what is copied as a pointer, which stays
    // valid because it points to a string literal.
    auto member = [this](const char* what) {
      return [this, what](TUser* u, TChannel* ch, TUser* target) {
        add(std::string(what) + " " + nickOf(u) + " " + nameOf(ch) + " " + nickOf(target));
      };
    };
    c.OnOp = member("op");
    c.OnDeop = member("deop");
    c.OnVoice = member("voice");
    c.OnDevoice = member("devoice");
    c.OnBan = [this](TUser* u, TChannel* ch, const std::string& mask) {
      add("ban " + nickOf(u) + " " + nameOf(ch) + " " + mask);
    };
    c.OnUnban = [this](TUser* u, TChannel* ch, const std::string& mask) {
      add("unban " + nickOf(u) + " " + nameOf(ch) + " " + mask);
    };
    c.OnChannelMode = [this](TUser* u, TChannel* ch, const std::string& modes) {
      add("channel mode " + nickOf(u) + " " + nameOf(ch) + " " + modes);
    };
    c.OnChannelModeChanged = [this](TUser* u, TChannel* ch) {
      add("channel modes changed " + nickOf(u) + " " + nameOf(ch));
    };
    c.OnUserMode = [this] { add("user mode"); };
    c.OnUserModeChanged = [this, &c] { add("user modes " + std::to_string(c.UserMode())); };
    c.OnKill = [this](TUser* u, const std::string& victim, const std::string& reason) {
      add("kill " + nickOf(u) + " " + victim + " [" + reason + "]");
    };
    c.OnUnknownCommand = [this](TUser* u, const std::string& command, const std::string& text) {
      add("unknown " + nickOf(u) + " [" + command + "] [" + text + "]");
    };
    c.OnCTCPQuery = [this](TUser* u, TChannel* ch, const std::string& command,
                           const std::string& args, bool& suppress) {
      add("ctcp query " + nickOf(u) + " " + nameOf(ch) + " [" + command + "] [" + args + "]");
      // The client answers a query only after this handler has returned, and only if suppress is
      // false by then. The event is recorded in both cases.
      suppress = suppressQueries;
    };
    c.OnCTCPReply = [this](TUser* u, TChannel* ch, const std::string& command,
                           const std::string& args) {
      add("ctcp reply " + nickOf(u) + " " + nameOf(ch) + " [" + command + "] [" + args + "]");
    };
  }

  void add(std::string event) { events.push_back(std::move(event)); }

  Texts events;
  bool suppressQueries = false;
};

// The client is built from the link and the clock, and the recorder from the client, so the
// members are declared in that order. The host name and the time text are fixed to keep the USER
// line and the TIME answer the same on any machine.
class IrcClientTest : public testing::Test {
 protected:
  IrcClientTest() {
    client.connectLink();
    client.Server = "irc.example.net";
    client.SetNick("Bot");
    client.AltNick = "Bot_";
    client.Username = "announcer";
    client.LocalHostName = [] { return "gamehost"; };
    client.LocalTimeText = [] { return "12/22/26 14:00:00"; };
  }

  // Connect only asks the link to open; accept() is the moment the connection stands, and the
  // client sends its registration lines then.
  void connect() {
    client.Connect();
    link.accept();
  }
  // Registered as Bot, with the flood guard's burst full again and nothing recorded yet.
  void registered() {
    connect();
    // The welcome comes before the long advance, since an unregistered session is given up when
    // the welcome timeout runs out. The records are cleared last, so nothing of the registration
    // is left in them.
    receive(":irc.test 001 Bot :Welcome to the test network");
    clock.advance(60000);
    link.sent.clear();
    recorder.events.clear();
  }
  void inChannel(const std::string& names = "@Bot alice +bob") {
    registered();
    // The bot's own JOIN makes the channel and shows the client its full address, which message
    // splitting relies on. 353 gives the names and 366 ends the list. The JOIN also makes the
    // client send MODE #match, which the clearing below removes.
    receive(":Bot!announcer@gamehost JOIN #match");
    receive(":irc.test 353 Bot = #match :" + names);
    receive(":irc.test 366 Bot #match :End of NAMES list");
    link.sent.clear();
    recorder.events.clear();
  }
  void receive(const std::string& line) { link.receive(line + "\r\n"); }

  platform::ManualClock clock;
  platform::FakeLink link;
  TIRCClient client{link, clock};
  Recorder recorder{client};
};

// --- connection and registration ---

TEST_F(IrcClientTest, connect_opens_the_link_and_registers_in_order) {
  client.Port = "6697";
  client.Password = "server secret";
  client.UseTls = true;
  client.VerifyPeer = false;
  Texts shown;
  client.OnSend = [&](const std::string& line) { shown.push_back(line); };
  Texts states;
  client.OnStateChange = [&] { states.push_back(std::to_string(client.State())); };

  client.Connect();
  EXPECT_EQ(link.openedHost, "irc.example.net");
  EXPECT_EQ(link.openedPort, 6697);
  EXPECT_EQ(link.options, (platform::LinkOptions{.tls = true, .verifyPeer = false}));
  EXPECT_EQ(client.State(), isConnecting);
  // True already while the link is still opening, so it means that a session exists, not that it
  // is registered.
  EXPECT_TRUE(client.IsConnected());
  link.accept();
  // PASS must come before NICK and USER, since these two complete the registration and a password
  // sent later would be too late.
  EXPECT_EQ(link.sent, (Texts{"PASS server secret\r\n", "NICK Bot\r\n",
                              "USER announcer gamehost irc.example.net :Real name\r\n"}));
  EXPECT_EQ(shown, (Texts{"PASS ****", "NICK Bot",
                          "USER announcer gamehost irc.example.net "
                          ":Real name"}));
  EXPECT_EQ(client.State(), isConnected);

  receive(":irc.test 001 Bot :Welcome");
  EXPECT_EQ(client.State(), isRegistered);
  EXPECT_EQ(client.Server, "irc.test");  // the server's own name
  EXPECT_EQ(states, (Texts{"1", "2", "3"}));
  EXPECT_EQ(recorder.events, (Texts{"connect", "system (irc.test) WELCOME [Bot :Welcome]"}));
}

TEST_F(IrcClientTest, without_a_local_host_name_the_user_line_says_localhost) {
  client.LocalHostName = [] { return std::string(); };
  connect();
  EXPECT_EQ(link.sent,
            (Texts{"NICK Bot\r\n", "USER announcer localhost irc.example.net :Real name\r\n"}));
}

TEST_F(IrcClientTest, the_start_of_the_message_of_the_day_also_registers) {
  connect();
  receive(":irc.test 375 Bot :- irc.test Message of the day -");
  EXPECT_EQ(client.State(), isRegistered);
}

TEST_F(IrcClientTest, a_socks_proxy_goes_to_the_link) {
  client.SocksServer = "proxy.lan";
  client.SocksPort = "1080";
  client.Connect();
  EXPECT_EQ(link.options, (platform::LinkOptions{.socksHost = "proxy.lan", .socksPort = 1080}));
}

TEST_F(IrcClientTest, a_connect_that_cannot_start_ends_as_a_closed_session) {
  struct Case {
    const char* server;
    const char* port;
    const char* socksPort;
    const char* reason;
  };
  const Case cases[] = {
      {"irc.example.net", "66a7", "", "the port '66a7' is not a number from 1 to 65535"},
      {"irc.example.net", "0", "", "the port '0' is not a number from 1 to 65535"},
      {"irc.example.net", "65536", "", "the port '65536' is not a number from 1 to 65535"},
      {"", "6667", "", "no server given"},
      {"irc.example.net", "6667", "x", "the proxy port 'x' is not a number from 1 to 65535"},
      {"irc.example.net", "6667", "0", "the proxy port '0' is not a number from 1 to 65535"},
  };
  // One client serves all rows, so each row after the first also shows that a failed attempt
  // leaves the client ready for a new Connect.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    recorder.events.clear();
    client.Server = c.server;
    client.Port = c.port;
    client.SocksServer = *c.socksPort ? "proxy.lan" : "";
    client.SocksPort = c.socksPort;
    client.Connect();
    EXPECT_EQ(recorder.events, (Texts{"connect failed: " + std::string(c.reason), "disconnect"}));
    EXPECT_EQ(client.State(), isDisconnected);
  }
  EXPECT_EQ(link.opens, 0);
}

TEST_F(IrcClientTest, a_link_that_fails_while_connecting_is_a_failed_connect) {
  const std::pair<const char*, const char*> cases[] = {
      {"Host not found", "Host not found"},
      {"", "connection closed"},  // a reason is given all the same
  };
  for (const auto& [error, reason] : cases) {
    SCOPED_TRACE(error);
    recorder.events.clear();
    client.Connect();
    link.drop(error);
    EXPECT_EQ(recorder.events, (Texts{"connect failed: " + std::string(reason), "disconnect"}));
    EXPECT_FALSE(client.IsConnected());
    // The client's own user record lasts only as long as the session.
    EXPECT_EQ(client.OwnUser(), nullptr);
  }
}

TEST_F(IrcClientTest, a_dropped_session_reports_its_reason_and_forgets_queued_lines) {
  registered();
  // Five of the eight lines use up the burst and three wait. The later advance of 60 s would give
  // each of them a credit, so only their removal keeps the link silent.
  for (int i = 0; i < 8; ++i) client.Say("#match", std::to_string(i));
  EXPECT_EQ(link.sent.size(), 5u);
  link.drop("Connection reset by peer");
  EXPECT_EQ(recorder.events, (Texts{"error - [Connection reset by peer]", "disconnect"}));
  connect();
  link.sent.clear();
  clock.advance(60000);
  EXPECT_TRUE(link.sent.empty());
}

// After a Quit the close is expected, so the link's text is not raised as an error as it is in the
// test above.
TEST_F(IrcClientTest, the_server_closing_after_our_quit_is_no_error) {
  registered();
  client.Quit("bye");
  link.drop("The remote host closed the connection");
  EXPECT_EQ(recorder.events, (Texts{"disconnect"}));
}

TEST_F(IrcClientTest, connect_while_connected_aborts_the_old_session_and_starts_empty) {
  inChannel();
  ASSERT_NE(client.Channels().Find("#match"), nullptr);
  // All of the change happens inside this call: the old session is aborted and told as ended, its
  // channels and users go, and an own record is made for the new one.
  client.Connect();
  EXPECT_EQ(link.aborts, 1);
  EXPECT_EQ(recorder.events, (Texts{"disconnect"}));
  EXPECT_EQ(client.Channels().Count(), 0);
  EXPECT_EQ(client.Users().Count(), 1);  // the own record
  EXPECT_EQ(client.State(), isConnecting);
}

// Before the welcome even an unforced Disconnect aborts, as the first call shows. The fake link
// does not report that abort as a close, so the session lives on and the welcome that follows
// still registers it. Only then does the same call close the link gracefully.
TEST_F(IrcClientTest, disconnect_is_graceful_only_when_registered_and_not_forced) {
  connect();
  client.Disconnect(false);
  EXPECT_EQ(link.aborts, 1);
  receive(":irc.test 001 Bot :Welcome");
  client.Disconnect(false);
  EXPECT_EQ(link.closes, 1);
  client.Disconnect(true);
  EXPECT_EQ(link.aborts, 2);
  EXPECT_TRUE(client.IsConnected());  // until the link says it is closed
}

TEST_F(IrcClientTest, a_handler_that_reconnects_stops_the_rest_of_the_old_sessions_lines) {
  registered();
  client.OnMessage = [&](TUser*, TChannel*, const std::string&) { client.Connect(); };
  // Both lines come in one chunk, so the PING is already in the client's hands when the first
  // line's handler calls Connect. It belongs to the aborted session and must not be answered on
  // the new one.
  link.receive(":alice!a@h PRIVMSG Bot :reconnect\r\n:irc.test PING :late\r\n");
  EXPECT_EQ(client.State(), isConnecting);
  EXPECT_TRUE(link.sent.empty());  // no PONG for the old session
}

// --- nick ---

TEST_F(IrcClientTest, nick_is_the_wanted_one_until_connected_then_the_one_in_use) {
  EXPECT_EQ(client.Nick(), "Bot");
  registered();
  // While registered this only asks the server. The nick in use changes with the server's NICK
  // line, and the stored nick stays Bot, which is what Nick() gives again once the session is
  // over.
  client.SetNick("Other");
  EXPECT_EQ(link.sent, (Texts{"NICK Other\r\n"}));
  EXPECT_EQ(client.Nick(), "Bot");
  receive(":Bot!announcer@gamehost NICK :Other");
  EXPECT_EQ(client.Nick(), "Other");
  EXPECT_EQ(recorder.events, (Texts{"own nick Other"}));
  link.drop("");
  EXPECT_EQ(client.Nick(), "Bot");  // the stored one was never changed
}

struct NickCase {
  const char* name;
  const char* nick;
  const char* altNick;
  int refusals;
  Texts nickLines;  // NICK lines sent after the first
  bool aborted;
};

class NickFallback : public IrcClientTest, public testing::WithParamInterface<NickCase> {};

TEST_P(NickFallback, refused_nicks_during_registration) {
  const NickCase& c = GetParam();
  client.SetNick(c.nick);
  client.AltNick = c.altNick;
  connect();
  link.sent.clear();
  // Each refusal names the nick then on trial. The loop ends early once the client has given up,
  // so refusals may be larger than the number of nicks there are to refuse.
  for (int i = 0; i < c.refusals && link.aborts == 0; ++i) {
    receive(":irc.test 433 * " + client.CurrentNick() + " :Nickname already in use");
  }
  Texts nicks;
  for (const std::string& line : link.sent) nicks.push_back(line.substr(0, line.size() - 2));
  EXPECT_EQ(nicks, c.nickLines);
  EXPECT_EQ(link.aborts, c.aborted ? 1 : 0);
}

// last is a digit character and is included: numbered("Bot", '3') gives the lines for Bot1, Bot2
// and Bot3.
Texts numbered(const std::string& base, char last) {
  Texts lines;
  for (char digit = '1'; digit <= last; ++digit) lines.push_back("NICK " + base + digit);
  return lines;
}

Texts withNumbered(Texts lines, const std::string& base, char last) {
  for (std::string& line : numbered(base, last)) lines.push_back(std::move(line));
  return lines;
}

// Bot is refused, then Bot_, then Bot_1 to Bot_9, so the eleventh refusal ends the session. An
// alternative that equals the nick but for case is not tried as it stands, and the digits start at
// once: with Bot and BOT the next nick is BOT1. With no alternative the digits go on the nick
// itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, NickFallback,
    testing::Values(
        NickCase{"first_refused", "Bot", "Bot_", 1, {"NICK Bot_"}, false},
        NickCase{"both_refused_the_alternative_gets_digits", "Bot", "Bot_", 3,
                 withNumbered({"NICK Bot_"}, "Bot_", '2'), false},
        NickCase{"all_refused", "Bot", "Bot_", 12, withNumbered({"NICK Bot_"}, "Bot_", '9'), true},
        NickCase{"same_nicks_get_digits", "Bot", "Bot", 3, numbered("Bot", '3'), false},
        NickCase{"same_but_for_case", "Bot", "BOT", 2, numbered("BOT", '2'), false},
        NickCase{"same_nicks_end_after_nine", "Bot", "Bot", 11, numbered("Bot", '9'), true},
        NickCase{"no_alternative_numbers_the_nick", "Bot", "", 2, numbered("Bot", '2'), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IrcClientTest, the_owner_may_offer_one_more_nick) {
  client.OnNicksInUse = [](std::string& nick) { nick = "Third"; };
  client.AltNick = "Bot";
  connect();
  link.sent.clear();
  // Ten refusals: one for Bot, which equals the alternative and is not tried twice, and nine for
  // Bot1 to Bot9. The owner is asked after these, and when the nick he gave is refused too, the
  // session is aborted.
  for (char digit = '0'; digit <= '9'; ++digit) {
    receive(":irc.test 433 * " + client.CurrentNick() + " :in use");
  }
  EXPECT_EQ(link.sent.back(), "NICK Third\r\n");
  EXPECT_EQ(client.CurrentNick(), "Third");
  receive(":irc.test 433 * Third :in use");
  EXPECT_EQ(link.aborts, 1);
}

// Picks the client's own errors and strips them to their text: the 9 bytes before it and the
// closing bracket make the 10 taken from the size.
Texts ownErrors(const Texts& events) {
  Texts errors;
  for (const std::string& event : events) {
    if (event.starts_with("error - [")) errors.push_back(event.substr(9, event.size() - 10));
  }
  return errors;
}

// A nick with a space is never sent: the server would take its second word for the next
// parameter.
TEST_F(IrcClientTest, refused_nicks_are_said_with_why_and_the_last_word_names_them_all) {
  client.SetNick("Club Bot");
  client.AltNick = "Vexbot";
  connect();
  EXPECT_EQ(link.sent.front(), "NICK Vexbot\r\n");
  receive(":irc.test 433 * Vexbot :Nickname already in use");
  receive(":irc.test 432 * Vexbot1 :Erroneous nickname");
  receive(":irc.test 437 * Vexbot2 :Nick is temporarily unavailable");
  for (char digit = '3'; digit <= '9'; ++digit) {
    receive(std::string(":irc.test 433 * Vexbot") + digit + " :Nickname already in use");
  }
  // For 432 the server's own words are added to the reason, while 433 and 437 have fixed texts.
  std::string all =
      "nick 'Club Bot' has a space, nick 'Vexbot' is in use (433), nick 'Vexbot1' is not "
      "allowed (432: Erroneous nickname), nick 'Vexbot2' is not available now (437)";
  for (char digit = '3'; digit <= '9'; ++digit) {
    all += std::string(", nick 'Vexbot") + digit + "' is in use (433)";
  }
  const Texts errors = ownErrors(recorder.events);
  // One error for the nick with the space and one for each of the ten refusals, Vexbot and Vexbot1
  // to Vexbot9. The last of them names no next nick and lists all the reasons instead.
  ASSERT_EQ(errors.size(), 11u);
  EXPECT_EQ(errors[0], "nick 'Club Bot' has a space; trying 'Vexbot'");
  EXPECT_EQ(errors[1], "nick 'Vexbot' is in use (433); trying 'Vexbot1'");
  EXPECT_EQ(errors[2], "nick 'Vexbot1' is not allowed (432: Erroneous nickname); trying 'Vexbot2'");
  EXPECT_EQ(errors[3], "nick 'Vexbot2' is not available now (437); trying 'Vexbot3'");
  EXPECT_EQ(errors[10], "No nick left to try: " + all);
  EXPECT_EQ(link.aborts, 1);
  for (const std::string& line : link.sent) EXPECT_NE(line, "NICK Club Bot\r\n");
}

// Digits would not take the space out of the nick, so with no alternative there is nothing to
// send, and the link is aborted without waiting for the server.
TEST_F(IrcClientTest, without_a_nick_that_can_be_sent_the_session_ends_at_once) {
  client.SetNick("Club Bot");
  client.AltNick = "";
  connect();
  EXPECT_EQ(ownErrors(recorder.events),
            (Texts{"No nick left to try: nick 'Club Bot' has a space"}));
  EXPECT_EQ(link.aborts, 1);
}

// The search for another nick belongs to registration. By now the bot has a nick that works, so it
// sends nothing and keeps that one.
TEST_F(IrcClientTest, a_refused_nick_after_registration_is_only_an_error) {
  registered();
  receive(":irc.test 433 Bot Other :Nickname already in use");
  EXPECT_EQ(recorder.events, (Texts{"error (irc.test) 433 [Bot Other :Nickname already in use]"}));
  EXPECT_TRUE(link.sent.empty());
  EXPECT_EQ(client.CurrentNick(), "Bot");
}

// --- incoming lines ---

TEST_F(IrcClientTest, lines_are_taken_at_line_feeds_wherever_the_chunks_end) {
  registered();
  Texts received;
  client.OnReceive = [&](const std::string& line) { received.push_back(line); };
  // The first chunk ends inside a line and holds two empty lines, which are skipped. Only a CR
  // right before the LF is part of the line end, so the one between c and d stays in the received
  // line, but the PONG is cut there so that it cannot carry a line break.
  for (const char* chunk : {"PING :a\r\n\r\n\nPING", " :b\n", "PING :c\rd\r", "\n"}) {
    link.receive(chunk);
  }
  EXPECT_EQ(received, (Texts{"PING :a", "PING :b", "PING :c\rd"}));
  EXPECT_EQ(link.sent, (Texts{"PONG :a\r\n", "PONG :b\r\n", "PONG :c\r\n"}));
}

TEST_F(IrcClientTest, text_without_a_line_end_past_64_kib_is_discarded_up_to_the_next) {
  registered();
  // Two chunks make 80 KiB, past the limit of 64. The third still belongs to the same endless
  // line, so it is dropped up to its LF without a second error, and the PING behind that is
  // handled as usual.
  const std::string flood(40 * 1024, 'x');
  link.receive(flood);
  link.receive(flood);  // past the limit: dropped from here
  link.receive(flood + "\r\nPING :after\r\n");
  EXPECT_EQ(recorder.events,
            (Texts{"error - [The server sent more than 64 KiB without a line end; that text was "
                   "discarded]",
                   "pingpong"}));
  EXPECT_EQ(link.sent, (Texts{"PONG :after\r\n"}));
}

TEST_F(IrcClientTest, a_line_of_exactly_64_kib_is_still_taken) {
  registered();
  std::vector<std::size_t> taken;
  client.OnReceive = [&](const std::string& line) { taken.push_back(line.size()); };
  client.OnUnknownCommand = nullptr;  // what the long line makes of itself is not the point
  link.receive(std::string(TIRCClient::kMaxPendingText, 'x'));
  link.receive("\n");
  // One byte over the limit is enough to lose the text, though its LF comes right after it in the
  // next chunk.
  link.receive(std::string(TIRCClient::kMaxPendingText + 1, 'y'));
  link.receive("\n");
  // The braces give a list with this one length; parentheses would make a vector of that many
  // zeros.
  EXPECT_EQ(taken, std::vector<std::size_t>{TIRCClient::kMaxPendingText});
  EXPECT_EQ(recorder.events,
            (Texts{"error - [The server sent more than 64 KiB without a line end; that text was "
                   "discarded]"}));
}

TEST_F(IrcClientTest, a_suppressed_raw_line_is_not_handled_at_all) {
  registered();
  // OnRaw runs before the line is handled, so with suppress set no PONG goes out. Once it is
  // cleared to nullptr, lines are handled without asking.
  client.OnRaw = [](TUser*, const std::string& command, const std::string&, bool& suppress) {
    suppress = command == "PING";
  };
  receive("PING :x");
  receive("PING x");
  EXPECT_TRUE(link.sent.empty());
  client.OnRaw = nullptr;
  receive("PING x");  // without a colon the word is answered all the same
  EXPECT_EQ(link.sent, (Texts{"PONG :x\r\n"}));
}

struct LineCase {
  const char* line;
  Texts events;
};

class Dispatch : public IrcClientTest, public testing::WithParamInterface<LineCase> {};

// The whole list is compared, so a line that raises one event too many fails as well. The channel
// holds Bot as op, alice, and bob with voice.
TEST_P(Dispatch, a_line_raises_its_events) {
  inChannel();
  receive(GetParam().line);
  EXPECT_EQ(recorder.events, GetParam().events) << GetParam().line;
}

// JOIN, KICK, MODE and 332 for a channel the bot is not in raise nothing. A channel MODE line
// first raises its letters, then one event per op, voice or ban letter with its argument taken in
// order, so -v+b bob *!*@spam devoices bob and bans the mask; letters such as n and t are summed
// up in one closing event. The bot's own modes are a bit sum: +iw gives 9 and +i-w gives 1, so i
// counts 1 and w counts 8.
INSTANTIATE_TEST_SUITE_P(
    Lines, Dispatch,
    testing::Values(
        LineCase{":alice!a@h PRIVMSG #match :hi there", {"message alice #match [hi there]"}},
        LineCase{":alice!a@h PRIVMSG Bot :psst", {"message alice - [psst]"}},
        LineCase{":alice!a@h PRIVMSG #match :", {"message alice #match []"}},
        LineCase{":alice!a@h PRIVMSG #match", {"message alice #match []"}},
        LineCase{":alice!a@h NOTICE #match :note", {"notice alice #match [note]"}},
        LineCase{":carol!c@h JOIN #match", {"join carol #match"}},
        LineCase{":carol!c@h JOIN #elsewhere", {}},
        LineCase{":alice!a@h PART #match :bye", {"part alice #match [bye]"}},
        LineCase{":alice!a@h KICK #match bob :behave", {"kick alice bob #match [behave]"}},
        LineCase{":alice!a@h KICK #match Bot :out", {"kicked alice #match"}},
        LineCase{":alice!a@h KICK #nowhere bob :x", {}},
        LineCase{":alice!a@h NICK alicia", {"nick alice alicia"}},
        LineCase{":alice!a@h QUIT :gone home", {"quit alice [gone home]"}},
        LineCase{":alice!a@h INVITE Bot #other", {"invite alice #other"}},
        LineCase{":oper!o@h KILL bob :spam", {"kill oper bob [spam]"}},
        LineCase{":oper!o@h WALLOPS :maintenance", {"wallops oper [maintenance]"}},
        LineCase{":alice!a@h TOPIC #match :new topic",
                 {"unknown alice [TOPIC] [#match :new topic]"}},
        LineCase{"ERROR :Closing link: (Ping timeout)",
                 {"server error [Closing link: (Ping timeout)]"}},
        LineCase{":irc.test NOBLANK", {"unknown (irc.test) [] [NOBLANK]"}},
        LineCase{":irc.test 005 Bot CHANTYPES=# :are supported",
                 {"unknown (irc.test) [005] [Bot CHANTYPES=# :are supported]"}},
        LineCase{":irc.test 311 Bot alice a host * :Alice A",
                 {"system (irc.test) WHOIS [alice is a@host * Alice A]"}},
        LineCase{":irc.test 317 Bot alice 42 1700000000 :seconds idle",
                 {"system (irc.test) WHOIS [alice has been idle 42 seconds, signed on at "
                  "1700000000]"}},
        LineCase{":irc.test 321 Bot Channel :Users Name",
                 {"system (irc.test) LIST [Start of LIST]"}},
        LineCase{":irc.test 329 Bot #match 1700000000",
                 {"system (irc.test) 329 [Bot #match 1700000000]"}},
        LineCase{":irc.test 372 Bot :- hello", {"system (irc.test) MOTD [- hello]"}},
        LineCase{":irc.test 251 Bot :There are 3 users",
                 {"system (irc.test) LUSER [There are 3 "
                  "users]"}},
        LineCase{":irc.test 401 Bot nobody :No such nick",
                 {"error (irc.test) 401 [Bot nobody :No such nick]"}},
        LineCase{":irc.test 502 Bot :Cannot change mode for other users",
                 {"error (irc.test) 502 [Bot :Cannot change mode for other users]"}},
        LineCase{":irc.test 901 Bot Bot!a@h :You are now logged out",
                 {"system (irc.test) SASL [You are now logged out]"}},
        LineCase{":irc.test 301 Bot alice :at lunch", {"away alice [at lunch]"}},
        LineCase{":irc.test 306 Bot :You are away", {"now away"}},
        LineCase{":irc.test 305 Bot :You are back", {"unaway"}},
        LineCase{":irc.test 331 Bot #match :No topic", {"no topic #match"}},
        LineCase{":irc.test 332 Bot #match :Blue 1 - Red 0",
                 {"topic (irc.test) #match [Blue 1 - Red 0]"}},
        LineCase{":irc.test 332 Bot #other :not ours", {}},
        LineCase{":irc.test 341 Bot #match carol", {"inviting carol #match"}},
        LineCase{":irc.test 999 Bot :odd", {"unknown (irc.test) [999] [Bot :odd]"}},
        LineCase{":alice!a@h MODE #match +o bob",
                 {"channel mode alice #match +o", "op alice #match bob"}},
        LineCase{":alice!a@h MODE #match -o Bot",
                 {"channel mode alice #match -o", "deop alice #match Bot"}},
        LineCase{":alice!a@h MODE #match +v alice",
                 {"channel mode alice #match +v", "voice alice #match alice"}},
        LineCase{":alice!a@h MODE #match -v bob",
                 {"channel mode alice #match -v", "devoice alice #match bob"}},
        LineCase{":alice!a@h MODE #match +b *!*@spam",
                 {"channel mode alice #match +b", "ban alice #match *!*@spam"}},
        LineCase{":alice!a@h MODE #match -b *!*@spam",
                 {"channel mode alice #match -b", "unban alice #match *!*@spam"}},
        LineCase{":alice!a@h MODE #match -v+b bob *!*@spam",
                 {"channel mode alice #match -v+b", "devoice alice #match bob",
                  "ban alice #match *!*@spam"}},
        LineCase{":alice!a@h MODE #match +nt",
                 {"channel mode alice #match +nt", "channel modes changed alice #match"}},
        LineCase{":alice!a@h MODE #other +nt", {}}, LineCase{":alice!a@h MODE alice +i", {}},
        LineCase{":Bot MODE Bot :+iw", {"user mode", "user modes 9"}},
        LineCase{":Bot MODE Bot :+i-w", {"user mode", "user modes 1"}}));

TEST_F(IrcClientTest, a_no_topic_reply_clears_the_stored_topic) {
  inChannel();
  receive(":irc.test 332 Bot #match :Blue 1 - Red 0");
  receive(":irc.test 331 Bot #match :No topic is set");
  EXPECT_EQ(client.Channels().Find("#match")->Topic(), "");
}

// Here the bot joins a channel that it already has with three members. The old record is replaced
// rather than kept, so the member list is empty until new names come.
TEST_F(IrcClientTest, own_join_makes_a_fresh_channel_and_asks_for_its_modes) {
  inChannel();
  receive(":Bot!announcer@gamehost JOIN #match");
  EXPECT_EQ(link.sent, (Texts{"MODE #match\r\n"}));
  EXPECT_EQ(recorder.events, (Texts{"joined #match"}));
  EXPECT_TRUE(client.Channels().Find("#match")->Members().empty());
  EXPECT_TRUE(client.Channels().Find("#match")->Joined);
}

TEST_F(IrcClientTest, names_replies_fill_the_member_list) {
  Texts updates;
  client.SetOnChannelUpdate([&](TChannel&, TChannelUpdateType type, TUser*, int) {
    updates.push_back(std::to_string(type));
  });
  // Called after the update handler is set, so that the handler sees the names arrive. Only one
  // sign is taken off a name: @+carol becomes the op +carol. The double blank adds no empty
  // member.
  inChannel("@Bot alice  +bob @+carol ");  // blanks in a row name no one
  const std::vector<ChannelMember> expected = {
      {"Bot", mfOp}, {"alice", 0}, {"bob", mfVoice}, {"+carol", mfOp}};
  EXPECT_EQ(client.Channels().Find("#match")->Members(), expected);
  EXPECT_EQ(updates, (Texts{"3"}));  // one cuNames, at the end of the walk
}

TEST_F(IrcClientTest, parting_and_being_kicked_drop_the_channel) {
  inChannel();
  receive(":Bot!announcer@gamehost PART #match");
  EXPECT_EQ(client.Channels().Find("#match"), nullptr);
  // The channel must be joined again, since the PART has already removed it and a KICK in an
  // unknown channel raises nothing.
  receive(":Bot!announcer@gamehost JOIN #match");
  receive(":alice!a@h KICK #match Bot :out");
  EXPECT_EQ(client.Channels().Find("#match"), nullptr);
  EXPECT_EQ(recorder.events, (Texts{"parted #match", "joined #match", "kicked alice #match"}));
}

// alice keeps her place in the list as alicia, bob goes with his QUIT and carol with the KICK,
// which leaves Bot, alicia and dave in the order they came. The user record is found under the new
// nick only.
TEST_F(IrcClientTest, others_coming_and_leaving_change_the_member_list_and_renames_follow) {
  inChannel();
  receive(":carol!c@h JOIN #match");
  receive(":dave!d@h JOIN #match");
  receive(":alice!a@h NICK alicia");
  receive(":bob!b@h QUIT :bye");
  receive(":alicia!a@h KICK #match carol :out");
  const std::vector<ChannelMember> expected = {{"Bot", mfOp}, {"alicia", 0}, {"dave", 0}};
  EXPECT_EQ(client.Channels().Find("#match")->Members(), expected);
  EXPECT_EQ(client.Users().Find("alice"), nullptr);
  EXPECT_NE(client.Users().Find("alicia"), nullptr);
}

struct ModeCase {
  const char* line;
  TChannelModes modes;
  int limit;
  const char* key;
  bool changed;
};

class ChannelModes : public IrcClientTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(ChannelModes, the_walk_applies_letters_and_arguments_in_order) {
  inChannel();
  receive(GetParam().line);
  const TChannel* channel = client.Channels().Find("#match");
  EXPECT_EQ(channel->Modes(), GetParam().modes);
  EXPECT_EQ(channel->Limit(), GetParam().limit);
  EXPECT_EQ(channel->Key(), GetParam().key);
  const bool changed =
      !recorder.events.empty() && recorder.events.back() == "channel modes changed alice #match";
  EXPECT_EQ(changed, GetParam().changed);
}

// In +kl-k key 10 the k takes key, the l takes 10, and -k clears the key without an argument, so
// the limit of 10 is all that is left. +k-k ends where it began and raises no change. A limit that
// is no number is stored as 0 with its mode set, and the letters x, y and z are passed over. The
// six of +stnmip fill the six low bits, 0x3f.
INSTANTIATE_TEST_SUITE_P(
    Walks, ChannelModes,
    testing::Values(ModeCase{":alice!a@h MODE #match +kl-k key 10", cmLimit, 10, "", true},
                    ModeCase{":alice!a@h MODE #match +k-k key", 0, 0, "", false},
                    ModeCase{":alice!a@h MODE #match +l many", cmLimit, 0, "", true},
                    ModeCase{":alice!a@h MODE #match +l-l 10", 0, 0, "", false},
                    ModeCase{":alice!a@h MODE #match +stnmip", 0x3f, 0, "", true},
                    ModeCase{":alice!a@h MODE #match +xyz", 0, 0, "", false},
                    ModeCase{":irc.test 324 Bot #match +tk secret", cmTopicLocked | cmKey, 0,
                             "secret", false}));

struct MemberModeCase {
  const char* line;
  std::vector<ChannelMember> members;
};

class MemberModes : public IrcClientTest, public testing::WithParamInterface<MemberModeCase> {};

TEST_P(MemberModes, op_and_voice_letters_mark_their_members) {
  inChannel("@Bot alice +bob");
  receive(GetParam().line);
  EXPECT_EQ(client.Channels().Find("#match")->Members(), GetParam().members);
}

// Each of these letters takes the next argument: in +vo-v alice alice bob the first alice is for
// v, the second for o, and bob loses his voice. A +b uses up its argument as a mask, so a mask
// that reads like a nick changes no member.
INSTANTIATE_TEST_SUITE_P(
    Lines, MemberModes,
    testing::Values(MemberModeCase{":alice!a@h MODE #match +o alice",
                                   {{"Bot", mfOp}, {"alice", mfOp}, {"bob", mfVoice}}},
                    MemberModeCase{":alice!a@h MODE #match -o Bot",
                                   {{"Bot", 0}, {"alice", 0}, {"bob", mfVoice}}},
                    MemberModeCase{":alice!a@h MODE #match +v alice",
                                   {{"Bot", mfOp}, {"alice", mfVoice}, {"bob", mfVoice}}},
                    MemberModeCase{":alice!a@h MODE #match -v bob",
                                   {{"Bot", mfOp}, {"alice", 0}, {"bob", 0}}},
                    MemberModeCase{":alice!a@h MODE #match +vo-v alice alice bob",
                                   {{"Bot", mfOp}, {"alice", mfOp | mfVoice}, {"bob", 0}}},
                    MemberModeCase{":alice!a@h MODE #match +b alice",
                                   {{"Bot", mfOp}, {"alice", 0}, {"bob", mfVoice}}}));

TEST_F(IrcClientTest, minus_k_takes_no_argument_so_the_next_letter_gets_it) {
  inChannel();
  receive(":alice!a@h MODE #match +k key");
  recorder.events.clear();
  // -k leaves the word key in place for the o, which finds no member of that name and so raises a
  // deop with no target, shown as a dash. bob is never reached.
  receive(":alice!a@h MODE #match -ko key bob");
  EXPECT_EQ(recorder.events, (Texts{"channel mode alice #match -ko", "deop alice #match -",
                                    "channel modes changed alice #match"}));
  EXPECT_EQ(client.Channels().Find("#match")->Key(), "");
}

// --- sending ---

TEST_F(IrcClientTest, commands_are_formatted_as_the_server_expects) {
  registered();
  client.Join("#match", "");
  client.Join("#locked", "key");
  client.Part("#match", "");
  client.Part("#locked", "bye now");
  client.Mode("#match", "", "");
  // The five lines above spend the burst. Without this pause the next four would wait, and QUIT,
  // which goes ahead of the queue, would come before them.
  clock.advance(60000);
  client.Mode("#match", "+o", "alice");
  client.ChangeTopic("#match", "Blue 1 : Red 0");
  client.Notice("alice", "hello");
  client.CTCPReply("alice", "VERSION", "");
  client.Quit("");
  EXPECT_EQ(link.sent,
            (Texts{"JOIN #match\r\n", "JOIN #locked key\r\n", "PART #match\r\n",
                   "PART #locked :bye now\r\n", "MODE #match\r\n", "MODE #match +o alice\r\n",
                   "TOPIC #match :Blue 1 : Red 0\r\n", "NOTICE alice :hello\r\n",
                   ircText("NOTICE alice :{A}VERSION {A}\r\n"), "QUIT :\r\n"}));
}

TEST_F(IrcClientTest, sending_while_disconnected_sends_nothing_and_says_so) {
  client.Say("#match", "hello");
  EXPECT_EQ(recorder.events, (Texts{"error - [Not connected to server.]"}));
  EXPECT_TRUE(link.sent.empty());
}

// A line is cut at its first CR, LF or NUL, and the rest is dropped rather than sent as a line of
// its own.
TEST_F(IrcClientTest, no_text_can_start_a_second_command) {
  registered();
  client.Say("#match", "gg\r\nQUIT :bye");
  // The length is given because a plain literal would end at the NUL, and the test would lose the
  // bytes that must be cut.
  client.Say("#match", std::string("nul\0KICK", 8));
  client.SendLine("NICK x\nJOIN #evil");
  client.ChangeTopic("#match", "a\rb");
  EXPECT_EQ(link.sent, (Texts{"PRIVMSG #match :gg\r\n", "PRIVMSG #match :nul\r\n", "NICK x\r\n",
                              "TOPIC #match :a\r\n"}));
}

TEST_F(IrcClientTest, a_long_message_goes_as_several_that_fit_with_our_prefix) {
  inChannel();
  std::string text;
  // This makes 850 bytes of text, while one line has room for 470, so at least two lines are
  // needed.
  for (int i = 0; i < 120; ++i) text += "word" + std::to_string(i) + ' ';
  client.Say("#match", text);
  clock.advance(60000);
  ASSERT_GT(link.sent.size(), 1u);
  std::string joined;
  const std::size_t prefix = std::string(":Bot!announcer@gamehost ").size();
  for (const std::string& line : link.sent) {
    EXPECT_LE(prefix + line.size(), 512u) << line;
    ASSERT_TRUE(line.starts_with("PRIVMSG #match :"));
    // The head is 16 bytes and CR LF two more, hence the 18. The pieces put together must give the
    // text back with all its blanks, including those at the cuts.
    joined += line.substr(16, line.size() - 18);
  }
  EXPECT_EQ(joined, text);
}

// The server puts ":nick!user@host " before each line it relays, and the whole must fit in 512
// bytes with the line end. Until the server shows us our address, the longest host is assumed.
struct SplitCase {
  const char* name;
  bool addressKnown;
  std::size_t textLength;
  std::size_t lines;
};

class MessageSplit : public IrcClientTest, public testing::WithParamInterface<SplitCase> {};

TEST_P(MessageSplit, a_message_is_split_only_when_it_would_not_fit) {
  if (GetParam().addressKnown) {
    inChannel();  // ":Bot!announcer@gamehost " is 24 bytes
  } else {
    registered();  // taken as ":Bot!~announcer@" and 63 bytes of host and a blank: 80 bytes
  }
  client.Say("#match", std::string(GetParam().textLength, 'x'));
  EXPECT_EQ(link.sent.size(), GetParam().lines);
}

// The prefix, the 16 bytes of "PRIVMSG #match :", the text and CR LF must stay within 512. Both 24
// + 16 + 470 + 2 and 80 + 16 + 414 + 2 make exactly 512, so one byte more needs a second line.
INSTANTIATE_TEST_SUITE_P(Lengths, MessageSplit,
                         testing::Values(SplitCase{"known_address_just_fits", true, 470, 1},
                                         SplitCase{"known_address_one_byte_over", true, 471, 2},
                                         SplitCase{"unknown_address_just_fits", false, 414, 1},
                                         SplitCase{"unknown_address_one_byte_over", false, 415, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IrcClientTest, lines_are_paced_and_pong_and_quit_go_ahead) {
  registered();
  std::vector<std::pair<std::int64_t, std::string>> sent;
  client.OnSend = [&](const std::string& line) { sent.emplace_back(clock.nowMs(), line); };
  const std::int64_t start = clock.nowMs();
  // Five of the seven use up the burst. The PONG and the QUIT are then written without a credit
  // and do not move the waiting two, which keep their places at 2 s and 4 s.
  for (int i = 1; i <= 7; ++i) client.Say("#match", std::to_string(i));
  receive("PING :keepalive");
  client.Quit("done");
  clock.advance(4000);
  const std::vector<std::pair<std::int64_t, std::string>> expected = {
      {start, "PRIVMSG #match :1"},
      {start, "PRIVMSG #match :2"},
      {start, "PRIVMSG #match :3"},
      {start, "PRIVMSG #match :4"},
      {start, "PRIVMSG #match :5"},
      {start, "PONG :keepalive"},
      {start, "QUIT :done"},
      {start + 2000, "PRIVMSG #match :6"},
      {start + 4000, "PRIVMSG #match :7"},
  };
  EXPECT_EQ(sent, expected);
}

// --- CTCP ---

struct CtcpCase {
  const char* name;
  const char* text;
  Texts events;
  Texts sent;
};

class CtcpQueries : public IrcClientTest, public testing::WithParamInterface<CtcpCase> {};

// The query is sent to the channel, but the answer goes as a NOTICE to alice alone.
TEST_P(CtcpQueries, queries_are_raised_and_answered_to_the_asking_nick) {
  inChannel();
  client.Replies.Version = "Vexmoor test";
  receive(":alice!a@h PRIVMSG #match :" + ircText(GetParam().text));
  EXPECT_EQ(recorder.events, GetParam().events);
  Texts sent;
  for (const std::string& line : GetParam().sent) sent.push_back(ircText(line) + "\r\n");
  EXPECT_EQ(link.sent, sent);
}

// Commands are matched with their case, so version in lower case is raised but not answered.
// ACTION comes out as an action and not as a query, and DCC raises nothing at all. PING sends its
// arguments back, and with none the blank after the command is still sent.
INSTANTIATE_TEST_SUITE_P(
    Queries, CtcpQueries,
    testing::Values(CtcpCase{"version",
                             "{A}VERSION{A}",
                             {"ctcp query alice #match [VERSION] []"},
                             {"NOTICE alice :{A}VERSION Vexmoor test{A}"}},
                    CtcpCase{"ping",
                             "{A}PING 12345{A}",
                             {"ctcp query alice #match [PING] [12345]"},
                             {"NOTICE alice :{A}PING 12345{A}"}},
                    CtcpCase{"ping_without_arguments",
                             "{A}PING{A}",
                             {"ctcp query alice #match [PING] []"},
                             {"NOTICE alice :{A}PING {A}"}},
                    CtcpCase{"time",
                             "{A}TIME{A}",
                             {"ctcp query alice #match [TIME] []"},
                             {"NOTICE alice :{A}TIME Local time is 12/22/26 14:00:00{A}"}},
                    CtcpCase{"finger_with_an_empty_text",
                             "{A}FINGER{A}",
                             {"ctcp query alice #match [FINGER] []"},
                             {"NOTICE alice :{A}FINGER {A}"}},
                    CtcpCase{"lower_case_is_not_answered",
                             "{A}version{A}",
                             {"ctcp query alice #match [version] []"},
                             {}},
                    CtcpCase{"sound_is_not_answered",
                             "{A}SOUND x.wav{A}",
                             {"ctcp query alice #match [SOUND] [x.wav]"},
                             {}},
                    CtcpCase{"action", "{A}ACTION waves{A}", {"action alice #match [waves]"}, {}},
                    CtcpCase{"dcc_raises_nothing", "{A}DCC SEND f 1 2 3{A}", {}, {}},
                    CtcpCase{"lone_delimiter", "{A}", {"ctcp query alice #match [] []"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IrcClientTest, a_suppressed_query_is_not_answered) {
  inChannel();
  recorder.suppressQueries = true;
  receive(":alice!a@h PRIVMSG Bot :" + ircText("{A}VERSION{A}"));
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(IrcClientTest, one_sender_gets_one_answer_per_five_seconds) {
  inChannel();
  receive(":alice!a@h PRIVMSG Bot :" + ircText("{A}PING 1{A}"));
  // Nicks are compared without regard to case, so ALICE shares alice's window and gets no answer,
  // while bob has a window of his own.
  receive(":ALICE!a@h PRIVMSG Bot :" + ircText("{A}PING 2{A}"));
  receive(":bob!b@h PRIVMSG Bot :" + ircText("{A}PING 3{A}"));
  clock.advance(4999);  // 1 ms before alice's answer leaves the window
  receive(":alice!a@h PRIVMSG Bot :" + ircText("{A}PING 4{A}"));
  clock.advance(1);
  // Exactly five seconds after the one answer given. The two refused queries did not start the
  // window again, or this one would be refused too.
  receive(":alice!a@h PRIVMSG Bot :" + ircText("{A}PING 5{A}"));
  EXPECT_EQ(link.sent, (Texts{ircText("NOTICE alice :{A}PING 1{A}\r\n"),
                              ircText("NOTICE bob :{A}PING 3{A}\r\n"),
                              ircText("NOTICE alice :{A}PING 5{A}\r\n")}));
  // Every query is still raised.
  EXPECT_EQ(recorder.events,
            (Texts{"ctcp query alice - [PING] [1]", "ctcp query alice - [PING] [2]",
                   "ctcp query bob - [PING] [3]", "ctcp query alice - [PING] [4]",
                   "ctcp query alice - [PING] [5]"}));
}

TEST_F(IrcClientTest, ctcp_answers_are_raised_except_dcc) {
  inChannel();
  receive(":alice!a@h NOTICE Bot :" + ircText("{A}VERSION OtherClient 2.0{A}"));
  receive(":alice!a@h NOTICE Bot :" + ircText("{A}DCC CHAT{A}"));
  receive(":alice!a@h NOTICE Bot :" + ircText("{A}WHATEVER x{A}"));
  EXPECT_EQ(recorder.events, (Texts{"ctcp reply alice - [VERSION] [OtherClient 2.0]",
                                    "ctcp reply alice - [WHATEVER] [x]"}));
}

// --- SASL ---

class SaslTest : public IrcClientTest {
 protected:
  SaslTest() {
    client.SaslUser = "announcer";
    client.SaslPassword = "s3cret";
    client.OnSend = [this](const std::string& line) { shown.push_back(line); };
  }
  Texts shown;
};

// CAP REQ goes out before NICK and USER and holds the registration open until CAP END. The ACK
// brings AUTHENTICATE PLAIN, the server's + brings the payload, and 903 brings CAP END; 900 causes
// no line. Six lines leave while the clock stands still, one more than the burst, so the flood
// guard does not hold them back.
TEST_F(SaslTest, plain_login_during_registration) {
  connect();
  EXPECT_EQ(link.sent, (Texts{"CAP REQ :sasl\r\n", "NICK Bot\r\n",
                              "USER announcer gamehost irc.example.net :Real name\r\n"}));
  link.sent.clear();
  receive(":irc.test CAP * ACK :sasl");
  receive("AUTHENTICATE +");
  receive(":irc.test 900 Bot Bot!announcer@gamehost announcer :You are now logged in");
  receive(":irc.test 903 Bot :SASL authentication successful");
  // base64 of "announcer\0announcer\0s3cret"
  EXPECT_EQ(link.sent,
            (Texts{"AUTHENTICATE PLAIN\r\n",
                   "AUTHENTICATE YW5ub3VuY2VyAGFubm91bmNlcgBzM2NyZXQ=\r\n", "CAP END\r\n"}));
  EXPECT_EQ(shown.back(), "CAP END");
  EXPECT_EQ(shown[shown.size() - 2], "AUTHENTICATE ****");  // never the password
}

// "announcer\0announcer\0" and the password, in base64 lines of at most 400 characters.
TEST_F(SaslTest, a_payload_that_fills_its_last_line_is_ended_by_an_empty_one) {
  // 20 bytes come before the password, so 280 more make 300 bytes and exactly 400 base64
  // characters. A full line means that more follows, so an AUTHENTICATE + has to end it. With 281
  // the 301 bytes make 404 characters, and the short second line is itself the end.
  const std::pair<std::size_t, Texts> cases[] = {
      {280, {"AUTHENTICATE PLAIN", "400 characters", "AUTHENTICATE +"}},  // 300 bytes
      {281, {"AUTHENTICATE PLAIN", "400 characters", "4 characters"}},
  };
  for (const auto& [passwordLength, expected] : cases) {
    SCOPED_TRACE(passwordLength);
    client.SaslPassword = std::string(passwordLength, 'p');
    connect();
    link.sent.clear();
    receive(":irc.test CAP * ACK :sasl");
    receive("AUTHENTICATE +");
    Texts lines;
    for (const std::string& line : link.sent) {
      const std::string text = line.substr(0, line.size() - 2);
      const bool payload = text != "AUTHENTICATE PLAIN" && text != "AUTHENTICATE +";
      // 13 is the length of "AUTHENTICATE " with its blank.
      lines.push_back(payload ? std::to_string(text.size() - 13) + " characters" : text);
    }
    EXPECT_EQ(lines, expected);
    // Ends the session so that the next round's connect() begins a new negotiation.
    link.drop("");
  }
}

TEST_F(SaslTest, without_a_password_there_is_no_sasl) {
  // The user name is still set, which alone must not start a login.
  client.SaslPassword.clear();
  connect();
  EXPECT_EQ(link.sent,
            (Texts{"NICK Bot\r\n", "USER announcer gamehost irc.example.net :Real name\r\n"}));
}

TEST_F(SaslTest, a_refused_login_is_an_error_and_registration_goes_on) {
  connect();
  receive(":irc.test CAP * ACK :sasl");
  receive("AUTHENTICATE +");
  link.sent.clear();
  recorder.events.clear();
  // CAP END must follow a failed login too, or the server would hold the registration open and the
  // session would not be welcomed.
  receive(":irc.test 904 Bot :SASL authentication failed");
  EXPECT_EQ(recorder.events, (Texts{"error (irc.test) 904 [Bot :SASL authentication failed]"}));
  EXPECT_EQ(link.sent, (Texts{"CAP END\r\n"}));
}

TEST_F(SaslTest, a_server_without_sasl_ends_the_negotiation) {
  connect();
  link.sent.clear();
  recorder.events.clear();
  // With NAK there is no login to try, so the negotiation is closed at once, and the error says
  // which account is not logged in.
  receive(":irc.test CAP * NAK :sasl");
  EXPECT_EQ(link.sent, (Texts{"CAP END\r\n"}));
  EXPECT_EQ(recorder.events.back(),
            "error - [The server offers no SASL: not logged in as announcer]");
}

}  // namespace
}  // namespace irc
