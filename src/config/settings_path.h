// Where the settings file and its key file live.
#pragma once

#include <string>
#include <string_view>

namespace config {

// $XDG_CONFIG_HOME/vexmoor/vexmoor.ini, or ~/.config/vexmoor/vexmoor.ini when that variable is
// unset, empty or not an absolute path. With HOME unset or empty, ~ is the home directory of the
// user's account.
std::string defaultSettingsPath();
// The same rule on given values of XDG_CONFIG_HOME and the home directory; with no home either,
// ./.config/vexmoor/vexmoor.ini below the working directory.
std::string settingsPathFor(std::string_view xdgConfigHome, std::string_view home);

// The key that protects the stored passwords: the settings file's path with ".key" added.
std::string keyFilePath(const std::string& settingsPath);
// The lock that keeps a second program off the settings file: its path with ".lock" added.
std::string lockFilePath(const std::string& settingsPath);
// A file of the given name in the settings file's folder (the name alone when the path names
// no folder).
std::string fileBesideSettings(const std::string& settingsPath, std::string_view name);

}  // namespace config
