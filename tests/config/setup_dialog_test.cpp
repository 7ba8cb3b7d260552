/*
 * Exercises the setup dialog against an AppSettings object and a fake source of local addresses,
 * without any window. The dialog works directly on the settings it was given: a test writes a
 * setting and reads the field, or types into a field and reads the setting, with no load or save
 * step between. Address lookups take their outcome from addresses.result, and the dialog's
 * callbacks are recorded in vectors, so a test sets the outcome, calls the handler and then
 * compares the list, the setting and the recorded calls.
 */
#include "config/setup_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/fake_local_addresses.h"

namespace config {
namespace {

using Lines = std::vector<std::string>;

// Settings with every value off its default, the keys the dialog has no field for included.
AppSettings unusualSettings() {
  AppSettings s;
  s.rconcmd = "listplayers();";
  s.favindex = "3";
  s.ircsasluser = "account";
  s.ircsaslpassword = "account-secret";
  s.ircssl = true;
  s.ircsslverify = false;
  s.ircautoconnect = true;
  s.t2autoconnect = true;
  s.settopic = false;
  return s;
}

// The settings and the address source are declared before the dialog because it is built from them
// and goes on using them; members are constructed in this order and destroyed in reverse.
struct Setup : testing::Test {
  AppSettings settings = unusualSettings();
  platform::FakeLocalAddresses addresses;
  SetupDialog dialog{settings, addresses};
  Lines panel;
  Lines joined;
  Lines parted;

  void SetUp() override {
    // The callbacks capture this and append to the fixture's vectors, so a test can check both
    // what was reported and in which order.
    dialog.joinStatusChanged = [this](const std::string& text) { panel.push_back(text); };
    dialog.joinRequested = [this](const std::string& channel) { joined.push_back(channel); };
    dialog.partRequested = [this](const std::string& channel) { parted.push_back(channel); };
  }
};

// --- every field is its setting ---

struct TextRow {
  SetupText field;
  const char* key;
  // A pointer to member lets one loop read and write a different setting for each row.
  std::string AppSettings::*setting;
};

TEST_F(Setup, every_text_field_loads_from_and_stores_to_its_key_only) {
  const std::vector<TextRow> rows = {
      {SetupText::EditMinutes, "minutes", &AppSettings::minutes},
      {SetupText::ServerEdit, "server", &AppSettings::server},
      {SetupText::RconPortEdit, "rconport", &AppSettings::rconport},
      {SetupText::RconPasswordEdit, "rconpassword", &AppSettings::rconpassword},
      {SetupText::T2ReconnectDelayEdit, "t2reconnectdelay", &AppSettings::t2reconnectdelay},
      {SetupText::MyIpBox, "myip", &AppSettings::myip},
      {SetupText::IrcServerEdit, "ircserver", &AppSettings::ircserver},
      {SetupText::IrcServerPortEdit, "ircserverport", &AppSettings::ircserverport},
      {SetupText::NickEdit, "nick", &AppSettings::nick},
      {SetupText::AltNickEdit, "altnick", &AppSettings::altnick},
      {SetupText::ReconnectDelayEdit, "reconnectdelay", &AppSettings::reconnectdelay},
      {SetupText::MinCharsEdit, "minchars", &AppSettings::minchars},
      {SetupText::ChannelEdit, "channel", &AppSettings::channel},
      {SetupText::AutoJoinDelayEdit, "autojoindelay", &AppSettings::autojoindelay},
      {SetupText::IrcSaslUserEdit, "ircsasluser", &AppSettings::ircsasluser},
      {SetupText::IrcSaslPasswordEdit, "ircsaslpassword", &AppSettings::ircsaslpassword},
      {SetupText::ChannelKeyEdit, "channelkey", &AppSettings::channelkey},
  };
  for (const TextRow& row : rows) {
    SCOPED_TRACE(row.key);
    // The loaded text contains the key, so a field tied to the wrong setting shows up: the server
    // field must read "loaded server", not "loaded minutes".
    settings.*row.setting = std::string("loaded ") + row.key;
    EXPECT_EQ(dialog.text(row.field), settings.*row.setting);

    // The copy is taken after the loaded value is in place, so it differs from the live settings
    // by just the one member changed below. Comparing whole objects then catches a store that also
    // touches another key.
    AppSettings expected = settings;
    expected.*row.setting = "typed: not a number";
    // Storing does not validate: even number fields such as minutes take this text as typed.
    dialog.setText(row.field, "typed: not a number");
    EXPECT_EQ(settings, expected);  // nothing else changed
  }
  // These two settings have no row in the table, so they must still hold what unusualSettings gave
  // them.
  EXPECT_EQ(settings.rconcmd, "listplayers();");
  EXPECT_EQ(settings.favindex, "3");
}

struct CheckRow {
  SetupCheck box;
  const char* key;
  bool AppSettings::*setting;
};

TEST_F(Setup, every_check_box_loads_from_and_stores_to_its_key_only) {
  const std::vector<CheckRow> rows = {
      {SetupCheck::EnemyKills, "enemykills", &AppSettings::enemykills},
      {SetupCheck::TeamKills, "teamkills", &AppSettings::teamkills},
      {SetupCheck::SelfKills, "selfkills", &AppSettings::selfkills},
      {SetupCheck::EnvKills, "envkills", &AppSettings::envkills},
      {SetupCheck::TeamChanges, "teamchanges", &AppSettings::teamchanges},
      {SetupCheck::Generator, "generator", &AppSettings::generator},
      {SetupCheck::FlagMessages, "flagmessages", &AppSettings::flagmessages},
      {SetupCheck::PublicChatter, "publicchatter", &AppSettings::publicchatter},
      {SetupCheck::TeamChatter, "teamchatter", &AppSettings::teamchatter},
      {SetupCheck::WavChatter, "wavchatter", &AppSettings::wavchatter},
      {SetupCheck::JoinsDisc, "joinsdisc", &AppSettings::joinsdisc},
      {SetupCheck::Sounds, "sounds", &AppSettings::sounds},
      {SetupCheck::T2Reconnect, "t2reconnect", &AppSettings::t2reconnect},
      {SetupCheck::CheckBoxAutoResolve, "autoresolve", &AppSettings::autoresolve},
      {SetupCheck::IrcReconnect, "ircreconnect", &AppSettings::ircreconnect},
      {SetupCheck::AutoJoin, "autojoin", &AppSettings::autojoin},
      {SetupCheck::SetTopic, "settopic", &AppSettings::settopic},
      {SetupCheck::IrcSsl, "ircssl", &AppSettings::ircssl},
      {SetupCheck::IrcSslVerify, "ircsslverify", &AppSettings::ircsslverify},
      {SetupCheck::IrcAutoConnect, "ircautoconnect", &AppSettings::ircautoconnect},
      {SetupCheck::T2AutoConnect, "t2autoconnect", &AppSettings::t2autoconnect},
  };
  for (const CheckRow& row : rows) {
    SCOPED_TRACE(row.key);
    // Both directions are tried so that a box stuck at one value fails. With value true the box
    // must read true and then store false; the second pass loads false and stores true.
    for (const bool value : {true, false}) {
      settings.*row.setting = value;
      EXPECT_EQ(dialog.checked(row.box), value);
      AppSettings expected = settings;
      expected.*row.setting = !value;
      dialog.setChecked(row.box, !value);
      EXPECT_EQ(settings, expected);
    }
  }
  EXPECT_EQ(settings.rconcmd, "listplayers();");
  EXPECT_EQ(settings.favindex, "3");
}

// --- local addresses ---

TEST_F(Setup, resolve_ips_adds_new_addresses_in_order_and_selects_nothing) {
  // ResolveIPS fills the list but must not choose from it, so this typed address has to survive
  // both calls.
  settings.myip = "typed";
  addresses.result.addresses = {"192.168.1.5", "10.0.0.7"};
  EXPECT_EQ(dialog.ResolveIPS(), std::nullopt);
  addresses.result.addresses = {"10.0.0.7", "172.16.0.1", "192.168.1.5"};
  EXPECT_EQ(dialog.ResolveIPS(), std::nullopt);
  EXPECT_EQ(dialog.MyIpBoxItems(), (Lines{"192.168.1.5", "10.0.0.7", "172.16.0.1"}));
  EXPECT_EQ(settings.myip, "typed");
}

TEST_F(Setup, resolve_ip_lists_afresh_and_selects_the_last_address) {
  // This first lookup puts an address in the list that the second does not report. It must be gone
  // after the button click, which shows that the button clears the list where ResolveIPS adds to
  // it.
  addresses.result.addresses = {"10.9.9.9"};
  dialog.ResolveIPS();
  addresses.result.addresses = {"192.168.1.5", "10.0.0.7"};
  EXPECT_EQ(dialog.ResolveButtonClick(), std::nullopt);
  EXPECT_EQ(dialog.MyIpBoxItems(), (Lines{"192.168.1.5", "10.0.0.7"}));
  EXPECT_EQ(dialog.text(SetupText::MyIpBox), "10.0.0.7");
}

TEST_F(Setup, resolve_ip_that_finds_nothing_leaves_an_empty_list_and_the_text) {
  settings.myip = "10.0.0.7";
  addresses.result.addresses = {"10.0.0.7"};
  dialog.ResolveIPS();
  // The result pairs the addresses with an error text. On failure the click hands that text back
  // to the caller and still empties the list, but it leaves the chosen address alone.
  addresses.result = {{}, "cannot list the local addresses: vm: Host not found"};
  EXPECT_EQ(dialog.ResolveButtonClick(), "cannot list the local addresses: vm: Host not found");
  EXPECT_TRUE(dialog.MyIpBoxItems().empty());
  EXPECT_EQ(settings.myip, "10.0.0.7");

  addresses.result = {};  // a name with no IPv4 address
  // Finding no address without an error is not a failure, so there is no message, and the setting
  // is kept as before.
  EXPECT_EQ(dialog.ResolveButtonClick(), std::nullopt);
  EXPECT_TRUE(dialog.MyIpBoxItems().empty());
  EXPECT_EQ(settings.myip, "10.0.0.7");
}

// Here loaded is the address from the settings, found is what the lookup reports, items is the
// list expected afterwards and myip is the setting expected afterwards.
struct StartCase {
  const char* name;
  bool autoresolve;
  std::string loaded;
  Lines found;
  Lines items;
  std::string myip;
};

// Adds a parameter to the Setup fixture. GoogleTest builds a new fixture for every row, which the
// call count checked at the end of the test relies on.
class SetupStart : public Setup, public testing::WithParamInterface<StartCase> {};

TEST_P(SetupStart, selects_the_resolved_or_the_loaded_address) {
  settings.autoresolve = GetParam().autoresolve;
  settings.myip = GetParam().loaded;
  addresses.result.addresses = GetParam().found;
  EXPECT_EQ(dialog.loadLocalAddresses(), std::nullopt);
  EXPECT_EQ(dialog.MyIpBoxItems(), GetParam().items);
  EXPECT_EQ(settings.myip, GetParam().myip);
  // One lookup has to serve both the list and the selection, whether or not autoresolve is on.
  EXPECT_EQ(addresses.calls, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetupStart,
    testing::Values(
        StartCase{"auto_selects_the_last_found",
                  true,
                  "1.2.3.4",
                  {"10.0.0.1", "10.0.0.2"},
                  {"10.0.0.1", "10.0.0.2"},
                  "10.0.0.2"},
        StartCase{"auto_with_nothing_found_keeps_the_loaded", true, "1.2.3.4", {}, {}, "1.2.3.4"},
        StartCase{"loaded_in_the_list_is_selected",
                  false,
                  "10.0.0.1",
                  {"10.0.0.1", "10.0.0.2"},
                  {"10.0.0.1", "10.0.0.2"},
                  "10.0.0.1"},
        StartCase{"loaded_typed_by_hand_is_added",
                  false,
                  "1.2.3.4",
                  {"10.0.0.1"},
                  {"10.0.0.1", "1.2.3.4"},
                  "1.2.3.4"},
        StartCase{"nothing_loaded_selects_nothing", false, "", {"10.0.0.1"}, {"10.0.0.1"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The error is returned for the caller to show, but the loaded address is still listed and
// selected as in a start with no failure.
TEST_F(Setup, start_up_goes_on_when_the_addresses_cannot_be_listed) {
  settings.autoresolve = false;
  settings.myip = "1.2.3.4";
  addresses.result = {{}, "cannot list the local addresses: the local host name is unknown"};
  EXPECT_EQ(dialog.loadLocalAddresses(),
            "cannot list the local addresses: the local host name is unknown");
  EXPECT_EQ(dialog.MyIpBoxItems(), Lines{"1.2.3.4"});
  EXPECT_EQ(settings.myip, "1.2.3.4");
}

// --- the two fields that react to typing ---

TEST_F(Setup, display_time_every_takes_only_whole_numbers_or_nothing) {
  // A rejected text is replaced by "5" and the handler returns true. Empty text, a leading space,
  // a minus sign and a "$" hexadecimal number are left as typed. 2147483647 is the largest signed
  // 32-bit value and stays; one more is replaced.
  const struct {
    const char* typed;
    const char* after;
    bool replaced;
  } cases[] = {
      {"1x", "5", true},         {"", "", false},
      {"12", "12", false},       {" 7", " 7", false},
      {"-3", "-3", false},       {"$A", "$A", false},
      {"x", "5", true},          {"+", "5", true},
      {"2147483648", "5", true}, {"2147483647", "2147483647", false},
  };
  for (const auto& c : cases) {
    dialog.setText(SetupText::EditMinutes, c.typed);
    EXPECT_EQ(dialog.EditMinutesKeyUp(), c.replaced) << c.typed;
    EXPECT_EQ(settings.minutes, c.after) << c.typed;
  }
}

TEST_F(Setup, min_chars_shows_the_waiting_length_and_the_number_typed) {
  dialog.setText(SetupText::MinCharsEdit, "abc");
  // "abc" is no number and counts as 0, so with no callback set the panel reads "0/0".
  dialog.MinCharsEditKeyUp();  // nothing wired for the waiting text: none waits
  std::size_t waiting = 17;
  // The lambda captures waiting by reference, so setting it to 0 further down changes what the
  // dialog is told.
  dialog.pendingAnnouncementLength = [&] { return waiting; };
  dialog.setText(SetupText::MinCharsEdit, "40");
  dialog.MinCharsEditKeyUp();
  dialog.setText(SetupText::MinCharsEdit, "$10");
  dialog.MinCharsEditKeyUp();
  waiting = 0;
  dialog.setText(SetupText::MinCharsEdit, "");
  dialog.MinCharsEditKeyUp();
  // The left number is the waiting length, the right one the typed minimum. "$10" is read as
  // hexadecimal, hence 16, and empty text counts as 0.
  EXPECT_EQ(panel, (Lines{"0/0", "17/40", "17/16", "0/0"}));
  EXPECT_EQ(settings.minchars, "");  // the field keeps what was typed
}

// --- join and part ---

TEST_F(Setup, join_and_part_put_the_hash_in_front_in_the_field_and_the_setting) {
  // The name is written straight to the setting here and typed through the field further down;
  // both ways must end with the "#" added before the callback gets the name.
  settings.channel = "tfcmatch";
  EXPECT_EQ(dialog.btnJoinClick(), std::nullopt);
  EXPECT_EQ(dialog.text(SetupText::ChannelEdit), "#tfcmatch");
  dialog.setText(SetupText::ChannelEdit, "other");
  EXPECT_EQ(dialog.btnPartClick(), std::nullopt);
  EXPECT_EQ(settings.channel, "#other");
  // A name that already starts with "#" gets no second one, and a "#" further inside is left
  // alone.
  dialog.setText(SetupText::ChannelEdit, "#as#typed");
  dialog.btnJoinClick();
  EXPECT_EQ(joined, (Lines{"#tfcmatch", "#as#typed"}));
  EXPECT_EQ(parted, Lines{"#other"});
}

TEST_F(Setup, join_and_part_with_an_empty_channel_do_nothing_and_say_why) {
  // An empty name must not turn into a lone "#": the setting stays empty, neither callback runs,
  // and the reason comes back as the return value.
  settings.channel = "";
  EXPECT_EQ(dialog.btnJoinClick(), "no channel name to join; type one under Name");
  EXPECT_EQ(dialog.btnPartClick(), "no channel name to part; type one under Name");
  EXPECT_EQ(settings.channel, "");
  EXPECT_TRUE(joined.empty());
  EXPECT_TRUE(parted.empty());
}

}  // namespace
}  // namespace config
