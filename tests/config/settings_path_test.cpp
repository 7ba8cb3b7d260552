#include "config/settings_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace config {
namespace {

struct PathCase {
  const char* name;
  std::string xdgConfigHome;
  std::string home;
  std::string expected;
};

class SettingsPath : public testing::TestWithParam<PathCase> {};

TEST_P(SettingsPath, follows_xdg_config_home) {
  EXPECT_EQ(settingsPathFor(GetParam().xdgConfigHome, GetParam().home), GetParam().expected);
}

const PathCase kPathCases[] = {
    {"xdg_set", "/cfg", "/home/ann", "/cfg/vexmoor/vexmoor.ini"},
    {"xdg_unset", "", "/home/ann", "/home/ann/.config/vexmoor/vexmoor.ini"},
    {"xdg_relative_is_ignored", "cfg", "/home/ann", "/home/ann/.config/vexmoor/vexmoor.ini"},
};

INSTANTIATE_TEST_SUITE_P(Table, SettingsPath, testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsPath, default_reads_the_environment) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", "/from/env", 1);
  EXPECT_EQ(defaultSettingsPath(), "/from/env/vexmoor/vexmoor.ini");
  if (old) {
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

TEST(SettingsPath, key_file_sits_beside_the_settings) {
  EXPECT_EQ(keyFilePath("/cfg/vexmoor/vexmoor.ini"), "/cfg/vexmoor/vexmoor.ini.key");
}

}  // namespace
}  // namespace config
