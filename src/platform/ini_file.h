// An INI text held as its lines, read and written one value at a time. Writing a value changes
// only that value's line (or adds one); every other line, comments and unknown keys included,
// stays as it was. File access is left to private_file.h.
//
// Format: "[name]" opens a section; "key=value" holds a value; a line whose first non-blank
// character is ';' or '#' is a comment; anything else is kept but means nothing. Section and key
// names match without regard to ASCII letter case; the first matching key wins, and the
// occurrences of one section name count as one section. Blanks around names and values are
// not part of them; a value written with outer blanks (or in double quotes) is quoted so that
// it reads back exactly.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Whether two section or key names are the same name to an IniFile: ASCII letter case aside.
bool sameIniName(std::string_view a, std::string_view b);

class IniFile {
 public:
  // The longest value readText() returns.
  static constexpr std::size_t kValueLimit = 2047;

  IniFile() = default;
  static IniFile parse(std::string_view text);
  // The lines, joined back: the parsed text itself while nothing was written.
  std::string text() const;

  // The stored value, or the default when the section or key is missing; a key present with
  // an empty value gives the empty text. Cut to kValueLimit characters.
  std::string readText(std::string_view section, std::string_view key,
                       std::string_view defaultValue) const;
  // The whole stored value, or nothing when the section or key is missing.
  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  // Replaces the value of an existing key, or adds the key at the end of its section, or the
  // section at the end of the file. Line breaks in the value become blanks, so a value can
  // never add lines of its own.
  void writeText(std::string_view section, std::string_view key, std::string_view value);

  // Every section name once, in the order of first appearance, as written in the file.
  std::vector<std::string> sectionNames() const;

  // What one line of the text means, for a reader that checks a file a person wrote.
  struct Line {
    enum class Kind { blank, section, key, other };  // blank: empty or a comment
    Kind kind = Kind::blank;
    std::size_t number = 0;  // 1-based
    // A section line's name, or the section a key line belongs to; a key line before the
    // first section line belongs to none, and is never read.
    std::string section;
    bool inSection = false;
    std::string key;
    std::string value;  // as value() gives it
  };
  std::vector<Line> describeLines() const;
  // The 1-based number of the line value() reads the key from, or nothing.
  std::optional<std::size_t> lineNumber(std::string_view section, std::string_view key) const;

 private:
  // Position of the first line of the key in the section, or npos.
  std::size_t findKey(std::string_view section, std::string_view key) const;

  std::vector<std::string> lines_;  // without '\n'; a CRLF file keeps its '\r'
  bool endsWithNewline_ = false;
  bool crlf_ = false;  // lines we add to a CRLF file get their '\r' too
};

}  // namespace platform
