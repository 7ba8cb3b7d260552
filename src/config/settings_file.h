// LoadSettings and SaveSettings: the settings file read once at start and written once at
// close. Unknown sections, keys and comments are kept; the kinds of password are stored
// protected under the key in the key file beside the settings (settings_path.h). The save
// merges the run's changes into the file as it is by then, so that edits made by hand during
// the run are kept.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "config/settings_check.h"
#include "config/stored_settings.h"
#include "platform/ini_file.h"
#include "platform/secret_box.h"

namespace config {

// Where the user changes a setting: in the window program's Setup dialog, or in the settings
// file itself when no window runs. The texts that ask for a change say where.
enum class EditedIn { setup, file };

// What this run read from the settings file: the save tells the program's changes from those
// made in the file against it.
struct SettingsAtLoad {
  platform::IniFile file;   // the text as read; empty when there was no file
  StoredSettings settings;  // the values taken from it
  // The key the stored passwords were opened with. It keeps them protected should the key
  // file be removed or broken during the run.
  std::optional<platform::SecretBox> key;
};

struct LoadedSettings {
  StoredSettings settings;  // defaults for whatever the file does not hold
  bool found = false;       // there was a file
  // Plain-words lines for the console display: a key file that was open to others or cannot
  // be used, and each stored password that could not be decrypted (empty in memory then).
  std::vector<std::string> notices;
  // The lines of the file that do not do what they seem to.
  std::vector<FileWarning> warnings;
  // "cannot read settings: PATH: REASON" when the file exists but cannot be read; the
  // settings are all defaults then, and saving over the file would lose it.
  std::optional<std::string> error;
  EditedIn editedIn = EditedIn::setup;  // as given to LoadSettings
  SettingsAtLoad atLoad;
};

// What a save cut short left beside the files is removed by a program that holds the lock on
// them; one that only reads them, beside a program that may be saving, leaves it.
enum class Leftovers { remove, keep };

// A missing file is no error: every value takes its default.
LoadedSettings LoadSettings(const std::string& path, EditedIn editedIn = EditedIn::setup,
                            Leftovers leftovers = Leftovers::remove);

// The favourites list of this run, which is built only when its window first opens.
struct FavoritesListState {
  bool built = false;
  int selectedLine = -1;  // 0-based, -1 for none; used only when built
};

struct SaveReport {
  // "cannot write settings: PATH: REASON" when the file (or the key file) cannot be written;
  // the old files are whole then.
  std::optional<std::string> error;
  // "PATH:LINE: channel= in [data] was changed ...": one line for each key that both the
  // program and an edit of the file changed during the run; the program's value was saved.
  std::vector<std::string> bothChanged;
};

// Writes the values into the file as it is now on disk, through one atomic replace. With
// atLoad, a value the program did not change keeps the text the file has now, as typed (a
// key the file lacked then and lacks now is written); without, every value is written. A list
// that was never built leaves favindex as loaded.
SaveReport SaveSettings(const std::string& path, const StoredSettings& settings,
                        const FavoritesListState& favoritesList = {},
                        const SettingsAtLoad* atLoad = nullptr);

}  // namespace config
