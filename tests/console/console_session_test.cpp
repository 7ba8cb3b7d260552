/*
 * Drives a whole console session, from the start button through login and start-up queries to
 * loss, reconnect and the idle checks. The session and its collaborators from ConsoleStack share
 * one manual clock and one fake link: a test feeds server text through link.receive, moves time
 * with clock.advance and then reads link.sent, the flags, the controls and the display. Times are
 * exact to the millisecond, so many tests stop one step short of a deadline, check that nothing
 * has happened, and then take the last step. Loss is simulated with link.drop, and the tests
 * follow what is cleared and whether a reconnect is pending.
 */
#include "console/console_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/tagged_queries.h"
#include "console_stack.h"
#include "platform/manual_clock.h"
#include "platform/testing/fake_link.h"

namespace console {
namespace {

using Lines = std::vector<std::string>;

// Member order matters: the stack is built from the clock and the link, the references point into
// the stack, and the session uses them all. Moving a member above something it is initialised from
// would use that object before it exists.
struct Session : testing::Test {
  platform::ManualClock clock;
  platform::FakeLink link;
  ConsoleStack stack{clock, link};
  config::AppSettings& settings = stack.settings;
  matchlog::MatchLog& log = stack.log;
  SessionFlags& flags = stack.flags;
  CommandQueue& commands = stack.commands;
  ReplyDispatcher& dispatcher = stack.dispatcher;
  ConsoleSession session{link,       clock,    flags,           stack.display, stack.assembler,
                         dispatcher, commands, stack.catalogue, log,           settings};
  Lines posted;
  Lines status;

  void SetUp() override {
    stack.connectSession(session, link);
    settings.server = "10.0.0.2";
    settings.rconport = "28001";
    settings.rconpassword = "secret";
    // Three seconds is the reconnect delay that the 2999 and 3000 ms steps in the tests below
    // count on.
    settings.t2reconnectdelay = "3";
    session.posted = [this](const std::string& text) { posted.push_back(text); };
    dispatcher.posted = session.posted;  // a copy, so after the line above
    session.statusShown = [this](const std::string& text) { status.push_back(text); };
  }
  bool shows(const std::string& line) const { return stack.shows(line); }
  // Connects and logs in; the start-up sequence is then under way.
  void logIn() {
    // The clock does not move during the login, so the times in the tests count from both the
    // connect and the login.
    session.StartButtonClick();
    link.accept();
    link.receive("Torque Telnet Remote Console\r\n\r\nEnter Password:");
    link.receive("\r\nWelcome\r\n");
  }
  // The start-up steps take 3000 ms, then six queued queries leave at 500 ms intervals; the
  // seventh interval is spare. The total of 6500 ms is what later tests subtract to land on an
  // exact moment.
  void finishStartUp() { clock.advance(3000 + 500 * 7); }
  // The console's answer to the anti-idle echo, after its echo of the command.
  std::string answer() const {
    // Read at the time of the call, because a new session draws a new token and an answer tagged
    // with an old one would not belong to it.
    const std::string token = dispatcher.SessionToken();
    return "echo(\"+" + token + "+Anti-Idle+\");\r\n+" + token + "+Anti-Idle+\r\n";
  }
};

TEST_F(Session, start_connects_with_a_fresh_session) {
  session.StartButtonClick();
  EXPECT_EQ(link.opens, 1);
  EXPECT_EQ(link.openedHost, "10.0.0.2");
  EXPECT_EQ(link.openedPort, 28001);
  // The link has not been accepted yet: the session counts as starting from the click, which is
  // why Start is locked and Stop is already available.
  EXPECT_TRUE(flags.SessionStarting);
  EXPECT_EQ(dispatcher.SessionToken().size(), 10u);
  EXPECT_EQ(log.server.MissionName, "?");
  EXPECT_EQ(log.server.TeamNames[1], "Storm");
  EXPECT_FALSE(session.controls().StartButton);
  EXPECT_TRUE(session.controls().StopButton);
  EXPECT_FALSE(session.controls().RconComboBox);
  EXPECT_FALSE(session.controls().KickAndBan);
  EXPECT_FALSE(session.controls().ConnectionSettings);
}

TEST_F(Session, login_and_start_up_send_their_commands_in_order_and_pace) {
  logIn();
  const std::string token = dispatcher.SessionToken();
  EXPECT_EQ(posted, Lines{"Connected to Tribes 2 Server"});
  // Reading the players ends at exactly 2500 ms and reading the variables at 3000 ms, when the
  // command box and the kick controls are released.
  clock.advance(2499);
  EXPECT_TRUE(flags.QueryingPlayers);
  clock.advance(1);  // 2500 ms after the connected step
  EXPECT_FALSE(flags.QueryingPlayers);
  EXPECT_TRUE(flags.ReadingVariables);
  clock.advance(500);
  EXPECT_FALSE(flags.SessionStarting);
  EXPECT_FALSE(flags.ReadingVariables);
  EXPECT_TRUE(session.controls().RconComboBox);
  EXPECT_TRUE(session.controls().KickAndBan);
  clock.advance(500 * 6);
  // The password and the player list request go out during the login itself; the six queries
  // follow through the queue, one every 500 ms.
  Lines expected = {"secret\n", "listplayers();\n"};
  for (const std::string& query : startupQueries(token)) expected.push_back(query + "\n");
  EXPECT_EQ(link.sent, expected);
}

TEST_F(Session, a_start_over_a_live_connection_keeps_it_and_begins_a_new_session) {
  logIn();
  finishStartUp();
  const std::string token = dispatcher.SessionToken();
  session.StartButtonClick();
  // The link is still up, so it is not dialled again; the new token and the starting flag show
  // that a session began all the same.
  EXPECT_EQ(link.opens, 1);
  EXPECT_NE(dispatcher.SessionToken(), token);
  EXPECT_TRUE(flags.SessionStarting);
}

// A mission load in the match log asks the console which mission and type it is, tagged with
// this session's token.
TEST_F(Session, a_mission_load_queries_the_mission) {
  logIn();
  finishStartUp();
  // Clearing the record leaves the mission query as the one command to look for.
  link.sent.clear();
  log.classifier.Parse("LOADING MISSION: Katabatic");
  // The query goes through the command queue, so it needs one 500 ms interval to leave.
  clock.advance(500);
  EXPECT_EQ(link.sent, Lines{missionQuery(dispatcher.SessionToken()) + "\n"});
}

TEST_F(Session, a_session_lost_mid_match_is_announced_and_reconnects_after_the_delay) {
  logIn();
  finishStartUp();
  link.drop("Connection reset by peer");
  EXPECT_EQ(posted, (Lines{"Connected to Tribes 2 Server", "Disconnected from Tribes 2 Server"}));
  EXPECT_TRUE(shows("Connection reset by peer"));
  EXPECT_TRUE(shows("Disconnected"));
  EXPECT_TRUE(shows("Auto Reconnect in 3 seconds..."));
  EXPECT_EQ(status.back(), "No T2 Connection");
  EXPECT_TRUE(session.controls().StartButton);
  // Stop stays available while the link is down because there is a pending reconnect to cancel.
  EXPECT_TRUE(session.controls().StopButton);
  EXPECT_TRUE(session.controls().ConnectionSettings);
  clock.advance(2999);
  EXPECT_EQ(link.opens, 1);
  clock.advance(1);
  EXPECT_EQ(link.opens, 2);
  EXPECT_TRUE(flags.SessionStarting);
}

TEST_F(Session, a_session_lost_during_start_up_is_not_announced_but_reconnects) {
  logIn();
  link.drop("");
  // The loss is posted when it comes after start-up has finished, as in the test above; here the
  // list still ends with the connect message.
  EXPECT_EQ(posted, Lines{"Connected to Tribes 2 Server"});
  EXPECT_TRUE(session.reconnectPending());
}

// The player list is read until 2.5 s after the login, the server variables until 3 s.
struct SessionLostDuringStartUp : Session, testing::WithParamInterface<int> {};

TEST_P(SessionLostDuringStartUp, stops_its_start_up_sequence) {
  logIn();
  // A drop at 1000 ms falls while the players are read, one at 2700 ms while the variables are.
  clock.advance(GetParam());
  const Lines sentBefore = link.sent;
  link.drop("");
  EXPECT_FALSE(flags.SessionStarting);
  EXPECT_FALSE(flags.QueryingPlayers);
  EXPECT_FALSE(flags.ReadingVariables);
  // Long enough for the steps of the lost start-up to fall due: after a drop at 1000 ms they would
  // come 1500 and 2000 ms later. The 3000 ms reconnect has not begun yet, so a flag set here could
  // not come from a new session.
  clock.advance(2999);  // until just before the reconnect
  EXPECT_FALSE(flags.SessionStarting);
  EXPECT_FALSE(flags.ReadingVariables);
  EXPECT_FALSE(session.controls().KickAndBan);
  EXPECT_EQ(commands.waiting(), 0u);
  EXPECT_EQ(link.sent, sentBefore);
}

INSTANTIATE_TEST_SUITE_P(Table, SessionLostDuringStartUp, testing::Values(1000, 2700),
                         [](const auto& info) {
                           // 2500 ms is where reading the players ends, so it also decides the
                           // name of the case.
                           return info.param < 2500 ? "reading_players" : "reading_variables";
                         });

// Nothing of a lost session speaks for it later: no players, score, mission, match timer or
// sound cue.
TEST_F(Session, a_lost_session_leaves_nothing_of_its_match) {
  int resets = 0;
  session.sessionReset = [&] { ++resets; };
  Lines cues;
  log.sounds.cueDue = [&](const std::string& text) { cues.push_back(text); };
  logIn();
  finishStartUp();
  log.server.MissionName = "Katabatic";
  log.server.MissionType = "CTF";
  // These lines give the match a player, a running clock and a score, so that there is something
  // to lose.
  for (const char* line : {"LOG: Razor (pl 1/cl 2001) joined team 1", "LOG: START MATCH",
                           "LOG: Razor (pl 1/cl 2001) touched the enemy flag"}) {
    log.classifier.Parse(line);
  }
  log.sounds.fill(1, "flag.wav", 1000);
  // Both timers are started by hand so that they are running when the link drops.
  log.timers.OutputStatString->start();
  log.timers.MapChanged->start();
  // Checked before the drop, since the expectations below would mean nothing if the match had
  // never been filled. A row of 0 stands for a player who is not in the grid.
  ASSERT_NE(log.grids.GridBlue.findRow("2001"), 0);
  ASSERT_GT(log.match.teamScore(1), 0);
  ASSERT_TRUE(log.timers.Min->isRunning());

  link.drop("");
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(log.server.MissionName, "?");
  EXPECT_EQ(log.server.MissionType, "");
  EXPECT_EQ(log.players.DaddlerCount(), 0);
  EXPECT_EQ(log.grids.GridBlue.findRow("2001"), 0);
  EXPECT_EQ(log.match.teamScore(1), 0);
  EXPECT_FALSE(log.timers.Min->isRunning());
  EXPECT_FALSE(log.timers.OutputStatString->isRunning());
  EXPECT_FALSE(log.timers.MapChanged->isRunning());
  // Time enough for a leftover cue to come due, yet short of the reconnect at 3000 ms.
  clock.advance(2000);
  EXPECT_EQ(cues, Lines{});
}

TEST_F(Session, with_reconnect_off_a_lost_session_stays_down) {
  settings.t2reconnect = false;
  logIn();
  finishStartUp();
  link.drop("");
  EXPECT_FALSE(session.reconnectPending());
  // With no link and no reconnect pending there is nothing left to stop, unlike after a loss with
  // reconnect on.
  EXPECT_FALSE(session.controls().StopButton);
  clock.advance(60000);
  EXPECT_EQ(link.opens, 1);
}

TEST_F(Session, stop_cancels_a_pending_reconnect_and_a_stopped_session_stays_down) {
  logIn();
  finishStartUp();
  link.drop("");
  // The link is already down here, so Stop has the waiting reconnect to cancel; without that, the
  // link would be dialled a second time within the minute below.
  session.StopButtonClick();
  clock.advance(60000);
  EXPECT_EQ(link.opens, 1);
  EXPECT_EQ(link.closes, 1);
  EXPECT_FALSE(session.controls().StopButton);

  session.StartButtonClick();
  link.accept();
  session.StopButtonClick();
  // Reports the close directly, after Stop. A close that the user asked for must not schedule a
  // reconnect.
  session.TelnetSessionClosed("");
  EXPECT_FALSE(session.reconnectPending());
}

TEST_F(Session, a_session_started_again_after_stop_reconnects_when_lost) {
  logIn();
  session.StopButtonClick();
  // Starting again has to undo the effect of Stop, or the later loss would be taken for a wanted
  // one.
  logIn();
  link.drop("");
  EXPECT_TRUE(session.reconnectPending());
}

// The next session logs in as the first did, and the console shows it again: no flag, mission
// list or half line of the lost one carries over.
TEST_F(Session, a_reconnected_session_logs_in_again_and_is_shown) {
  Lines logLines;
  dispatcher.matchLogLine = [&](std::string_view line) { logLines.emplace_back(line); };
  logIn();
  stack.catalogue.ListBoxTypes = {"CTF"};  // as read by the start-up queries
  // This line has no end when the link drops. If it were kept, the first text of the next session
  // would be joined to it and reach the match log.
  link.receive("LOG: Razor (pl 1/cl 2001) jo");
  link.drop("");
  clock.advance(3000);
  EXPECT_EQ(stack.catalogue.ListBoxTypes, Lines{});
  link.accept();
  link.receive("Torque Telnet Remote Console\r\n\r\nEnter Password:");
  EXPECT_TRUE(stack.display.lastLine().ends_with("Enter Password:")) << stack.display.lastLine();
  // One password for each login: the second prompt must be answered although the first session had
  // already sent its own.
  EXPECT_EQ(std::count(link.sent.begin(), link.sent.end(), "secret\n"), 2);
  for (const std::string& line : logLines) EXPECT_EQ(line.find("Razor"), std::string::npos);
}

// While logging in, the unfinished line is looked at for a prompt at every chunk end; a log
// line that holds the prompt's "%" still reaches the match log once, whole.
TEST_F(Session, a_log_line_in_pieces_during_the_login_reaches_the_match_log_once) {
  Lines logLines;
  dispatcher.matchLogLine = [&](std::string_view line) { logLines.emplace_back(line); };
  session.StartButtonClick();
  link.accept();
  // The first piece ends in "% ", which looks like a prompt, and the line then arrives in two more
  // pieces.
  for (const char* piece : {"LOG: Razor (pl 1/cl 2001) say: 100% ", "su", "re\r\n"}) {
    link.receive(piece);
  }
  EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "LOG: Razor (pl 1/cl 2001) say: 100% sure"),
            1);
  // Counts whatever mentions the player, so a fragment handed on early would raise this to two
  // even though the whole line arrived once.
  EXPECT_EQ(std::count_if(logLines.begin(), logLines.end(),
                          [](const std::string& line) { return line.find("Razor") != line.npos; }),
            1);
}

TEST_F(Session, a_refused_password_is_not_tried_again_by_reconnecting) {
  session.StartButtonClick();
  link.accept();
  link.receive("Enter Password:");
  // The server asks again after the refusal. The same password would fail again, so this second
  // prompt goes unanswered and "secret" is sent just once.
  link.receive("\r\nNope... try agian.\r\nEnter Password:");
  link.drop("");
  EXPECT_FALSE(session.reconnectPending());
  EXPECT_TRUE(shows(std::string(kPasswordRefused)));
  EXPECT_EQ(link.sent, Lines{"secret\n"});
}

TEST_F(Session, a_refusal_on_the_prompts_line_is_not_tried_again_by_reconnecting) {
  session.StartButtonClick();
  link.accept();
  link.receive("Enter Password:");
  // This refusal continues the prompt's own unfinished line, so it must be recognised even when it
  // is not at the start of a line.
  link.receive("Too many tries... cya.\r\n");
  link.drop("");
  EXPECT_FALSE(session.reconnectPending());
  EXPECT_TRUE(shows(std::string(kPasswordRefused)));
}

struct DelayCase {
  const char* name;
  const char* text;
  int seconds;
};

// Each row on a session of its own: what one row shows must not stand for the next.
struct SessionReconnectDelay : Session, testing::WithParamInterface<DelayCase> {};

TEST_P(SessionReconnectDelay, is_the_setting_or_20_seconds_when_no_number_or_not_above_zero) {
  settings.t2reconnectdelay = GetParam().text;
  session.StartButtonClick();
  link.accept();
  // The link drops before any login, and a reconnect is still scheduled.
  link.drop("");
  EXPECT_EQ(stack.display.lastLine(),
            "Auto Reconnect in " + std::to_string(GetParam().seconds) + " seconds...");
  // The wait ends exactly at the number of seconds shown: one millisecond earlier the link has
  // been opened once, then twice.
  clock.advance(std::int64_t{GetParam().seconds} * 1000 - 1);
  EXPECT_EQ(link.opens, 1);
  clock.advance(1);
  EXPECT_EQ(link.opens, 2);
}

// Text that is no number, zero and negative values fall back to 20 seconds. The largest setting is
// cut to 2147483 s, or 2147483000 ms; one second more would pass the signed 32-bit limit of
// 2147483647.
const DelayCase kDelayCases[] = {
    {"no_number", "soon", 20},
    {"zero", "0", 20},
    {"below_zero", "-5", 20},
    {"one", "1", 1},
    {"past_the_timer", "2147483647", 2147483},  // the longest wait the timer counts in ms
};

INSTANTIATE_TEST_SUITE_P(Table, SessionReconnectDelay, testing::ValuesIn(kDelayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Session, starting_by_hand_stops_a_pending_reconnect) {
  logIn();
  link.drop("");
  session.StartButtonClick();
  const std::string token = dispatcher.SessionToken();
  link.accept();
  clock.advance(10000);
  // The two opens are the first start and the one by hand. The 10 seconds pass the 3 second
  // reconnect, which would have made a third.
  EXPECT_EQ(link.opens, 2);
  EXPECT_EQ(dispatcher.SessionToken(), token);  // no second session was started over it
}

TEST_F(Session, anti_idle_goes_every_five_minutes_while_connected) {
  logIn();
  const Lines antiIdle = {antiIdleQuery(dispatcher.SessionToken()) + "\n"};
  finishStartUp();
  link.sent.clear();
  // 6500 ms of the five minutes went by in the start-up, so this stops 1 ms before the echo is
  // due.
  clock.advance(300000 - 6500 - 1);
  EXPECT_EQ(link.sent, Lines{});
  clock.advance(1);
  EXPECT_EQ(link.sent, antiIdle);
  link.sent.clear();
  // The echo is answered at once; left unanswered, it would end the session after 60 seconds, long
  // before the next one.
  link.receive(answer());
  clock.advance(300000);
  EXPECT_EQ(link.sent, antiIdle);
}

// The count starts again with each session: the five minutes of the lost one do not carry on
// through the time the link is down or into the next session.
TEST_F(Session, anti_idle_counts_from_the_start_of_each_session) {
  logIn();
  finishStartUp();
  // The link drops 200 s after the session started.
  clock.advance(200000 - 6500);
  link.drop("");
  link.sent.clear();
  clock.advance(3000);  // the reconnect dials at 203 s; the server answers at 400 s
  ASSERT_EQ(link.opens, 2);
  clock.advance(197000);
  // 400 s have passed and the 300 s mark of the lost session with them, yet nothing was sent.
  EXPECT_EQ(link.sent, Lines{});
  link.accept();
  link.receive("Enter Password:");
  link.receive("\r\nWelcome\r\n");
  finishStartUp();
  link.sent.clear();
  // The new session began with the dial at 203 s, so its echo is due at 503 s. The clock stands at
  // 406.5 s after the start-up, and this stops 1 ms short.
  clock.advance(503000 - 406500 - 1);
  EXPECT_EQ(link.sent, Lines{});
  clock.advance(1);
  EXPECT_EQ(link.sent, Lines{antiIdleQuery(dispatcher.SessionToken()) + "\n"});
}

// A console that connects and says nothing is given 30 s for its password prompt.
struct PromptWait : Session, testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(PromptWait, ends_a_silent_session_after_30_seconds) {
  const auto [waitedMs, closed] = GetParam();
  session.StartButtonClick();
  link.accept();
  clock.advance(waitedMs);
  // The session ends the link itself with an abort, once the full 30 seconds are over and not a
  // millisecond before.
  EXPECT_EQ(link.aborts, closed ? 1 : 0);
  EXPECT_EQ(shows("The game server sent no password prompt within 30 seconds of the connect; "
                  "closing the session"),
            closed);
  // A silent server is treated as a lost link, so a reconnect follows.
  EXPECT_EQ(session.reconnectPending(), closed);
}

INSTANTIATE_TEST_SUITE_P(Table, PromptWait,
                         testing::Values(std::pair{29999, false}, std::pair{30000, true}));

TEST_F(Session, a_new_session_on_a_link_still_up_waits_30_seconds_for_its_prompt) {
  session.StartButtonClick();
  link.accept();
  link.receive("Enter Password:");
  // The prompt above ended the first wait. This start keeps the open link, so no new connect event
  // comes, and the session has to begin the 30 seconds again by itself.
  session.StartButtonClick();
  ASSERT_EQ(link.opens, 1);
  clock.advance(29999);
  EXPECT_EQ(link.aborts, 0);
  clock.advance(1);
  EXPECT_EQ(link.aborts, 1);
  EXPECT_TRUE(shows("The game server sent no password prompt within 30 seconds of the connect; "
                    "closing the session"));
}

TEST_F(Session, a_prompt_in_time_ends_the_wait_for_it) {
  session.StartButtonClick();
  link.accept();
  clock.advance(29999);
  // The prompt comes in the last millisecond, and the minute after it shows that the wait was
  // cancelled and not just delayed.
  link.receive("Enter Password:");
  clock.advance(60000);
  EXPECT_EQ(link.aborts, 0);
  EXPECT_TRUE(link.isConnected());
}

// An anti-idle echo unanswered for 60 s ends the session as a dropped link would.
TEST_F(Session, an_unanswered_anti_idle_echo_ends_the_session_and_reconnects) {
  logIn();
  finishStartUp();
  clock.advance(300000 - 6500);  // the echo goes
  clock.advance(59999);
  EXPECT_EQ(link.aborts, 0);
  clock.advance(1);
  EXPECT_EQ(link.aborts, 1);
  EXPECT_TRUE(
      shows("The game server did not answer the anti-idle echo within 60 seconds; "
            "closing the session"));
  // Start-up was long over, so this loss is posted as well as shown.
  EXPECT_EQ(posted.back(), "Disconnected from Tribes 2 Server");
  EXPECT_TRUE(shows("Auto Reconnect in 3 seconds..."));
  clock.advance(3000);
  EXPECT_EQ(link.opens, 2);
}

TEST_F(Session, an_answered_anti_idle_echo_keeps_the_session) {
  logIn();
  finishStartUp();
  clock.advance(300000 - 6500);  // the first echo goes
  // Each pass answers 1 ms before the 60 second limit, then waits 240001 ms, which makes 300000 in
  // total and lands on the next echo. The last echo stays unanswered, but no time passes after it.
  for (int echo = 0; echo < 3; ++echo) {
    clock.advance(59999);
    link.receive(answer());
    clock.advance(300000 - 59999);  // the next echo goes
  }
  EXPECT_EQ(link.aborts, 0);
  EXPECT_FALSE(session.reconnectPending());
  EXPECT_EQ(posted, Lines{"Connected to Tribes 2 Server"});
}

TEST_F(Session, the_end_of_a_session_drops_its_queued_commands) {
  logIn();
  commands.QueueRconCmd("loadMission(Katabatic,CTF);");
  link.drop("");
  // The link comes up again at once, so a command left in the queue would really be sent here
  // instead of being dropped for lack of a connection.
  link.accept();
  clock.advance(10000);
  for (const std::string& sent : link.sent) EXPECT_EQ(sent.find("loadMission"), std::string::npos);
}

TEST_F(Session, a_port_that_is_no_number_is_said_and_not_dialled) {
  settings.rconport = "twenty";
  session.StartButtonClick();
  // The port is checked before dialling, and a bad one schedules no reconnect, since trying again
  // would fail the same way.
  EXPECT_EQ(link.opens, 0);
  EXPECT_TRUE(shows("Cannot connect: the console port \"twenty\" is not a number from 1 to 65535"));
  EXPECT_TRUE(session.controls().StartButton);
  EXPECT_FALSE(session.reconnectPending());
}

TEST_F(Session, the_console_port_is_from_1_to_65535) {
  for (const auto& [port, dialled] : {std::pair{"0", false}, std::pair{"1", true},
                                      std::pair{"65535", true}, std::pair{"65536", false}}) {
    SCOPED_TRACE(port);
    // The rows share one session and link, so the number of opens is compared with the count
    // before each start.
    const int opensBefore = link.opens;
    settings.rconport = port;
    session.StartButtonClick();
    EXPECT_EQ(link.opens - opensBefore, dialled ? 1 : 0);
    // Stopping ends this row's attempt, so the next port is tried from a stopped session with no
    // connection under way.
    session.StopButtonClick();
  }
}

}  // namespace
}  // namespace console
