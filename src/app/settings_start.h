// The settings file at start, for the window program and the headless mode alike: locked
// against a second program on it, loaded and checked. What goes wrong is said in lines for
// the user; the front end prints them or shows them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "config/settings_file.h"
#include "platform/file_lock.h"

namespace app {

struct StartSettings {
  std::string path;
  config::LoadedSettings loaded;
  // Held for the whole run; the save at the end runs under it.
  std::optional<platform::FileLock> lock;
  // Lines for the user as the program starts: the first run, each warning about the file, a
  // lock that could not be taken.
  std::vector<std::string> notices;
  // Why the program must not start (exit code 2), when it must not.
  std::vector<std::string> errors;
};

// configPath: --config, else the default path. A file named by --config must be there; the
// headless mode (editedIn file) must have ports it can connect to.
StartSettings openSettings(const std::optional<std::string>& configPath, config::EditedIn editedIn);

// The settings for a front end that only reads them and never saves (the replay, the
// history): no lock, so that it runs beside the program that holds it, and no file of that
// program's save touched. A file that cannot be read is an error; the warnings are left out.
StartSettings readSettings(const std::optional<std::string>& configPath);

}  // namespace app
