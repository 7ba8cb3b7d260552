/*
 * Builds paths by string work alone, creating no file or folder. defaultSettingsPath gathers the
 * environment and hands it to settingsPathFor, and the other functions derive neighbouring names
 * from the path they are given.
 */
#include "config/settings_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace config {
namespace {

// Constructing a string_view from a null pointer is undefined, so an unset variable becomes an
// empty view.
std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

}  // namespace

std::string settingsPathFor(std::string_view xdgConfigHome, std::string_view home) {
  std::string directory;
  if (xdgConfigHome.starts_with('/')) {
    directory = xdgConfigHome;
  } else if (!home.empty()) {
    directory = std::string(home) + "/.config";
  } else {
    directory = "./.config";  // no home at all: the working directory, not the root's /.config
  }
  return directory + "/vexmoor/vexmoor.ini";
}

std::string defaultSettingsPath() {
  std::string_view home = environment("HOME");
  if (home.empty()) {
    const passwd* user = ::getpwuid(::getuid());
    // The view points into storage that getpwuid may reuse, so it must be used before another
    // account lookup.
    if (user && user->pw_dir) home = user->pw_dir;
  }
  return settingsPathFor(environment("XDG_CONFIG_HOME"), home);
}

std::string keyFilePath(const std::string& settingsPath) {
  return settingsPath + ".key";
}

std::string lockFilePath(const std::string& settingsPath) {
  return settingsPath + ".lock";
}

// Keeping slash + 1 characters retains the separator: "/a/b.ini" with "x.log" gives "/a/x.log".
std::string fileBesideSettings(const std::string& settingsPath, std::string_view name) {
  const std::size_t slash = settingsPath.find_last_of('/');
  if (slash == std::string::npos) return std::string(name);
  return settingsPath.substr(0, slash + 1).append(name);
}

}  // namespace config
