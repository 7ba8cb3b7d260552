/*
 * Goes through the lines of a settings file and gives a warning, with path and line number, for
 * what will not be read the way it was typed. One Checker takes the lines in turn: a section is
 * checked by name, a key by its place, name, repetition and finally the form of its value. The
 * first check that fails ends the line, so a line gets at most one warning. The checker remembers
 * where each known key first stood, so the lines must come in file order.
 */
#include "config/settings_check.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "config/formpos.h"
#include "config/settings_keys.h"
#include "platform/url_password.h"
#include "platform/utf8.h"
#include "platform/whole_number.h"

namespace config {
namespace {

using platform::IniFile;
using platform::sameIniName;
using Line = IniFile::Line;

// Values are shown as typed, but no longer than this many characters; a character is never
// cut in two.
constexpr std::size_t kShownValue = 60;

// A value of exactly 60 characters is shown whole; one of 61 is cut to 60 and gets the dots.
std::string shown(std::string_view value) {
  const std::string_view first = platform::firstCharacters(value, kShownValue);
  return first.size() == value.size() ? std::string(value) : std::string(first) + "...";
}

// Folds only A to Z, so the bytes of other UTF-8 characters pass unchanged whatever the locale.
char folded(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Letter case, '_', '-' and blanks aside: how "rcon_password" is meant as "rconpassword".
std::string squeezed(std::string_view name) {
  std::string text;
  for (char c : name) {
    if (c != '_' && c != '-' && c != ' ') text += folded(c);
  }
  return text;
}

// Whether a and b are one slip apart: a letter added, dropped or replaced, or two neighbours
// swapped.
bool oneSlipApart(const std::string& a, const std::string& b) {
  // Swapped so that a is never the longer one; a dropped letter is then the same case as an added
  // one.
  if (a.size() > b.size()) return oneSlipApart(b, a);
  if (b.size() - a.size() > 1) return false;
  std::size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  // Skips the extra letter of b and compares the rest: "nik" and "nick" part at 2, and both go on
  // with "k". When a is the whole start of b, both remainders are empty and match.
  if (a.size() < b.size()) return a.compare(i, std::string::npos, b, i + 1) == 0;
  // Also keeps the comparisons below in range, since compare throws when its start lies past the
  // end of the string.
  if (i == a.size()) return false;  // the same
  // Take "ncik" and "nick": they part at 1, the letters at 1 and 2 match crosswise, and the rest
  // from 3 is equal.
  const bool swapped = i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
                       a.compare(i + 2, std::string::npos, b, i + 2) == 0;
  return swapped || a.compare(i + 1, std::string::npos, b, i + 1) == 0;
}

// The known name the typed one was probably meant as, or nothing.
template <typename Names>
std::optional<std::string> meant(std::string_view typed, const Names& names) {
  // Two passes, so that a name equal after squeezing wins over a near miss that stands earlier in
  // the list. Among near misses the first listed is taken.
  const std::string wanted = squeezed(typed);
  for (const auto& name : names) {
    if (squeezed(name) == wanted) return std::string(name);
  }
  if (wanted.size() < 3) return std::nullopt;  // too short to guess from one letter
  for (const auto& name : names) {
    if (oneSlipApart(squeezed(name), wanted)) return std::string(name);
  }
  return std::nullopt;
}

// Empty when there is no name to offer, so callers can append the result unconditionally.
std::string suggestion(const std::optional<std::string>& name, std::string_view before,
                       std::string_view after) {
  if (!name) return {};
  return "; did you mean " + std::string(before) + *name + std::string(after) + "?";
}

class Checker {
 public:
  Checker(const std::string& path, std::vector<FileWarning>& warnings)
      : path_(path), warnings_(warnings) {}

  void line(const Line& line) {
    switch (line.kind) {
      case Line::Kind::blank: return;
      case Line::Kind::other:
        warn(line, "neither a [section] nor a key=value line; it is ignored");
        return;
      case Line::Kind::section: section(line); return;
      case Line::Kind::key: key(line); return;
    }
  }

 private:
  // The flag matters to openSettings, which turns such a warning into an error that prevents the
  // start when the settings are edited in the file.
  void warn(const Line& line, const std::string& text, bool unusablePort = false) {
    warnings_.push_back({path_ + ":" + std::to_string(line.number) + ": " + text, unusablePort});
  }

  void section(const Line& line) {
    if (keys::isKnownSection(line.section)) return;
    const std::vector<std::string_view> sections = keys::knownSections();
    warn(line, "unknown section [" + line.section + "]; its keys are not read" +
                   suggestion(meant(line.section, sections), "[", "]"));
  }

  void key(const Line& line) {
    if (!line.inSection) {
      warn(line, line.key + "= stands before any [section]; it is not read");
      return;
    }
    if (!keys::isKnownSection(line.section)) return;  // said once, at the section
    const std::vector<keys::KeyForm> known = keys::keysOf(line.section);
    const auto form = std::find_if(known.begin(), known.end(), [&](const keys::KeyForm& k) {
      return sameIniName(k.key, line.key);
    });
    if (form == known.end()) {
      std::vector<std::string> names;
      for (const keys::KeyForm& k : known) names.push_back(k.key);
      warn(line, "unknown key " + line.key + "= in [" + line.section + "]; it is not read" +
                     suggestion(meant(line.key, names), "", "="));
      return;
    }
    const auto [first, isNew] =
        firstLines_.try_emplace(nameKey(line.section, line.key), line.number);
    if (!isNew) {
      warn(line, line.key + "= is in [" + line.section + "] again; the one on line " +
                     std::to_string(first->second) + " is read");
      return;
    }
    // Reached only for the first occurrence; the value of a repeated key is not checked, as it is
    // not read.
    value(line, form->form);
  }

  void value(const Line& line, keys::Form form) {
    const std::string typed = line.key + "=" + shown(line.value);
    switch (form) {
      case keys::Form::text:
      // Any text will do for these, and returning here keeps a password out of the warnings.
      case keys::Form::password: return;
      case keys::Form::flag:
        // Letter case counts here, so "False" is warned about as well.
        if (line.value == "true" || line.value == "false") return;
        warn(line, typed + " is neither true nor false; it counts as true");
        return;
      case keys::Form::number:
        // An empty number passes without a warning; the port case below makes no such exception.
        if (line.value.empty() || platform::parseWholeNumber(line.value)) return;
        warn(line, typed + " is not a whole number");
        return;
      case keys::Form::port:
        if (platform::parsePort(line.value)) return;
        warn(line, typed + " is not a port number from 1 to 65535", true);
        return;
      case keys::Form::url:
        if (line.value.empty() || platform::isPostgresUrl(line.value)) return;
        // Shown without its password, which may be there in the clear.
        warn(line, line.key + "=" + shown(platform::withoutUrlPassword(line.value)) +
                       " is not a postgresql:// URL; no match history is kept");
        return;
      case keys::Form::placement:
        if (parseWindowPlacement(line.value)) return;
        warn(line, typed +
                       " is not a window placement (left, top, height, width, state); it is "
                       "not used");
        return;
    }
  }

  // A section and key as the file matches them: letter case aside.
  static std::string nameKey(std::string_view section, std::string_view key) {
    std::string text;
    for (char c : section) text += folded(c);
    // The line break cannot occur inside a name taken from one line, so it keeps section "ab" with
    // key "c" apart from section "a" with key "bc".
    text += '\n';
    for (char c : key) text += folded(c);
    return text;
  }

  const std::string& path_;
  std::vector<FileWarning>& warnings_;
  std::map<std::string, std::size_t> firstLines_;  // by folded section and key
};

}  // namespace

std::vector<FileWarning> checkSettingsFile(const IniFile& file, const std::string& path) {
  // Declared before the checker, which holds a reference to it and appends to it line by line.
  std::vector<FileWarning> warnings;
  Checker checker(path, warnings);
  for (const Line& line : file.describeLines()) checker.line(line);
  return warnings;
}

}  // namespace config
