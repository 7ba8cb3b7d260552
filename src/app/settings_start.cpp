#include "app/settings_start.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "config/settings_path.h"
#include "platform/private_file.h"

namespace app {
namespace {

bool isMissing(const std::string& path) {
  std::error_code error;
  return std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found;
}

std::string inUse(const std::string& path, const platform::FileLock& lock) {
  const std::string holder = lock.holderPid()
                                 ? "vexmoor process " + std::to_string(*lock.holderPid())
                                 : "another vexmoor process";
  return path + " is in use by " + holder +
         "; stop that one first, or give this one a settings file of its own with --config";
}

}  // namespace

StartSettings openSettings(const std::optional<std::string>& configPath,
                           config::EditedIn editedIn) {
  StartSettings start;
  start.path = configPath.value_or(config::defaultSettingsPath());
  const std::string& path = start.path;
  // A mistyped --config would otherwise run on defaults and leave a new file at the wrong path.
  if (configPath && isMissing(path)) {
    start.errors.push_back("no settings file at " + path);
    return start;
  }

  // Taken before the load: the load clears what an interrupted save left behind, which would
  // be the temporary file of a save another program is making.
  platform::makeParentDirectories(path);
  const std::string lockPath = config::lockFilePath(path);
  platform::FileLock lock = platform::FileLock::take(lockPath);
  switch (lock.status()) {
    case platform::FileLock::Status::held: start.lock = std::move(lock); break;
    case platform::FileLock::Status::heldByOther:
      start.errors.push_back(inUse(path, lock));
      return start;
    case platform::FileLock::Status::failed:
      start.notices.push_back("cannot lock " + path + ": " + lockPath + ": " + lock.reason() +
                              "; a second vexmoor on this settings file would not be stopped");
      break;
  }

  start.loaded = config::LoadSettings(path, editedIn);
  if (start.loaded.error) {
    start.errors.push_back(*start.loaded.error);
    return start;
  }
  if (!start.loaded.found) {
    start.notices.insert(
        start.notices.begin(),
        "no settings yet; starting from defaults, they will be written to " + path);
  }
  for (config::FileWarning& warning : start.loaded.warnings) {
    // Without a window nobody can mend a port before the connection needs it.
    const bool fatal = warning.unusablePort && editedIn == config::EditedIn::file;
    (fatal ? start.errors : start.notices).push_back(std::move(warning.text));
  }
  start.loaded.warnings.clear();
  return start;
}

StartSettings readSettings(const std::optional<std::string>& configPath) {
  StartSettings start;
  start.path = configPath.value_or(config::defaultSettingsPath());
  start.loaded = config::LoadSettings(start.path, config::EditedIn::file, config::Leftovers::keep);
  if (start.loaded.error) start.errors.push_back(*start.loaded.error);
  return start;
}

}  // namespace app
