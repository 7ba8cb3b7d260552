/*
 * Runs an IrcSession with its window and client over a fake link and a manual clock, and checks
 * the lines sent, the lines shown, the captions, the status texts and the button states. A test
 * clicks a button or types a command, then plays the server through the link: accept, receive,
 * drop. Delays and timeouts pass when the test advances the clock, so waits are checked to the
 * millisecond. Settings are changed in place before the step that reads them, and the helpers
 * clear what was recorded so that a test sees just its own effects.
 */
#include "reporting/irc_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/app_settings.h"
#include "config/setup_dialog.h"
#include "irc/irc_client.h"
#include "irc_text.h"
#include "platform/manual_clock.h"
#include "platform/testing/fake_link.h"
#include "platform/testing/fake_local_addresses.h"
#include "reporting/irc_window.h"
#include "reporting/program_texts.h"

namespace reporting {
namespace {

using Texts = std::vector<std::string>;

// Ends in " - " because the tests append the server's name and, inside a channel, the channel in
// brackets. The caption of an ended session carries no build number, unlike the one at startup.
const std::string kConnectedCaption = "Vexmoor Build 0524 by the Vexmoor developers - ";
const std::string kEndedCaption = "Vexmoor by the Vexmoor developers - not connected";
// Fields left out of these four states take the defaults of IrcControls, so changing a default
// there changes what is expected here.
constexpr IrcControls kNotConnected{};
constexpr IrcControls kStarted{.btnConnect = false, .btnQuit = true};
// Expected as soon as the link is accepted, before the server's welcome: join and part do not wait
// for registration.
constexpr IrcControls kConnected{
    .btnConnect = false, .btnQuit = true, .btnJoin = true, .btnPart = true};
// While a reconnect is pending both buttons are on: connect starts an attempt at once, quit gives
// the wait up.
constexpr IrcControls kReconnecting{.btnConnect = true, .btnQuit = true};

class IrcSessionTest : public testing::Test {
 protected:
  // The events are wired before the settings are filled in, and the tests change settings later
  // still, so the session has to read them when it acts and not when it is built.
  IrcSessionTest() {
    client.connectLink();
    session.connectEvents();
    settings.ircserver = "irc.example.net";
    settings.ircserverport = "6667";
    settings.nick = "Bot";
    settings.altnick = "Bot_";
    settings.channel = "#match";
    settings.autojoindelay = "10";
    settings.reconnectdelay = "30";
    client.LocalHostName = [] { return "gamehost"; };
    window.lineAdded = [this](const std::string& line) { shown.push_back(line); };
    session.captionChanged = [this](const std::string& caption) { captions.push_back(caption); };
    session.statusShown = [this](const std::string& text) { statuses.push_back(text); };
  }

  // Leaves the link up but the session unregistered: no 001 has come, so the join delay is not
  // running and the welcome timeout is.
  void connect() {
    session.btnConnectClick();
    link.accept();
  }
  // Welcomed by irc.test; the flood guard's burst full again, nothing sent or shown yet.
  void registered() {
    connect();
    receive(":irc.test 001 Bot :Welcome");
    // This minute also outlasts the 10 second join delay. With autojoin on, the JOIN goes out here
    // and is cleared below, so a JOIN found later in a test is a new one.
    clock.advance(60000);
    link.sent.clear();
    shown.clear();
  }
  void joined() {
    registered();
    // The server's echo of our own JOIN is what puts us in the channel; no JOIN has to be sent
    // first, so this works with autojoin off too. Captions are not cleared, which is why tests
    // look at the last one.
    receive(":Bot!announcer@gamehost JOIN #match");
    link.sent.clear();
    shown.clear();
  }
  void receive(const std::string& line) { link.receive(ircText(line) + "\r\n"); }
  // The server drops the session; the reconnect registers and the join delay passes.
  void dropReconnectAndAwaitTheJoin() {
    link.drop({});
    clock.advance(30000);
    link.accept();
    receive(":irc.test 001 Bot :Welcome");
    clock.advance(10000);
  }

  Texts sent() const {
    Texts lines;
    // Each entry of link.sent is one whole line with its two line-end characters, which are cut
    // off here.
    for (const std::string& line : link.sent) lines.push_back(line.substr(0, line.size() - 2));
    return lines;
  }
  // Compares whole lines, so "JOIN #match" does not match a join that carries a key. It looks at
  // everything since link.sent was last cleared; clear that first when an earlier join would
  // count.
  bool wasSent(const std::string& line) const {
    const Texts lines = sent();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  bool wasShown(const std::string& line) const {
    return std::find(shown.begin(), shown.end(), line) != shown.end();
  }

  // The order of these members matters. Each object is built from ones above it, and destruction
  // runs backwards, so the session goes while its window, client, link and clock still exist.
  platform::ManualClock clock;
  platform::FakeLink link;
  irc::TIRCClient client{link, clock};
  config::AppSettings settings;
  platform::FakeLocalAddresses addresses;
  config::SetupDialog setup{settings, addresses};
  // The channel we are in, empty when in none. The window and the session are both given this one
  // string, and the tests read it to see the effect of joins, parts and kicks.
  std::string channel;
  IrcWindow window{client, channel};
  IrcSession session{client, clock, window, setup, settings, channel};
  Texts shown;
  Texts captions;
  Texts statuses;
};

// --- connecting ---

TEST_F(IrcSessionTest, connect_hands_the_settings_to_the_client) {
  settings.ircserverport = "6697";
  settings.ircssl = true;
  settings.ircsslverify = false;
  settings.ircsasluser = "bot";
  settings.ircsaslpassword = "secret";
  session.btnConnectClick();
  EXPECT_EQ(shown, (Texts{"*** Connecting to irc.example.net port 6697"}));
  EXPECT_EQ(link.openedHost, "irc.example.net");
  EXPECT_EQ(link.openedPort, 6697);
  EXPECT_EQ(link.options, (platform::LinkOptions{.tls = true, .verifyPeer = false}));
  // The link has been asked to open but has not answered, so quitting is possible while joining is
  // not yet.
  EXPECT_EQ(session.controls(), kStarted);

  link.accept();
  EXPECT_TRUE(wasSent("CAP REQ :sasl"));
  EXPECT_TRUE(wasSent("NICK Bot"));
  EXPECT_EQ(shown.back(), "*** Connected");
  EXPECT_EQ(session.controls(), kConnected);
  // The host as configured: the server has not named itself yet.
  EXPECT_EQ(captions, (Texts{kConnectedCaption + "irc.example.net"}));
  EXPECT_EQ(statuses, (Texts{"IRC: irc.example.net"}));
}

struct FloodPaceCase {
  const char* burst;
  const char* interval;
  irc::FloodPace used;
};

class IrcSessionFloodPace : public IrcSessionTest,
                            public testing::WithParamInterface<FloodPaceCase> {};

// Both keys are text and are read at the connect. A click is enough to see the result, since the
// pace is set before the link answers.
TEST_P(IrcSessionFloodPace, connect_paces_the_client_from_the_two_keys) {
  settings.floodburst = GetParam().burst;
  settings.floodinterval = GetParam().interval;
  session.btnConnectClick();
  EXPECT_EQ(client.floodPace(), GetParam().used);
}

// Usable pairs are taken as they stand, down to a burst of 1 and an interval of 500. A burst of 0,
// an interval of 499 or text that is no number gives the defaults of 5 and 2000.
INSTANTIATE_TEST_SUITE_P(
    Table, IrcSessionFloodPace,
    testing::Values(FloodPaceCase{"5", "2000", {5, 2000}}, FloodPaceCase{"10", "500", {10, 500}},
                    FloodPaceCase{"1", "60000", {1, 60000}}, FloodPaceCase{"0", "499", {5, 2000}},
                    FloodPaceCase{"many", "2s", {5, 2000}}, FloodPaceCase{"", "-500", {5, 2000}}));

// The link drops before it was ever accepted, so the reason is worded as a failed connect, with
// host and port. After that line the ending is the ordinary one, reconnect included.
TEST_F(IrcSessionTest, failed_connect_is_shown_and_handled_as_a_disconnect) {
  session.btnConnectClick();
  link.drop("Host not found");
  EXPECT_EQ(shown, (Texts{"*** Connecting to irc.example.net port 6667",
                          "*** Cannot connect to irc.example.net:6667: Host not found",
                          "*** Disconnected", "*** Reconnecting in 30 seconds"}));
  EXPECT_TRUE(session.reconnectPending());
  EXPECT_EQ(session.controls(), kReconnecting);
  EXPECT_EQ(captions, (Texts{kEndedCaption}));
  EXPECT_EQ(statuses, (Texts{"Not connected to IRC"}));
}

// The client turns the port down before opening the link, so the whole ending, from the reason to
// the planned reconnect, happens inside the click and no drop is needed.
TEST_F(IrcSessionTest, settings_the_client_refuses_fail_at_once) {
  settings.ircserverport = "abc";
  session.btnConnectClick();
  EXPECT_EQ(link.opens, 0);
  EXPECT_EQ(shown, (Texts{"*** Connecting to irc.example.net port abc",
                          "*** Cannot connect to irc.example.net:abc: the port 'abc' is not a "
                          "number from 1 to 65535",
                          "*** Disconnected", "*** Reconnecting in 30 seconds"}));
  EXPECT_EQ(session.controls(), kReconnecting);
}

// The drop plans a reconnect for 30 seconds later. The click comes after 10 of them and opens the
// link a second time; if the old timer survived, it would open a third 20 seconds on.
TEST_F(IrcSessionTest, connect_click_drops_a_pending_reconnect) {
  session.btnConnectClick();
  link.drop("Connection refused");
  clock.advance(10000);
  session.btnConnectClick();
  EXPECT_EQ(link.opens, 2);
  EXPECT_FALSE(session.reconnectPending());
  link.accept();
  // Past the dropped reconnect's time, short of the welcome's timeout.
  clock.advance(irc::TIRCClient::kWelcomeTimeoutMs - 1);
  EXPECT_EQ(link.opens, 2);
  EXPECT_EQ(link.aborts, 0);
  EXPECT_EQ(session.controls(), kConnected);
}

// The click ends the running session as part of starting the next one. That end must not be taken
// for a drop, or a reconnect would be planned beside the new attempt.
TEST_F(IrcSessionTest, connect_while_connected_replaces_the_session_without_a_reconnect) {
  registered();
  session.btnConnectClick();
  EXPECT_EQ(link.opens, 2);
  EXPECT_FALSE(session.reconnectPending());
  EXPECT_EQ(session.controls(), kStarted);
}

// --- the automatic join ---

struct JoinDelayCase {
  const char* name;
  // Seconds as the settings hold them, in text, while the expected wait is in milliseconds.
  const char* delay;
  int joinAfterMs;  // counted from the welcome
};

class IrcSessionJoinDelay : public IrcSessionTest,
                            public testing::WithParamInterface<JoinDelayCase> {};

TEST_P(IrcSessionJoinDelay, runs_from_registration) {
  settings.autojoindelay = GetParam().delay;
  connect();
  // Half a minute is longer than every delay in the table but shorter than the 60 second welcome
  // timeout, so the session is still open when the welcome comes.
  clock.advance(30000);  // no welcome yet: no join, however long it takes
  EXPECT_FALSE(wasSent("JOIN #match"));
  receive(":irc.test 001 Bot :Welcome");
  // With no delay the JOIN has to be out by the time receive returns, and there is no earlier
  // moment to check. For 10000 the clock stops at 9999 without a join and finds it one millisecond
  // later.
  if (GetParam().joinAfterMs > 0) {
    clock.advance(GetParam().joinAfterMs - 1);
    EXPECT_FALSE(wasSent("JOIN #match"));
    clock.advance(1);
  }
  EXPECT_TRUE(wasSent("JOIN #match"));
}

// Zero and below mean no wait here, and only text that is no number falls back to 25 seconds. The
// reconnect delay differs: there zero and below fall back as well.
const JoinDelayCase kJoinDelayCases[] = {
    {"ten_seconds", "10", 10000},
    {"not_a_number_waits_25_seconds", "soon", 25000},
    {"zero_joins_at_once", "0", 0},
    {"below_zero_joins_at_once", "-5", 0},
};

// GoogleTest builds the test names from this column, so a new row needs a name of its own made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(IrcSession, IrcSessionJoinDelay, testing::ValuesIn(kJoinDelayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IrcSessionTest, auto_join_off_joins_nothing) {
  settings.autojoin = false;
  registered();
  clock.advance(600000);
  EXPECT_FALSE(wasSent("JOIN #match"));
}

TEST_F(IrcSessionTest, join_timer_of_a_dropped_session_does_nothing) {
  // Short enough for the new session to be up before the old join is due: the drop comes at 5 s,
  // the reconnect at 8 s, the old join would come at 10 s.
  settings.reconnectdelay = "3";
  connect();
  receive(":irc.test 001 Bot :Welcome");  // join due in 10 s
  clock.advance(5000);
  link.drop({});
  clock.advance(3000);  // reconnected, not yet welcomed when the old join would be due
  ASSERT_EQ(link.opens, 2);
  link.accept();
  link.sent.clear();
  // Runs from 8 s to 18 s, past the old join's time. The new session gets no welcome and so starts
  // no join delay of its own; a JOIN here could come only from the old timer.
  clock.advance(10000);
  EXPECT_FALSE(wasSent("JOIN #match"));
}

// --- join, part, kick ---

TEST_F(IrcSessionTest, join_and_part_put_a_hash_in_front_of_the_channel) {
  settings.autojoin = false;
  registered();
  settings.channel = "tfcmatch";
  session.btnJoinClick();
  EXPECT_EQ(settings.channel, "#tfcmatch");
  session.btnPartClick();
  EXPECT_EQ(sent(), (Texts{"JOIN #tfcmatch", "PART #tfcmatch :Ta-ta for now"}));
}

// A channel with mode +k takes only a join that gives its key: the auto-join, a join asked for
// and the join of a session come back all give it.
TEST_F(IrcSessionTest, every_join_gives_the_channel_key) {
  settings.channelkey = "club-only";
  // No delay, so the join follows within the receive of the welcome and needs no clock step.
  settings.autojoindelay = "0";
  settings.reconnectdelay = "3";
  connect();
  receive(":irc.test 001 Bot :Welcome");
  EXPECT_TRUE(wasSent("JOIN #match club-only"));

  link.drop({});
  clock.advance(3000);
  ASSERT_EQ(link.opens, 2);
  link.accept();
  // Drops the registration lines sent on accept, so that the whole list after the welcome can be
  // compared.
  link.sent.clear();
  receive(":irc.test 001 Bot :Welcome");
  EXPECT_EQ(sent(), (Texts{"JOIN #match club-only"}));

  // Gives the flood guard time to fill its burst again, so that the clicked join goes out at once.
  clock.advance(60000);
  link.sent.clear();
  session.btnJoinClick();
  EXPECT_EQ(sent(), (Texts{"JOIN #match club-only"}));
}

TEST_F(IrcSessionTest, join_without_a_channel_name_says_why) {
  settings.autojoin = false;
  registered();
  settings.channel.clear();
  session.btnJoinClick();
  EXPECT_TRUE(link.sent.empty());
  EXPECT_EQ(shown, (Texts{"*** no channel name to join; type one under Name"}));
}

// Our own nick in front of JOIN or PART is what makes it ours; the same events from others are
// shown as "has joined" and "has left". The bracketed channel in the caption comes and goes with
// the current channel.
TEST_F(IrcSessionTest, joined_and_parted_keep_the_current_channel_and_the_caption) {
  registered();
  receive(":Bot!announcer@gamehost JOIN #match");
  EXPECT_EQ(shown, (Texts{"*** Joined channel #match"}));
  EXPECT_EQ(channel, "#match");
  // The name the server gave itself in its welcome.
  EXPECT_EQ(captions.back(), kConnectedCaption + "irc.test (#match)");

  receive(":Bot!announcer@gamehost PART #match :bye");
  EXPECT_EQ(shown.back(), "*** Parted channel #match");
  EXPECT_EQ(channel, "");
  EXPECT_EQ(captions.back(), kConnectedCaption + "irc.test");
}

// The drop leaves the name standing. It is emptied when the next attempt opens the link, before
// the server has accepted anything.
TEST_F(IrcSessionTest, current_channel_outlives_the_session_until_the_next_connect) {
  joined();
  link.drop({});
  EXPECT_EQ(channel, "#match");
  clock.advance(30000);  // the reconnect
  EXPECT_EQ(link.opens, 2);
  EXPECT_EQ(channel, "");
}

// A kick from the configured channel bars the automatic join, and the bar outlives the session:
// after a reconnect the join delay runs out in a notice instead of a JOIN. An invite to that
// channel lifts it, compared without regard to case, and the join then uses the spelling of the
// setting: invited to #MATCH, we join #match.
TEST_F(IrcSessionTest, kick_empties_the_current_channel_and_stays_out_until_invited) {
  joined();
  receive(":op!o@op.host KICK #match Bot :behave");
  EXPECT_EQ(shown, (Texts{"*** Kicked from #match by op (behave); staying out until invited "
                          "(/invite Bot #match)"}));
  EXPECT_EQ(channel, "");
  EXPECT_EQ(captions.back(), kConnectedCaption + "irc.test");
  clock.advance(600000);
  EXPECT_FALSE(wasSent("JOIN #match"));

  // Neither an invite elsewhere nor a reconnect brings it back.
  receive(":alice!a@a.net INVITE Bot :#other");
  EXPECT_EQ(shown.back(), "*** alice invites us to #other");
  dropReconnectAndAwaitTheJoin();
  EXPECT_EQ(shown.back(), "*** Staying out of #match until invited");
  EXPECT_FALSE(wasSent("JOIN #match"));

  receive(":op!o@op.host INVITE Bot :#MATCH");
  EXPECT_EQ(shown.back(), "*** Invited back to #MATCH by op; joining");
  EXPECT_TRUE(wasSent("JOIN #match"));
  receive(":Bot!announcer@gamehost JOIN #match");
  EXPECT_EQ(channel, "#match");

  // Back in, an invite is only shown.
  link.sent.clear();
  receive(":op!o@op.host INVITE Bot :#match");
  EXPECT_EQ(shown.back(), "*** op invites us to #match");
  EXPECT_TRUE(link.sent.empty());
}

// Only a kick from the configured channel bars the join. The line shown for #other promises no
// staying out, and the next session joins #match after the usual delay.
TEST_F(IrcSessionTest, a_kick_from_another_channel_changes_nothing_for_ours) {
  joined();
  receive(":Bot!announcer@gamehost JOIN #other");
  receive(":op!o@op.host KICK #other Bot :out");
  EXPECT_EQ(shown.back(), "*** Kicked from #other by op (out)");
  dropReconnectAndAwaitTheJoin();
  EXPECT_TRUE(wasSent("JOIN #match"));
}

// A click on connect lifts the bar that an automatic reconnect keeps. The join still waits the 10
// seconds from the welcome.
TEST_F(IrcSessionTest, the_users_own_connect_joins_again_after_a_kick) {
  joined();
  receive(":op!o@op.host KICK #match Bot :behave");
  session.btnConnectClick();
  link.accept();
  receive(":irc.test 001 Bot :Welcome");
  clock.advance(10000);
  EXPECT_TRUE(wasSent("JOIN #match"));
}

// --- what the client reports ---

struct EventCase {
  const char* name;
  const char* line;   // from the server, in irc_text.h notation
  const char* shown;  // the IRC window's last line
};

class IrcSessionEvent : public IrcSessionTest, public testing::WithParamInterface<EventCase> {};

TEST_P(IrcSessionEvent, shows_one_line) {
  settings.autojoin = false;
  joined();
  receive(GetParam().line);
  // Calling back() on an empty vector is undefined, so the test stops here if the event showed
  // nothing.
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), GetParam().shown);
}

// Channel events begin with the channel in brackets; a quit and a private action belong to no
// channel and have none. Formatting codes are removed with their colour numbers, so "0,04Rules"
// between codes leaves "Rules". The two spaces after the stars in the 401 row are part of the
// expected text.
const EventCase kEventCases[] = {
    {"join", ":alice!al@a.net JOIN #match", "[#match] *** alice (al@a.net) has joined"},
    {"part", ":alice!al@a.net PART #match :bye", "[#match] *** alice (al@a.net) has left"},
    {"quit", ":alice!al@a.net QUIT :Ping timeout", "*** alice (al@a.net) has quit (Ping timeout)"},
    {"channel_action", ":alice!al@a.net PRIVMSG #match :{A}ACTION waves{A}",
     "[#match] * alice waves"},
    {"private_action", ":alice!al@a.net PRIVMSG Bot :{A}ACTION waves{A}", "* alice waves"},
    {"away", ":irc.test 301 Bot alice :gone fishing", "alice is away"},
    {"server_error", ":irc.test 401 Bot nobody :No such nick/channel",
     "***  401 Bot nobody :No such nick/channel"},
    {"server_reply", ":irc.test 372 Bot :- Be nice", ":- - Be nice"},
    {"reply_with_codes", ":irc.test 372 Bot :- {B}{C}0,04Rules{C}{B}", ":- - Rules"},
    {"server_closing_the_link", "ERROR :Closing Link: Bot[gamehost] (Ping timeout)",
     "*** The server closes the link: Closing Link: Bot[gamehost] (Ping timeout)"},
};

INSTANTIATE_TEST_SUITE_P(IrcSession, IrcSessionEvent, testing::ValuesIn(kEventCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The hint replaces the server's 482 only for our channel and only while settopic is on. It is
// shown once and further refusals are swallowed until we join again, hence the count of 2 after
// three refusals over two joins.
TEST_F(IrcSessionTest, a_refused_topic_is_said_once_per_join_with_the_fix) {
  joined();
  const std::string refused = ":irc.test 482 Bot #match :You're not channel operator";
  const std::string said =
      "*** Cannot set the topic of #match (482): the bot needs channel operator rights, or set "
      "settopic=false";
  receive(refused);
  receive(refused);
  EXPECT_EQ(shown, Texts{said});

  receive(":Bot!announcer@gamehost PART #match :bye");
  receive(":Bot!announcer@gamehost JOIN #match");
  receive(refused);
  EXPECT_EQ(shown.back(), said);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), said), 2);

  // Without topics of ours, or from another channel, it is the server's refusal as it stands.
  receive(":irc.test 482 Bot #other :You're not channel operator");
  EXPECT_EQ(shown.back(), "***  482 Bot #other :You're not channel operator");
  // Takes effect in the running session: the setting is looked at when the refusal arrives, not
  // when the channel is joined.
  settings.settopic = false;
  receive(refused);
  EXPECT_EQ(shown.back(), "***  482 Bot #match :You're not channel operator");
}

// Nothing is connected, so the client itself refuses the command and no server line is involved.
TEST_F(IrcSessionTest, errors_of_the_client_itself_show_without_a_user) {
  window.edtCommandKeyPress("/join #other");
  EXPECT_EQ(shown, (Texts{"***  Not connected to server."}));
}

// --- ending a session ---

TEST_F(IrcSessionTest, a_drop_by_the_server_reconnects) {
  registered();
  link.drop("Connection reset by peer");
  EXPECT_EQ(shown, (Texts{"***  Connection reset by peer", "*** Disconnected",
                          "*** Reconnecting in 30 seconds"}));
  EXPECT_EQ(session.controls(), kReconnecting);
  EXPECT_EQ(captions.back(), kEndedCaption);
  EXPECT_EQ(statuses.back(), "Not connected to IRC");
  clock.advance(30000);
  EXPECT_EQ(link.opens, 2);
  EXPECT_EQ(session.controls(), kStarted);
}

// Two limits are met in turn, the wait for the welcome and the silence after it, and in both the
// client ends the session without a drop from the link. The hint at ircssl comes only the first
// time; in the second session the server had spoken. Both waits are 30 seconds because the welcome
// in between reset the back-off.
TEST_F(IrcSessionTest, a_server_that_goes_quiet_is_closed_said_so_and_reconnected) {
  connect();
  shown.clear();
  clock.advance(irc::TIRCClient::kWelcomeTimeoutMs);
  EXPECT_EQ(shown, (Texts{"***  No welcome from the IRC server within 60 seconds; closing",
                          "*** The server said nothing before the session ended; is ircssl "
                          "right? The port may want TLS",
                          "*** Disconnected", "*** Reconnecting in 30 seconds"}));
  clock.advance(30000);
  link.accept();
  receive(":irc.test 001 Bot :Welcome");
  shown.clear();
  clock.advance(irc::TIRCClient::kSilenceMs + irc::TIRCClient::kPingAnswerMs);
  EXPECT_EQ(shown, (Texts{"***  The IRC server has been silent for 5 minutes; closing",
                          "*** Disconnected", "*** Reconnecting in 30 seconds"}));
  EXPECT_EQ(link.opens, 2);
}

// --- hints at a setting ---

struct HintCase {
  const char* name;
  bool tls;
  platform::LinkFault fault;  // what the link found when the session ended
  bool reached;               // the link connected (with TLS, the handshake done)
  const char* serverLine;     // what the server said, nothing when empty
  const char* hint;           // the line before "*** Disconnected"; empty for none
};

class IrcSessionHint : public IrcSessionTest, public testing::WithParamInterface<HintCase> {};

TEST_P(IrcSessionHint, names_the_setting_only_where_the_facts_point_to_it) {
  const HintCase& c = GetParam();
  settings.ircssl = c.tls;
  session.btnConnectClick();
  if (c.reached) link.accept();
  if (*c.serverLine != '\0') receive(c.serverLine);
  // Has to be set before the drop, because the fault is looked at while the end of the session is
  // handled.
  link.failure = c.fault;
  link.drop("The remote host closed the connection");
  const auto ended = std::find(shown.begin(), shown.end(), "*** Disconnected");
  // Guards the step back to the line before: there is none if the end was the first thing shown.
  ASSERT_NE(ended, shown.begin());
  const std::string before = *(ended - 1);
  // The hints in the table all begin with "*** The ", while the line otherwise found here is the
  // link's own reason, so the prefix is enough to tell that no hint was given.
  if (*c.hint == '\0') {
    EXPECT_FALSE(before.starts_with("*** The ")) << before;
  } else {
    EXPECT_EQ(before, c.hint);
  }
}

// The hint for a plain connection needs three things at once: TLS off, the link connected and not
// a line from the server. The last three rows each take one of them away and expect no hint. For
// TLS it is the fault that decides, and a rejected certificate that is not self-signed gets none.
const HintCase kHintCases[] = {
    {"self_signed_certificate", true, platform::LinkFault::certificateSelfSigned, false, "",
     "*** The server's certificate is self-signed; set ircsslverify=false to accept it"},
    {"another_certificate_fault_is_left_to_the_reason", true,
     platform::LinkFault::certificateRejected, false, "", ""},
    {"tls_to_a_plain_port", true, platform::LinkFault::tlsHandshake, false, "",
     "*** The TLS handshake failed; is ircssl right? The port may serve IRC without TLS"},
    {"plain_to_a_silent_port", false, platform::LinkFault::none, true, "",
     "*** The server said nothing before the session ended; is ircssl right? The port may "
     "want TLS"},
    {"plain_to_a_server_that_spoke", false, platform::LinkFault::none, true,
     ":irc.test NOTICE * :*** Looking up your hostname", ""},
    {"plain_never_reached", false, platform::LinkFault::none, false, "", ""},
    {"tls_done_and_silent", true, platform::LinkFault::none, true, "", ""},
};

INSTANTIATE_TEST_SUITE_P(IrcSession, IrcSessionHint, testing::ValuesIn(kHintCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The handshake fault would bring a hint in a session that failed by itself. After the quit only
// the end is shown.
TEST_F(IrcSessionTest, a_session_the_user_gave_up_gets_no_hint) {
  settings.ircssl = true;
  session.btnConnectClick();
  session.btnQuitClick();
  link.failure = platform::LinkFault::tlsHandshake;
  link.drop({});
  EXPECT_EQ(shown, (Texts{"*** Connecting to irc.example.net port 6667", "*** Disconnected"}));
}

TEST_F(IrcSessionTest, reconnect_off_leaves_the_session_ended) {
  settings.ircreconnect = false;
  registered();
  link.drop({});
  EXPECT_FALSE(session.reconnectPending());
  EXPECT_EQ(session.controls(), kNotConnected);
}

// The buttons go back at the click, before the link has closed. The drop that follows adds its
// line and changes nothing else.
TEST_F(IrcSessionTest, quit_by_the_user_is_not_followed_by_a_reconnect) {
  registered();
  session.btnQuitClick();
  EXPECT_EQ(sent(), (Texts{"QUIT :Vexmoor " + std::string(kVersion)}));
  EXPECT_EQ(session.controls(), kNotConnected);
  link.drop({});
  EXPECT_EQ(shown.back(), "*** Disconnected");
  EXPECT_FALSE(session.reconnectPending());
  EXPECT_EQ(session.controls(), kNotConnected);
}

// This quit reaches the client through the window and not through btnQuitClick, yet the session
// still has to take the drop for a wanted end. The user's own words replace the standard quit
// message.
TEST_F(IrcSessionTest, typed_quit_is_not_followed_by_a_reconnect) {
  registered();
  window.edtCommandKeyPress("/quit see you");
  EXPECT_EQ(sent(), (Texts{"QUIT :see you"}));
  link.drop({});
  EXPECT_FALSE(session.reconnectPending());
}

// Before the link is accepted there is no server to send QUIT to, so the attempt is aborted
// instead.
TEST_F(IrcSessionTest, quit_while_connecting_gives_the_attempt_up) {
  session.btnConnectClick();
  session.btnQuitClick();
  EXPECT_EQ(link.aborts, 1);
  link.drop({});  // a real link reports the abort
  EXPECT_EQ(shown, (Texts{"*** Connecting to irc.example.net port 6667", "*** Disconnected"}));
  EXPECT_FALSE(session.reconnectPending());
  EXPECT_EQ(session.controls(), kNotConnected);
}

// Between attempts there is no link to close; quit has only the timer to stop. Ten minutes without
// a second open show that it is gone.
TEST_F(IrcSessionTest, a_pending_reconnect_can_be_given_up) {
  session.btnConnectClick();
  link.drop("Connection refused");
  ASSERT_TRUE(session.controls().btnQuit);
  session.btnQuitClick();
  EXPECT_FALSE(session.reconnectPending());
  EXPECT_EQ(session.controls(), kNotConnected);
  clock.advance(600000);
  EXPECT_EQ(link.opens, 1);
}

// The 465 arrives while the session is still up and has to be remembered until the drop, where it
// takes the place of the planned reconnect. The next connect forgets it, so an ordinary drop after
// that plans one again.
TEST_F(IrcSessionTest, a_banned_refusal_gets_no_reconnect) {
  connect();
  receive(":irc.test 465 Bot :You are banned from this server");
  link.drop({});
  EXPECT_TRUE(wasShown("***  465 Bot :You are banned from this server"));
  EXPECT_EQ(shown.back(), "*** The server has banned us (465): no automatic reconnect");
  EXPECT_FALSE(session.reconnectPending());
  EXPECT_EQ(session.controls(), kNotConnected);
  clock.advance(3600000);
  EXPECT_EQ(link.opens, 1);

  // It holds for that session only.
  connect();
  link.drop({});
  EXPECT_TRUE(session.reconnectPending());
}

// The inner block destroys the session while the client is still connected. The handlers set by
// connectEvents must be released with it, or the drop would call into a destroyed object. It
// builds its own objects because the fixture's session lives as long as the test.
TEST(IrcSessionLifetime, the_client_may_end_its_session_after_the_session_control_is_gone) {
  platform::ManualClock clock;
  platform::FakeLink link;
  irc::TIRCClient client{link, clock};
  client.connectLink();
  config::AppSettings settings;
  platform::FakeLocalAddresses addresses;
  config::SetupDialog setup{settings, addresses};
  std::string channel;
  IrcWindow window{client, channel};
  {
    IrcSession session{client, clock, window, setup, settings, channel};
    session.connectEvents();
    session.btnConnectClick();
    link.accept();
  }
  link.drop("Connection reset by peer");
  EXPECT_FALSE(client.IsConnected());
  EXPECT_EQ(window.lines().back(), "*** Connected");  // nobody left to report the end
}

// --- the reconnect back-off ---

// Fails the attempt under way; the wait it leads to.
class IrcSessionBackoff : public IrcSessionTest {
 protected:
  std::string failAttempt() {
    link.drop("Connection refused");
    // The planned wait is the last line shown when an attempt fails, after the reason and the end.
    return shown.back();
  }
  // Lets the reconnect come, exactly when due.
  void awaitReconnect(int seconds) {
    // One millisecond early nothing may have opened; on time exactly one attempt has. That attempt
    // is left unanswered, so failAttempt can follow directly.
    const int opens = link.opens;
    clock.advance(seconds * 1000 - 1);
    EXPECT_EQ(link.opens, opens);
    clock.advance(1);
    EXPECT_EQ(link.opens, opens + 1);
  }
};

TEST_F(IrcSessionBackoff, failed_attempts_double_the_wait_until_a_session_registers) {
  session.btnConnectClick();
  Texts waits;
  // Each failure doubles the wait up to 300 seconds: after 240 the next would be 480 and is cut to
  // 300, where it stays.
  for (const int seconds : {30, 60, 120, 240, 300, 300}) {
    waits.push_back(failAttempt());
    awaitReconnect(seconds);
  }
  EXPECT_EQ(waits, (Texts{"*** Reconnecting in 30 seconds", "*** Reconnecting in 60 seconds",
                          "*** Reconnecting in 120 seconds", "*** Reconnecting in 240 seconds",
                          "*** Reconnecting in 300 seconds", "*** Reconnecting in 300 seconds"}));

  // A session that reached registration starts the series afresh.
  link.accept();
  receive(":irc.test 001 Bot :Welcome");
  link.drop({});
  EXPECT_EQ(shown.back(), "*** Reconnecting in 30 seconds");
  awaitReconnect(30);
  EXPECT_EQ(failAttempt(), "*** Reconnecting in 60 seconds");

  // So does the user's own connect.
  session.btnConnectClick();
  // The failure just above had brought the wait to 60 seconds and left a reconnect pending. The
  // click drops that and goes back to the configured 30.
  EXPECT_EQ(failAttempt(), "*** Reconnecting in 30 seconds");
}

// An accepted link alone does not reset the series; it takes the welcome. Otherwise a server that
// accepts and hangs up at once would be retried at the shortest wait for ever.
TEST_F(IrcSessionBackoff, a_connection_without_registration_counts_as_failed) {
  session.btnConnectClick();
  failAttempt();
  awaitReconnect(30);
  link.accept();
  link.drop({});
  EXPECT_EQ(shown.back(), "*** Reconnecting in 60 seconds");
}

struct BackoffCase {
  const char* name;
  const char* delay;
  Texts waits;  // of the first two failed attempts
};

class IrcSessionFirstWait : public IrcSessionBackoff,
                            public testing::WithParamInterface<BackoffCase> {};

TEST_P(IrcSessionFirstWait, follows_the_setting) {
  settings.reconnectdelay = GetParam().delay;
  session.btnConnectClick();
  Texts waits{failAttempt()};
  // Exactly to the reconnect: a connect left pending longer is given up as unwelcomed.
  awaitReconnect(std::stoi(waits[0].substr(std::string("*** Reconnecting in ").size())));
  waits.push_back(failAttempt());
  EXPECT_EQ(waits, GetParam().waits);
}

// Zero, below zero and text that is no number all wait 25 seconds, then 50. The five minute limit
// cuts only the doubling: 200 becomes 300 instead of 400, while a configured 600 is neither
// shortened nor doubled.
const BackoffCase kBackoffCases[] = {
    {"configured", "30", {"*** Reconnecting in 30 seconds", "*** Reconnecting in 60 seconds"}},
    {"zero_waits_25", "0", {"*** Reconnecting in 25 seconds", "*** Reconnecting in 50 seconds"}},
    {"below_zero_waits_25",
     "-3",
     {"*** Reconnecting in 25 seconds", "*** Reconnecting in 50 seconds"}},
    {"not_a_number_waits_25",
     "later",
     {"*** Reconnecting in 25 seconds", "*** Reconnecting in 50 seconds"}},
    {"doubling_stops_at_five_minutes",
     "200",
     {"*** Reconnecting in 200 seconds", "*** Reconnecting in 300 seconds"}},
    {"a_longer_delay_is_kept",
     "600",
     {"*** Reconnecting in 600 seconds", "*** Reconnecting in 600 seconds"}},
};

INSTANTIATE_TEST_SUITE_P(IrcSession, IrcSessionFirstWait, testing::ValuesIn(kBackoffCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the program's texts ---

TEST(ProgramTexts, name_build_and_credit) {
  EXPECT_EQ(startupCaption(), "Vexmoor Build 0524 by the Vexmoor developers - not connected");
  EXPECT_EQ(ctcpReplyText(), "Vexmoor Build 0524 by the Vexmoor developers");
  EXPECT_EQ(realName(), "Vexmoor Build 0524");
  EXPECT_EQ(quitMessage(), "Vexmoor " + std::string(kVersion));  // no homepage yet
  const std::string_view version = kVersion;  // "MAJOR.MINOR.PATCH"
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
  EXPECT_TRUE(std::all_of(version.begin(), version.end(),
                          [](char c) { return c == '.' || (c >= '0' && c <= '9'); }))
      << version;
}

}  // namespace
}  // namespace reporting
