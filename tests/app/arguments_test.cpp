#include "app/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace app {
namespace {

using Words = std::vector<std::string_view>;

struct ErrorCase {
  const char* name;
  Words given;
  std::string error;
};

class ArgumentsError : public testing::TestWithParam<ErrorCase> {};

TEST_P(ArgumentsError, is_said_in_plain_words) {
  const ParsedArguments parsed = parseArguments(GetParam().given);
  EXPECT_EQ(parsed.error, GetParam().error);
}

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
};

INSTANTIATE_TEST_SUITE_P(Table, ArgumentsError, testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Arguments, none_is_the_window_program_on_the_default_settings) {
  const ParsedArguments parsed = parseArguments({});
  ASSERT_EQ(parsed.error, std::nullopt);
  EXPECT_EQ(parsed.arguments.frontEnd, FrontEnd::window);
  EXPECT_EQ(parsed.arguments.configPath, std::nullopt);
  EXPECT_FALSE(parsed.arguments.help || parsed.arguments.version);
}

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
  EXPECT_EQ(parsed.arguments.stepMs, 0);
  EXPECT_TRUE(parsed.arguments.grids);
}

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
  const ParsedArguments version = parseArguments({"--config=x.ini", "--version"});
  ASSERT_EQ(version.error, std::nullopt);
  EXPECT_TRUE(version.arguments.version);
}

}  // namespace
}  // namespace app
