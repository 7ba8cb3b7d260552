/*
 * Answers which sections and keys the settings file may hold and what form each value takes, and
 * converts between a favourite's number and its section name. The answers are built on each call
 * from the shared key tables, several of which the load and save in settings_file.cpp also walk,
 * so a row added to such a table shows up here too. Fixed section names and the favourite prefix
 * are matched through sameIniName, while favourites are recognised by pattern because their
 * sections are numbered.
 */
#include "config/settings_keys.h"

#include <algorithm>

#include "platform/ini_file.h"
#include "platform/whole_number.h"

namespace config::keys {
namespace {

using platform::sameIniName;

constexpr std::string_view kFavoritePrefix = "favorite ";

template <typename Table>
void addTexts(std::vector<KeyForm>& keys, const Table& table) {
  for (const TextKey& text : table) keys.push_back({std::string(text.key), text.form});
}

std::vector<KeyForm> dataKeys() {
  std::vector<KeyForm> keys;
  addTexts(keys, kConnectionKeys);
  addTexts(keys, kTimingKeys);
  addTexts(keys, kOtherDataTexts);
  // Password and flag rows get their form here; text rows carry their own.
  for (const PasswordKey& password : kPasswords) {
    keys.push_back({std::string(password.key), Form::password});
  }
  for (const FlagKey& flag : kFlags) keys.push_back({std::string(flag.key), Form::flag});
  return keys;
}

template <typename Suffixes>
std::vector<KeyForm> columnKeys(const GridSection& grid, const Suffixes& suffixes) {
  std::vector<KeyForm> keys;
  for (std::string_view suffix : suffixes) {
    keys.push_back({std::string(grid.prefix) + std::string(suffix), Form::number});
  }
  return keys;
}

}  // namespace

std::string favoriteSection(int n) {
  return std::string(kFavoritePrefix) + std::to_string(n);
}

// The inverse of favoriteSection, or nothing for any other name. The number is not held to a
// range: clearPasswordsPastTheList compares it with the list's count itself.
std::optional<int> favoriteNumber(std::string_view section) {
  // The bare prefix is turned away too, so at least one character is left to parse below.
  if (section.size() <= kFavoritePrefix.size() ||
      !sameIniName(section.substr(0, kFavoritePrefix.size()), kFavoritePrefix)) {
    return std::nullopt;
  }
  const std::string_view digits = section.substr(kFavoritePrefix.size());
  const std::optional<int> n = platform::parseWholeNumber(digits);
  // Only the spelling favoriteSection produces counts, since the load and save look sections up by
  // that name: for "favorite 07", a parsed 7 prints as "7", which differs from "07".
  if (!n || std::to_string(*n) != digits) return std::nullopt;
  return n;
}

std::vector<std::string_view> knownSections() {
  std::vector<std::string_view> sections = {kData,
                                            kPlacementSection,
                                            kFavorites,
                                            kGridBlue.section,
                                            kGridRed.section,
                                            kGridNoTeam.section};
  for (const WindowSection& window : kWindows) sections.push_back(window.section);
  return sections;
}

bool isKnownSection(std::string_view section) {
  const std::vector<std::string_view> sections = knownSections();
  return favoriteNumber(section).has_value() ||
         std::any_of(sections.begin(), sections.end(),
                     [&](std::string_view known) { return sameIniName(known, section); });
}

// An empty result means the section is unknown. A section added to knownSections needs a branch
// here as well, or it would be known yet have no keys.
std::vector<KeyForm> keysOf(std::string_view section) {
  if (sameIniName(section, kData)) return dataKeys();
  if (sameIniName(section, kPlacementSection))
    return {{std::string(kPlacementKey), Form::placement}};
  if (sameIniName(section, kFavorites)) return {{std::string(kFavoritesCount), Form::number}};
  if (favoriteNumber(section)) {
    return {
        {"name", Form::text}, {"ip", Form::text}, {"port", Form::number}, {"rcon", Form::password}};
  }
  if (sameIniName(section, kGridBlue.section)) return columnKeys(kGridBlue, kTeamColumnSuffixes);
  if (sameIniName(section, kGridRed.section)) return columnKeys(kGridRed, kTeamColumnSuffixes);
  if (sameIniName(section, kGridNoTeam.section)) {
    return columnKeys(kGridNoTeam, kNoTeamColumnSuffixes);
  }
  for (const WindowSection& window : kWindows) {
    if (!sameIniName(section, window.section)) continue;
    std::vector<KeyForm> keys;
    for (std::string_view key : kWindowKeys) keys.push_back({std::string(key), Form::number});
    return keys;
  }
  return {};
}

}  // namespace config::keys
