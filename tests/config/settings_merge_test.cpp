// The save of a run against the file as it is by then: per key, unchanged, changed in the file
// during the run, changed by the program, or both.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/settings_file.h"
#include "platform/ini_file.h"
#include "platform/secret_box.h"
#include "settings_file_fixture.h"

namespace config {
namespace {

using Lines = std::vector<std::string>;

struct MergeCase {
  const char* name;
  std::string atLoad;  // the [data] lines when the program started
  std::string atSave;  // the same after an edit by hand during the run
  std::function<void(AppSettings&)> programChange;
  std::string key;  // in [data]
  std::optional<std::string> expected;
  bool bothChanged = false;  // named at the save, with the key's line in the saved file
  int line = 2;
};

class SettingsMerge : public SettingsFile, public testing::WithParamInterface<MergeCase> {};

TEST_P(SettingsMerge, keeps_the_edit_unless_the_program_changed_the_key) {
  const MergeCase& c = GetParam();
  LoadedSettings loaded = loadText("[data]\n" + c.atLoad);
  dir.writeFile("vexmoor.ini", "[data]\n" + c.atSave);
  if (c.programChange) c.programChange(loaded.settings.data);
  const SaveReport report = SaveSettings(path, loaded.settings, {}, &loaded.atLoad);
  ASSERT_EQ(report.error, std::nullopt);

  EXPECT_EQ(stored("data", c.key), c.expected) << saved();
  const Lines named = {path + ":" + std::to_string(c.line) + ": " + c.key +
                       "= in [data] was changed both in the file and by the program during the "
                       "run; the program's value was saved"};
  EXPECT_EQ(report.bothChanged, c.bothChanged ? named : Lines{});
}

const auto setChannel = [](AppSettings& s) { s.channel = "#program"; };

const MergeCase kMergeCases[] = {
    {"unchanged", "channel=#league\n", "channel=#league\n", nullptr, "channel", "#league"},
    {"changed_in_the_file", "channel=#league\n", "channel=#edited\n", nullptr, "channel",
     "#edited"},
    {"changed_by_the_program", "channel=#league\n", "channel=#league\n", setChannel, "channel",
     "#program"},
    {"changed_by_both", "channel=#league\n", "channel=#edited\n", setChannel, "channel", "#program",
     true},
    {"changed_by_both_alike", "channel=#league\n", "channel=#program\n", setChannel, "channel",
     "#program"},
    {"removed_from_the_file", "channel=#league\n", "", nullptr, "channel", std::nullopt},
    {"added_to_the_file", "", "channel=#edited\n", nullptr, "channel", "#edited"},
    {"missing_then_and_now_is_written", "", "", nullptr, "channel", "#tfcmatch"},
    {"removed_from_the_file_and_changed_by_the_program", "channel=#league\n", "", setChannel,
     "channel", "#program", true, 6},  // added back after the keys before it
    // Written as typed, not as the program would write the same value.
    {"flag_as_typed", "sounds=False\n", "sounds=False\n", nullptr, "sounds", "False"},
    {"flag_changed_by_the_program", "sounds=False\n", "sounds=False\n",
     [](AppSettings& s) { s.sounds = false; }, "sounds", "false"},
    {"flag_set_and_cleared_again", "sounds=False\n", "sounds=False\n",
     [](AppSettings& s) {
       s.sounds = false;
       s.sounds = true;
     },
     "sounds", "False"},
    {"favindex_that_is_no_number_as_typed", "favindex=third\n", "favindex=third\n", nullptr,
     "favindex", "third"},
    {"password_typed_into_the_file", "rconpassword=old\n", "rconpassword=typed\n", nullptr,
     "rconpassword", "typed"},
};

INSTANTIATE_TEST_SUITE_P(Table, SettingsMerge, testing::ValuesIn(kMergeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A password the program did not change and that nobody edited is protected afresh: a plain
// one from an older file no longer stays in the clear.
TEST_F(SettingsFile, an_unchanged_plain_password_is_saved_protected) {
  LoadedSettings loaded = loadText("[data]\nrconpassword=old plain\nchannelkey=club key\n");
  save(loaded.settings, {}, &loaded.atLoad);
  EXPECT_EQ(saved().find("plain"), std::string::npos);
  EXPECT_TRUE(platform::SecretBox::isProtected(*stored("data", "channelkey")));
  EXPECT_EQ(LoadSettings(path).settings.data.rconpassword, "old plain");
}

TEST_F(SettingsFile, a_password_changed_both_ways_keeps_the_program_one_and_names_the_key) {
  LoadedSettings loaded = loadText("[data]\nnick=Bot\nrconpassword=old\n");
  dir.writeFile("vexmoor.ini", "[data]\nnick=Bot\nrconpassword=typed\n");
  loaded.settings.data.rconpassword = "from setup";
  const SaveReport report = SaveSettings(path, loaded.settings, {}, &loaded.atLoad);
  EXPECT_EQ(report.bothChanged,
            Lines{path + ":3: rconpassword= in [data] was changed both in the file and by the "
                         "program during the run; the program's value was saved"});
  EXPECT_EQ(saved().find("typed"), std::string::npos);
  EXPECT_EQ(LoadSettings(path).settings.data.rconpassword, "from setup");
}

TEST_F(SettingsFile, a_url_changed_alike_in_the_file_and_by_the_program_is_no_conflict) {
  LoadedSettings loaded = loadText("[data]\nhistoryurl=postgresql://league:old@db/history\n");
  dir.writeFile("vexmoor.ini", "[data]\nhistoryurl=postgresql://league:new@db/history\n");
  loaded.settings.data.historyurl = "postgresql://league:new@db/history";
  const SaveReport report = SaveSettings(path, loaded.settings, {}, &loaded.atLoad);
  EXPECT_EQ(report.bothChanged, Lines{});
  EXPECT_EQ(saved().find("new@"), std::string::npos);  // the password is stored protected
  EXPECT_EQ(LoadSettings(path).settings.data.historyurl, "postgresql://league:new@db/history");
}

// What the issue met: channel= edited while the program runs survives the stop.
TEST_F(SettingsFile, an_edit_during_the_run_survives_the_save_and_the_next_start) {
  LoadedSettings loaded = loadText("[data]\nchannel=#old\nnick=Bot\n");
  loaded.settings.data.nick = "Renamed";
  dir.writeFile("vexmoor.ini", "[data]\nchannel=#new\nnick=Bot\n; a note\n");
  save(loaded.settings, {}, &loaded.atLoad);
  const LoadedSettings next = LoadSettings(path);
  EXPECT_EQ(next.settings.data.channel, "#new");
  EXPECT_EQ(next.settings.data.nick, "Renamed");
  EXPECT_NE(saved().find("\n; a note\n"), std::string::npos) << saved();
}

// Favourites edited in the file: a list the program left alone stays as the file has it,
// its count included, and a longer list keeps its passwords.
TEST_F(SettingsFile, favourites_added_in_the_file_during_the_run_are_kept) {
  LoadedSettings loaded = loadText("[favorites]\nfavoritescount=1\n[favorite 1]\nname=One\n");
  dir.writeFile("vexmoor.ini",
                "[favorites]\nfavoritescount=2\n[favorite 1]\nname=One\n"
                "[favorite 2]\nname=Two\nrcon=two-secret\n");
  save(loaded.settings, {}, &loaded.atLoad);
  const LoadedSettings next = LoadSettings(path);
  ASSERT_EQ(next.settings.favorites.size(), 2u);
  EXPECT_EQ(next.settings.favorites[1].name, "Two");
  EXPECT_EQ(next.settings.favorites[1].rcon, "two-secret");
}

}  // namespace
}  // namespace config
