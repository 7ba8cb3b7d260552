/*
 * Feeds lists of words to parseArguments and checks the ParsedArguments it returns; no front end
 * is run. A bad command line comes back as text in error, so the tests of good ones assert that
 * error is unset before they read arguments. The table fixes the wording for each bad command
 * line. The tests after it cover the defaults, the two ways of writing a value, and the options of
 * the replay, the history and the headless mode.
 */
#include "app/arguments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace app {
namespace {

using Words = std::vector<std::string_view>;

// The words leave out the program's own name. They are views of string literals, which live as
// long as the table.
struct ErrorCase {
  const char* name;
  Words given;
  std::string error;
};

class ArgumentsError : public testing::TestWithParam<ErrorCase> {};

// The whole message is compared, so a change of wording in the parser needs the same change in the
// table.
TEST_P(ArgumentsError, is_said_in_plain_words) {
  const ParsedArguments parsed = parseArguments(GetParam().given);
  EXPECT_EQ(parsed.error, GetParam().error);
}

// Rows about a bad value also give the mode its option belongs to, as --last 0 comes with
// --history, so that the value is the only fault. Unknown words are reported even beside --version
// or -h. Dates are checked strictly: 2024-02-30 has the right form but is no day, 24:00 lies past
// 23:59, and a blank or a sign in a digit's place is refused, though common number parsers would
// take it. A bare --history is complete, but --history= promises a value and lacks it.
const ErrorCase kErrors[] = {
    {"unknown", {"--frobnicate"}, "unknown argument '--frobnicate'"},
    {"unknown_after_version", {"--version", "--frobnicate"}, "unknown argument '--frobnicate'"},
    {"unknown_after_help", {"-h", "extra"}, "unknown argument 'extra'"},
    {"single_dash_long", {"-help"}, "unknown argument '-help'"},
    {"unknown_with_value", {"--colour=red"}, "unknown argument '--colour=red'"},
    {"value_missing_at_the_end", {"--config"}, "--config needs a value"},
    {"value_empty_after_equals", {"--config="}, "--config needs a value"},
    {"value_empty", {"--replay", ""}, "--replay needs a value"},
    {"flag_with_value", {"--headless=yes"}, "--headless takes no value"},
    {"config_twice", {"--config", "a.ini", "--config=b.ini"}, "--config is given twice"},
    {"replay_twice", {"--replay", "a.log", "--replay", "b.log"}, "--replay is given twice"},
    {"step_not_a_number",
     {"--replay", "a.log", "--step-ms", "soon"},
     "--step-ms needs a whole number of 0 or more"},
    {"step_negative",
     {"--replay=a.log", "--step-ms=-1"},
     "--step-ms needs a whole number of 0 or more"},
    {"headless_and_replay",
     {"--headless", "--replay", "a.log"},
     "--headless and --replay do not go together"},
    {"grids_without_replay", {"--headless", "--grids"}, "--step-ms and --grids go with --replay"},
    {"step_without_replay", {"--step-ms", "5"}, "--step-ms and --grids go with --replay"},
    {"record_without_headless",
     {"--record", "a.log"},
     "--record and --no-timestamps go with --headless"},
    {"no_timestamps_in_a_replay",
     {"--replay", "a.log", "--no-timestamps"},
     "--record and --no-timestamps go with --headless"},
    {"last_zero", {"--history", "--last", "0"}, "--last needs a whole number of 1 or more"},
    {"last_not_a_number", {"--history", "--last=ten"}, "--last needs a whole number of 1 or more"},
    {"format_unknown", {"--history", "--format", "xml"}, "--format needs text, csv or json"},
    {"date_that_does_not_exist",
     {"--history", "--since", "2024-02-30"},
     "--since needs a date as YYYY-MM-DD or \"YYYY-MM-DD HH:MM\""},
    {"date_and_time_without_a_blank",
     {"--history", "--since", "2024-05-0112:30"},
     "--since needs a date as YYYY-MM-DD or \"YYYY-MM-DD HH:MM\""},
    {"date_in_other_words",
     {"--history", "--since", "yesterday"},
     "--since needs a date as YYYY-MM-DD or \"YYYY-MM-DD HH:MM\""},
    {"blank_in_place_of_a_digit",
     {"--history", "--since", "2024- 5-01"},
     "--since needs a date as YYYY-MM-DD or \"YYYY-MM-DD HH:MM\""},
    {"signed_year",
     {"--history", "--since", "+024-05-01"},
     "--since needs a date as YYYY-MM-DD or \"YYYY-MM-DD HH:MM\""},
    {"time_past_the_day",
     {"--history", "--since", "2024-05-01 24:00"},
     "--since needs a date as YYYY-MM-DD or \"YYYY-MM-DD HH:MM\""},
    {"player_without_a_name", {"--history", "--player"}, "--player needs a value"},
    {"player_twice",
     {"--history", "--player", "Razor", "--player=Nova"},
     "--player is given twice"},
    {"grids_in_a_history", {"--history", "--grids"}, "--step-ms and --grids go with --replay"},
    {"history_and_headless",
     {"--history", "--headless"},
     "--headless and --history do not go together"},
    {"history_file_and_headless",
     {"--headless", "--history", "h.sqlite"},
     "--headless and --history do not go together"},
    {"history_twice", {"--history", "a.sqlite", "--history"}, "--history is given twice"},
    {"history_file_empty", {"--history="}, "--history needs a value"},
    {"history_file_and_config",
     {"--history", "h.sqlite", "--config", "x.ini"},
     "--history FILE and --config do not go together: FILE is the history to read"},
    {"history_server_url",
     {"--history", "postgresql://league:s3cret@db/history"},
     "--history takes an SQLite file; a PostgreSQL history is named by historyurl in the "
     "settings"},
    {"history_options_in_a_replay",
     {"--replay", "a.log", "--history", "h.sqlite", "--last", "3"},
     "--last, --player, --since and --format do not go with --replay"},
    {"player_without_history",
     {"--headless", "--player", "Razor"},
     "--last, --player, --since and --format go with --history"},
    {"format_without_history",
     {"--format=csv"},
     "--last, --player, --since and --format go with --history"},
};

// The name field becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ArgumentsError, testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// A settings file that was not named is nullopt rather than an empty path, so the caller can tell
// that it has to use the default.
TEST(Arguments, none_is_the_window_program_on_the_default_settings) {
  const ParsedArguments parsed = parseArguments({});
  ASSERT_EQ(parsed.error, std::nullopt);
  EXPECT_EQ(parsed.arguments.frontEnd, FrontEnd::window);
  EXPECT_EQ(parsed.arguments.configPath, std::nullopt);
  EXPECT_FALSE(parsed.arguments.help || parsed.arguments.version);
}

// Both spellings must give the same result, whichever option comes first. The path has an equals
// sign of its own: --config=/etc/vexmoor/a=b.ini is split at the first one only, so the value
// keeps its a=b.ini.
TEST(Arguments, a_value_follows_its_option_or_an_equals_sign) {
  for (const Words& given :
       {Words{"--headless", "--config", "/etc/vexmoor/a=b.ini", "--record", "r.log"},
        Words{"--config=/etc/vexmoor/a=b.ini", "--headless", "--record=r.log"}}) {
    const ParsedArguments parsed = parseArguments(given);
    ASSERT_EQ(parsed.error, std::nullopt);
    EXPECT_EQ(parsed.arguments.frontEnd, FrontEnd::headless);
    EXPECT_EQ(parsed.arguments.configPath, "/etc/vexmoor/a=b.ini");
    EXPECT_EQ(parsed.arguments.recordFile, "r.log");
    EXPECT_TRUE(parsed.arguments.timestamps);
  }
}

TEST(Arguments, the_replay_takes_its_file_step_and_grids) {
  const ParsedArguments parsed =
      parseArguments({"--replay=match.log", "--step-ms=0", "--grids", "--config", "x.ini"});
  ASSERT_EQ(parsed.error, std::nullopt);
  EXPECT_EQ(parsed.arguments.frontEnd, FrontEnd::replay);
  EXPECT_EQ(parsed.arguments.replayFile, "match.log");
  // 0 is the lowest step taken; the table above has -1 refused.
  EXPECT_EQ(parsed.arguments.stepMs, 0);
  EXPECT_TRUE(parsed.arguments.grids);
}

TEST(Arguments, the_history_takes_its_count_player_date_and_format) {
  const ParsedArguments defaults = parseArguments({"--history"});
  ASSERT_EQ(defaults.error, std::nullopt);
  EXPECT_EQ(defaults.arguments.frontEnd, FrontEnd::history);
  EXPECT_EQ(defaults.arguments.last, 10);
  EXPECT_EQ(defaults.arguments.player, std::nullopt);
  EXPECT_EQ(defaults.arguments.since, 0);
  EXPECT_EQ(defaults.arguments.format, history::Format::text);

  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // Dates are read in the local time zone, so TZ is set to UTC to get the same number on every
  // machine; it stays set for the tests that follow in this process. 20:00 is 20 * 3600 = 72000
  // seconds after midnight, and 1714521600 + 72000 = 1714593600. The options stand before and
  // after --history, as their order does not matter.
  const ParsedArguments parsed = parseArguments({"--last=3", "--history", "--player", "Razor",
                                                 "--since", "2024-05-01 20:00", "--format=json"});
  ASSERT_EQ(parsed.error, std::nullopt);
  EXPECT_EQ(parsed.arguments.last, 3);
  EXPECT_EQ(parsed.arguments.player, "Razor");
  EXPECT_EQ(parsed.arguments.since, 1714593600);  // 2024-05-01 20:00 UTC
  EXPECT_EQ(parsed.arguments.format, history::Format::json);
  // A date without a time means its midnight.
  EXPECT_EQ(parseArguments({"--history", "--since=2024-05-01"}).arguments.since, 1714521600);
}

// The history's file is the word after --history that is no option, or the value after "=".
TEST(Arguments, the_history_may_name_its_file_to_read_or_for_the_replay_to_fill) {
  // In --history --last 3 the next word is an option, so no file is named. After an equals sign
  // even a name that begins with a dash is a value, as -odd.sqlite is. Beside --replay the front
  // end stays the replay, on either side of --history, and the file is optional there too.
  const struct {
    Words given;
    FrontEnd frontEnd;
    std::optional<std::string> file;
  } cases[] = {
      {{"--history", "league.sqlite", "--last", "3"}, FrontEnd::history, "league.sqlite"},
      {{"--history", "--last", "3"}, FrontEnd::history, std::nullopt},
      {{"--history=-odd.sqlite"}, FrontEnd::history, "-odd.sqlite"},
      {{"--replay", "a.log", "--history", "h.sqlite", "--config", "x.ini"}, FrontEnd::replay,
       "h.sqlite"},
      {{"--history", "--replay=a.log"}, FrontEnd::replay, std::nullopt},
  };
  for (const auto& c : cases) {
    const ParsedArguments parsed = parseArguments(c.given);
    ASSERT_EQ(parsed.error, std::nullopt) << c.given[0];
    EXPECT_EQ(parsed.arguments.frontEnd, c.frontEnd);
    // Set for a replay as well, where frontEnd alone would not show that a history was asked for.
    EXPECT_TRUE(parsed.arguments.history);
    EXPECT_EQ(parsed.arguments.historyFile, c.file);
  }
  // The counterpart: a replay that does not mention --history must leave the flag off.
  EXPECT_FALSE(parseArguments({"--replay", "a.log"}).arguments.history);
}

// The option comes before the --headless it depends on, so what goes together can be judged only
// after the last word is read.
TEST(Arguments, headless_lines_may_go_without_stamps) {
  const ParsedArguments parsed = parseArguments({"--no-timestamps", "--headless"});
  ASSERT_EQ(parsed.error, std::nullopt);
  EXPECT_FALSE(parsed.arguments.timestamps);
}

TEST(Arguments, dash_h_is_help_and_help_or_version_go_with_any_mode) {
  for (const Words& given : {Words{"-h"}, Words{"--help"}, Words{"--headless", "--help"}}) {
    const ParsedArguments parsed = parseArguments(given);
    ASSERT_EQ(parsed.error, std::nullopt);
    EXPECT_TRUE(parsed.arguments.help);
  }
  // The parser only sets the flag and still accepts the other options; acting on it is left to the
  // caller.
  const ParsedArguments version = parseArguments({"--config=x.ini", "--version"});
  ASSERT_EQ(version.error, std::nullopt);
  EXPECT_TRUE(version.arguments.version);
}

}  // namespace
}  // namespace app
