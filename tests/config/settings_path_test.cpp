/*
 * Checks where the settings file and its key file are placed, first from explicit arguments and
 * then from the process environment. The table cases hand both directories to settingsPathFor, so
 * they touch no environment variable. The default-path tests change XDG_CONFIG_HOME and HOME
 * through ScopedVariable, which puts the old state back when its scope ends, so one test or row
 * does not disturb the next.
 */
#include "config/settings_path.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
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

// A relative XDG value counts as unset: "cfg" with home "/home/ann" gives the path under
// /home/ann/.config. With both values empty the result starts at ".", not at the root directory.
const PathCase kPathCases[] = {
    {"xdg_set", "/cfg", "/home/ann", "/cfg/vexmoor/vexmoor.ini"},
    {"xdg_unset", "", "/home/ann", "/home/ann/.config/vexmoor/vexmoor.ini"},
    {"xdg_relative_is_ignored", "cfg", "/home/ann", "/home/ann/.config/vexmoor/vexmoor.ini"},
    {"no_home_either", "", "", "./.config/vexmoor/vexmoor.ini"},
    {"xdg_without_home", "/cfg", "", "/cfg/vexmoor/vexmoor.ini"},
};

INSTANTIATE_TEST_SUITE_P(Table, SettingsPath, testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Sets an environment variable, or unsets it for nothing, until the end of the scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied into a string before the change, because setenv and unsetenv may
    // invalidate the pointer that getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    // An empty old_ means the variable did not exist, which is not the same as existing with empty
    // text, so it is unset again.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Held as a bare pointer, so the name must outlive the object; the string literals passed here
  // do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SettingsPath, default_reads_the_environment) {
  const ScopedVariable xdg("XDG_CONFIG_HOME", "/from/env");
  EXPECT_EQ(defaultSettingsPath(), "/from/env/vexmoor/vexmoor.ini");
}

// A service started without a login environment still finds the user's own folder, and never
// the root directory's.
TEST(SettingsPath, default_without_home_uses_the_account_home_directory) {
  const passwd* account = ::getpwuid(::getuid());
  ASSERT_NE(account, nullptr);
  const std::string accountHome = account->pw_dir;
  // The expected paths below are built from this directory, so an account entry without an
  // absolute path ends the test here.
  ASSERT_TRUE(accountHome.starts_with('/')) << accountHome;
  const struct {
    const char* name;
    std::optional<std::string> home;
    std::string expected;
  } cases[] = {
      {"home_set", "/home/ann", "/home/ann/.config/vexmoor/vexmoor.ini"},
      {"home_unset", std::nullopt, accountHome + "/.config/vexmoor/vexmoor.ini"},
      {"home_empty", "", accountHome + "/.config/vexmoor/vexmoor.ini"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // With XDG_CONFIG_HOME out of the way, HOME alone decides the row, whatever the machine
    // running the test has set.
    const ScopedVariable xdg("XDG_CONFIG_HOME", std::nullopt);
    const ScopedVariable home("HOME", row.home);
    EXPECT_EQ(defaultSettingsPath(), row.expected);
  }
}

TEST(SettingsPath, key_file_sits_beside_the_settings) {
  EXPECT_EQ(keyFilePath("/cfg/vexmoor/vexmoor.ini"), "/cfg/vexmoor/vexmoor.ini.key");
}

}  // namespace
}  // namespace config
