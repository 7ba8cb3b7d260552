#include "config/settings_file.h"

#include <algorithm>
#include <array>
#include <string_view>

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

constexpr std::string_view kData = "data";
constexpr std::string_view kPlacementSection = "Windows";
constexpr std::string_view kPlacementKey = "MainForm";
constexpr int kMaxFavorites = 100;

constexpr std::array<std::string_view, 20> kTeamColumnSuffixes = {
    "name", "tot", "off", "def", "c",  "k",  "tu", "d",  "tk",  "sk",
    "ea",   "ck",  "fr",  "fd",  "gd", "gr", "gk", "ip", "cid", "pid"};
constexpr std::array<std::string_view, 4> kNoTeamColumnSuffixes = {"name", "ip", "cid", "pid"};

struct TextKey {
  std::string_view key;
  std::string AppSettings::*field;
};

// The [data] texts before and after the admin password, in the order of loading.
constexpr std::array<TextKey, 7> kConnectionKeys = {{
    {"ircserver", &AppSettings::ircserver},
    {"ircserverport", &AppSettings::ircserverport},
    {"nick", &AppSettings::nick},
    {"altnick", &AppSettings::altnick},
    {"channel", &AppSettings::channel},
    {"server", &AppSettings::server},
    {"rconport", &AppSettings::rconport},
}};
constexpr std::array<TextKey, 7> kTimingKeys = {{
    {"reconnectdelay", &AppSettings::reconnectdelay},
    {"t2reconnectdelay", &AppSettings::t2reconnectdelay},
    {"autojoindelay", &AppSettings::autojoindelay},
    {"minchars", &AppSettings::minchars},
    {"minutes", &AppSettings::minutes},
    {"floodburst", &AppSettings::floodburst},
    {"floodinterval", &AppSettings::floodinterval},
}};

struct FlagKey {
  std::string_view key;
  bool AppSettings::*field;
};

constexpr std::array<FlagKey, 22> kFlags = {{
    {"autoresolve", &AppSettings::autoresolve},
    {"ircreconnect", &AppSettings::ircreconnect},
    {"t2reconnect", &AppSettings::t2reconnect},
    {"autojoin", &AppSettings::autojoin},
    {"enemykills", &AppSettings::enemykills},
    {"teamkills", &AppSettings::teamkills},
    {"selfkills", &AppSettings::selfkills},
    {"envkills", &AppSettings::envkills},
    {"teamchanges", &AppSettings::teamchanges},
    {"generator", &AppSettings::generator},
    {"flagmessages", &AppSettings::flagmessages},
    {"publicchatter", &AppSettings::publicchatter},
    {"teamchatter", &AppSettings::teamchatter},
    {"wavchatter", &AppSettings::wavchatter},
    {"sounds", &AppSettings::sounds},
    {"joinsdisc", &AppSettings::joinsdisc},
    {"settopic", &AppSettings::settopic},
    {"ircssl", &AppSettings::ircssl},
    {"ircsslverify", &AppSettings::ircsslverify},
    {"ircautoconnect", &AppSettings::ircautoconnect},
    {"t2autoconnect", &AppSettings::t2autoconnect},
    {"history", &AppSettings::history},
}};

struct WindowSection {
  std::string_view section;
  WindowGeometry StoredSettings::*field;
};

constexpr std::array<WindowSection, 4> kWindows = {{
    {"win_irc", &StoredSettings::winIrc},
    {"win_tfc", &StoredSettings::winTfc},
    {"win_grid", &StoredSettings::winGrid},
    {"win_setup", &StoredSettings::winSetup},
}};

constexpr std::string_view kFavoritePrefix = "favorite ";

std::string favoriteSection(int n) {
  return std::string(kFavoritePrefix) + std::to_string(n);
}

// N of a section named as favoriteSection(N) names it (letter case aside), else nothing.
std::optional<int> favoriteNumber(std::string_view section) {
  if (section.size() <= kFavoritePrefix.size()) return std::nullopt;
  for (std::size_t i = 0; i < kFavoritePrefix.size(); ++i) {
    const char c = section[i];
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != kFavoritePrefix[i]) return std::nullopt;
  }
  const std::string_view digits = section.substr(kFavoritePrefix.size());
  const std::optional<int> n = platform::parseWholeNumber(digits);
  if (!n || std::to_string(*n) != digits) return std::nullopt;
  return n;
}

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
  // and so is saved back as it was.
  Password readUrl(const IniFile& file, std::string_view section, std::string_view key) const {
    std::string url = file.readText(section, key, "");
    const std::optional<platform::UrlPart> part = platform::findUrlPassword(url);
    if (!part) return {std::move(url), {}};
    const std::string_view stored = std::string_view(url).substr(part->begin, part->size);
    if (!SecretBox::isProtected(stored)) return {std::move(url), {}};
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

// keyUnusable: the key file's own notice stands for those of the passwords it cannot open.
void readSettings(const IniFile& file, const PasswordReader& passwords, bool keyUnusable,
                  LoadedSettings& loaded) {
  StoredSettings& settings = loaded.settings;
  AppSettings& data = settings.data;

  LoadWindowPlacement(file, kPlacementSection, kPlacementKey, settings.mainWindow);

  for (const TextKey& text : kConnectionKeys) {
    data.*text.field = file.readText(kData, text.key, data.*text.field);
  }
  // A [data] password, or the notice that it could not be opened.
  const auto readPassword = [&](std::string_view key, std::string& plain, std::string& unreadable,
                                std::string_view what, std::string_view where) {
    PasswordReader::Password password = passwords.read(file, kData, key);
    plain = std::move(password.plain);
    unreadable = std::move(password.unreadable);
    if (unreadable.empty() || keyUnusable) return;
    loaded.notices.push_back("stored " + std::string(what) + " " + std::string(kUndecryptable) +
                             "; enter it again " + std::string(where));
  };
  readPassword("rconpassword", data.rconpassword, settings.unreadableRconpassword, "admin password",
               "in Setup");
  for (const TextKey& text : kTimingKeys) {
    data.*text.field = file.readText(kData, text.key, data.*text.field);
  }
  data.ircsasluser = file.readText(kData, "ircsasluser", data.ircsasluser);
  readPassword("ircsaslpassword", data.ircsaslpassword, settings.unreadableIrcsaslpassword,
               "IRC account password", "in the settings file");
  data.historyfile = file.readText(kData, "historyfile", data.historyfile);
  const PasswordReader::Password historyUrl = passwords.readUrl(file, kData, "historyurl");
  data.historyurl = historyUrl.plain;
  if (!historyUrl.unreadable.empty() && !keyUnusable) {
    loaded.notices.push_back("stored password of historyurl " + std::string(kUndecryptable) +
                             "; enter it again in the settings file");
  }

  const int count =
      std::clamp(readNumber(file, "favorites", "favoritescount", 0), 0, kMaxFavorites);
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
      loaded.notices.push_back("stored admin password of favourite " + std::to_string(n) + " (" +
                               favorite.name + ") " + std::string(kUndecryptable) +
                               "; enter it again with Edit in Favorites");
    }
    settings.favorites.push_back(std::move(favorite));
  }

  auto readWidths = [&](std::string_view section, const std::string& prefix,
                        std::vector<int>& widths, const auto& suffixes) {
    for (std::size_t column = 0; column < suffixes.size(); ++column) {
      widths[column] =
          readNumber(file, section, prefix + std::string(suffixes[column]), widths[column]);
    }
  };
  readWidths("gridblue", "blue_colwidth_", settings.gridBlue, kTeamColumnSuffixes);
  readWidths("gridred", "red_colwidth_", settings.gridRed, kTeamColumnSuffixes);
  readWidths("gridnoteam", "colwidth_", settings.gridNoTeam, kNoTeamColumnSuffixes);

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

// The URL with its password protected, when there is one in the clear and a key.
std::string storedUrl(const std::string& url, const std::optional<SecretBox>& box) {
  const std::optional<platform::UrlPart> part = platform::findUrlPassword(url);
  if (!box || !part || part->size == 0) return url;
  const std::string_view password = std::string_view(url).substr(part->begin, part->size);
  if (SecretBox::isProtected(password)) return url;
  return platform::withUrlPassword(url, *part, box->protect(password));
}

// An empty password is stored empty; one that could not be opened stays as it was stored;
// without a usable key, one in the clear is stored as it was typed.
std::string storedPassword(const std::string& plain, const std::string& unreadable,
                           const std::optional<SecretBox>& box) {
  if (!plain.empty()) return box ? box->protect(plain) : plain;
  return unreadable;
}

void writeSettings(IniFile& file, const StoredSettings& settings,
                   const FavoritesListState& favoritesList, const std::optional<SecretBox>& box) {
  const AppSettings& data = settings.data;
  SaveWindowPlacement(file, kPlacementSection, kPlacementKey, settings.mainWindow);

  for (const TextKey& text : kConnectionKeys) file.writeText(kData, text.key, data.*text.field);
  file.writeText(kData, "rconpassword",
                 storedPassword(data.rconpassword, settings.unreadableRconpassword, box));
  file.writeText(kData, "rconcmd", data.rconcmd);
  file.writeText(kData, "myip", data.myip);
  for (const TextKey& text : kTimingKeys) file.writeText(kData, text.key, data.*text.field);
  file.writeText(kData, "ircsasluser", data.ircsasluser);
  file.writeText(kData, "ircsaslpassword",
                 storedPassword(data.ircsaslpassword, settings.unreadableIrcsaslpassword, box));
  file.writeText(kData, "historyfile", data.historyfile);
  file.writeText(kData, "historyurl", storedUrl(data.historyurl, box));
  // A list that was never built has no selection of its own: the loaded one stays.
  file.writeText(kData, "favindex",
                 favoritesList.built ? std::to_string(favoritesList.selectedLine) : data.favindex);

  const int count = static_cast<int>(settings.favorites.size());
  file.writeText("favorites", "favoritescount", std::to_string(count));
  for (int n = 1; n <= count; ++n) {
    const FavoritesRecord& favorite = settings.favorites[n - 1];
    const std::string section = favoriteSection(n);
    file.writeText(section, "name", favorite.name);
    file.writeText(section, "ip", favorite.ip);
    file.writeText(section, "port", favorite.port);
    file.writeText(section, "rcon", storedPassword(favorite.rcon, favorite.unreadableRcon, box));
  }
  // Sections of an earlier, longer list stay, but without the password of a deleted entry.
  for (const std::string& section : file.sectionNames()) {
    const std::optional<int> n = favoriteNumber(section);
    if (!n || *n <= count) continue;
    if (!file.value(section, "rcon").value_or("").empty()) file.writeText(section, "rcon", "");
  }

  auto writeWidths = [&](std::string_view section, const std::string& prefix,
                         const std::vector<int>& widths, const std::vector<int>& defaults) {
    for (std::size_t column = 0; column < kTeamColumnSuffixes.size(); ++column) {
      const int width = column < widths.size() ? widths[column] : defaults[column];
      file.writeText(section, prefix + std::string(kTeamColumnSuffixes[column]),
                     std::to_string(width));
    }
  };
  writeWidths("gridblue", "blue_colwidth_", settings.gridBlue, defaultTeamGridWidths());
  writeWidths("gridred", "red_colwidth_", settings.gridRed, defaultTeamGridWidths());

  for (const WindowSection& window : kWindows) {
    const WindowGeometry& geometry = settings.*window.field;
    // A child window dragged past the top or left edge is stored at the edge.
    file.writeText(window.section, "left", std::to_string(std::max(geometry.left, 0)));
    file.writeText(window.section, "top", std::to_string(std::max(geometry.top, 0)));
    file.writeText(window.section, "height", std::to_string(geometry.height));
    file.writeText(window.section, "width", std::to_string(geometry.width));
  }

  for (const FlagKey& flag : kFlags) file.writeText(kData, flag.key, flagText(data.*flag.field));
}

bool needsKey(const StoredSettings& settings) {
  if (!settings.data.rconpassword.empty() || !settings.data.ircsaslpassword.empty()) return true;
  if (const auto part = platform::findUrlPassword(settings.data.historyurl)) {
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

LoadedSettings LoadSettings(const std::string& path) {
  LoadedSettings loaded;
  // What a save cut short by a kill left behind; the files it meant to replace are whole.
  platform::removeLeftoverTemporaries(path);
  platform::removeLeftoverTemporaries(keyFilePath(path));
  const platform::FileRead read = platform::readWholeFile(path);
  if (read.status == platform::FileRead::Status::failed) {
    loaded.error = "cannot read settings: " + path + ": " + read.reason;
    return loaded;
  }
  const IniFile file = IniFile::parse(read.bytes);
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
  loaded.key = key.box;
  readSettings(file, PasswordReader(std::move(key.box)), keyUnusable, loaded);
  return loaded;
}

std::optional<std::string> SaveSettings(const std::string& path, const StoredSettings& settings,
                                        const FavoritesListState& favoritesList,
                                        const std::optional<SecretBox>& keyAtLoad) {
  // The file as it is now, so that lines added by hand during the run are kept too.
  const platform::FileRead read = platform::readWholeFile(path);
  if (read.status == platform::FileRead::Status::failed) return writeError(path, read.reason);
  IniFile file = IniFile::parse(read.bytes);

  std::optional<SecretBox> box;
  if (needsKey(settings)) {
    const std::string keyPath = keyFilePath(path);
    if (auto reason = keyForSaving(keyPath, keyAtLoad, box)) return writeError(keyPath, *reason);
  }
  writeSettings(file, settings, favoritesList, box);
  if (auto reason = platform::writePrivateFile(path, file.text())) return writeError(path, *reason);
  return std::nullopt;
}

}  // namespace config
