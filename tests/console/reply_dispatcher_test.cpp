/*
 * Runs a whole console stack on a fake link and a hand-moved clock to check how a ReplyDispatcher
 * reacts to console text. Bytes enter through the line assembler, and the effects are read from
 * the sent commands, the display, the match log, the catalogue and the callbacks. A session must
 * be started with its token first, because tagged replies are matched against it. The password is
 * sent at once, while other commands wait in a queue until the clock moves.
 */
#include "console/reply_dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/tagged_queries.h"
#include "console_stack.h"
#include "platform/manual_clock.h"
#include "platform/testing/fake_link.h"

namespace console {
namespace {

using Lines = std::vector<std::string>;

// The dispatcher is given this token at the start and reply() puts it into each tagged line, so
// the two agree.
constexpr const char* kToken = "1234567890";

// A console session on a fake link: what the console sends goes through line assembly.
struct Console : testing::Test {
  // Clock and link come before the stack that is built on them. The references below are names for
  // the stack's own parts, so a change made through them is seen by the dispatcher.
  platform::ManualClock clock;
  platform::FakeLink link;
  ConsoleStack stack{clock, link};
  config::AppSettings& settings = stack.settings;
  matchlog::MatchLog& log = stack.log;
  SessionFlags& flags = stack.flags;
  ConsoleDisplay& display = stack.display;
  CommandQueue& commands = stack.commands;
  MissionCatalogue& catalogue = stack.catalogue;
  ReplyDispatcher& dispatcher = stack.dispatcher;
  LineAssembler& assembler = stack.assembler;
  Lines posted;
  Lines matchLog;
  int connectedSteps = 0;
  int refusals = 0;

  void SetUp() override {
    settings.rconpassword = "secret";
    settings.server = "10.0.0.2";
    dispatcher.posted = [this](const std::string& text) { posted.push_back(text); };
    dispatcher.matchLogLine = [this](std::string_view line) { matchLog.emplace_back(line); };
    dispatcher.connectedStepReached = [this] { ++connectedSteps; };
    dispatcher.passwordWasRefused = [this] { ++refusals; };
    link.accept();
  }
  // Can be called again within a test: it puts the login flags back, so the next prompt counts as
  // a first one.
  void start() {
    dispatcher.sessionStarted(kToken);
    flags.SessionStarting = true;
    flags.PasswordSent = false;
  }
  void receive(const std::string& bytes) { assembler.EvaluateLine(bytes); }
  // After the start-up: replies are read, the player list is not.
  void loggedIn() {
    start();
    flags.SessionStarting = false;
  }
  Lines displayLines() const {
    Lines lines;
    for (std::size_t i = 0; i < display.count(); ++i) lines.push_back(display.line(i));
    return lines;
  }
  bool shows(const std::string& line) const { return stack.shows(line); }
  // Forgets what was sent earlier, then moves the clock 500 for each waiting command, enough for
  // all to leave: four waiting commands take 2000. The result holds just this batch.
  Lines queued() {
    link.sent.clear();
    clock.advance(500 * static_cast<int>(commands.waiting()));
    return link.sent;
  }
  // For example, "+Score+: 300:100" becomes "+1234567890+Score+: 300:100" with its line end.
  static std::string reply(const std::string& tagAndValues) {
    return "+" + std::string(kToken) + tagAndValues + "\r\n";
  }
};

TEST_F(Console, logs_in_and_reaches_the_connected_step) {
  start();
  receive("Torque Telnet Remote Console\r\n\r\nEnter Password:");
  EXPECT_EQ(link.sent, Lines{"secret\n"});
  EXPECT_TRUE(flags.PasswordSent);
  // This ends the prompt's line and is no answer yet, so the connected step must wait. The next
  // line with words, which is no refusal, counts as the login.
  receive("\r\n");
  EXPECT_EQ(connectedSteps, 0);
  receive("Welcome to the console\r\n");
  EXPECT_EQ(posted, Lines{"Connected to Tribes 2 Server"});
  EXPECT_EQ(connectedSteps, 1);
  EXPECT_TRUE(flags.EchoDisabled);
  EXPECT_TRUE(flags.QueryingPlayers);
  EXPECT_TRUE(shows("reading server variables..."));
  EXPECT_TRUE(shows("querying player information..."));
  // The player query was queued by the connected step and goes out now that the clock moves.
  EXPECT_EQ(queued(), Lines{"listplayers();\n"});
}

// The assembler hands over an open prompt at each chunk end, so the dispatcher may see the same
// prompt more than once as it grows. That must lead neither to a second password nor to a refusal.
TEST_F(Console, a_prompt_cut_by_the_network_is_answered_once) {
  start();
  receive("Enter Pass");
  receive("word");
  receive(":");
  EXPECT_EQ(link.sent, Lines{"secret\n"});
  EXPECT_EQ(refusals, 0);
}

TEST_F(Console, a_refused_password_is_said_and_not_tried_again) {
  start();
  receive("Enter Password:");
  // The refusal and the next prompt come in one chunk. The prompt must stay unanswered, and the
  // later refusals must not raise the count above one.
  receive("\r\nNope... try agian.\r\nEnter Password:");
  receive("\r\nNope... try agian.\r\nEnter Password:");
  receive("\r\nToo many tries... cya.\r\n");
  EXPECT_EQ(link.sent, Lines{"secret\n"});
  EXPECT_EQ(refusals, 1);
  EXPECT_EQ(connectedSteps, 0);
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(shows(std::string(kPasswordRefused)));
}

// The prompt has no line end: the console's refusal can follow it on its line, and the console
// may close at once after it.
TEST_F(Console, a_refusal_on_the_prompts_line_is_a_refusal) {
  // Two answers end their line and two do not. The open ones have to be recognised at the end of
  // the chunk, as no further bytes may come.
  for (const char* answer : {"Nope... try agian.\r\n", "Too many tries... cya.\r\n",
                             "Nope... try agian.", " Too many tries... cya."}) {
    SCOPED_TRACE(answer);
    link.sent.clear();
    refusals = 0;
    start();
    receive("\r\nEnter Password:");
    receive(answer);
    EXPECT_EQ(link.sent, Lines{"secret\n"});
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(connectedSteps, 0);
  }
}

TEST_F(Console, a_prompt_asked_again_without_words_is_a_refusal) {
  start();
  receive("Enter Password:");
  // The line end before the second prompt sets this apart from a prompt that was cut in two: a new
  // prompt after the password was sent means it was refused.
  receive("\r\nEnter Password:");
  EXPECT_EQ(link.sent, Lines{"secret\n"});
  EXPECT_EQ(refusals, 1);
}

TEST_F(Console, start_up_replies_fill_the_server_picture) {
  loggedIn();
  receive(reply("+Hostname+: Vex Server"));
  receive(reply("+MaxPlayers+: 32"));
  receive(reply("+TeamNames+: Observer:Storm:Inferno"));
  receive(reply("+Score+: 300:100"));
  receive(reply("+Mission+: Katabatic:CTF"));
  EXPECT_EQ(log.server.ServerName, "Vex Server");
  EXPECT_EQ(log.server.MaxPlayers, "32");
  // Index 0 is the observers, so the two playing teams are 1 and 2. The score reply follows the
  // same numbering: its first value, 300, goes to team 1.
  EXPECT_EQ(log.server.TeamNames[2], "Inferno");
  EXPECT_EQ(log.match.TeamCapturePoints[1], 300);
  EXPECT_EQ(log.server.MissionName, "Katabatic");
  EXPECT_EQ(log.server.MissionType, "CTF");
  EXPECT_TRUE(log.timers.MapChanged->isRunning());
  for (const char* line :
       {"hostname: Vex Server", "maxplayers: 32", "TeamNames: Observer, Storm, Inferno",
        "caps 300:100", "current map: Katabatic (CTF)"}) {
    EXPECT_TRUE(shows(line)) << line;
  }
  EXPECT_EQ(matchLog.size(), 5u);  // replies go on to the match log step too
}

TEST_F(Console, the_catalogue_replies_queue_their_queries_and_end_the_start_up) {
  loggedIn();
  flags.EchoDisabled = true;
  // The first value is the number of types and the second the number of maps. The count of 2 goes
  // into the query for the type names.
  receive(reply("+TypeMissionCount+: 2:16"));
  EXPECT_EQ(queued(), Lines{hostTypeNameQuery(kToken, 2) + "\n"});
  EXPECT_TRUE(shows("2 missiontypes identified."));
  EXPECT_TRUE(shows("16 maps available."));
  EXPECT_EQ(catalogue.LabelMapCount, "16 maps available");

  receive(reply("+HostTypeName+: |CTF:12|Bounty:4"));
  EXPECT_EQ(catalogue.ListBoxTypes, (Lines{"CTF", "Bounty"}));
  const Lines sent = queued();
  // Twelve CTF files need two queries, 0 to 9 and 10 to 11, and four Bounty files need one. The
  // echo command comes fourth and last, because its reply ends the start-up and the file queries
  // have to be ahead of it.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_NE(sent[0].find("|0,9:"), std::string::npos);
  EXPECT_EQ(sent[0].find("|0,10:"), std::string::npos);
  EXPECT_NE(sent[1].find("|0,11:"), std::string::npos);
  EXPECT_NE(sent[2].find("|1,3:"), std::string::npos);
  EXPECT_EQ(sent[3], enableEchoQuery(kToken) + "\n");

  receive(reply("+HostMissionFile+: |0,0:Katabatic|0,1:Damnation"));
  // CTF was announced with 12 files, yet index 26 is stored as well: the limit is the catalogue's
  // room and not the announced count.
  receive(reply("+HostMissionFile+: |0,10:Frostclaw|0,26:Late|16,0:Far"));
  EXPECT_EQ(catalogue.missionFile(0, 1), "Damnation");
  EXPECT_EQ(catalogue.missionFile(0, 26), "Late");  // the catalogue has room for it
  const Lines lines = displayLines();
  // The files of CTF arrive in two replies, but the notice about them is shown once.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "identifying 12 maps for missiontype CTF"), 1);

  receive(reply("+enable_echo+"));
  EXPECT_FALSE(flags.EchoDisabled);
  EXPECT_TRUE(shows("server variables loaded."));
}

// An entry whose count is no number keeps its place, so the types after it keep their index.
TEST_F(Console, a_type_whose_count_is_no_number_keeps_its_place) {
  loggedIn();
  receive(reply("+TypeMissionCount+: 3:3"));
  // Sends the query for the type names now, so that the next batch does not contain it.
  queued();
  receive(reply("+HostTypeName+: |CTF:x|Bounty:2|Hunters:1"));
  EXPECT_EQ(catalogue.ListBoxTypes, (Lines{"CTF", "Bounty", "Hunters"}));
  EXPECT_EQ(catalogue.type(0).missionCount, 0);
  EXPECT_EQ(catalogue.type(1).missionCount, 2);
  const Lines sent = queued();
  // CTF counts as having no files and gets no query. Bounty asks for 1,0 and 1,1, Hunters for 2,0,
  // and the echo command is the third. If the CTF entry were dropped, Bounty would move to index 0
  // and the files below would be listed under the wrong type.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_NE(sent[0].find("|1,1:"), std::string::npos);
  EXPECT_NE(sent[1].find("|2,0:"), std::string::npos);
  EXPECT_TRUE(shows("HostTypeName entry CTF has no map count; no maps listed"));

  receive(reply("+HostMissionFile+: |1,0:Masada|1,1:Rasp"));
  catalogue.ListBoxTypesClick(1);
  EXPECT_EQ(catalogue.ListBoxMaps, (Lines{"Masada", "Rasp"}));
  EXPECT_EQ(catalogue.ListBoxMapsDblClick(0, 1).back(), "loadMission(Masada,Bounty);");
  catalogue.ListBoxTypesClick(0);
  EXPECT_EQ(catalogue.ListBoxMaps, Lines{});
}

TEST_F(Console, no_mission_types_still_end_the_start_up) {
  loggedIn();
  receive(reply("+TypeMissionCount+: 0:0"));
  // With no types there are no names or files to ask for, so the echo command is queued straight
  // away.
  EXPECT_EQ(queued(), Lines{enableEchoQuery(kToken) + "\n"});
}

TEST_F(Console, replies_of_another_session_or_our_own_echo_are_not_taken) {
  loggedIn();
  // The echoed query holds the right token but does not begin with it, and the next line begins
  // with a different token. A reply has to start with "+", this session's token and "+".
  receive("echo(\"+" + std::string(kToken) + "+Hostname+: \"@$Host::GameName);\r\n");
  receive("+9999999999+Hostname+: Old Server\r\n");
  EXPECT_EQ(log.server.ServerName, "");
}

TEST_F(Console, a_reply_that_is_no_number_is_ignored_and_said) {
  loggedIn();
  // A value other than zero shows that the bad reply leaves the score alone and does not reset it.
  log.match.TeamCapturePoints[1] = 7;
  receive(reply("+Score+: :"));
  EXPECT_EQ(log.match.TeamCapturePoints[1], 7);
  EXPECT_TRUE(shows("ignored Score reply: +1234567890+Score+: :"));
}

TEST_F(Console, player_list_lines_add_players_in_their_teams) {
  loggedIn();
  flags.QueryingPlayers = true;
  receive("name: Alpha team: 1 client: 1401 player: 1 status: Human \r\n");
  receive("name: Bot1 team: 0 client: 1402 player: 2 status: Bot \r\n");
  receive("name: Bot2 team: 0 client: 1403 player: 3 status: Bot\r\n");  // status reads "Bo"
  receive("name: Watcher team: 0 client: 1404 player: 4 status: Human \r\n");
  // Without a name field the line is skipped, so five lines give four players.
  receive("team: 1 client: 1405 player: 5 status: Human \r\n");
  EXPECT_EQ(log.grids.GridBlue.cell(1, 0), "Alpha");
  EXPECT_EQ(log.grids.GridBlue.cell(1, 18), "1401");
  // Team 0 is kept for a bot, while a human in team 0 gets an empty team. The last character of
  // the status is cut off, so Bot2, whose line lacks the closing blank, is not recognised as a bot
  // and gets an empty team too.
  EXPECT_EQ(log.players.entry(2).Team, "0");
  EXPECT_EQ(log.players.entry(3).Team, "");
  EXPECT_EQ(log.players.entry(4).Team, "");
  EXPECT_EQ(log.players.DaddlerCount(), 4);
  EXPECT_TRUE(shows("Player Alpha added"));
  EXPECT_TRUE(shows("skipped player line: team: 1 client: 1405 player: 5 status: Human "));
  // Player list lines end here and are not passed on to the match log step, unlike tagged replies.
  EXPECT_TRUE(matchLog.empty());
}

TEST_F(Console, a_player_line_that_the_full_table_cannot_take_says_no_player_added) {
  loggedIn();
  flags.QueryingPlayers = true;
  // Entries are numbered from 1, so kMaxEntries - 1 players fill the table.
  for (int i = 1; i < matchlog::PlayerTable::kMaxEntries; ++i) {
    const std::string id = std::to_string(1000 + i);
    log.players.AddDaddler(matchlog::PlayerRecord{"P" + id, id, "", "", ""});
  }
  receive("name: Late team: 1 client: 9001 player: 1 status: Human \r\n");
  // Client 1001 is the first player added above. It is found by its id and needs no new entry, so
  // its team can still change to 2.
  receive("name: P1001 team: 2 client: 1001 player: 1 status: Human \r\n");
  EXPECT_EQ(log.players.DaddlerCount(), matchlog::PlayerTable::kMaxEntries - 1);
  EXPECT_FALSE(shows("Player Late added"));
  EXPECT_EQ(log.players.entry(1).Team, "2");  // one already in the table is still followed
  EXPECT_TRUE(shows("Player P1001 added"));
}

TEST_F(Console, statistics_lines_set_the_counters) {
  loggedIn();
  flags.QueryingPlayers = true;
  receive("stats: client: 1401 data: 1:2:3:4:5:6:7:8:9:10:11:12:13\r\n");
  // A statistics line needs all 13 values. This one has three, so it is skipped and adds no entry
  // for client 1402.
  receive("stats: client: 1402 data: 1:2:3\r\n");
  ASSERT_EQ(log.players.DaddlerCount(), 1);
  const matchlog::DaddlerType& e = log.players.entry(1);
  // The client was not in the table, so the line made an entry under this placeholder name.
  EXPECT_EQ(e.Name, "[ stats ]");
  // The values come in the order of the grid columns C to GK.
  using Counter = std::int32_t matchlog::DaddlerType::*;
  const Counter inLineOrder[] = {
      &matchlog::DaddlerType::Captures,      &matchlog::DaddlerType::Kills,
      &matchlog::DaddlerType::TurretKills,   &matchlog::DaddlerType::Deaths,
      &matchlog::DaddlerType::TeamKillCount, &matchlog::DaddlerType::Suicides,
      &matchlog::DaddlerType::EscortAssists, &matchlog::DaddlerType::CarrierKills,
      &matchlog::DaddlerType::FlagReturns,   &matchlog::DaddlerType::FlagDefends,
      &matchlog::DaddlerType::GenDefends,    &matchlog::DaddlerType::GenRepairs,
      &matchlog::DaddlerType::GenDestroys};
  // The values are 1 to 13 in order, so each counter must equal its own place in the line and a
  // swapped pair would show.
  for (int i = 0; i < 13; ++i) {
    SCOPED_TRACE("value " + std::to_string(i + 1));
    EXPECT_EQ(e.*inLineOrder[i], i + 1);
  }
  // Suicides (6) and team kills (5) count against the player, escort assists (7) count once,
  // captures (1) three times and generators destroyed (13) twice: 25 in all.
  EXPECT_EQ(e.Offense, 0 - 6 + 7 - 5 + 3 * 1 + 2 * 13);
  EXPECT_EQ(e.Defense, 11 + 8 + 3 + 9 + 10 + 12);
  EXPECT_TRUE(shows("skipped statistics line: stats: client: 1402 data: 1:2:3"));
}

TEST_F(Console, a_statistics_line_refreshes_the_players_grid_row) {
  loggedIn();
  flags.QueryingPlayers = true;
  // The player has to be listed first, as this line creates the grid row that the statistics then
  // refresh.
  receive("name: Alpha team: 1 client: 1401 player: 1 status: Human \r\n");
  receive("stats: client: 1401 data: 1:2:3:4:5:6:7:8:9:10:11:12:13\r\n");
  const matchlog::PlayerGrid& grid = log.grids.GridBlue;
  // TOT, OFF, DEF, then C, K, TU, D, TK, SK, EA, CK, FR, FD, GD, GR, GK as the line gives them.
  EXPECT_EQ(grid.cell(1, 0), "Alpha");
  // The total is offense plus defense, 25 + 53.
  EXPECT_EQ(grid.cell(1, 1), "78");
  EXPECT_EQ(grid.cell(1, 2), "25");
  EXPECT_EQ(grid.cell(1, 3), "53");
  for (int column = 4; column <= 16; ++column) {
    SCOPED_TRACE("column " + std::to_string(column));
    // The 13 counters start at column 4, so column 4 shows the first value and column 16 the
    // thirteenth.
    EXPECT_EQ(grid.cell(1, column), std::to_string(column - 3));
  }
}

TEST_F(Console, match_log_lines_go_on_whole_after_login) {
  loggedIn();
  receive("LOG: Password (pl 1/cl 5) say: what is the Password?\r\n");
  EXPECT_EQ(matchLog, Lines{"LOG: Password (pl 1/cl 5) say: what is the Password?"});
  // The line contains the word of the login prompt. After login that must not cause the password
  // to be sent.
  EXPECT_TRUE(link.sent.empty());
}

}  // namespace
}  // namespace console
