#include "config/settings_file.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

#include "config/settings_keys.h"
#include "config/settings_path.h"
#include "platform/ini_file.h"
#include "platform/private_file.h"
#include "platform/secret_box.h"
#include "platform/url_password.h"
#include "platform/whole_number.h"

namespace config {
namespace {

using platform::IniFile;
using platform::SecretBox;
using namespace keys;

const char* flagText(bool set) {
  return set ? "true" : "false";
}

// A whole number, or the key's default when the text is not one.
int readNumber(const IniFile& file, std::string_view section, std::string_view key,
               int defaultValue) {
  return platform::parseWholeNumber(file.readText(section, key, std::to_string(defaultValue)))
      .value_or(defaultValue);
}

// Opens protected passwords with the key from the key file, when it held a usable one.
class PasswordReader {
 public:
  explicit PasswordReader(std::optional<SecretBox> box) : box_(std::move(box)) {}

  struct Password {
    std::string plain;
    std::string unreadable;  // the stored text, when it is protected and cannot be opened
  };

  Password read(const IniFile& file, std::string_view section, std::string_view key) const {
    std::string stored = file.value(section, key).value_or("");
    if (!SecretBox::isProtected(stored)) {
      if (stored.size() > IniFile::kValueLimit) stored.resize(IniFile::kValueLimit);
      return {std::move(stored), {}};
    }
    if (box_) {
      if (auto plain = box_->unprotect(stored)) return {std::move(*plain), {}};
    }
    return {{}, std::move(stored)};
  }

  // A URL with its protected password opened; one that cannot be opened stays protected,
  // and so is saved back as it was. Read whole, as a password is: protecting a long password
  // makes it longer than the value limit, and a cut one could not be opened.
  Password readUrl(const IniFile& file, std::string_view section, std::string_view key) const {
    std::string url = file.value(section, key).value_or("");
    const std::optional<platform::UrlPart> part = platform::findUrlPassword(url);
    const std::string_view stored =
        part ? std::string_view(url).substr(part->begin, part->size) : std::string_view();
    if (!SecretBox::isProtected(stored)) {
      if (url.size() > IniFile::kValueLimit) url.resize(IniFile::kValueLimit);
      return {std::move(url), {}};
    }
    if (box_) {
      if (auto plain = box_->unprotect(stored)) {
        return {platform::withUrlPassword(url, *part, *plain), {}};
      }
    }
    return {url, url};
  }

 private:
  std::optional<SecretBox> box_;
};

bool isUnusable(const platform::KeyFileRead& key) {
  return key.status == platform::KeyFileRead::Status::notAKey ||
         key.status == platform::KeyFileRead::Status::unreadable;
}

constexpr std::string_view kUndecryptable = "cannot be decrypted (key file missing or changed)";

// Where to enter a password again: in the window program's own place for it, or under its
// key in the settings file.
std::string enterAgain(EditedIn editedIn, std::string_view windowPlace, std::string_view key,
                       std::string_view section, const std::string& path) {
  if (editedIn == EditedIn::setup) return "enter it again " + std::string(windowPlace);
  std::string where = "enter it again as " + std::string(key) + "=";
  if (section != kData) where += " under [" + std::string(section) + "]";
  return where + " in " + path;
}

// keyUnusable: the key file's own notice stands for those of the passwords it cannot open.
void readSettings(const IniFile& file, const PasswordReader& passwords, bool keyUnusable,
                  const std::string& path, LoadedSettings& loaded) {
  StoredSettings& settings = loaded.settings;
  AppSettings& data = settings.data;

  LoadWindowPlacement(file, kPlacementSection, kPlacementKey, settings.mainWindow);

  for (const TextKey& text : kConnectionKeys) {
    data.*text.field = file.readText(kData, text.key, data.*text.field);
  }
  for (const PasswordKey& key : kPasswords) {
    PasswordReader::Password password = passwords.read(file, kData, key.key);
    data.*key.plain = std::move(password.plain);
    settings.*key.unreadable = std::move(password.unreadable);
    if ((settings.*key.unreadable).empty() || keyUnusable) continue;
    loaded.notices.push_back("stored " + std::string(key.what) + " " + std::string(kUndecryptable) +
                             "; " + enterAgain(loaded.editedIn, "in Setup", key.key, kData, path));
  }
  for (const TextKey& text : kTimingKeys) {
    data.*text.field = file.readText(kData, text.key, data.*text.field);
  }
  data.ircsasluser = file.readText(kData, "ircsasluser", data.ircsasluser);
  data.historyfile = file.readText(kData, "historyfile", data.historyfile);
  const PasswordReader::Password historyUrl = passwords.readUrl(file, kData, "historyurl");
  data.historyurl = historyUrl.plain;
  if (!historyUrl.unreadable.empty() && !keyUnusable) {
    // The window program has no place for it: it is mended in the file.
    loaded.notices.push_back("stored password of historyurl " + std::string(kUndecryptable) + "; " +
                             enterAgain(EditedIn::file, {}, "historyurl", kData, path));
  }

  const int count = std::clamp(readNumber(file, kFavorites, kFavoritesCount, 0), 0, kMaxFavorites);
  data.rconcmd = file.readText(kData, "rconcmd", data.rconcmd);
  const std::string favindex = file.readText(kData, "favindex", data.favindex);
  if (platform::parseWholeNumber(favindex)) data.favindex = favindex;
  for (int n = 1; n <= count; ++n) {
    const std::string section = favoriteSection(n);
    FavoritesRecord favorite;
    favorite.name = file.readText(section, "name", "unnamed");
    favorite.ip = file.readText(section, "ip", "127.0.0.1");
    favorite.port = file.readText(section, "port", "27015");
    PasswordReader::Password rcon = passwords.read(file, section, "rcon");
    favorite.rcon = std::move(rcon.plain);
    favorite.unreadableRcon = std::move(rcon.unreadable);
    if (!favorite.unreadableRcon.empty() && !keyUnusable) {
      loaded.notices.push_back(
          "stored admin password of favourite " + std::to_string(n) + " (" + favorite.name + ") " +
          std::string(kUndecryptable) + "; " +
          enterAgain(loaded.editedIn, "with Edit in Favorites", "rcon", section, path));
    }
    settings.favorites.push_back(std::move(favorite));
  }

  auto readWidths = [&](const GridSection& grid, std::vector<int>& widths, const auto& suffixes) {
    for (std::size_t column = 0; column < suffixes.size(); ++column) {
      widths[column] =
          readNumber(file, grid.section, std::string(grid.prefix) + std::string(suffixes[column]),
                     widths[column]);
    }
  };
  readWidths(kGridBlue, settings.gridBlue, kTeamColumnSuffixes);
  readWidths(kGridRed, settings.gridRed, kTeamColumnSuffixes);
  readWidths(kGridNoTeam, settings.gridNoTeam, kNoTeamColumnSuffixes);

  for (const FlagKey& flag : kFlags) {
    // Anything but the exact text "false" counts as set.
    data.*flag.field = file.readText(kData, flag.key, flagText(data.*flag.field)) != "false";
  }

  for (const WindowSection& window : kWindows) {
    WindowGeometry& geometry = settings.*window.field;
    geometry.left = readNumber(file, window.section, "left", geometry.left);
    geometry.top = readNumber(file, window.section, "top", geometry.top);
    if (window.field == &StoredSettings::winSetup) continue;  // the dialog keeps its own size
    geometry.height = readNumber(file, window.section, "height", geometry.height);
    geometry.width = readNumber(file, window.section, "width", geometry.width);
  }

  // The local address list is filled later from this text and autoresolve.
  data.myip = file.readText(kData, "myip", data.myip);
}

// The key for protecting: the one in the key file, or when there is none the key of the load
// (or a new one), written there. A key file that is there but cannot be used is never
// replaced: the passwords it protects would be lost for good. The key of the load protects
// then, so that passwords opened at the start are not written in the clear; without one,
// nothing is protected.
std::optional<std::string> keyForSaving(const std::string& keyPath,
                                        const std::optional<SecretBox>& keyAtLoad,
                                        std::optional<SecretBox>& box) {
  platform::KeyFileRead key = platform::readKeyFile(keyPath);
  switch (key.status) {
    case platform::KeyFileRead::Status::loaded: box = std::move(key.box); return std::nullopt;
    case platform::KeyFileRead::Status::unreadable:
    case platform::KeyFileRead::Status::notAKey: box = keyAtLoad; return std::nullopt;
    case platform::KeyFileRead::Status::missing: break;
  }
  box = keyAtLoad ? *keyAtLoad : SecretBox::generate();
  return platform::writeKeyFile(keyPath, *box);
}

// One value as the save stores it. compared tells whether the program changed the value
// during the run: the stored text itself, but a password's plain text, since no two
// protections of one password are alike.
struct SavedValue {
  std::string section;
  std::string key;
  std::string stored;
  std::string compared;
  bool password = false;
};

// The values of one set of settings in the order of saving. Without a box the passwords are
// compared only, never stored (the values of the load are seen so).
class SavedValues {
 public:
  explicit SavedValues(const std::optional<SecretBox>* box) : box_(box) {}

  void text(std::string_view section, std::string_view key, std::string value) {
    std::string compared = value;
    values.push_back(
        {std::string(section), std::string(key), std::move(value), std::move(compared), false});
  }
  // An empty password is stored empty; one that could not be opened stays as it was stored;
  // without a usable key, one in the clear is stored as it was typed.
  void password(std::string_view section, std::string_view key, const std::string& plain,
                const std::string& unreadable) {
    std::string stored = unreadable;
    if (!plain.empty() && box_) stored = *box_ ? (*box_)->protect(plain) : plain;
    values.push_back({std::string(section), std::string(key), std::move(stored),
                      plain + '\0' + unreadable, true});
  }
  // A URL with the password it holds protected as a password is; the rest stays readable. A
  // password that could not be opened is still protected, and stays as it was stored.
  void url(std::string_view section, std::string_view key, const std::string& plain) {
    std::string stored = plain;
    const std::optional<platform::UrlPart> part = platform::findUrlPassword(plain);
    if (box_ && *box_ && part && part->size > 0) {
      const std::string_view password = std::string_view(plain).substr(part->begin, part->size);
      if (!SecretBox::isProtected(password)) {
        stored = platform::withUrlPassword(plain, *part, (*box_)->protect(password));
      }
    }
    // Compared as a password is: the same text typed into the file is the same edit.
    values.push_back(
        {std::string(section), std::string(key), std::move(stored), plain + '\0', true});
  }

  std::vector<SavedValue> values;

 private:
  const std::optional<SecretBox>* box_;
};

void collectValues(SavedValues& out, const StoredSettings& settings,
                   const FavoritesListState& favoritesList) {
  const AppSettings& data = settings.data;
  out.text(kPlacementSection, kPlacementKey, composeWindowPlacement(settings.mainWindow));

  const auto password = [&](std::string_view key) {
    for (const PasswordKey& entry : kPasswords) {
      if (entry.key == key) out.password(kData, key, data.*entry.plain, settings.*entry.unreadable);
    }
  };
  for (const TextKey& text : kConnectionKeys) out.text(kData, text.key, data.*text.field);
  password("rconpassword");
  out.text(kData, "rconcmd", data.rconcmd);
  out.text(kData, "myip", data.myip);
  for (const TextKey& text : kTimingKeys) out.text(kData, text.key, data.*text.field);
  out.text(kData, "ircsasluser", data.ircsasluser);
  password("ircsaslpassword");
  password("channelkey");
  out.text(kData, "historyfile", data.historyfile);
  out.url(kData, "historyurl", data.historyurl);
  // A list that was never built has no selection of its own: the loaded one stays.
  out.text(kData, "favindex",
           favoritesList.built ? std::to_string(favoritesList.selectedLine) : data.favindex);

  const int count = static_cast<int>(settings.favorites.size());
  out.text(kFavorites, kFavoritesCount, std::to_string(count));
  for (int n = 1; n <= count; ++n) {
    const FavoritesRecord& favorite = settings.favorites[n - 1];
    const std::string section = favoriteSection(n);
    out.text(section, "name", favorite.name);
    out.text(section, "ip", favorite.ip);
    out.text(section, "port", favorite.port);
    out.password(section, "rcon", favorite.rcon, favorite.unreadableRcon);
  }

  auto writeWidths = [&](const GridSection& grid, const std::vector<int>& widths,
                         const std::vector<int>& defaults) {
    for (std::size_t column = 0; column < kTeamColumnSuffixes.size(); ++column) {
      const int width = column < widths.size() ? widths[column] : defaults[column];
      out.text(grid.section, std::string(grid.prefix) + std::string(kTeamColumnSuffixes[column]),
               std::to_string(width));
    }
  };
  writeWidths(kGridBlue, settings.gridBlue, defaultTeamGridWidths());
  writeWidths(kGridRed, settings.gridRed, defaultTeamGridWidths());

  for (const WindowSection& window : kWindows) {
    const WindowGeometry& geometry = settings.*window.field;
    // A child window dragged past the top or left edge is stored at the edge.
    out.text(window.section, "left", std::to_string(std::max(geometry.left, 0)));
    out.text(window.section, "top", std::to_string(std::max(geometry.top, 0)));
    out.text(window.section, "height", std::to_string(geometry.height));
    out.text(window.section, "width", std::to_string(geometry.width));
  }

  for (const FlagKey& flag : kFlags) out.text(kData, flag.key, flagText(data.*flag.field));
}

// Puts the run's values into the file as it is now. Per key, against the load: one the program
// did not change keeps what the file holds now, and is written only where the file lacked it
// then and lacks it now (a password is protected afresh unless edited by hand); one the program
// changed is written, and named in bothChanged when an edit changed the file's value too.
void mergeValues(IniFile& file, const std::vector<SavedValue>& values, const SettingsAtLoad* atLoad,
                 const std::string& path, std::vector<std::string>& bothChanged) {
  std::map<std::pair<std::string, std::string>, std::string> loadedValues;
  if (atLoad) {
    SavedValues loaded(nullptr);
    collectValues(loaded, atLoad->settings, {});  // no list is built at the load
    for (SavedValue& value : loaded.values) {
      loadedValues.emplace(std::pair(value.section, value.key), std::move(value.compared));
    }
  }
  for (const SavedValue& value : values) {
    if (!atLoad) {
      file.writeText(value.section, value.key, value.stored);
      continue;
    }
    const auto loaded = loadedValues.find({value.section, value.key});
    const bool programChanged = loaded == loadedValues.end() || loaded->second != value.compared;
    const std::optional<std::string> now = file.value(value.section, value.key);
    const bool fileChanged = atLoad->file.value(value.section, value.key) != now;
    if (!programChanged) {
      if (!fileChanged && (!now || value.password)) {
        file.writeText(value.section, value.key, value.stored);
      }
      continue;
    }
    file.writeText(value.section, value.key, value.stored);
    const bool sameAsTheEdit = now && (*now == value.stored || *now + '\0' == value.compared);
    if (fileChanged && !sameAsTheEdit) {
      bothChanged.push_back(path + ":" +
                            std::to_string(file.lineNumber(value.section, value.key).value_or(0)) +
                            ": " + value.key + "= in [" + value.section +
                            "] was changed both in the file and by the program during the run; "
                            "the program's value was saved");
    }
  }
}

// Sections of an earlier, longer list stay, but without the password of a deleted entry.
void clearPasswordsPastTheList(IniFile& file) {
  const int count = std::clamp(
      platform::parseWholeNumber(file.readText(kFavorites, kFavoritesCount, "0")).value_or(0), 0,
      kMaxFavorites);
  for (const std::string& section : file.sectionNames()) {
    const std::optional<int> n = favoriteNumber(section);
    if (!n || *n <= count) continue;
    if (!file.value(section, "rcon").value_or("").empty()) file.writeText(section, "rcon", "");
  }
}

bool needsKey(const StoredSettings& settings) {
  const AppSettings& data = settings.data;
  if (std::any_of(kPasswords.begin(), kPasswords.end(),
                  [&](const PasswordKey& key) { return !(data.*key.plain).empty(); })) {
    return true;
  }
  if (const auto part = platform::findUrlPassword(data.historyurl)) {
    if (part->size > 0) return true;
  }
  return std::any_of(settings.favorites.begin(), settings.favorites.end(),
                     [](const FavoritesRecord& favorite) { return !favorite.rcon.empty(); });
}

std::string writeError(const std::string& path, const std::string& reason) {
  return "cannot write settings: " + path + ": " + reason;
}

}  // namespace

const std::vector<int>& defaultTeamGridWidths() {
  static const std::vector<int> widths = {97, 23, 23, 23, 16, 16, 16, 16, 16, 16,
                                          16, 16, 16, 16, 16, 16, 16, 95, 74, 74};
  return widths;
}

const std::vector<int>& defaultNoTeamGridWidths() {
  static const std::vector<int> widths = {97, 95, 74, 74};
  return widths;
}

LoadedSettings LoadSettings(const std::string& path, EditedIn editedIn, Leftovers leftovers) {
  LoadedSettings loaded;
  loaded.editedIn = editedIn;
  // What a save cut short by a kill left behind; the files it meant to replace are whole.
  if (leftovers == Leftovers::remove) {
    platform::removeLeftoverTemporaries(path);
    platform::removeLeftoverTemporaries(keyFilePath(path));
  }
  const platform::FileRead read = platform::readWholeFile(path);
  if (read.status == platform::FileRead::Status::failed) {
    loaded.error = "cannot read settings: " + path + ": " + read.reason;
    return loaded;
  }
  loaded.found = read.status == platform::FileRead::Status::read;
  IniFile file = IniFile::parse(read.bytes);
  const std::string keyPath = keyFilePath(path);
  platform::KeyFileRead key = platform::readKeyFile(keyPath);
  if (key.madePrivate) {
    loaded.notices.push_back("key file " + keyPath +
                             " was open to other users; its mode is now 0600");
  }
  const bool keyUnusable = isUnusable(key);
  if (keyUnusable) {
    loaded.notices.push_back(
        "key file " + keyPath + " cannot be used (" + key.reason +
        "); it is left as it is and must be mended. Until then stored passwords cannot be "
        "opened and are saved back unchanged, and passwords in the clear are saved unprotected");
  }
  loaded.atLoad.key = key.box;
  readSettings(file, PasswordReader(std::move(key.box)), keyUnusable, path, loaded);
  loaded.warnings = checkSettingsFile(file, path);
  loaded.atLoad.file = std::move(file);
  loaded.atLoad.settings = loaded.settings;
  return loaded;
}

SaveReport SaveSettings(const std::string& path, const StoredSettings& settings,
                        const FavoritesListState& favoritesList, const SettingsAtLoad* atLoad) {
  SaveReport report;
  // The file as it is now, so that what was edited by hand during the run is kept too.
  const platform::FileRead read = platform::readWholeFile(path);
  if (read.status == platform::FileRead::Status::failed) {
    report.error = writeError(path, read.reason);
    return report;
  }
  IniFile file = IniFile::parse(read.bytes);

  std::optional<SecretBox> box;
  if (needsKey(settings)) {
    const std::string keyPath = keyFilePath(path);
    const std::optional<SecretBox> noKey;
    if (auto reason = keyForSaving(keyPath, atLoad ? atLoad->key : noKey, box)) {
      report.error = writeError(keyPath, *reason);
      return report;
    }
  }
  SavedValues values(&box);
  collectValues(values, settings, favoritesList);
  mergeValues(file, values.values, atLoad, path, report.bothChanged);
  clearPasswordsPastTheList(file);
  if (auto reason = platform::writePrivateFile(path, file.text())) {
    report.error = writeError(path, *reason);
    report.bothChanged.clear();
  }
  return report;
}

}  // namespace config
