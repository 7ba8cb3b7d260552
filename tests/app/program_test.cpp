#include "app/program.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "history/store.h"
#include "platform/manual_clock.h"
#include "platform/testing/fake_link.h"
#include "platform/testing/fake_local_addresses.h"
#include "platform/testing/scratch_directory.h"
#include "reporting/program_texts.h"

namespace app {
namespace {

using Texts = std::vector<std::string>;

struct ProgramTest : testing::Test {
  ProgramTest() {
    scratch.writeFile("vexmoor.ini",
                      "[data]\nircserver=irc.example.net\nnick=Vex\nchannel=#tfc\nminchars=80\n");
  }
  Program& program() {
    if (!program_) {
      program_ = std::make_unique<Program>(path, config::LoadSettings(path), clock, console, irc,
                                           addresses);
    }
    return *program_;
  }

  platform::ScratchDirectory scratch{testing::TempDir()};
  std::string path = scratch.path("vexmoor.ini");
  platform::ManualClock clock;
  platform::FakeLink console;
  platform::FakeLink irc;
  platform::FakeLocalAddresses addresses;
  std::unique_ptr<Program> program_;
};

TEST_F(ProgramTest, start_up_prepares_the_client_and_the_main_window_and_connects_nothing) {
  program().start(false);
  const MainWindowModel& window = program().mainWindow;
  EXPECT_EQ(window.caption(), reporting::startupCaption());
  EXPECT_EQ(window.panel(PanelIrc), "Not connected to IRC");
  EXPECT_EQ(window.panel(PanelJoining), "0/80");
  EXPECT_EQ(window.panel(PanelConsole), "No T2 Connection");
  EXPECT_EQ(window.panel(PanelPlayers), "0/0 Players");  // as designed until the first update
  EXPECT_EQ(window.actions(), MainWindowActions{});
  EXPECT_EQ(program().client.Username, "announcer");
  EXPECT_EQ(program().client.Replies.Version, reporting::ctcpReplyText());
  EXPECT_EQ(program().client.Replies.Finger, reporting::ctcpReplyText());
  EXPECT_EQ(program().client.RealName, "Vexmoor Build 0524");
  EXPECT_EQ(console.opens + irc.opens, 0);
}

TEST_F(ProgramTest, each_auto_connect_flag_opens_its_session) {
  for (const char* flag : {"ircautoconnect", "t2autoconnect"}) {
    SCOPED_TRACE(flag);
    scratch.writeFile("vexmoor.ini", "[data]\n" + std::string(flag) + "=true\n");
    program_.reset();
    irc.opens = console.opens = 0;
    program().start(false);
    EXPECT_EQ(irc.opens, std::string(flag) == "ircautoconnect" ? 1 : 0);
    EXPECT_EQ(console.opens, std::string(flag) == "t2autoconnect" ? 1 : 0);
  }
}

TEST_F(ProgramTest, with_both_sessions_the_console_waits_for_the_channel) {
  scratch.writeFile("vexmoor.ini", "[data]\nchannel=#tfc\nnick=Vex\nautojoindelay=0\n");
  program().start(true);
  EXPECT_EQ(irc.opens, 1);
  irc.accept();
  irc.receive(":irc.test 001 Vex :Welcome\r\n");
  EXPECT_EQ(console.opens, 0);  // its "Connected" would find no channel yet
  irc.receive(":Vex!announcer@host JOIN :#tfc\r\n");
  EXPECT_EQ(console.opens, 1);
  EXPECT_EQ(program().mainWindow.actions().StopButton, true);
}

TEST_F(ProgramTest, the_setup_dialogs_controls_follow_both_sessions) {
  program().start(false);
  const MainWindowModel& window = program().mainWindow;
  int changes = 0;
  program().mainWindow.changed = [&] { ++changes; };
  program().ircSession.btnConnectClick();
  EXPECT_FALSE(window.actions().btnJoin);
  changes = 0;
  irc.accept();  // only the channel buttons change here
  EXPECT_TRUE(window.actions().btnJoin);
  EXPECT_TRUE(window.actions().btnPart);
  EXPECT_GE(changes, 1);
  irc.drop("Connection reset by peer");
  EXPECT_FALSE(window.actions().btnJoin);
  EXPECT_FALSE(window.actions().btnPart);

  program().session.StartButtonClick();
  EXPECT_FALSE(window.actions().ConnectionSettings);
  program().session.StopButtonClick();
  EXPECT_TRUE(window.actions().ConnectionSettings);
}

TEST_F(ProgramTest, the_console_does_not_wait_for_irc_that_fails_or_hangs) {
  program().start(true);
  irc.drop("Connection refused");
  EXPECT_EQ(console.opens, 1);

  program_.reset();
  console.opens = 0;
  program().start(true);
  clock.advance(Program::kConsoleWaitMs - 1);
  EXPECT_EQ(console.opens, 0);
  clock.advance(1);
  EXPECT_EQ(console.opens, 1);
  irc.drop("Connection timed out");
  EXPECT_EQ(console.opens, 1);  // started once
}

TEST_F(ProgramTest, shut_down_saves_the_settings_before_it_leaves_irc) {
  program().start(true);
  irc.accept();
  irc.receive(":irc.example.net 001 Vex :Welcome\r\n");
  std::string savedWhenQuitWent;
  program().client.OnSend = [&](const std::string& line) {
    if (line.starts_with("QUIT")) savedWhenQuitWent = scratch.readFile("vexmoor.ini");
  };
  EXPECT_EQ(program().shutDown().error, std::nullopt);
  EXPECT_NE(savedWhenQuitWent.find("ircautoconnect=false"), std::string::npos);
  EXPECT_EQ(irc.sent.back(), "QUIT :" + reporting::quitMessage() + "\r\n");
}

TEST_F(ProgramTest, a_failed_save_is_returned_and_irc_is_left_all_the_same) {
  program().start(true);
  irc.accept();
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);  // a directory where the file should be
  const std::optional<std::string> error = program().shutDown().error;
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->starts_with("cannot write settings: " + path)) << *error;
  EXPECT_EQ(irc.aborts, 1);  // not yet registered: the attempt is given up
}

TEST_F(ProgramTest, a_key_file_broken_during_the_run_never_lets_a_password_out_in_the_clear) {
  program().settings().data.rconpassword = "hunter2";
  ASSERT_EQ(program().shutDown().error, std::nullopt);  // written protected, with a new key file
  program_.reset();
  ASSERT_EQ(program().settings().data.rconpassword, "hunter2");
  scratch.writeFile("vexmoor.ini.key", "broken by an editor");
  ASSERT_EQ(program().shutDown().error, std::nullopt);
  EXPECT_EQ(scratch.readFile("vexmoor.ini").find("hunter2"), std::string::npos);
}

TEST_F(ProgramTest, an_announcement_waiting_to_be_joined_is_posted_when_the_console_ends) {
  scratch.writeFile("vexmoor.ini", "[data]\nminchars=200\n");
  Texts shown;
  program().ircLineAdded = [&](const std::string& line) { shown.push_back(line); };
  program().start(false);
  program().pipeline.announcer.CurrentChannel = "#tfc";
  program().pipeline.tail.handle("LOG: Nova (cl 9) say: still here");
  ASSERT_FALSE(program().pipeline.tail.PendingAnnouncement.empty());
  program().session.StartButtonClick();
  console.accept();
  shown.clear();
  program().session.StopButtonClick();
  EXPECT_TRUE(program().pipeline.tail.PendingAnnouncement.empty());
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown[0].find("still here (not sent)"), std::string::npos) << shown[0];
}

// The program's console display as it stands.
Texts displayed(const Program& program) {
  Texts lines;
  for (std::size_t i = 0; i < program.pipeline.display.count(); ++i) {
    lines.push_back(program.pipeline.display.line(i));
  }
  return lines;
}

// Without a window there is no Setup to check the password in: the settings key is named.
TEST_F(ProgramTest, a_refused_password_names_where_to_mend_it) {
  for (const config::EditedIn editedIn : {config::EditedIn::setup, config::EditedIn::file}) {
    SCOPED_TRACE(static_cast<int>(editedIn));
    program_ = std::make_unique<Program>(path, config::LoadSettings(path, editedIn), clock, console,
                                         irc, addresses);
    program().start(false);
    program().session.StartButtonClick();
    console.accept();
    console.receive("Enter Password:");
    console.receive("\r\nNope... try agian.\r\nEnter Password:");
    const std::string expected =
        editedIn == config::EditedIn::setup
            ? "The game server refused the admin password; check it in Setup."
            : "The game server refused the admin password; check rconpassword= in " + path + ".";
    const Texts lines = displayed(program());
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end())
        << testing::PrintToString(lines);
    program().session.StopButtonClick();
  }
}

// The file is edited by hand while the program runs: the edit survives the stop, and a key
// both changed keeps the program's value and is named.
TEST_F(ProgramTest, the_save_keeps_edits_made_during_the_run_and_names_a_key_both_changed) {
  program().start(false);
  program().setup.setText(config::SetupText::NickEdit, "FromSetup");
  scratch.writeFile("vexmoor.ini",
                    "[data]\nircserver=irc.example.net\nnick=Edited\nchannel=#edited\n"
                    "minchars=80\n");
  const config::SaveReport report = program().shutDown();
  EXPECT_EQ(report.error, std::nullopt);
  EXPECT_EQ(report.bothChanged,
            Texts{path + ":3: nick= in [data] was changed both in the file and by the program "
                         "during the run; the program's value was saved"});
  const config::AppSettings next = config::LoadSettings(path).settings.data;
  EXPECT_EQ(next.channel, "#edited");
  EXPECT_EQ(next.nick, "FromSetup");
}

TEST_F(ProgramTest, the_status_bar_before_the_first_console_connect_has_empty_names) {
  program().start(false);
  program().mainWindow.UpdateStatusBar();
  EXPECT_EQ(program().mainWindow.panel(PanelPlayers), "0/ Players");
  EXPECT_EQ(program().mainWindow.panel(PanelTeams), "0  0  0  ");
}

TEST_F(ProgramTest, the_status_bar_counts_each_grid_and_shows_the_score) {
  program().start(false);
  matchlog::MatchLog& log = program().pipeline.log;
  log.sessionStarted();
  log.server.MaxPlayers = "16";
  log.server.MissionName = "Katabatic";
  log.server.MissionType = "CTF";
  for (const char* line :
       {"LOG: Razor (pl 1/cl 2001) joined team 1", "LOG: Nova (pl 2/cl 2002) joined team 2",
        "LOG: Quill (pl 3/cl 2003) joined team 1"}) {
    log.classifier.Parse(line);
  }
  program().mainWindow.UpdateStatusBar();
  EXPECT_EQ(program().mainWindow.panel(PanelPlayers), "3/16 Players");
  EXPECT_EQ(program().mainWindow.panel(PanelTeams), "2 Storm 1 Inferno 0 Observer ");
  EXPECT_EQ(program().mainWindow.panel(PanelScore), "Katabatic (CTF): Storm 0 - Inferno 0");
}

// The match log lines of a short match, from its mission load to the next one.
void playMatch(matchlog::MatchLog& log) {
  for (const char* line : {"LOADING MISSION: Katabatic", "LOG: Razor (pl 1/cl 2001) joined team 1",
                           "LOG: Nova (pl 2/cl 2002) joined team 2", "LOG: START MATCH",
                           "LOG: Nova (pl 2/cl 2002) killed by Razor (pl 1/cl 2001) using disc",
                           "LOG: game over", "LOADING MISSION: Frostclaw"}) {
    log.classifier.Parse(line);
  }
}

TEST_F(ProgramTest, a_finished_match_is_kept_in_the_history_beside_the_settings) {
  program().start(false);
  playMatch(program().pipeline.log);
  ASSERT_EQ(program().shutDown().error, std::nullopt);
  const auto answer =
      history::sqliteStore(scratch.path("vexmoor-history.sqlite"), history::OpenFor::reading)
          ->recentMatches(0, 10);
  ASSERT_EQ(answer.error, std::nullopt);
  ASSERT_EQ(answer.value.size(), 1u);
  const history::MatchRecord& match = answer.value[0];
  EXPECT_EQ(match.missionName, "Katabatic");
  ASSERT_EQ(match.players.size(), 2u);
  EXPECT_EQ(match.players[0].name, "Razor");
  EXPECT_EQ(match.players[0].statistic("kills"), 1);
  EXPECT_EQ(match.players[1].name, "Nova");
  EXPECT_EQ(match.players[1].statistic("deaths"), 1);
  EXPECT_LE(match.startedAt, match.endedAt);
}

TEST_F(ProgramTest, history_false_keeps_no_history) {
  scratch.writeFile("vexmoor.ini", "[data]\nhistory=false\n");
  program().start(false);
  playMatch(program().pipeline.log);
  ASSERT_EQ(program().shutDown().error, std::nullopt);
  EXPECT_EQ(program().history, nullptr);
  EXPECT_FALSE(scratch.exists("vexmoor-history.sqlite"));
}

TEST_F(ProgramTest, a_history_that_cannot_be_used_is_one_line_on_the_display) {
  scratch.writeFile("vexmoor-history.sqlite", "somebody's notes, no database");
  std::vector<std::string> shown;
  program().historyLineShown = [&](const std::string& line) { shown.push_back(line); };
  program().start(false);
  program().history->finish(5000);  // the start's open has answered by then
  const std::string line = "match history not written: " + scratch.path("vexmoor-history.sqlite") +
                           ": not a match history database, or damaged; it is left as it is";
  EXPECT_EQ(shown, Texts{line});
  const console::ConsoleDisplay& display = program().pipeline.display;
  ASSERT_GE(display.count(), 2);
  EXPECT_EQ(display.line(display.count() - 2), line);
  // A line of its own: what the console says next starts the fresh current line.
  EXPECT_EQ(display.lastLine(), "");
  EXPECT_EQ(scratch.readFile("vexmoor-history.sqlite"), "somebody's notes, no database");
}

TEST_F(ProgramTest, a_historyurl_of_another_kind_is_said_at_the_start) {
  scratch.writeFile("vexmoor.ini", "[data]\nhistoryurl=sqlite:///tmp/h.db\n");
  std::vector<std::string> shown;
  program().historyLineShown = [&](const std::string& line) { shown.push_back(line); };
  program().start(false);
  EXPECT_EQ(shown, Texts{"match history not kept: historyurl must begin with postgresql:// (it is "
                         "\"sqlite:///tmp/h.db\")"});
}

// The console session as far as the login and two replies of its start-up: the status bar
// says where it is logged in, and follows the team names and the score the server reports.
TEST_F(ProgramTest, the_status_bar_follows_the_login_the_team_names_and_the_score) {
  scratch.writeFile("vexmoor.ini", "[data]\nserver=10.0.0.7\nrconport=28002\n");
  program().start(false);
  MainWindowModel& window = program().mainWindow;
  EXPECT_EQ(window.teamCaption(1), "Storm");  // no session has named the teams yet
  program().session.StartButtonClick();
  console.accept();
  console.receive("Torque Telnet Remote Console\r\n\r\nEnter Password:");
  EXPECT_EQ(window.panel(PanelConsole), "T2: 10.0.0.7:28002");
  console.receive("\r\nWelcome\r\n");
  const std::string tag = "+" + program().pipeline.dispatcher.SessionToken();
  program().pipeline.log.server.MissionName = "Katabatic";
  console.receive(tag + "+TeamNames+: Watchers:Diamond Sword:Blood Eagle\r\n");
  EXPECT_EQ(window.panel(PanelTeams), "0 Diamond Sword 0 Blood Eagle 0 Watchers ");
  EXPECT_EQ(window.teamCaption(0), "Watchers");
  EXPECT_EQ(window.teamCaption(2), "Blood Eagle");
  console.receive(tag + "+Score+: 300:100\r\n");
  EXPECT_EQ(window.panel(PanelScore), "Katabatic (): Diamond Sword 300 - Blood Eagle 100");
}

TEST_F(ProgramTest, the_command_box_sends_through_the_queue_and_is_kept_as_rconcmd) {
  scratch.writeFile("vexmoor.ini", "[data]\nrconcmd=status\n");
  program().start(false);
  EXPECT_EQ(program().commandBox.text, "status");
  program().session.StartButtonClick();
  console.accept();
  console.sent.clear();
  program().commandBox.text = "listplayers";
  ASSERT_TRUE(program().commandBox.enter());
  ASSERT_FALSE(console.sent.empty());
  EXPECT_EQ(console.sent.back(), "listplayers\n");
  program().commandBox.text = "kick 7";
  ASSERT_FALSE(program().shutDown().error);
  EXPECT_EQ(config::LoadSettings(path).settings.data.rconcmd, "kick 7");
}

// The maps window's double click and the admin models the windows use, composed with the
// console: what they send reaches the console link, at the pace of the command queue.
TEST_F(ProgramTest, mission_change_and_admin_actions_reach_the_console) {
  program().start(false);
  program().session.StartButtonClick();
  console.accept();
  console.sent.clear();
  console::MissionCatalogue& catalogue = program().pipeline.catalogue;
  catalogue.storeType(0, "CTF", 1);
  catalogue.storeMissionFile(0, 0, "Katabatic");
  catalogue.ListBoxTypes = {"CTF"};
  catalogue.ListBoxTypesClick(0);
  program().changeMission(0, 0);
  program().changeMission(1, 0);  // no such map: nothing
  const std::size_t before = console.sent.size();
  clock.advance(3 * console::CommandQueue::kPaceMs);
  Texts sent(console.sent.begin() + static_cast<std::ptrdiff_t>(before), console.sent.end());
  EXPECT_EQ(sent, (Texts{"messageAll('MsgAdminChangeMission', \"The Vexmoor Admin has changed "
                         "the mission to Katabatic (CTF).\");\n",
                         "Game.gameover();\n", "loadMission(Katabatic,CTF);\n"}));

  program().playerAdmin.selectedClientId = "2001";
  console.sent.clear();
  program().playerAdmin.Kick();
  ASSERT_FALSE(console.sent.empty());
  EXPECT_NE(console.sent.front().find("2001"), std::string::npos);

  program().mainWindow.UpdateStatusBar();
  for (const admin::ServerMenuEntry& entry : admin::serverMenu()) {
    if (entry.maxPlayers.empty()) continue;
    program().serverSettings.choose(entry);
    EXPECT_EQ(program().mainWindow.panel(PanelPlayers),
              "0/" + std::string(entry.maxPlayers) + " Players");
    break;
  }
}

// A relayed console command is written to the audit log with the game server it went to; a
// service that systemd gives a state folder keeps the log there, apart from the settings.
TEST_F(ProgramTest, the_audit_log_names_the_server_and_lies_in_the_state_folder_if_given) {
  const struct {
    const char* name;
    Texts stateFolders;  // none: STATE_DIRECTORY is not set
    std::string log;
  } cases[] = {
      {"beside_the_settings", {}, "vexmoor-audit.log"},
      {"state_folder", {"state"}, "state/vexmoor-audit.log"},
      {"first_of_several_state_folders", {"state", "other"}, "state/vexmoor-audit.log"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::string folders;
    for (const std::string& folder : row.stateFolders) {
      folders += (folders.empty() ? "" : ":") + scratch.path(folder);
    }
    if (folders.empty()) {
      ::unsetenv("STATE_DIRECTORY");
    } else {
      ::setenv("STATE_DIRECTORY", folders.c_str(), 1);
    }
    scratch.writeFile("vexmoor.ini",
                      "[data]\nserver=10.0.0.7\nrconport=28002\nrconpassword=secret\nnick=Vex\n");
    program_.reset();
    program().start(false);
    ::unsetenv("STATE_DIRECTORY");
    program().ircSession.btnConnectClick();
    irc.accept();
    irc.receive(":irc.example.net 001 Vex :Welcome\r\n");
    program().session.StartButtonClick();
    console.accept();
    irc.receive(":Boss!boss@10.1.1.1 PRIVMSG Vex :rcon secret status\r\n");
    ASSERT_EQ(program().audit.path(), scratch.path(row.log));
    const std::string entry = scratch.readFile(row.log);
    EXPECT_NE(entry.find(" 10.0.0.7:28002 <Boss> boss@10.1.1.1: status \n"), std::string::npos)
        << entry;
    ::unlink(program().audit.path().c_str());
  }
}

}  // namespace
}  // namespace app
