/*
 * Drives PlayerAdmin over a fake link and a hand-advanced clock and checks the exact console lines
 * it sends. The Admin fixture puts a command queue, a player table and grids round it, so a test
 * can follow a change to the link and to the grids. Two tables feed parameterised tests: menu
 * entries with their expected lines, and client ids that must be refused. The other tests cover
 * the delayed team change, the seconds of a message and the selection of a row.
 */
#include "admin/player_admin.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "matchlog/player_grids.h"
#include "platform/manual_clock.h"
#include "platform/testing/fake_link.h"
#include "player_refs.h"

namespace admin {
namespace {

using Lines = std::vector<std::string>;

// Members are built in the order written, and later ones are given earlier ones, as commands is
// given link and clock. Moving one above what it is given would hand over an object not yet built.
struct Admin : testing::Test {
  platform::ManualClock clock;
  platform::FakeLink link;
  console::CommandQueue commands{link, clock};
  matchlog::ServerPicture server;
  matchlog::PlayerTable players{server};
  matchlog::PlayerGrids grids{players};
  PlayerAdmin admin{commands, players, clock};
  Admin() { players.setObserver(&grids); }
  void SetUp() override { link.accept(); }
  Lines sent() const {
    Lines lines;
    // Drops the last character, the line end, so that the expected lines can be written without
    // it.
    for (const std::string& line : link.sent) lines.push_back(line.substr(0, line.size() - 1));
    return lines;
  }
};

struct EntryCase {
  const char* name;
  std::function<void(PlayerAdmin&)> entry;
  Lines commands;
};

class MenuEntry : public Admin, public testing::WithParamInterface<EntryCase> {};

TEST_P(MenuEntry, sends_its_commands) {
  admin.selectedClientId = "1401";
  GetParam().entry(admin);
  EXPECT_EQ(sent(), GetParam().commands);
}

const EntryCase kEntries[] = {
    {"kick", [](PlayerAdmin& a) { a.Kick(); }, {"kick(1401);"}},
    {"ban", [](PlayerAdmin& a) { a.Ban(); }, {"ban(1401);"}},
    {"admin",
     [](PlayerAdmin& a) { a.AdminPlayer(); },
     {"1401.isAdmin=1;", "bottomprint(1401, \"[Vexmoor]: The admin gave you ADMIN rights\", 5);"}},
    {"de_admin",
     [](PlayerAdmin& a) { a.DeAdminPlayer(); },
     {"1401.isAdmin=0;", "bottomprint(1401, \"[Vexmoor]: You are no longer ADMIN\", 5);"}},
    {"super_admin_in_one_command",
     [](PlayerAdmin& a) { a.SuperAdminPlayer(); },
     {"1401.isSuperAdmin=1; 1401.isAdmin=1;",
      "bottomprint(1401, \"[Vexmoor]: The admin gave you SUPER ADMIN rights\", 5);"}},
    {"de_super_admin",
     [](PlayerAdmin& a) { a.DeSuperAdminPlayer(); },
     {"1401.isSuperAdmin=0; 1401.isAdmin=0;",
      "bottomprint(1401, \"[Vexmoor]: You are no longer SUPER ADMIN\", 5);"}},
    {"message_to_player_at_the_bottom",
     [](PlayerAdmin& a) {
       a.MessageToPlayer({"Play fair", false, "8"});
     },
     {"bottomPrint(1401, \"Play fair\", 8);"}},
    {"message_with_quotes_and_backslashes",
     [](PlayerAdmin& a) {
       // The quotes and the backslash each gain a backslash, and the carriage return and newline
       // are dropped, so the kick(1); behind them arrives as part of the message and not as a
       // command.
       a.MessageToPlayer({"say \"hi\" \\o/\r\n);kick(1);", true, "8"});
     },
     {"centerPrint(1401, \"say \\\"hi\\\" \\\\o/);kick(1);\", 8);"}},
    {"message_to_all",
     [](PlayerAdmin& a) {
       a.MessageToAll({"Next map", true, "5"});
     },
     {"centerPrintAll(\"Next map\", 5);"}},
};

INSTANTIATE_TEST_SUITE_P(Table, MenuEntry, testing::ValuesIn(kEntries),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadIdCase {
  const char* name;
  std::string id;
};

class UnsafeId : public Admin, public testing::WithParamInterface<BadIdCase> {};

TEST_P(UnsafeId, sends_nothing_but_a_message_to_all) {
  admin.selectedClientId = GetParam().id;
  admin.Kick();
  admin.Ban();
  admin.AdminPlayer();
  admin.SuperAdminPlayer();
  admin.ChangeTeam(2);
  // Longer than the 300 ms pause of a team change, so a delayed second half would show by now.
  clock.advance(1000);
  EXPECT_TRUE(admin.MessageToPlayer({"hi", true, "8"}).has_value());
  EXPECT_TRUE(sent().empty());
  // A message to all names no player, so the same selection does not hold it back.
  EXPECT_FALSE(admin.MessageToAll({"hi", true, "8"}).has_value());
  EXPECT_EQ(sent().size(), 1u);
}

const BadIdCase kBadIds[] = {
    {"empty", ""}, {"text", "Alpha"}, {"command", "1);quit();//"}, {"blank", "14 01"}};

INSTANTIATE_TEST_SUITE_P(Table, UnsafeId, testing::ValuesIn(kBadIds),
                         [](const auto& info) { return std::string(info.param.name); });

// The grant goes out at once and the other three lines together after 300 ms, so 299 still shows
// one line. The id is fixed when ChangeTeam is called.
TEST_F(Admin, a_team_change_pauses_after_granting_rights_and_takes_them_back) {
  admin.selectedClientId = "1401";
  admin.ChangeTeam(2);
  EXPECT_EQ(sent(), Lines{"1401.isAdmin=1;"});
  admin.selectedClientId = "9999";  // another selection during the pause moves nobody else
  clock.advance(299);
  EXPECT_EQ(sent().size(), 1u);
  clock.advance(1);
  EXPECT_EQ(sent(),
            (Lines{"1401.isAdmin=1;", "ServerCmdChangePlayersTeam(1401,1401,2);", "1401.isAdmin=0;",
                   "bottomprint(1401, \"[Vexmoor]: The admin has changed your team\", 5);"}));
}

// For team 0 the second line, after the grant, is the observer command in place of
// ServerCmdChangePlayersTeam.
TEST_F(Admin, to_observer_uses_its_own_command) {
  admin.selectedClientId = "7";
  admin.ChangeTeam(0);
  clock.advance(300);
  EXPECT_EQ(sent()[1], "serverCmdForcePlayerToObserver(7,7);");
}

// Both players start on team 1, in GridBlue, and are sent to team 2. The bot's row then stands in
// GridRed, while Alpha's stays because this test feeds no log line for the move. Each change sends
// four lines, hence the 8, although the second began during the pause of the first.
TEST_F(Admin, a_bot_moves_at_once_and_a_human_waits_for_the_log) {
  matchlog::PlayerRecord bot = matchlog::ref("Drone", "2003");
  bot.Status = "Bot";
  players.TeamChanged(bot, "1");
  players.TeamChanged(matchlog::ref("Alpha", "2004"), "1");
  admin.selectedClientId = "2003";
  admin.ChangeTeam(2);
  admin.selectedClientId = "2004";
  admin.ChangeTeam(2);
  clock.advance(300);
  EXPECT_EQ(grids.GridRed.cell(1, 0), "Drone");
  EXPECT_EQ(grids.GridBlue.cell(1, 0), "Alpha");
  EXPECT_EQ(sent().size(), 8u);  // both changes, each in full
}

TEST_F(Admin, seconds_that_are_no_number_send_nothing_and_say_why) {
  admin.selectedClientId = "1401";
  EXPECT_EQ(admin.MessageToPlayer({"hi", true, "soon"}), "the seconds must be a whole number");
  EXPECT_EQ(admin.MessageToAll({"hi", true, ""}), "the seconds must be a whole number");
  EXPECT_TRUE(sent().empty());
}

TEST_F(Admin, a_right_click_selects_the_key_cell_of_the_row) {
  players.TeamChanged(matchlog::ref("Alpha", "2004"), "1");
  admin.selectRow(grids.GridBlue, 1);
  EXPECT_EQ(admin.selectedClientId, "2004");
  // Selecting a row without a player clears the earlier selection, so later entries cannot act on
  // 2004.
  admin.selectRow(grids.GridRed, 1);  // the blank only row
  EXPECT_EQ(admin.selectedClientId, "");
}

}  // namespace
}  // namespace admin
