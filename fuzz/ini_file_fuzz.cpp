// The INI reader and writer on any text, as a hand-edited settings file may hold. A text reads
// back as itself, and its lines are described as they are read; every value read can be
// written and reads back the same, in the file it came from and in a new one; and a text the
// writer produced is left as it is when the same values are written into it again.
//
//   build-fuzz/fuzz/ini_file_fuzz -max_len=4096 build-fuzz/corpus/ini_file_fuzz fuzz/corpus/ini

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/settings_check.h"
#include "fuzz_check.h"
#include "platform/ini_file.h"

namespace {

using platform::IniFile;

struct StoredValue {
  std::string section;
  std::string key;
  std::string value;
};

std::string_view withoutBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string folded(std::string_view name) {
  std::string text(name);
  for (char& c : text) c = lowerAscii(c);
  return text;
}

// Each section and key the text seems to hold, once each whatever their letter case; the reader
// says which it holds. Reading each candidate of every section against every key would make a
// long input too slow to fuzz.
std::vector<StoredValue> storedValues(const IniFile& file, std::string_view text) {
  std::vector<StoredValue> values;
  std::set<std::pair<std::string, std::string>> seen;
  std::string section;
  bool inSection = false;
  while (!text.empty()) {
    const std::size_t lineBreak = text.find('\n');
    std::string_view line = text.substr(0, lineBreak);
    text.remove_prefix(lineBreak == std::string_view::npos ? text.size() : lineBreak + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::string_view body = withoutBlanks(line);
    if (body.starts_with('[') && body.find(']') != std::string_view::npos) {
      section = withoutBlanks(body.substr(1, body.find(']') - 1));
      inSection = true;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inSection || equals == std::string_view::npos) continue;
    const std::string key(withoutBlanks(line.substr(0, equals)));
    if (key.empty() || !seen.emplace(folded(section), folded(key)).second) continue;
    if (std::optional<std::string> value = file.value(section, key)) {
      values.push_back({section, key, std::move(*value)});
    }
  }
  return values;
}

// A value holds no line of its own: the writer turns CR and LF into blanks.
std::string asWritten(std::string_view value) {
  std::string text(value);
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

void checkValuesRead(const IniFile& file, const std::vector<StoredValue>& values) {
  for (const StoredValue& stored : values) {
    const std::optional<std::string> value = file.value(stored.section, stored.key);
    FUZZ_CHECK(value.has_value());
    FUZZ_CHECK(*value == asWritten(stored.value));
    // The settings see a long value cut, never a missing one.
    FUZZ_CHECK(file.readText(stored.section, stored.key, "default") ==
               value->substr(0, IniFile::kValueLimit));
  }
}

// The description of the lines, which the start-up check of the settings reads, says what the
// reader reads: one entry per line, and the first key line of each name in a section is the one
// value() gives.
void checkLinesDescribed(const IniFile& file, std::string_view text) {
  const std::vector<IniFile::Line> lines = file.describeLines();
  std::size_t breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  if (!text.empty() && text.back() != '\n') ++breaks;
  FUZZ_CHECK(lines.size() == breaks);
  std::set<std::pair<std::string, std::string>> seen;
  for (const IniFile::Line& line : lines) {
    if (line.kind != IniFile::Line::Kind::key || !line.inSection) continue;
    if (!seen.emplace(folded(line.section), folded(line.key)).second) continue;
    FUZZ_CHECK(file.value(line.section, line.key) == line.value);
    FUZZ_CHECK(file.lineNumber(line.section, line.key) == line.number);
  }
}

void writeAll(IniFile& file, const std::vector<StoredValue>& values) {
  for (const StoredValue& stored : values) file.writeText(stored.section, stored.key, stored.value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  IniFile original = IniFile::parse(text);
  FUZZ_CHECK(original.text() == text);
  checkLinesDescribed(original, text);
  // The start-up check of a settings file says each thing in one line.
  for (const config::FileWarning& warning : config::checkSettingsFile(original, "f.ini")) {
    FUZZ_CHECK(warning.text.find('\n') == std::string::npos);
  }
  const std::vector<StoredValue> values = storedValues(original, text);

  // Written into a file of their own, the values read back as they were read.
  IniFile fresh;
  writeAll(fresh, values);
  const std::string written = fresh.text();
  const IniFile reread = IniFile::parse(written);
  checkValuesRead(reread, values);

  // The writer's text holds the values already: writing them again changes nothing.
  IniFile rewritten = IniFile::parse(written);
  writeAll(rewritten, values);
  FUZZ_CHECK(rewritten.text() == written);

  // Written back over themselves in the text they came from, they read back too.
  writeAll(original, values);
  checkValuesRead(original, values);
  checkValuesRead(IniFile::parse(original.text()), values);
  return 0;
}
