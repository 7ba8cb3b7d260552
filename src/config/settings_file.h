// LoadSettings and SaveSettings: the settings file read once at start and written once at
// close. Unknown sections, keys and comments are kept; the two kinds of password are stored
// protected under the key in the key file beside the settings (settings_path.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "config/stored_settings.h"
#include "platform/secret_box.h"

namespace config {

struct LoadedSettings {
  StoredSettings settings;  // defaults for whatever the file does not hold
  // Plain-words lines for the console display, one per stored password that could not be
  // decrypted; that password is empty in memory.
  std::vector<std::string> notices;
  // "cannot read settings: PATH: REASON" when the file exists but cannot be read; the
  // settings are all defaults then, and saving over the file would lose it.
  std::optional<std::string> error;
  // The key the stored passwords were opened with. Handed back to SaveSettings, it keeps them
  // protected should the key file be removed or broken during the run.
  std::optional<platform::SecretBox> key;
};

// A missing file is no error: every value takes its default.
LoadedSettings LoadSettings(const std::string& path);

// The favourites list of this run, which is built only when its window first opens.
struct FavoritesListState {
  bool built = false;
  int selectedLine = -1;  // 0-based, -1 for none; used only when built
};

// Writes every value into the file as it is now on disk, through one atomic replace. A list
// that was never built leaves favindex as loaded. Returns "cannot write settings: PATH:
// REASON" when the file (or the key file) cannot be written; the old files are whole then.
// keyAtLoad: LoadedSettings::key, used when the key file is gone or unusable by now; a key
// file that is gone gets it back.
std::optional<std::string> SaveSettings(const std::string& path, const StoredSettings& settings,
                                        const FavoritesListState& favoritesList = {},
                                        const std::optional<platform::SecretBox>& keyAtLoad = {});

}  // namespace config
