#include "config/settings_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

#include "platform/ini_file.h"
#include "platform/secret_box.h"
#include "platform/testing/scratch_directory.h"
#include "settings_file_fixture.h"

namespace config {
namespace {

using platform::IniFile;

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(VEXMOOR_TEST_DATA) + "/config/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- no file ---

TEST_F(SettingsFile, no_file_gives_every_default) {
  const LoadedSettings loaded = LoadSettings(path);
  EXPECT_EQ(loaded.error, std::nullopt);
  EXPECT_TRUE(loaded.notices.empty());
  EXPECT_EQ(loaded.settings, StoredSettings{});
  EXPECT_EQ(loaded.settings.data.ircserver, "127.0.0.1");
  EXPECT_TRUE(loaded.settings.favorites.empty());
  EXPECT_EQ(dir.listing(), "");
}

TEST_F(SettingsFile, first_save_writes_every_section_but_gridnoteam_in_order) {
  save(LoadSettings(path).settings);
  EXPECT_EQ(saved(), fixture("defaults_saved.ini"));
  EXPECT_EQ(dir.mode("vexmoor.ini"), 0600u);
  EXPECT_EQ(dir.listing(), "vexmoor.ini\n");  // no password, so no key file
}

TEST_F(SettingsFile, missing_directories_are_created) {
  const std::string nested = dir.path("config/vexmoor/vexmoor.ini");
  ASSERT_EQ(SaveSettings(nested, StoredSettings{}).error, std::nullopt);
  EXPECT_EQ(dir.readFile("config/vexmoor/vexmoor.ini"), fixture("defaults_saved.ini"));
}

// --- round trip ---

StoredSettings everyValueChanged() {
  StoredSettings s;
  AppSettings& d = s.data;
  d.ircserver = "irc.example.net";
  d.ircserverport = "6697";
  d.nick = "Announcer";
  d.altnick = "Announcer_";
  d.channel = "#club match";
  d.server = "10.0.0.5";
  d.rconport = "28001";
  d.rconpassword = "pa ss=word;\"x";
  d.rconcmd = " say \"hello = world\" ";
  d.myip = "192.168.1.4";
  d.reconnectdelay = "30";
  d.t2reconnectdelay = "soon";  // texts are kept as typed; their readers fall back
  d.autojoindelay = "$10";
  d.minchars = "120";
  d.minutes = "0";
  d.favindex = "1";
  d.ircsasluser = "announcer";
  d.ircsaslpassword = "sasl secret";
  d.channelkey = "club key";
  d.historyfile = "league.sqlite";
  d.historyurl = "postgresql://league:s3cret@db.example/history";
  for (bool* flag :
       {&d.autoresolve,   &d.ircreconnect,  &d.t2reconnect, &d.autojoin,     &d.enemykills,
        &d.teamkills,     &d.selfkills,     &d.envkills,    &d.teamchanges,  &d.generator,
        &d.flagmessages,  &d.publicchatter, &d.teamchatter, &d.wavchatter,   &d.sounds,
        &d.joinsdisc,     &d.settopic,      &d.ircssl,      &d.ircsslverify, &d.ircautoconnect,
        &d.t2autoconnect, &d.history}) {
    *flag = !*flag;
  }
  s.favorites = {{"Club [EU] = main", "t2.example.org", "28000", "first secret", ""},
                 {"", "", "", "", ""},
                 {"Practice", "10.1.1.1", "28002", " spaced ", ""}};
  for (int i = 0; i < 20; ++i) s.gridBlue[i] = 30 + i;
  for (int i = 0; i < 20; ++i) s.gridRed[i] = 60 + i;
  s.winIrc = {1, 2, 300, 400};
  s.winTfc = {5, 6, 310, 410};
  s.winGrid = {9, 10, 320, 420};
  s.winSetup = {13, 14, 250, 350};
  s.mainWindow = {-8, -8, 700, 900, WindowState::maximised};
  return s;
}

TEST_F(SettingsFile, every_key_survives_a_save_and_a_load) {
  const StoredSettings original = everyValueChanged();
  save(original);
  const LoadedSettings loaded = LoadSettings(path);
  EXPECT_TRUE(loaded.notices.empty());

  StoredSettings expected = original;
  expected.winSetup.height = StoredSettings{}.winSetup.height;  // written, never read
  expected.winSetup.width = StoredSettings{}.winSetup.width;
  const AppSettings& got = loaded.settings.data;
  EXPECT_EQ(got.rconpassword, original.data.rconpassword);
  EXPECT_EQ(got.ircsaslpassword, original.data.ircsaslpassword);
  EXPECT_EQ(got.channelkey, original.data.channelkey);
  EXPECT_EQ(got.historyurl, original.data.historyurl);
  EXPECT_EQ(IniFile::parse(saved()).value("data", "historyurl")->find("s3cret"), std::string::npos);
  EXPECT_TRUE(
      platform::SecretBox::isProtected(*IniFile::parse(saved()).value("data", "ircsaslpassword")));
  EXPECT_EQ(got.rconcmd, original.data.rconcmd);
  EXPECT_EQ(got.t2reconnectdelay, "soon");
  EXPECT_EQ(loaded.settings.favorites, expected.favorites);
  EXPECT_EQ(loaded.settings.gridBlue, expected.gridBlue);
  EXPECT_EQ(loaded.settings.gridRed, expected.gridRed);
  EXPECT_EQ(loaded.settings.mainWindow, expected.mainWindow);
  EXPECT_EQ(loaded.settings.winSetup, expected.winSetup);
  EXPECT_EQ(loaded.settings, expected);

  // A second save of what was loaded changes nothing but the fresh protection nonces and the
  // Setup dialog's size, which was never read.
  const std::string first = saved();
  save(loaded.settings);
  IniFile a = IniFile::parse(first);
  IniFile b = IniFile::parse(saved());
  for (IniFile* file : {&a, &b}) {
    file->writeText("data", "rconpassword", "-");
    file->writeText("data", "ircsaslpassword", "-");
    file->writeText("data", "channelkey", "-");
    file->writeText("data", "historyurl", "-");
    file->writeText("favorite 1", "rcon", "-");
    file->writeText("favorite 3", "rcon", "-");
    file->writeText("win_setup", "height", "-");
    file->writeText("win_setup", "width", "-");
  }
  EXPECT_EQ(a.text(), b.text());
}

// --- what we do not know stays ---

TEST_F(SettingsFile, unknown_lines_sections_and_comments_are_kept) {
  const LoadedSettings loaded = loadText(fixture("hand_edited.ini"));
  EXPECT_EQ(loaded.settings.data.nick, "Club Bot");
  EXPECT_EQ(loaded.settings.data.server, "10.0.0.5");  // the first of two
  EXPECT_TRUE(loaded.settings.data.sounds);            // "False" is not "false"
  EXPECT_EQ(loaded.settings.gridNoTeam, (std::vector<int>{120, 95, 74, 74}));
  EXPECT_EQ(loaded.settings.mainWindow, (WindowPlacement{100, 50, 600, 800, WindowState::normal}));
  // What the program did not change stays as typed ("False", the blanks around "="); what the
  // file lacked is added.
  save(loaded.settings, {}, &loaded.atLoad);
  EXPECT_EQ(saved(), fixture("hand_edited_saved.ini"));
}

// --- flags ---

struct FlagCase {
  const char* name;
  std::string file;
  bool expected;
};

class SettingsFlag : public SettingsFile, public testing::WithParamInterface<FlagCase> {};

TEST_P(SettingsFlag, only_exact_false_clears) {
  EXPECT_EQ(loadText(GetParam().file).settings.data.sounds, GetParam().expected);
}

const FlagCase kFlagCases[] = {
    {"missing_takes_the_default", "[data]\n", false},
    {"false", "[data]\nsounds=false\n", false},
    {"blanks_around_false", "[data]\nsounds =  false \n", false},
    {"true", "[data]\nsounds=true\n", true},
    {"empty_counts_as_set", "[data]\nsounds=\n", true},
    {"capital_False_counts_as_set", "[data]\nsounds=False\n", true},
    {"upper_FALSE_counts_as_set", "[data]\nsounds=FALSE\n", true},
    {"zero_counts_as_set", "[data]\nsounds=0\n", true},
    {"no_counts_as_set", "[data]\nsounds=no\n", true},
};

INSTANTIATE_TEST_SUITE_P(Table, SettingsFlag, testing::ValuesIn(kFlagCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, settopic_is_read_and_written_after_joinsdisc) {
  EXPECT_FALSE(loadText("[data]\nsettopic=false\n").settings.data.settopic);
  EXPECT_TRUE(loadText("[data]\nsettopic=False\n").settings.data.settopic);
  ASSERT_EQ(std::remove(path.c_str()), 0);
  StoredSettings settings;
  settings.data.settopic = false;
  save(settings);
  const std::string text = saved();
  EXPECT_NE(text.find("joinsdisc=true\nsettopic=false\n"), std::string::npos) << text;
}

// --- numbers that are not numbers ---

struct BadNumberCase {
  const char* name;
  std::string file;
  std::function<void(const StoredSettings&)> check;
};

class SettingsBadNumber : public SettingsFile, public testing::WithParamInterface<BadNumberCase> {};

TEST_P(SettingsBadNumber, falls_back_to_the_default_and_later_keys_still_load) {
  const LoadedSettings loaded = loadText(GetParam().file + "[data]\njoinsdisc=false\n");
  GetParam().check(loaded.settings);
  EXPECT_FALSE(loaded.settings.data.joinsdisc);  // the last flag loaded too
}

const BadNumberCase kBadNumberCases[] = {
    {"favoritescount",
     "[favorites]\nfavoritescount=many\n[data]\nrconcmd=status\n[favorite 1]\nname=A\n",
     [](const StoredSettings& s) {
       EXPECT_TRUE(s.favorites.empty());
       EXPECT_EQ(s.data.rconcmd, "status");
     }},
    {"favindex", "[data]\nfavindex=first\n[favorites]\nfavoritescount=1\n[favorite 1]\nname=A\n",
     [](const StoredSettings& s) {
       EXPECT_EQ(s.data.favindex, "-1");
       ASSERT_EQ(s.favorites.size(), 1u);
       EXPECT_EQ(s.favorites[0].name, "A");
       EXPECT_EQ(s.favorites[0].port, "27015");
     }},
    {"column_width",
     "[gridblue]\nblue_colwidth_tot=wide\nblue_colwidth_off=30\n"
     "[gridred]\nred_colwidth_name=\nred_colwidth_c=$20\n",
     [](const StoredSettings& s) {
       EXPECT_EQ(s.gridBlue[1], 23);
       EXPECT_EQ(s.gridBlue[2], 30);
       EXPECT_EQ(s.gridRed[0], 97);
       EXPECT_EQ(s.gridRed[4], 32);
     }},
    {"observer_column_width", "[gridnoteam]\ncolwidth_name=1.5\ncolwidth_pid=80\n",
     [](const StoredSettings& s) {
       EXPECT_EQ(s.gridNoTeam, (std::vector<int>{97, 95, 74, 80}));
     }},
    {"window_keys", "[win_irc]\nleft=-\ntop=5\nheight=1e3\nwidth=700\n",
     [](const StoredSettings& s) {
       EXPECT_EQ(s.winIrc, (WindowGeometry{0, 5, 328, 700}));
     }},
    {"placement_piece", "[Windows]\nMainForm=10, abc, 30, 40, 2\n",
     [](const StoredSettings& s) { EXPECT_EQ(s.mainWindow, StoredSettings{}.mainWindow); }},
    {"placement_short", "[Windows]\nMainForm=10, 20, 30, 40\n",
     [](const StoredSettings& s) {
       EXPECT_EQ(s.mainWindow, (WindowPlacement{0, 0, 612, 812, WindowState::normal}));
     }},
    {"placement_state", "[Windows]\nMainForm=10, 20, 30, 40, 5\n",
     [](const StoredSettings& s) {
       EXPECT_EQ(s.mainWindow, (WindowPlacement{0, 0, 612, 812, WindowState::normal}));
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, SettingsBadNumber, testing::ValuesIn(kBadNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, setup_dialog_size_is_never_read) {
  const LoadedSettings loaded = loadText("[win_setup]\nleft=7\ntop=8\nheight=1\nwidth=2\n");
  EXPECT_EQ(loaded.settings.winSetup, (WindowGeometry{7, 8, 286, 362}));
}

// --- favourites ---

struct CountCase {
  const char* name;
  std::string count;
  std::size_t expected;
};

class SettingsFavoritesCount : public SettingsFile,
                               public testing::WithParamInterface<CountCase> {};

TEST_P(SettingsFavoritesCount, is_clamped_to_0_to_100) {
  const LoadedSettings loaded = loadText("[favorites]\nfavoritescount=" + GetParam().count +
                                         "\n[favorite 1]\nname=one\n[favorite 100]\nname=hundred\n"
                                         "[favorite 101]\nname=too many\n");
  ASSERT_EQ(loaded.settings.favorites.size(), GetParam().expected);
  if (GetParam().expected > 0) {
    EXPECT_EQ(loaded.settings.favorites[0].name, "one");
  }
  if (GetParam().expected == 100) {
    EXPECT_EQ(loaded.settings.favorites[99].name, "hundred");
  }
}

const CountCase kCountCases[] = {
    {"negative", "-3", 0},
    {"zero", "0", 0},
    {"two", "2", 2},
    {"hundred", "100", 100},
    {"above_hundred", "150", 100},
    {"huge_hex", "$7FFFFFFF", 100},
};

INSTANTIATE_TEST_SUITE_P(Table, SettingsFavoritesCount, testing::ValuesIn(kCountCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, sections_of_a_longer_list_stay_but_lose_their_password) {
  LoadedSettings loaded = loadText(
      "[favorites]\nfavoritescount=5\n"
      "[favorite 1]\nname=F1\nip=1.1.1.1\nport=1\nrcon=p1\n"
      "[favorite 2]\nname=F2\nip=2.2.2.2\nport=2\nrcon=p2\n"
      "[favorite 3]\nname=F3\nip=3.3.3.3\nport=3\nrcon=p3\n"
      "[favorite 4]\nname=F4\nip=4.4.4.4\nport=4\nrcon=p4\n"
      "[favorite 5]\nname=F5\nip=5.5.5.5\nport=5\nrcon=p5\n"
      "[favorite 6]\nname=F6 without password\n"
      "[Favorite 9]\nname=F9\nrcon=p9\n");
  std::vector<FavoritesRecord>& favorites = loaded.settings.favorites;
  ASSERT_EQ(favorites.size(), 5u);
  favorites.erase(favorites.begin() + 3);  // F4
  favorites.erase(favorites.begin() + 1);  // F2
  save(loaded.settings);

  EXPECT_EQ(stored("favorites", "favoritescount"), "3");
  EXPECT_EQ(stored("favorite 2", "name"), "F3");
  EXPECT_EQ(stored("favorite 3", "name"), "F5");
  EXPECT_EQ(stored("favorite 4", "name"), "F4");
  EXPECT_EQ(stored("favorite 4", "ip"), "4.4.4.4");
  EXPECT_EQ(stored("favorite 4", "rcon"), "");
  EXPECT_EQ(stored("favorite 5", "name"), "F5");
  EXPECT_EQ(stored("favorite 5", "rcon"), "");
  EXPECT_EQ(stored("favorite 6", "rcon"), std::nullopt);  // no key is added
  EXPECT_EQ(stored("favorite 9", "rcon"), "");
  for (const char* plain : {"p1", "p2", "p3", "p4", "p5", "p9"}) {
    EXPECT_EQ(saved().find(std::string("=") + plain + "\n"), std::string::npos) << plain;
  }

  const LoadedSettings reloaded = LoadSettings(path);
  ASSERT_EQ(reloaded.settings.favorites.size(), 3u);
  EXPECT_EQ(reloaded.settings.favorites[1], (FavoritesRecord{"F3", "3.3.3.3", "3", "p3", ""}));
  EXPECT_EQ(reloaded.settings.favorites[2].rcon, "p5");
}

struct FavindexCase {
  const char* name;
  std::string file;
  FavoritesListState list;
  std::string expected;
};

class SettingsFavindex : public SettingsFile, public testing::WithParamInterface<FavindexCase> {};

TEST_P(SettingsFavindex, is_written) {
  save(loadText(GetParam().file).settings, GetParam().list);
  EXPECT_EQ(stored("data", "favindex"), GetParam().expected);
}

const FavindexCase kFavindexCases[] = {
    {"list_never_built_keeps_the_loaded_one", "[data]\nfavindex=3\n", {}, "3"},
    {"list_never_built_keeps_it_as_typed", "[data]\nfavindex=+3\n", {}, "+3"},
    {"list_never_built_bad_one_falls_back", "[data]\nfavindex=third\n", {}, "-1"},
    {"list_never_built_none_stored", "", {}, "-1"},
    {"list_built_with_a_selection", "[data]\nfavindex=3\n", {true, 1}, "1"},
    {"list_built_without_a_selection", "[data]\nfavindex=3\n", {true, -1}, "-1"},
};

INSTANTIATE_TEST_SUITE_P(Table, SettingsFavindex, testing::ValuesIn(kFavindexCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- failures ---

TEST_F(SettingsFile, save_under_a_regular_file_reports_the_path_and_reason) {
  dir.writeFile("blocker", "x");
  const std::string blocked = dir.path("blocker/vexmoor.ini");
  EXPECT_EQ(SaveSettings(blocked, StoredSettings{}).error,
            "cannot write settings: " + blocked + ": Not a directory");
}

// Root ignores mode bits; the file size limit makes the write itself fail midway.
TEST_F(SettingsFile, save_that_fails_midway_keeps_the_old_file_whole) {
  const std::string old = fixture("hand_edited.ini");
  dir.writeFile("vexmoor.ini", old);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit oldLimit;
  ::getrlimit(RLIMIT_FSIZE, &oldLimit);
  rlimit small = oldLimit;
  small.rlim_cur = 256;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const auto error = SaveSettings(path, everyValueChanged()).error;
  ::setrlimit(RLIMIT_FSIZE, &oldLimit);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(error, "cannot write settings: " + path + ": File too large");
  EXPECT_EQ(saved(), old);
  EXPECT_EQ(dir.listing(), "vexmoor.ini\nvexmoor.ini.key\n");  // the key was written first
}

TEST_F(SettingsFile, unreadable_file_is_an_error_on_load_and_is_not_overwritten) {
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  const LoadedSettings loaded = LoadSettings(path);
  EXPECT_EQ(loaded.error, "cannot read settings: " + path + ": Is a directory");
  EXPECT_EQ(loaded.settings, StoredSettings{});
  EXPECT_EQ(SaveSettings(path, loaded.settings, {}, &loaded.atLoad).error,
            "cannot write settings: " + path + ": Is a directory");
}

// --- windows ---

TEST_F(SettingsFile, child_windows_past_the_edge_are_stored_at_zero_the_main_window_is_not) {
  StoredSettings settings;
  settings.winIrc = {-5, -7, 300, 400};
  settings.winTfc = {-1, 10, 300, 400};
  settings.winGrid = {10, -1, 300, 400};
  settings.winSetup = {-66, -66, 286, 362};
  settings.mainWindow = {-8, -8, 600, 800, WindowState::maximised};
  save(settings);
  const StoredSettings loaded = LoadSettings(path).settings;
  EXPECT_EQ(loaded.winIrc, (WindowGeometry{0, 0, 300, 400}));
  EXPECT_EQ(loaded.winTfc, (WindowGeometry{0, 10, 300, 400}));
  EXPECT_EQ(loaded.winGrid, (WindowGeometry{10, 0, 300, 400}));
  EXPECT_EQ(loaded.winSetup, (WindowGeometry{0, 0, 286, 362}));
  EXPECT_EQ(stored("Windows", "MainForm"), "-8, -8, 600, 800, 2");
}

}  // namespace
}  // namespace config
