/*
 * Checks how messages from IRC users are answered, relayed to the game console or refused. A
 * private message is shown in the window first, then its first word picks a command, and the
 * answer goes to the sender's nick within a limit for each sender. An rcon command also has to
 * pass the lockouts, the password and the audit log before it reaches the console link. Questions
 * about the match history are answered later, when the manual clock lets the keeper collect the
 * results. The fixtures build on each other: Chat holds the plain commands, and ChatHistory adds a
 * history database.
 */
#include "reporting/chat_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "history/store_runner.h"
#include "history_samples.h"
#include "irc/outgoing.h"
#include "irc_text.h"
#include "platform/manual_clock.h"
#include "platform/testing/fake_link.h"
#include "platform/testing/scratch_directory.h"
#include "player_refs.h"
#include "recording_irc.h"

namespace reporting {
namespace {

using Lines = std::vector<std::string>;

// Later members are built from earlier ones: the chat object needs the client, announcer, queue,
// log, settings, clock and audit log, and bob is a reference into users. The order of declaration
// has to respect this. No history is attached here.
struct Chat : testing::Test {
  platform::ManualClock clock;
  config::AppSettings settings;
  matchlog::MatchLog log{clock, settings};
  RecordingIrc client;
  Announcer announcer{client, log, settings};
  platform::FakeLink consoleLink;
  console::CommandQueue queue{consoleLink, clock};
  platform::ScratchDirectory dir{testing::TempDir()};
  platform::AuditLog audit{dir.path("vexmoor-audit.log")};
  ChatCommands chat{client, announcer, queue, log, settings, clock, audit};
  irc::TUsers users;
  irc::TUser& bob = users.Add("Bob", "bob@example.org");
  Lines window;

  // The link is accepted so that queued commands are sent at once. A constant time stamp makes the
  // audit log comparable as a whole. Just the chat's window callback is connected, so lines the
  // announcer echoes are not in window unless a test connects that too.
  void SetUp() override {
    settings.rconpassword = "s3cret";
    consoleLink.accept();
    audit.TimeStamp = [] { return std::string("T"); };
    chat.ircWindowLine = [this](const std::string& line) { window.push_back(line); };
    log.server = {"Vex Server", "32", {"Observer", "Storm", "Inferno"}, "Katabatic", "CTF"};
  }
  void privately(const std::string& text, irc::TUser& from) {
    // A null channel marks the message as private.
    chat.ircClientMessage(&from, nullptr, text);
  }
  void privately(const std::string& text) { privately(text, bob); }
  matchlog::DaddlerType& addPlayer(const std::string& name, const std::string& clientId,
                                   const std::string& team) {
    log.players.AddDaddler(matchlog::ref(name, clientId));
    // With an empty team no change is reported, so the player has no team at all. That differs
    // from "0", the observers.
    if (!team.empty()) log.players.TeamChanged(matchlog::ref(name, clientId), team);
    // Entries are numbered from 1, so the count is also the index of the player just added.
    return log.players.entry(log.players.DaddlerCount());
  }
};

TEST_F(Chat, players_said_in_the_channel_is_only_shown_and_privately_it_is_answered) {
  addPlayer("Alpha", "11", "1");
  addPlayer("Beta", "12", "2");
  addPlayer("Gamma", "13", "2");
  irc::TChannels channels(users);
  irc::TChannel& channel = channels.Add("#tfc");
  // A command said in the channel is shown like other talk and gets no answer. The window tells
  // the two ways apart by "[#tfc]" and "Message from".
  chat.ircClientMessage(&bob, &channel, "!players");
  EXPECT_TRUE(client.sent.empty());
  privately("!players");
  EXPECT_EQ(window, (Lines{"[#tfc] <Bob> !players", "Message from <Bob> !players"}));
  EXPECT_EQ(client.sent, Lines{ircText("say Bob {B}3{B}/{B}32{B} Players | {B}1{B} Storm "
                                       "{B}2{B} Inferno {B}0{B} Observer")});
}

TEST_F(Chat, unregistered_client_ignores_players_and_stats_and_only_echoes_the_time) {
  client.registered = false;
  // The time is answered through the announcer, which echoes what it cannot send. Its window
  // callback has to be connected here for that line to be seen.
  announcer.ircWindowLine = [this](const std::string& line) { window.push_back(line); };
  privately("!players");
  privately("!stats");
  privately("!time");
  EXPECT_TRUE(client.sent.empty());
  EXPECT_EQ(window.back(), ircText("[Bob] <Vex> {B}0{B} mins played (not sent)"));
}

TEST_F(Chat, time_goes_to_the_sender_in_minutes_played) {
  privately("!TIME");
  // The unit is singular for exactly 1, so 0 and 42 are checked with "mins". Words after the
  // command are ignored, and so is its case.
  log.match.MatchMinutes = 1;
  privately("!time now");
  log.match.MatchMinutes = 42;
  privately("!time");
  EXPECT_EQ(client.sent,
            (Lines{ircText("say Bob {B}0{B} mins played"), ircText("say Bob {B}1{B} min played"),
                   ircText("say Bob {B}42{B} mins played")}));
}

TEST_F(Chat, help_names_every_command) {
  privately("!HELP");
  EXPECT_EQ(window, Lines{"Message from <Bob> !HELP"});
  EXPECT_EQ(client.sent, Lines{"say Bob Commands: !players, !stats NAME, !score, !time, !last, "
                               "!top [kills|caps|score], !help; admins: rcon PASSWORD COMMAND"});
}

TEST_F(Chat, score_gives_the_mission_its_type_and_both_teams_scores) {
  // The score adds captures and touches: 300 + 2 = 302 for Storm and 0 + 1 = 1 for Inferno. Index
  // 0 belongs to the observers and is not shown.
  log.match.TeamCapturePoints = {0, 300, 0};
  log.match.TeamTouchPoints = {0, 2, 1};
  privately("!score");
  log.server.MissionName.clear();  // before the console has said which
  privately("!score");
  EXPECT_EQ(client.sent, (Lines{"say Bob Katabatic (CTF): Storm 302 - Inferno 1",
                                "say Bob No mission known yet"}));
}

// A session that started or ended knows no mission until the console reports one.
TEST_F(Chat, score_after_a_session_start_names_no_mission) {
  // The mission name set by the fixture is forgotten here, so the earlier mission cannot appear in
  // the answer.
  log.sessionStarted();
  privately("!score");
  EXPECT_EQ(client.sent, Lines{"say Bob No mission known yet"});
}

TEST_F(Chat, other_first_words_are_only_shown) {
  // Only the first word is looked at, so a command further back does nothing. An empty message is
  // still shown, with nothing after the nick.
  privately("hello !players");
  privately("");
  EXPECT_EQ(window, (Lines{"Message from <Bob> hello !players", "Message from <Bob> "}));
  EXPECT_TRUE(client.sent.empty());
  EXPECT_TRUE(consoleLink.sent.empty());
}

// One message followed through its three outputs: the window, the console and the answer. An empty
// console or answer text means that nothing at all may be sent there.
struct RconCase {
  const char* name;
  std::string message;
  std::string shown;    // the IRC window line after "Message from <Bob> "
  std::string console;  // what reaches the console; empty for nothing
  std::string answer;   // what goes back to the sender; empty for nothing
};

class Rcon : public Chat, public testing::WithParamInterface<RconCase> {};

TEST_P(Rcon, relays_with_the_right_password_only) {
  const RconCase& c = GetParam();
  privately(c.message);
  // Only the first window line is compared, because a notice may follow it.
  EXPECT_EQ(window.at(0), "Message from <Bob> " + c.shown);
  EXPECT_EQ(consoleLink.sent, c.console.empty() ? Lines{} : Lines{c.console});
  EXPECT_EQ(client.sent, c.answer.empty() ? Lines{} : Lines{c.answer});
}

const std::string kSyntax = "say Bob Syntax: rcon PASSWORD COMMAND";
const std::string kWrong = "say Bob wrong password";

// The command is put together again from its first word, one blank and the rest as typed. So "kick
// 12   now" becomes "kick 12   now", and "quit();" alone ends in a blank. A lower-case "say" also
// gets the nick put in. In the window the word after rcon is masked whether it is right or wrong,
// and the answer hides a server password being set.
const RconCase kRcon[] = {
    {"say_carries_the_nick", "rcon s3cret say hello", "rcon **** say hello",
     ircText("say Bob (IRC){B}:{B} hello\n"), ircText("say Bob sent: say Bob (IRC){B}:{B} hello")},
    {"first_word_in_any_case", "RCON s3cret say hi", "RCON **** say hi",
     ircText("say Bob (IRC){B}:{B} hi\n"), ircText("say Bob sent: say Bob (IRC){B}:{B} hi")},
    {"upper_case_say_goes_as_it_stands", "rcon s3cret SAY hello", "rcon **** SAY hello",
     "SAY hello\n", "say Bob sent: SAY hello"},
    {"statement_alone_gets_a_blank", "rcon s3cret quit();", "rcon **** quit();", "quit(); \n",
     "say Bob sent: quit(); "},
    {"blanks_kept_as_typed_but_the_password", "rcon  \ts3cret   kick  12   now",
     "rcon  \t****   kick  12   now", "kick 12   now\n", "say Bob sent: kick 12   now"},
    {"a_server_password_is_not_said_back", "rcon s3cret $Host::Password = \"new\";",
     "rcon **** $Host::Password = \"new\";", "$Host::Password = \"new\";\n",
     "say Bob sent: $Host::Password = ****"},
    {"wrong_password", "rcon s3cre say hi", "rcon **** say hi", "", kWrong},
    {"longer_password", "rcon s3cret1 say hi", "rcon **** say hi", "", kWrong},
    {"password_in_other_case", "rcon S3CRET say hi", "rcon **** say hi", "", kWrong},
    {"no_password", "rcon   ", "rcon   ", "", kSyntax},
    {"password_without_command", "rcon s3cret", "rcon ****", "", kSyntax},
    {"password_and_blanks_only", "rcon s3cret \t ", "rcon **** \t ", "", kSyntax},
    // Neither compared nor counted, so answered alike.
    {"wrong_password_without_command", "rcon guess", "rcon ****", "", kSyntax},
};

INSTANTIATE_TEST_SUITE_P(Table, Rcon, testing::ValuesIn(kRcon),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Chat, relayed_commands_and_wrong_passwords_are_audited_without_the_password) {
  privately("rcon s3cret say hello");
  privately("rcon wrong kick 3");
  // The link is cut before the last command. The command is still written down, with the reason it
  // did not go out, and the sender hears the same reason.
  consoleLink.drop("gone");
  privately("rcon s3cret kick 3");
  EXPECT_EQ(consoleLink.sent.size(), 1u);
  // The bold codes around the colon appear as the four characters \x02, so the log stays readable
  // text. For a wrong password the command that came with it is not recorded.
  EXPECT_EQ(dir.readFile("vexmoor-audit.log"),
            "T <Bob> bob@example.org: say Bob (IRC)\\x02:\\x02 hello\n"
            "T <Bob> bob@example.org: wrong password\n"
            "T <Bob> bob@example.org: kick 3 [not sent: the console is not connected]\n");
  EXPECT_EQ(dir.mode("vexmoor-audit.log"), 0600u);
  EXPECT_EQ(client.sent.back(), "say Bob not sent: the console is not connected");
}

// The server password a relayed command sets is sent, but never written down.
TEST_F(Chat, a_server_password_set_through_the_relay_is_not_written_to_the_audit_log) {
  privately("rcon s3cret $Host::Password = \"newpass\";");
  // The variable name is recognised in any case. Everything after the equals sign is masked, so
  // the second statement on the line disappears from the log as well.
  privately("rcon s3cret $HOST::password=\"other\"; echo(1);");
  // Reading the variable sets nothing, so this command is logged in full.
  privately("rcon s3cret echo($Host::Password);");
  ASSERT_EQ(consoleLink.sent.size(), 3u);
  EXPECT_EQ(consoleLink.sent[0], "$Host::Password = \"newpass\";\n");
  EXPECT_EQ(consoleLink.sent[2], "echo($Host::Password); \n");  // a statement alone: a blank
  EXPECT_EQ(dir.readFile("vexmoor-audit.log"),
            "T <Bob> bob@example.org: $Host::Password = ****\n"
            "T <Bob> bob@example.org: $HOST::password= ****\n"
            "T <Bob> bob@example.org: echo($Host::Password); \n");
}

TEST_F(Chat, nothing_is_relayed_that_the_audit_log_cannot_hold) {
  const std::string path = dir.path("vexmoor-audit.log");
  // A directory in the place of the log makes opening it for writing fail, even for a user whom
  // file permissions would not stop.
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  privately("rcon s3cret kick 1");
  privately("rcon s3cret kick 2");
  ASSERT_EQ(::rmdir(path.c_str()), 0);
  // This write succeeds and creates the log as a file. It also ends the run of failures, so the
  // next failure is announced in the window again.
  privately("rcon s3cret kick 3");
  ::unlink(path.c_str());
  // The log file has to be removed before a directory can take its name.
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  privately("rcon s3cret kick 4");
  const std::string failure = "*** Cannot write the audit log " + path + ": Is a directory";
  // The second failure in a row adds no notice to the window, while the sender is told of it each
  // time.
  EXPECT_EQ(window,
            (Lines{"Message from <Bob> rcon **** kick 1", failure,
                   "Message from <Bob> rcon **** kick 2", "Message from <Bob> rcon **** kick 3",
                   "Message from <Bob> rcon **** kick 4", failure}));
  EXPECT_EQ(consoleLink.sent, Lines{"kick 3\n"});
  const std::string notRelayed = "say Bob Not relayed: the audit log cannot be written";
  EXPECT_EQ(client.sent, (Lines{notRelayed, notRelayed, "say Bob sent: kick 3", notRelayed}));
}

// Picks out the notices, which begin with three asterisks, from the messages shown between them.
Lines noticesIn(const Lines& window) {
  Lines found;
  for (const auto& line : window)
    if (line.starts_with("***")) found.push_back(line);
  return found;
}

TEST_F(Chat, five_wrong_passwords_lock_the_host_out_for_the_rest_of_ten_minutes) {
  irc::TUser& sameHost = users.Add("Bobby", "bob@example.org");
  irc::TUser& otherUserName = users.Add("Robert", "robert@example.org");
  irc::TUser& other = users.Add("Carol", "carol@example.net");
  // Two users of one host take turns, with wrong passwords at minutes 0, 1, 2, 3 and 4. Their user
  // names differ, so the count must go by the host. The loop ends at minute 5.
  for (int i = 0; i < 5; ++i) {
    privately("rcon guess" + std::to_string(i) + " kick 1", i % 2 ? otherUserName : bob);
    clock.advance(60 * 1000);
  }
  privately("rcon s3cret kick 2");
  privately("rcon s3cret kick 3", sameHost);
  privately("rcon s3cret kick 3", otherUserName);
  // Another host is not touched by the lock, even while it lasts.
  privately("rcon s3cret kick 4", other);
  // The lock ends ten minutes after the first wrong password, not after the fifth. The fifth came
  // at minute 4, hence the 6 minutes in the notice.
  clock.advance(5 * 60 * 1000 - 1);  // 1 ms before ten minutes from the first wrong one
  privately("rcon s3cret kick 5");
  clock.advance(1);
  privately("rcon s3cret kick 6");

  EXPECT_EQ(consoleLink.sent, (Lines{"kick 4\n", "kick 6\n"}));
  const std::string locked =
      "Ignoring rcon messages from example.org for 6 min: 5 wrong passwords within 10 minutes";
  EXPECT_EQ(noticesIn(window), Lines{"*** " + locked});
  // The fifth is told of the lock, and only the fifth: what follows gets no answer.
  EXPECT_EQ(client.sent,
            (Lines{kWrong, "say Robert wrong password", kWrong, "say Robert wrong password",
                   "say Bob wrong password; locked for 6 minutes", "say Carol sent: kick 4",
                   "say Bob sent: kick 6"}));
  const std::string audited = dir.readFile("vexmoor-audit.log");
  // The lock itself is audited, but what was typed as a password must not be found anywhere in the
  // log.
  EXPECT_NE(audited.find("T " + locked + "\n"), std::string::npos) << audited;
  EXPECT_EQ(audited.find("guess"), std::string::npos) << audited;
}

// The answer that tells of the lock may be dropped by the limit on answers; the next message
// under the lock is told instead, and then no more.
TEST_F(Chat, a_locked_host_is_told_once_even_when_the_first_telling_was_dropped) {
  // Four wrong passwords use up four of the five answers, and the player list takes the fifth. The
  // lock then comes at a moment when its answer cannot be sent.
  for (int i = 0; i < 4; ++i) privately("rcon guess kick 1");
  privately("!players");           // the fifth answer in fifteen seconds
  privately("rcon guess kick 1");  // locks; its answer is dropped
  clock.advance(ChatCommands::kAnswerWindowMs);
  // The window for answers is over but the lock is not. This message gets the notice that was
  // dropped, with 9 min 45 s left and rounded up to 10. The two after it get nothing.
  privately("rcon s3cret kick 2");
  privately("rcon s3cret kick 3");
  clock.advance(60 * 1000);
  privately("rcon s3cret kick 4");
  EXPECT_TRUE(consoleLink.sent.empty());
  // Four times "wrong password", one player list and one notice of the lock.
  ASSERT_EQ(client.sent.size(), 6u);
  EXPECT_EQ(client.sent.back(), "say Bob locked for 10 minutes");
}

TEST_F(Chat, twenty_wrong_passwords_from_anywhere_shut_the_relay_for_everyone_for_ten_minutes) {
  std::vector<irc::TUser*> guessers;
  for (int i = 0; i < 10; ++i) {
    guessers.push_back(&users.Add("G" + std::to_string(i), "g@host" + std::to_string(i)));
  }
  // Nineteen guesses over ten hosts give nine of them two and the last one. That is well below the
  // five that lock a single host, so it is the total that counts here.
  for (int i = 0; i < 19; ++i) {
    privately("rcon guess kick 1", *guessers[i % 10]);
    clock.advance(1000);
  }
  privately("rcon s3cret kick 2");  // the nineteenth has not shut it
  privately("rcon guess kick 1", *guessers[9]);
  privately("rcon s3cret kick 3");
  // The shut relay is timed from the twentieth wrong password, unlike the lock on a host, which is
  // timed from its first.
  clock.advance(10 * 60 * 1000 - 1);  // 1 ms before ten minutes from the twentieth
  privately("rcon s3cret kick 4");
  // The remaining millisecond is rounded up to the "1 minute" this host is told.
  privately("rcon guess kick 1", *guessers[0]);  // neither counted nor said again
  clock.advance(1);
  privately("rcon s3cret kick 5");

  EXPECT_EQ(consoleLink.sent, (Lines{"kick 2\n", "kick 5\n"}));
  const std::string shut =
      "Ignoring rcon messages from everyone for 10 min: 20 wrong passwords within 10 minutes";
  EXPECT_EQ(noticesIn(window), Lines{"*** " + shut});
  // The lines follow each other directly in the log, which shows that the attempts made while the
  // relay was shut left no entry.
  const std::string audited = dir.readFile("vexmoor-audit.log");
  EXPECT_NE(audited.find("T <G9> g@host9: wrong password\nT " + shut +
                         "\nT <Bob> bob@example.org: kick 5\n"),
            std::string::npos)
      << audited;
  // The twentieth is told of the shut relay, each other host once when it next tries.
  const Lines answers(client.sent.end() - 5, client.sent.end());
  EXPECT_EQ(answers, (Lines{"say Bob sent: kick 2", "say G9 wrong password; locked for 10 minutes",
                            "say Bob locked for 10 minutes", "say G0 locked for 1 minute",
                            "say Bob sent: kick 5"}));
}

TEST_F(Chat, wrong_passwords_older_than_ten_minutes_do_not_count_towards_the_shut_relay) {
  std::vector<irc::TUser*> guessers;
  for (int i = 0; i < 5; ++i) {
    guessers.push_back(&users.Add("G" + std::to_string(i), "g@host" + std::to_string(i)));
  }
  // Nineteen guesses over five hosts give each of them at most four, so no single host is locked
  // and only the total is near its limit.
  for (int i = 0; i < 19; ++i) privately("rcon guess kick 1", *guessers[i % 5]);
  // At exactly ten minutes the old guesses no longer count. The next one is the first of a new
  // count, not the twentieth.
  clock.advance(10 * 60 * 1000);
  privately("rcon guess kick 1", *guessers[0]);
  privately("rcon s3cret kick 2");
  EXPECT_EQ(consoleLink.sent, Lines{"kick 2\n"});
}

TEST_F(Chat, the_lockout_notice_rounds_the_minutes_left_up) {
  for (int i = 0; i < 4; ++i) privately("rcon guess kick 1");
  // With the fifth guess at 30 s the lock has nine and a half minutes left, which the notice gives
  // as 10.
  clock.advance(30 * 1000);
  privately("rcon guess kick 1");
  EXPECT_EQ(window.back(),
            "*** Ignoring rcon messages from example.org for 10 min: 5 wrong "
            "passwords within 10 minutes");
}

// No password typed matches an empty one: the program relays nothing until one is set.
TEST_F(Chat, without_an_admin_password_nothing_is_relayed) {
  settings.rconpassword.clear();
  privately("rcon");
  privately("rcon \t ");
  privately("rcon  say hi");
  privately("rcon  say");
  EXPECT_TRUE(consoleLink.sent.empty());
}

TEST_F(Chat, wrong_passwords_older_than_ten_minutes_do_not_count) {
  for (int i = 0; i < 4; ++i) privately("rcon guess kick 1");
  // The limit is exact: at ten minutes the four old guesses are gone, so the next one stands alone
  // and the right password works.
  clock.advance(10 * 60 * 1000);
  privately("rcon guess kick 1");
  privately("rcon s3cret kick 2");
  EXPECT_EQ(consoleLink.sent, Lines{"kick 2\n"});
}

TEST_F(Chat, answers_are_limited_per_sender_in_any_fifteen_seconds) {
  // The same user and host under another nick, so its answers come out of Bob's share.
  irc::TUser& renamed = users.Add("Robert", "bob@example.org");
  irc::TUser& other = users.Add("Carol", "carol@example.net");
  privately("!players");
  clock.advance(1000);
  privately("!time");
  privately("!stats");
  privately("!stats x");
  privately("!players", renamed);
  privately("!time");         // the sixth from the address: dropped
  privately("!time", other);  // another address has its own share
  // The clock stands at 14999 ms. Five answers lie within the last fifteen seconds, so this
  // request is shown but not answered.
  clock.advance(13999);       // 1 ms before the first answer leaves the window
  privately("!players");
  clock.advance(1);
  // At 15000 ms the first answer has left the window and four remain, so one more fits and the
  // request after it is dropped. Had the dropped requests counted too, this one would not be
  // answered.
  privately("!players");
  privately("!players");
  const std::string noPlayers =
      "{B}0{B}/{B}32{B} Players | {B}0{B} Storm {B}0{B} Inferno {B}0{B} Observer";
  EXPECT_EQ(client.sent,
            (Lines{ircText("say Bob " + noPlayers), ircText("say Bob {B}0{B} mins played"),
                   ircText("say Bob Syntax: !stats PlayerName"),
                   ircText("say Bob Player {B}x{B} not found."), ircText("say Robert " + noPlayers),
                   ircText("say Carol {B}0{B} mins played"), ircText("say Bob " + noPlayers)}));
  // Every message is still shown.
  EXPECT_EQ(window, (Lines{"Message from <Bob> !players", "Message from <Bob> !time",
                           "Message from <Bob> !stats", "Message from <Bob> !stats x",
                           "Message from <Robert> !players", "Message from <Bob> !time",
                           "Message from <Carol> !time", "Message from <Bob> !players",
                           "Message from <Bob> !players", "Message from <Bob> !players"}));
}

struct StatsCase {
  const char* name;
  std::string message;
  std::string answer;
};

class Stats : public Chat, public testing::WithParamInterface<StatsCase> {
 protected:
  void SetUp() override {
    Chat::SetUp();
    matchlog::DaddlerType& some = addPlayer("Some Player", "11", "1");
    // The values differ, so two counters in each other's place would show. The last has three
    // digits and fills its column completely.
    const int values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 150};
    // The pointers follow the columns of the answer, except that TOT has no counter of its own.
    // Both arrays need the 15 entries the loop runs over.
    std::int32_t* counters[] = {&some.Captures,      &some.Offense,     &some.Defense,
                                &some.Kills,         &some.TurretKills, &some.Deaths,
                                &some.TeamKillCount, &some.Suicides,    &some.EscortAssists,
                                &some.CarrierKills,  &some.FlagReturns, &some.FlagDefends,
                                &some.GenDefends,    &some.GenRepairs,  &some.GenDestroys};
    for (int i = 0; i < 15; ++i) *counters[i] = values[i];
    // From here on each player has a different number of kills, which tells from the answer who
    // was found. "Twin" and "TWIN" differ in case only, and the last two names hold a letter
    // outside ASCII in two encodings.
    addPlayer("Loner", "12", "").Kills = 1;
    addPlayer("Watcher", "13", "0").Kills = 2;
    addPlayer("Twin", "14", "2").Kills = 3;
    addPlayer("TWIN", "15", "1").Kills = 4;
    addPlayer("Closer", "16", "2").Kills = 5;
    addPlayer("W\xc3\xa4tcher", "17", "2").Kills = 6;  // UTF-8
    addPlayer("J\xf6rg", "18", "2").Kills = 7;         // Latin-1
  }
};

TEST_P(Stats, answers_the_sender) {
  privately(GetParam().message);
  EXPECT_EQ(client.sent, Lines{"say Bob " + ircText(GetParam().answer)});
}

// The end of the answer for players who have nothing but kills. It includes the closing colour
// code, which is also expected for players without a team colour.
const std::string kZeros =
    "|TU:  0|D:  0|TK:  0|SK:  0|EA:  0|CK:  0|FR:  0|FD:  0|GD:  0|GR:  0"
    "|GK:  0{C}";

// TOT is offence plus defence, 2 + 3 = 5. Names are compared in small letters, which also covers
// the UTF-8 letters here. In the Latin-1 name the odd byte is compared as it stands and just the
// ASCII letters are folded. If two names match, the lower index wins. A name that is not found is
// repeated in small letters.
const StatsCase kStats[] = {
    {"every_counter_in_its_place", "!stats some player",
     "{C}0,02Some Player |C:  1|TOT:  5|OFF:  2|DEF:  3|K:  4|TU:  5|D:  6|TK:  7|SK:  8|EA:  9"
     "|CK: 10|FR: 11|FD: 12|GD: 13|GR: 14|GK:150{C}"},
    {"blanks_before_the_name_and_any_case", "!STATS    SOME   pLAYER",
     "{C}0,02Some Player |C:  1|TOT:  5|OFF:  2|DEF:  3|K:  4|TU:  5|D:  6|TK:  7|SK:  8|EA:  9"
     "|CK: 10|FR: 11|FD: 12|GD: 13|GR: 14|GK:150{C}"},
    {"later_blanks_kept_as_typed", "!stats  A b  C", "Player {B}a b  c{B} not found."},
    {"alone", "!stats", "Syntax: !stats PlayerName"},
    {"blanks_only", "!stats \t ", "Syntax: !stats PlayerName"},
    {"not_found_in_lower_case", "!stats NoSuch", "Player {B}nosuch{B} not found."},
    {"no_team_no_colour", "!stats loner", "Loner |C:  0|TOT:  0|OFF:  0|DEF:  0|K:  1" + kZeros},
    {"observer_no_colour", "!stats watcher",
     "Watcher |C:  0|TOT:  0|OFF:  0|DEF:  0|K:  2" + kZeros},
    {"case_twins_lower_index_wins", "!stats twin",
     "{C}0,04Twin |C:  0|TOT:  0|OFF:  0|DEF:  0|K:  3" + kZeros},
    {"utf8_name_in_small_letters", "!stats w\xc3\xa4tcher",
     "{C}0,04W\xc3\xa4tcher |C:  0|TOT:  0|OFF:  0|DEF:  0|K:  6" + kZeros},
    {"utf8_name_in_capitals", "!stats W\xc3\x84TCHER",
     "{C}0,04W\xc3\xa4tcher |C:  0|TOT:  0|OFF:  0|DEF:  0|K:  6" + kZeros},
    {"utf8_not_found_in_small_letters", "!stats \xc3\x89LODIE",
     "Player {B}\xc3\xa9lodie{B} not found."},
    {"latin1_name_by_its_ascii_letters", "!stats J\xf6RG",
     "{C}0,04J\xf6rg |C:  0|TOT:  0|OFF:  0|DEF:  0|K:  7" + kZeros},
};

INSTANTIATE_TEST_SUITE_P(Table, Stats, testing::ValuesIn(kStats),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AuditLogPath, is_beside_the_settings_file) {
  EXPECT_EQ(auditLogPath("/home/u/.config/vexmoor/vexmoor.ini"),
            "/home/u/.config/vexmoor/vexmoor-audit.log");
  // Without a folder in front the result has none either, so the log lands in the current
  // directory just like the settings file.
  EXPECT_EQ(auditLogPath("vexmoor.ini"), "vexmoor-audit.log");
}


// !last and !top against a real SQLite file, run inline; the answers arrive when the loop
// collects them, as they do from the store's thread.
struct ChatHistory : Chat {
  // The history reads the time of day from this constant, not from the manual clock, so "25 min
  // ago" does not change when a test advances the clock.
  static constexpr history::UnixTime kNow = 1714600000;
  static constexpr history::UnixTime kDay = 86400;

  void SetUp() override {
    Chat::SetUp();
    askHistoryIn("history.sqlite");
  }
  // The commands ask the history in this file of the scratch folder.
  void askHistoryIn(const std::string& name) {
    // Assigning a new keeper destroys the previous one, so chat.history has to be pointed at the
    // new one afterwards.
    keeper = std::make_unique<history::HistoryKeeper>(
        clock,
        history::inlineRunner(history::sqliteStore(dir.path(name), history::OpenFor::writing)),
        [] { return kNow; });
    chat.history = keeper.get();
  }
  // The matches are kept and written.
  void keep(const std::vector<history::MatchRecord>& matches) {
    for (const history::MatchRecord& match : matches) keeper->keep(match);
    // Collecting once here also clears the way for the tests: what they then see arrive belongs to
    // their own questions.
    answered();
  }
  // The loop turns once: the answers of the questions asked by now arrive.
  void answered() { clock.advance(history::HistoryKeeper::kCollectMs); }

  std::unique_ptr<history::HistoryKeeper> keeper;
};

using history::samplePlayer;
using history::sampleMatch;

// total is the base times three; captures add 3 to it and kills 4.
std::vector<history::MatchRecord> monthOfMatches() {
  // Player names are ranked without regard to case: Razor's 30 and razor's 6 make 36 from two
  // matches, under the newer spelling. The first match is 31 days old and drops out of a ranking
  // over 30 days. The newest is 1500 s old, which gives "25 min ago".
  return {
      sampleMatch(ChatHistory::kNow - 31 * ChatHistory::kDay, {samplePlayer("Ancient", 1, 100)},
                  "Sirocco"),
      sampleMatch(ChatHistory::kNow - 2 * ChatHistory::kDay,
                  {samplePlayer("Razor", 1, 10), samplePlayer("Nova", 2, 5)}, "Katabatic"),
      sampleMatch(ChatHistory::kNow - 1500,
                  {samplePlayer("razor", 2, 2), samplePlayer("Ace", 1, 20)}, "Minotaur"),
  };
}

struct HistoryAnswerCase {
  const char* name;
  std::vector<history::MatchRecord> matches;
  std::string message;
  std::string answer;
};

class HistoryAnswer : public ChatHistory,
                      public testing::WithParamInterface<HistoryAnswerCase> {};

TEST_P(HistoryAnswer, is_said_to_the_sender_once_the_history_answers) {
  keep(GetParam().matches);
  privately(GetParam().message);
  // Although the store runs inline, the answer must not be sent from within the call that asks. It
  // comes with the next collection.
  EXPECT_EQ(client.sent, Lines{});
  answered();
  EXPECT_EQ(client.sent, Lines{"say Bob " + GetParam().answer});
}

std::vector<history::PlayerResult> sevenPlayers() {
  std::vector<history::PlayerResult> players;
  // The scores are three times the base, from 3 for P1 to 21 for P7, so the ranking is the reverse
  // of the order in which the players are added.
  for (int i = 1; i <= 7; ++i) players.push_back(samplePlayer("P" + std::to_string(i), 1, i));
  return players;
}

// Besides the ranking, the rows check that case is ignored in the command and in its argument,
// that a word after the argument is ignored, and that a ranking without matches gets the same
// sentence whether the history is empty or just too old.
const HistoryAnswerCase kHistoryAnswers[] = {
    {"last_is_the_newest_match", monthOfMatches(), "!last",
     "Last match (25 min ago): Minotaur (CTF): Storm 3 - Inferno 1"},
    {"last_of_long_ago",
     {sampleMatch(ChatHistory::kNow - 3 * ChatHistory::kDay, {samplePlayer("Razor", 1, 1)})},
     "!LAST",
     "Last match (3 days ago): Katabatic (CTF): Storm 3 - Inferno 1"},
    {"last_of_an_empty_history", {}, "!last", "No match in the history yet"},
    {"top_ranks_by_score_unless_told",
     monthOfMatches(),
     "!top",
     "Top score of the last 30 days: 1. Ace 60 (1 match), 2. razor 36 (2 matches), 3. Nova 15 "
     "(1 match)"},
    {"top_kills",
     monthOfMatches(),
     "!top KILLS",
     "Top kills of the last 30 days: 1. Ace 64 (1 match), 2. razor 44 (2 matches), 3. Nova 19 "
     "(1 match)"},
    {"top_caps",
     monthOfMatches(),
     "!top caps now",
     "Top caps of the last 30 days: 1. Ace 63 (1 match), 2. razor 42 (2 matches), 3. Nova 18 "
     "(1 match)"},
    {"top_names_five_at_most",
     {sampleMatch(ChatHistory::kNow, sevenPlayers())},
     "!top",
     "Top score of the last 30 days: 1. P7 21 (1 match), 2. P6 18 (1 match), 3. P5 15 (1 match), "
     "4. P4 12 (1 match), 5. P3 9 (1 match)"},
    {"top_without_a_match_in_the_month",
     {sampleMatch(ChatHistory::kNow - 31 * ChatHistory::kDay, {samplePlayer("Ancient", 1, 1)})},
     "!top",
     "No match in the last 30 days"},
    {"top_of_an_empty_history", {}, "!top kills", "No match in the last 30 days"},
};

INSTANTIATE_TEST_SUITE_P(Table, HistoryAnswer, testing::ValuesIn(kHistoryAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatHistory, an_unknown_ranking_gets_the_syntax_at_once) {
  // No question goes to the history, so the answer is there before the clock moves.
  privately("!top deaths");
  EXPECT_EQ(client.sent, Lines{"say Bob Syntax: !top [kills|caps|score]"});
}

TEST_F(ChatHistory, a_history_that_cannot_be_read_is_said_without_the_stores_words) {
  dir.writeFile("damaged.sqlite", "not a database at all");
  askHistoryIn("damaged.sqlite");
  privately("!last");
  privately("!top");
  answered();
  const std::string unreadable = "say Bob The match history cannot be read right now";
  EXPECT_EQ(client.sent, (Lines{unreadable, unreadable}));
  // The reason names a path on the server's disk. It goes to the local window, while the sender
  // gets a sentence without it.
  const std::string why = "*** The match history could not answer Bob: " +
                          dir.path("damaged.sqlite") +
                          ": not a match history database, or damaged; it is left as it is";
  // Both requests are shown before the first reason, because the failures arrive with the
  // collection and not when the questions are asked.
  EXPECT_EQ(window, (Lines{"Message from <Bob> !last", "Message from <Bob> !top", why, why}));
  EXPECT_EQ(dir.readFile("damaged.sqlite"), "not a database at all");
}

TEST_F(Chat, without_a_history_both_commands_say_whether_it_is_off_or_not_available) {
  // With no history attached, the setting decides between the two sentences: switched off on
  // purpose, or wanted but not usable.
  settings.history = false;
  privately("!last");
  privately("!top kills");
  settings.history = true;  // asked for, but the settings name no history that can be used
  privately("!last");
  privately("!top");
  const std::string off = "say Bob The match history is off on this server";
  const std::string unavailable = "say Bob The match history is not available on this server";
  EXPECT_EQ(client.sent, (Lines{off, off, unavailable, unavailable}));
}

TEST_F(ChatHistory, the_history_commands_share_the_senders_answers) {
  keep(monthOfMatches());
  // Six requests for five answers. A question takes its share when it is asked: the player list is
  // sent at once, four answers follow on collection, and the sixth request is dropped. The last
  // line sent therefore belongs to the second "!last".
  for (const char* message : {"!last", "!top", "!players", "!top kills", "!last", "!top"}) {
    privately(message);
  }
  answered();
  EXPECT_EQ(client.sent.size(), std::size_t(ChatCommands::kMaxAnswers));
  EXPECT_TRUE(client.sent.back().starts_with("say Bob Last match")) << client.sent.back();
  clock.advance(ChatCommands::kAnswerWindowMs);
  privately("!top");
  answered();
  EXPECT_EQ(client.sent.size(), std::size_t(ChatCommands::kMaxAnswers) + 1);
}

// Many senders at once cannot pile questions up behind a slow store.
TEST_F(ChatHistory, questions_not_yet_answered_are_capped_for_all_senders_together) {
  keep(monthOfMatches());
  std::vector<irc::TUser*> senders;
  // The loop runs one time more than the cap allows. Each sender has its own host, so the limit
  // for a single sender plays no part and the last question alone meets the shared cap.
  for (int i = 0; i <= ChatCommands::kMaxHistoryQuestions; ++i) {
    senders.push_back(&users.Add("N" + std::to_string(i), "n@host" + std::to_string(i)));
    privately("!last", *senders.back());
  }
  // The refusal is immediate, before a single answer has been collected.
  EXPECT_EQ(client.sent, Lines{"say N32 The match history cannot be read right now"});
  answered();
  EXPECT_EQ(client.sent.size(), std::size_t(ChatCommands::kMaxHistoryQuestions) + 1);
  privately("!last", *senders.back());  // answered again once the others are
  answered();
  EXPECT_TRUE(client.sent.back().starts_with("say N32 Last match")) << client.sent.back();
}

TEST_F(ChatHistory, an_answer_due_when_the_irc_session_ended_is_not_sent) {
  keep(monthOfMatches());
  privately("!last");
  // The question is still open when the session ends, so its answer would reach a session in which
  // nobody asked.
  chat.ircSessionEnded();
  answered();
  EXPECT_EQ(client.sent, Lines{});
  privately("!last");  // asked in the new session
  answered();
  EXPECT_EQ(client.sent.size(), 1u);
  // Two questions are asked around the loss of the connection, the second while the client is
  // registered. Neither may be sent, because the client is not registered when the answers arrive.
  client.registered = false;  // the connection is lost, the end is not yet handled
  privately("!last");
  client.registered = true;
  privately("!top");
  client.registered = false;
  answered();
  EXPECT_EQ(client.sent.size(), 1u);
}

// The sender's record is freed when it quits; the answer goes to the nick it asked with.
TEST_F(ChatHistory, the_sender_may_be_gone_by_the_answer) {
  keep(monthOfMatches());
  irc::TUser& quitter = users.Add("Quill", "quill@example.com");
  privately("!last", quitter);
  // After this call the reference is dead, so the pending question must hold its own copy of the
  // nick.
  users.Release(quitter);
  answered();
  EXPECT_EQ(client.sent,
            Lines{"say Quill Last match (25 min ago): Minotaur (CTF): Storm 3 - Inferno 1"});
}

TEST_F(ChatHistory, an_answer_that_arrives_after_the_commands_are_gone_is_dropped) {
  keep(monthOfMatches());
  // A second set of commands that can be destroyed alone. The keeper outlives it with the question
  // still open, and the answer must not call into the destroyed object.
  auto gone = std::make_unique<ChatCommands>(client, announcer, queue, log, settings, clock, audit);
  gone->history = keeper.get();
  gone->ircClientMessage(&bob, nullptr, "!top");
  gone.reset();
  answered();
  EXPECT_EQ(client.sent, Lines{});
}

// Names from the game may hold line breaks and any length: each answer is one line that fits.
TEST_F(ChatHistory, answers_hold_no_line_break_and_fit_an_irc_line) {
  std::vector<history::PlayerResult> players;
  for (int i = 0; i < 5; ++i) {
    players.push_back(samplePlayer(std::string(200, char('a' + i)) + "\r\n", 1, 10 - i));
  }
  // The length is given because the name holds a NUL, at which a plain literal would end.
  players.push_back(samplePlayer(std::string("cr\rlf\nnul\0end", 13), 2, 1));
  history::MatchRecord match = sampleMatch(kNow - 60, players, std::string(600, 'M') + "\r\nX");
  keep({match});
  privately("!last");
  privately("!top");
  answered();
  ASSERT_EQ(client.sent.size(), 2u);
  for (const std::string& line : client.sent) {
    // The limit is for the text alone, so the command and the nick in front are cut off before
    // measuring.
    const std::string text = line.substr(std::string("say Bob ").size());
    EXPECT_LE(text.size(), ChatCommands::kHistoryAnswerBytes);
    // The set of characters is also built with a length, or the NUL would not be looked for.
    EXPECT_EQ(text.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << text;
  }
  EXPECT_TRUE(client.sent[0].starts_with("say Bob Last match (1 min ago): MMMM")) << client.sent[0];
  // Each name is cut to 32 of its 200 letters, which leaves room for all five entries. The scores
  // are three times the bases 10 down to 6.
  EXPECT_EQ(client.sent[1], "say Bob Top score of the last 30 days: 1. " + std::string(32, 'a') +
                                " 30 (1 match), 2. " + std::string(32, 'b') + " 27 (1 match), 3. " +
                                std::string(32, 'c') + " 24 (1 match), 4. " +
                                std::string(32, 'd') + " 21 (1 match), 5. " +
                                std::string(32, 'e') + " 18 (1 match)");
}

}  // namespace
}  // namespace reporting
