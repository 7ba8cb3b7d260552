// The settings file tests' scratch folder, with a settings file and its key file in it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/settings_file.h"
#include "platform/ini_file.h"
#include "platform/testing/scratch_directory.h"

namespace config {

inline constexpr char kUndecryptableAdmin[] =
    "stored admin password cannot be decrypted (key file missing or changed); enter it again "
    "in Setup";

struct SettingsFile : testing::Test {
  platform::ScratchDirectory dir{testing::TempDir()};
  std::string path = dir.path("vexmoor.ini");
  std::string keyPath = dir.path("vexmoor.ini.key");

  LoadedSettings loadText(const std::string& text) {
    dir.writeFile("vexmoor.ini", text);
    return LoadSettings(path);
  }
  std::string saved() const { return dir.readFile("vexmoor.ini"); }
  std::optional<std::string> stored(const std::string& section, const std::string& key) const {
    return platform::IniFile::parse(saved()).value(section, key);
  }
  // Without atLoad, every value is written.
  void save(const StoredSettings& settings, const FavoritesListState& list = {},
            const SettingsAtLoad* atLoad = nullptr) {
    const SaveReport report = SaveSettings(path, settings, list, atLoad);
    ASSERT_EQ(report.error, std::nullopt);
    ASSERT_EQ(report.bothChanged, std::vector<std::string>{});
  }
};

}  // namespace config
