#include "admin/server_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/fake_link.h"
#include "platform/testing/manual_clock.h"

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

TEST_F(Settings, every_entry_sends_its_command) {
  const std::map<std::pair<std::string, std::string>, std::string> expected = {
      {{"Timelimit", "5"}, "$Host::TimeLimit = 5;\n"},
      {{"Timelimit", "30"}, "$Host::TimeLimit = 30;\n"},
      {{"Timelimit", "60"}, "$Host::TimeLimit = 60;\n"},
      {{"Max. Players", "16"}, "$Host::MaxPlayers = 16;\n"},
      {{"Max. Players", "128"}, "$Host::MaxPlayers = 128;\n"},
      {{"Team Damage", "On"}, "$Host::TeamDamageOn = 1;\n"},
      {{"Team Damage", "Off"}, "$Host::TeamDamageOn = 0;\n"},
      {{"Aliases", "On"}, "$Host::NoSmurfs = 0;\n"},
      {{"Aliases", "Off"}, "$Host::NoSmurfs = 1;\n"},
      {{"Admin Player Votes", "On"}, "$Host::allowAdminPlayerVotes = 1;\n"},
      {{"Admin Player Votes", "Off"}, "$Host::allowAdminPlayerVotes = 0;\n"},
      {{"Team Damage Votes", "On"}, "$Host::allowTeamDamageVotes = 1;\n"},
      {{"Team Damage Votes", "Off"}, "$Host::allowTeamDamageVotes = 0;\n"},
      {{"Tournament Votes", "On"}, "$Host::allowTournamentVotes = 1;\n"},
      {{"Tournament Votes", "Off"}, "$Host::allowTournamentVotes = 0;\n"},
      {{"Ban Time", "1800 secs (default)"}, "$Host::BanTime = 1800;\n"},
      {{"KickBan Time", "300 secs (Default)"}, "$Host::KickBanTime = 300;\n"},
      {{"", "Export Settings"}, "export( \"$Host::*\", \"prefs/ServerPrefs.cs\", false );\n"},
  };
  std::size_t checked = 0;
  for (const ServerMenuEntry& entry : serverMenu()) {
    link.sent.clear();
    menu.choose(entry);
    ASSERT_EQ(link.sent.size(), 1u) << entry.submenu << " / " << entry.entry;
    const auto known = expected.find({std::string(entry.submenu), std::string(entry.entry)});
    if (known != expected.end()) {
      EXPECT_EQ(link.sent[0], known->second);
      ++checked;
    } else {
      EXPECT_EQ(link.sent[0],
                "$Host::" + std::string(entry.submenu == "Timelimit" ? "TimeLimit" : "MaxPlayers") +
                    " = " + std::string(entry.entry) + ";\n");
    }
  }
  EXPECT_EQ(checked, expected.size());
  EXPECT_EQ(serverMenu().size(), 31u);
}

TEST_F(Settings, a_player_limit_changes_only_when_the_server_was_told) {
  const auto sixtyFour = std::find_if(serverMenu().begin(), serverMenu().end(),
                                      [](const ServerMenuEntry& e) { return e.entry == "64"; });
  menu.choose(*sixtyFour);
  EXPECT_EQ(server.MaxPlayers, "64");
  EXPECT_EQ(statusUpdates, 1);
  link.drop("");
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
  menu.dialog.text = "-1";
  menu.customOk(CustomValue::BanTime);
  menu.dialog.text = "soon";
  EXPECT_EQ(menu.customOk(CustomValue::KickBanTime),
            "\"soon\" is not a whole number; nothing was sent");
  menu.dialog.text = "$1E";
  menu.customOk(CustomValue::MaxPlayers);
  EXPECT_EQ(link.sent, (Lines{"$Host::TimeLimit = 25;\n", "$Host::BanTime = -1;\n",
                              "$Host::MaxPlayers = 30;\n"}));
  EXPECT_EQ(server.MaxPlayers, "30");
}

TEST_F(Settings, the_server_password_is_masked_escaped_and_never_kept) {
  menu.dialog.text = "20";
  menu.openServerPassword();
  EXPECT_TRUE(menu.dialog.masked);
  EXPECT_EQ(menu.dialog.text, "");
  menu.dialog.text = "a\"b\\c\n;quit();";
  menu.serverPasswordOk();
  EXPECT_EQ(link.sent, Lines{"$Host::Password = \"a\\\"b\\\\c;quit();\";\n"});
  EXPECT_EQ(menu.dialog.text, "");
  menu.openServerPassword();
  menu.dialog.text = "secret";
  menu.serverPasswordCancel();
  menu.openCustom(CustomValue::TimeLimit);
  EXPECT_EQ(menu.dialog.text, "");
  EXPECT_FALSE(menu.dialog.masked);
}

}  // namespace
}  // namespace admin
