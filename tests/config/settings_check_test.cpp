#include "config/settings_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings_file.h"
#include "platform/ini_file.h"
#include "settings_file_fixture.h"

namespace config {
namespace {

using Lines = std::vector<std::string>;

Lines warningsOf(const std::string& text) {
  Lines lines;
  for (const FileWarning& warning : checkSettingsFile(platform::IniFile::parse(text), "s.ini")) {
    lines.push_back(warning.text);
  }
  return lines;
}

struct CheckCase {
  const char* name;
  std::string file;
  Lines expected;
};

class SettingsCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(SettingsCheck, says_each_mistake_once_with_its_line) {
  EXPECT_EQ(warningsOf(GetParam().file), GetParam().expected);
}

const CheckCase kCheckCases[] = {
    {"known_keys_in_any_letter_case",
     "; mine\n\n[DATA]\nSounds=true\nnick=Bot\n[Windows]\n"
     "MainForm=1, 2, 3, 4, 2\n[favorite 7]\nport=28000\n",
     {}},
    {"unknown_section_once_for_all_its_keys",
     "[dat]\nchannel=#x\nnick=y\n",
     {"s.ini:1: unknown section [dat]; its keys are not read; did you mean [data]?"}},
    {"unknown_section_nothing_like_ours",
     "[notes]\nmine=kept\n",
     {"s.ini:1: unknown section [notes]; its keys are not read"}},
    {"unknown_key_written_apart",
     "[data]\nrcon_password=secret\n",
     {"s.ini:2: unknown key rcon_password= in [data]; it is not read; did you mean "
      "rconpassword=?"}},
    {"unknown_key_one_letter_off",
     "[gridblue]\nblue_colwidth_nmae=90\n",
     {"s.ini:2: unknown key blue_colwidth_nmae= in [gridblue]; it is not read; did you mean "
      "blue_colwidth_name=?"}},
    {"unknown_key_nothing_like_ours",
     "[data]\ncolour=red\n",
     {"s.ini:2: unknown key colour= in [data]; it is not read"}},
    {"flag_neither_true_nor_false",
     "[data]\nsounds=False\nsettopic=\n",
     {"s.ini:2: sounds=False is neither true nor false; it counts as true",
      "s.ini:3: settopic= is neither true nor false; it counts as true"}},
    {"number_that_is_none",
     "[data]\nminutes=soon\n[win_irc]\nleft=1.5\n",
     {"s.ini:2: minutes=soon is not a whole number", "s.ini:4: left=1.5 is not a whole number"}},
    {"empty_or_hex_number_is_fine", "[data]\nminutes=\nminchars=$10\n", {}},
    {"port_that_is_none",
     "[data]\nrconport=abc\nircserverport=70000\n",
     {"s.ini:2: rconport=abc is not a port number from 1 to 65535",
      "s.ini:3: ircserverport=70000 is not a port number from 1 to 65535"}},
    {"favourite_port_is_a_number",
     "[favorite 1]\nport=game\n",
     {"s.ini:2: port=game is not a whole number"}},
    {"placement_that_is_none",
     "[Windows]\nMainForm=10, 20\n",
     {"s.ini:2: MainForm=10, 20 is not a window placement (left, top, height, width, state); "
      "it is not used"}},
    {"history_url_of_another_kind_without_its_password",
     "[data]\nhistoryurl=mysql://league:s3cret@db/history\nhistoryfile=h.sqlite\n",
     {"s.ini:2: historyurl=mysql://league@db/history is not a postgresql:// URL; no match "
      "history is kept"}},
    {"history_urls_of_postgresql",
     "[data]\nhistoryurl=postgres://db/history\n[DATA]\nHistoryURL=\nhistory=false\n",
     {"s.ini:4: HistoryURL= is in [DATA] again; the one on line 2 is read"}},
    {"key_before_any_section",
     "channel=#x\n[data]\n",
     {"s.ini:1: channel= stands before any [section]; it is not read"}},
    {"line_that_means_nothing",
     "[data]\nchannel #x\n",
     {"s.ini:2: neither a [section] nor a key=value line; it is ignored"}},
    {"key_twice",
     "[data]\nserver=a\n[win_irc]\n[data]\nSERVER=b\n",
     {"s.ini:5: SERVER= is in [data] again; the one on line 2 is read"}},
    {"long_value_is_cut",
     "[data]\nminutes=" + std::string(70, '9') + "\n",
     {"s.ini:2: minutes=" + std::string(60, '9') + "... is not a whole number"}},
    {"long_value_is_cut_between_characters",
     "[data]\nminutes=" + std::string(59, '9') + "\xc3\xa9\xc3\xa9\n",
     {"s.ini:2: minutes=" + std::string(59, '9') + "\xc3\xa9... is not a whole number"}},
    {"crlf_lines",
     "[data]\r\nsounds=yes\r\n",
     {"s.ini:2: sounds=yes is neither true nor false; it counts as true"}},
};

INSTANTIATE_TEST_SUITE_P(Table, SettingsCheck, testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsCheckPorts, only_the_two_connection_ports_stop_the_headless_mode) {
  const std::vector<FileWarning> warnings =
      checkSettingsFile(platform::IniFile::parse("[data]\nrconport=\nircserverport=x\nminutes=x\n"
                                                 "[favorite 1]\nport=x\n"),
                        "s.ini");
  ASSERT_EQ(warnings.size(), 4u);
  EXPECT_TRUE(warnings[0].unusablePort);
  EXPECT_TRUE(warnings[1].unusablePort);
  EXPECT_FALSE(warnings[2].unusablePort);
  EXPECT_FALSE(warnings[3].unusablePort);
}

// Every key the program writes is one it reads: a saved file, with every kind of section in it,
// gives no warning.
TEST_F(SettingsFile, a_file_the_program_saved_gives_no_warning) {
  StoredSettings settings;
  settings.data.channelkey = "key";
  settings.data.historyurl = "postgresql://league:s3cret@db/history";
  settings.favorites = {{"Club", "10.0.0.1", "28000", "secret", ""}};
  save(settings);
  dir.writeFile("vexmoor.ini", saved() + "[gridnoteam]\ncolwidth_name=90\ncolwidth_pid=80\n");
  const LoadedSettings loaded = LoadSettings(path);
  EXPECT_TRUE(loaded.found);
  EXPECT_TRUE(loaded.warnings.empty()) << loaded.warnings.front().text;
}

TEST_F(SettingsFile, warnings_name_the_file_loaded) {
  const LoadedSettings loaded = loadText("[dat]\n");
  ASSERT_EQ(loaded.warnings.size(), 1u);
  EXPECT_EQ(loaded.warnings[0].text,
            path + ":1: unknown section [dat]; its keys are not read; did you mean [data]?");
  EXPECT_FALSE(LoadSettings(dir.path("none.ini")).found);
}

}  // namespace
}  // namespace config
