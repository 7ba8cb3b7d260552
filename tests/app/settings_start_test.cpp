#include "app/settings_start.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/scratch_directory.h"

namespace app {
namespace {

using Lines = std::vector<std::string>;
using config::EditedIn;

struct SettingsStart : testing::Test {
  platform::ScratchDirectory scratch{testing::TempDir()};
  std::string path = scratch.path("vexmoor.ini");
};

TEST_F(SettingsStart, a_file_named_by_config_must_be_there) {
  const StartSettings start = openSettings(path, EditedIn::file);
  EXPECT_EQ(start.errors, Lines{"no settings file at " + path});
  EXPECT_EQ(scratch.listing(), "");  // nothing made at the mistyped path
}

TEST_F(SettingsStart, the_default_file_missing_is_the_first_run) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("XDG_CONFIG_HOME", scratch.path().c_str(), 1);
  const StartSettings start = openSettings(std::nullopt, EditedIn::file);
  saved ? ::setenv("XDG_CONFIG_HOME", saved->c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");

  const std::string defaultPath = scratch.path("vexmoor/vexmoor.ini");
  EXPECT_EQ(start.path, defaultPath);
  EXPECT_EQ(start.errors, Lines{});
  EXPECT_EQ(start.notices, Lines{"no settings yet; starting from defaults, they will be written "
                                 "to " +
                                 defaultPath});
  EXPECT_EQ(start.loaded.settings, config::StoredSettings{});
}

TEST_F(SettingsStart, warnings_come_in_the_order_of_the_lines) {
  scratch.writeFile("vexmoor.ini", "[dat]\n[data]\nrcon_password=x\nsounds=False\nminutes=soon\n");
  const StartSettings start = openSettings(path, EditedIn::file);
  EXPECT_EQ(start.errors, Lines{});
  EXPECT_EQ(start.notices,
            (Lines{path + ":1: unknown section [dat]; its keys are not read; did you mean [data]?",
                   path + ":3: unknown key rcon_password= in [data]; it is not read; did you mean "
                          "rconpassword=?",
                   path + ":4: sounds=False is neither true nor false; it counts as true",
                   path + ":5: minutes=soon is not a whole number"}));
  EXPECT_TRUE(start.loaded.warnings.empty());  // handed on as notices
}

// Without a window nobody can mend the port before the connection needs it; the window
// program says it and starts, since Setup can mend it.
TEST_F(SettingsStart, a_port_that_is_none_stops_only_the_headless_mode) {
  scratch.writeFile("vexmoor.ini", "[data]\nrconport=twenty\n");
  const std::string warning = path + ":2: rconport=twenty is not a port number from 1 to 65535";
  {
    const StartSettings headless = openSettings(path, EditedIn::file);
    EXPECT_EQ(headless.errors, Lines{warning});
    EXPECT_EQ(headless.notices, Lines{});
  }

  const StartSettings window = openSettings(path, EditedIn::setup);
  EXPECT_EQ(window.errors, Lines{});
  EXPECT_EQ(window.notices, Lines{warning});
}

TEST_F(SettingsStart, a_second_program_on_the_file_is_refused_naming_the_first) {
  scratch.writeFile("vexmoor.ini", "[data]\n");
  const StartSettings first = openSettings(path, EditedIn::file);
  ASSERT_EQ(first.errors, Lines{});
  ASSERT_TRUE(first.lock);
  EXPECT_EQ(scratch.readFile("vexmoor.ini.lock"), std::to_string(::getpid()) + "\n");

  const StartSettings second = openSettings(path, EditedIn::setup);
  EXPECT_EQ(second.errors,
            Lines{path + " is in use by vexmoor process " + std::to_string(::getpid()) +
                  "; stop that one first, or give this one a settings file of its own with "
                  "--config"});
}

// The replay and the history read the settings of a program that runs on them, and may be
// saving: neither the lock nor the temporary file of that save stops or loses anything.
TEST_F(SettingsStart, a_reader_runs_beside_the_program_and_leaves_its_save_alone) {
  scratch.writeFile("vexmoor.ini", "[data]\nnick=Running\n");
  const StartSettings running = openSettings(path, EditedIn::file);
  ASSERT_TRUE(running.lock);
  scratch.writeFile("vexmoor.ini.tmp-Ab12Cd", "[data]\nnick=Being");

  const StartSettings reader = readSettings(path);
  EXPECT_EQ(reader.errors, Lines{});
  EXPECT_FALSE(reader.lock);
  EXPECT_EQ(reader.loaded.settings.data.nick, "Running");
  EXPECT_EQ(scratch.listing(), "vexmoor.ini\nvexmoor.ini.lock\nvexmoor.ini.tmp-Ab12Cd\n");
  EXPECT_EQ(readSettings(scratch.path("none/vexmoor.ini")).errors, Lines{});  // defaults
}

TEST_F(SettingsStart, the_lock_goes_with_the_program_that_held_it) {
  scratch.writeFile("vexmoor.ini", "[data]\n");
  { const StartSettings first = openSettings(path, EditedIn::file); }
  EXPECT_EQ(scratch.listing(), "vexmoor.ini\n");
  EXPECT_EQ(openSettings(path, EditedIn::file).errors, Lines{});
}

TEST_F(SettingsStart, an_unreadable_file_is_an_error) {
  scratch.writeFile("vexmoor.ini", "");
  ASSERT_EQ(::unlink(path.c_str()), 0);
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  EXPECT_EQ(openSettings(path, EditedIn::setup).errors,
            Lines{"cannot read settings: " + path + ": Is a directory"});
}

}  // namespace
}  // namespace app
