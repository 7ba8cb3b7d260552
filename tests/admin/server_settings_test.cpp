/*
 * Checks what ServerSettings sends to the console and what it leaves in its dialog model and in
 * the ServerPicture. The Settings fixture joins it to a fake link, whose lines are compared with
 * their line ends, and counts the statusChanged calls. Menu entries go straight through choose.
 * Custom values and the password take two steps: an open call that prepares the dialog, then an OK
 * or a cancel that deals with its text.
 */
#include "admin/server_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/testing/fake_link.h"
#include "platform/manual_clock.h"

namespace admin {
namespace {

using Lines = std::vector<std::string>;

struct Settings : testing::Test {
  platform::ManualClock clock;
  platform::FakeLink link;
  console::CommandQueue commands{link, clock};
  matchlog::ServerPicture server;
  ServerSettings menu{commands, server};
  int statusUpdates = 0;
  void SetUp() override {
    link.accept();
    menu.statusChanged = [this] { ++statusUpdates; };
  }
};

// Each entry as "submenu / entry: command", in menu order, with the player limit it sets
// after a bar. Each command is one line.
TEST_F(Settings, every_entry_sends_its_command) {
  Lines sent;
  for (const ServerMenuEntry& entry : serverMenu()) {
    // Link and player limit are both emptied in each round, so that what one entry left cannot be
    // taken for the work of the next.
    link.sent.clear();
    server.MaxPlayers.clear();
    menu.choose(entry);
    ASSERT_EQ(link.sent.size(), 1u) << entry.submenu << " / " << entry.entry;
    const std::string& line = link.sent[0];
    ASSERT_TRUE(line.ends_with('\n')) << line;
    sent.push_back(std::string(entry.submenu) + " / " + std::string(entry.entry) + ": " +
                   line.substr(0, line.size() - 1) +
                   (server.MaxPlayers.empty() ? "" : " | " + server.MaxPlayers));
  }
  // The list also fixes the number and order of the entries. Aliases is the reversed pair: it
  // switches NoSmurfs, so On sends 0 and Off sends 1, while the other On entries send 1.
  EXPECT_EQ(sent,
            (Lines{
                "Timelimit / 5: $Host::TimeLimit = 5;",
                "Timelimit / 10: $Host::TimeLimit = 10;",
                "Timelimit / 15: $Host::TimeLimit = 15;",
                "Timelimit / 20: $Host::TimeLimit = 20;",
                "Timelimit / 25: $Host::TimeLimit = 25;",
                "Timelimit / 30: $Host::TimeLimit = 30;",
                "Timelimit / 35: $Host::TimeLimit = 35;",
                "Timelimit / 40: $Host::TimeLimit = 40;",
                "Timelimit / 45: $Host::TimeLimit = 45;",
                "Timelimit / 50: $Host::TimeLimit = 50;",
                "Timelimit / 55: $Host::TimeLimit = 55;",
                "Timelimit / 60: $Host::TimeLimit = 60;",
                "Max. Players / 16: $Host::MaxPlayers = 16; | 16",
                "Max. Players / 20: $Host::MaxPlayers = 20; | 20",
                "Max. Players / 32: $Host::MaxPlayers = 32; | 32",
                "Max. Players / 40: $Host::MaxPlayers = 40; | 40",
                "Max. Players / 64: $Host::MaxPlayers = 64; | 64",
                "Max. Players / 128: $Host::MaxPlayers = 128; | 128",
                "Team Damage / On: $Host::TeamDamageOn = 1;",
                "Team Damage / Off: $Host::TeamDamageOn = 0;",
                "Aliases / On: $Host::NoSmurfs = 0;",
                "Aliases / Off: $Host::NoSmurfs = 1;",
                "Admin Player Votes / On: $Host::allowAdminPlayerVotes = 1;",
                "Admin Player Votes / Off: $Host::allowAdminPlayerVotes = 0;",
                "Team Damage Votes / On: $Host::allowTeamDamageVotes = 1;",
                "Team Damage Votes / Off: $Host::allowTeamDamageVotes = 0;",
                "Tournament Votes / On: $Host::allowTournamentVotes = 1;",
                "Tournament Votes / Off: $Host::allowTournamentVotes = 0;",
                "Ban Time / 1800 secs (default): $Host::BanTime = 1800;",
                "KickBan Time / 300 secs (Default): $Host::KickBanTime = 300;",
                " / Export Settings: export( \"$Host::*\", \"prefs/ServerPrefs.cs\", false );",
            }));
}

TEST_F(Settings, a_player_limit_changes_only_when_the_server_was_told) {
  const auto sixtyFour = std::find_if(serverMenu().begin(), serverMenu().end(),
                                      [](const ServerMenuEntry& e) { return e.entry == "64"; });
  menu.choose(*sixtyFour);
  EXPECT_EQ(server.MaxPlayers, "64");
  EXPECT_EQ(statusUpdates, 1);
  // With the connection gone, OK gives no refusal, since 100 is a valid number, yet the limit
  // stays 64 and the status is not updated a second time.
  link.drop("");
  // Set before openCustom, which keeps the text of the use before, so 100 is what OK reads.
  menu.dialog.text = "100";
  menu.openCustom(CustomValue::MaxPlayers);
  EXPECT_EQ(menu.customOk(CustomValue::MaxPlayers), std::nullopt);
  EXPECT_EQ(server.MaxPlayers, "64");
  EXPECT_EQ(statusUpdates, 1);
}

TEST_F(Settings, custom_values_are_whole_numbers_as_typed) {
  menu.openCustom(CustomValue::TimeLimit);
  EXPECT_EQ(menu.dialog.caption, "Timelimit");
  EXPECT_EQ(menu.dialog.label, "Minutes:");
  menu.dialog.text = "25";
  EXPECT_EQ(menu.customOk(CustomValue::TimeLimit), std::nullopt);
  menu.openCustom(CustomValue::BanTime);
  EXPECT_EQ(menu.dialog.text, "25");  // the field keeps what was typed
  // A negative number counts as whole and goes out unchanged.
  menu.dialog.text = "-1";
  menu.customOk(CustomValue::BanTime);
  menu.dialog.text = "soon";
  // The refusal quotes the input and sends nothing, which is why no KickBanTime line is among
  // those expected below.
  EXPECT_EQ(menu.customOk(CustomValue::KickBanTime),
            "\"soon\" is not a whole number; nothing was sent");
  // The $ marks a hexadecimal number: $1E is 1 * 16 + 14 = 30, and the decimal form is both sent
  // and stored as the limit.
  menu.dialog.text = "$1E";
  menu.customOk(CustomValue::MaxPlayers);
  EXPECT_EQ(link.sent, (Lines{"$Host::TimeLimit = 25;\n", "$Host::BanTime = -1;\n",
                              "$Host::MaxPlayers = 30;\n"}));
  EXPECT_EQ(server.MaxPlayers, "30");
}

TEST_F(Settings, the_server_password_is_masked_escaped_and_never_kept) {
  // A number left from a custom entry, which the password field must not start with.
  menu.dialog.text = "20";
  menu.openServerPassword();
  EXPECT_TRUE(menu.dialog.masked);
  EXPECT_EQ(menu.dialog.text, "");
  // The quote and the backslash are escaped and the newline is dropped, so quit(); stays inside
  // the quoted string of a single command.
  menu.dialog.text = "a\"b\\c\n;quit();";
  menu.serverPasswordOk();
  EXPECT_EQ(link.sent, Lines{"$Host::Password = \"a\\\"b\\\\c;quit();\";\n"});
  EXPECT_EQ(menu.dialog.text, "");
  menu.openServerPassword();
  menu.dialog.text = "secret";
  menu.serverPasswordCancel();
  // A cancelled password must be gone too, or it would appear unmasked in the next custom dialog.
  menu.openCustom(CustomValue::TimeLimit);
  EXPECT_EQ(menu.dialog.text, "");
  EXPECT_FALSE(menu.dialog.masked);
}

}  // namespace
}  // namespace admin
