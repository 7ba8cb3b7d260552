/*
 * Keeps a text as lines and works out their meaning afresh at each call: parseLine classifies one
 * line, and lookups, edits and listings go through it, so they agree on what is a section or a
 * key. The parse step notes the final line feed, which text() needs to join the lines back byte
 * for byte. Reading and writing share findKey, so writeText changes the very line that value()
 * reads. The quotes that encodedValue adds are the ones parseLine takes off.
 */
#include "platform/ini_file.h"

namespace platform {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isQuoted(std::string_view value) {
  return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

enum class LineKind { other, section, key };

// The views point into the line that was parsed, so they hold only while that line is alive and
// unchanged.
struct ParsedLine {
  LineKind kind = LineKind::other;
  std::string_view name;  // section or key
  std::string_view value;
  std::size_t valueStart = 0;  // where the stored value begins in the line
};

ParsedLine parseLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  ParsedLine parsed;
  const std::string_view body = trimmed(line);
  if (body.empty() || body.front() == ';' || body.front() == '#') return parsed;
  if (body.front() == '[') {
    const std::size_t close = body.find(']');
    if (close == std::string_view::npos) return parsed;
    parsed.kind = LineKind::section;
    // Whatever follows the bracket is ignored: "[ Game ] x" names the section Game.
    parsed.name = trimmed(body.substr(1, close - 1));
    return parsed;
  }
  // The first '=' splits the line, so a=b=c is the key a with the value b=c.
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return parsed;
  parsed.name = trimmed(line.substr(0, equals));
  if (parsed.name.empty()) return parsed;
  parsed.kind = LineKind::key;
  // Counted in the whole line, not in the trimmed body, because writeText cuts the line here: for
  // "  key = 5" it ends up as 8. For a quoted value it is the place of the opening quote.
  parsed.valueStart = equals + 1;
  while (parsed.valueStart < line.size() && isBlank(line[parsed.valueStart])) ++parsed.valueStart;
  parsed.value = trimmed(line.substr(parsed.valueStart));
  if (isQuoted(parsed.value)) parsed.value = parsed.value.substr(1, parsed.value.size() - 2);
  return parsed;
}

std::string encodedValue(std::string_view value) {
  std::string text(value);
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  // Text already in quotes gets a second pair, since parseLine strips one pair and would otherwise
  // lose the value's own.
  if (!text.empty() && (isBlank(text.front()) || isBlank(text.back()) || isQuoted(text))) {
    return '"' + text + '"';
  }
  return text;
}

}  // namespace

bool sameIniName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

IniFile IniFile::parse(std::string_view text) {
  IniFile file;
  // The first line break alone decides the style of added lines.
  const std::size_t firstBreak = text.find('\n');
  if (firstBreak != std::string_view::npos && firstBreak > 0 && text[firstBreak - 1] == '\r') {
    file.crlf_ = true;
  }
  while (!text.empty()) {
    const std::size_t lineBreak = text.find('\n');
    if (lineBreak == std::string_view::npos) {
      file.lines_.emplace_back(text);
      return file;
    }
    file.lines_.emplace_back(text.substr(0, lineBreak));
    text.remove_prefix(lineBreak + 1);
  }
  // Reached only when the text is used up at a line feed: "a\n" gives one line and true, while "a"
  // returns above with false. An empty text has no lines and gets false.
  file.endsWithNewline_ = !file.lines_.empty();
  return file;
}

std::string IniFile::text() const {
  std::string joined;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += lines_[i];
  }
  if (endsWithNewline_) joined += '\n';
  return joined;
}

std::size_t IniFile::findKey(std::string_view section, std::string_view key) const {
  bool inSection = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const ParsedLine parsed = parseLine(lines_[i]);
    if (parsed.kind == LineKind::section) {
      // Set anew at each section line, so a later repeat of the section is searched too, and keys
      // before the first section line never match.
      inSection = sameIniName(parsed.name, section);
    } else if (inSection && parsed.kind == LineKind::key && sameIniName(parsed.name, key)) {
      return i;
    }
  }
  return std::string::npos;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
  const std::size_t at = findKey(section, key);
  if (at == std::string::npos) return std::nullopt;
  return std::string(parseLine(lines_[at]).value);
}

std::string IniFile::readText(std::string_view section, std::string_view key,
                              std::string_view defaultValue) const {
  std::string text = value(section, key).value_or(std::string(defaultValue));
  if (text.size() > kValueLimit) text.resize(kValueLimit);
  return text;
}

void IniFile::writeText(std::string_view section, std::string_view key, std::string_view value) {
  const std::string encoded = encodedValue(value);
  const std::size_t existing = findKey(section, key);
  if (existing != std::string::npos) {
    std::string& line = lines_[existing];
    const bool crlf = !line.empty() && line.back() == '\r';
    // Keeps the key's spelling, the '=' and the blanks after it: "Port = 80" is cut to "Port = "
    // before the new value goes on. The cut also takes the '\r', which is why its presence is
    // noted first.
    line.resize(parseLine(line).valueStart);
    line += encoded;
    if (crlf) line += '\r';
    return;
  }

  const std::string lineEnd = crlf_ ? "\r" : "";
  const std::string keyLine = std::string(key) + '=' + encoded + lineEnd;
  // A new key goes after the last key of the section's first occurrence, so that comments
  // and blank lines before the next section stay with that section.
  std::size_t insertAt = std::string::npos;
  bool inSection = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const ParsedLine parsed = parseLine(lines_[i]);
    if (parsed.kind == LineKind::section) {
      if (inSection) break;
      inSection = sameIniName(parsed.name, section);
      // A section without keys takes the new one right below its header.
      if (inSection) insertAt = i + 1;
    } else if (inSection && parsed.kind == LineKind::key) {
      insertAt = i + 1;
    }
  }
  if (insertAt != std::string::npos) {
    if (insertAt == lines_.size()) endsWithNewline_ = true;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), keyLine);
    return;
  }

  // A blank line sets the new section apart unless the text is empty or already ends in one. The
  // lone '\r' needs its own test because trimmed() does not count it as blank.
  if (!lines_.empty() && !trimmed(lines_.back()).empty() && lines_.back() != "\r") {
    lines_.push_back(lineEnd);
  }
  lines_.push_back('[' + std::string(section) + ']' + lineEnd);
  lines_.push_back(keyLine);
  endsWithNewline_ = true;
}

std::vector<std::string> IniFile::sectionNames() const {
  std::vector<std::string> names;
  for (const std::string& line : lines_) {
    const ParsedLine parsed = parseLine(line);
    if (parsed.kind != LineKind::section) continue;
    bool known = false;
    // The first spelling is kept: after [Game], a later [GAME] adds nothing.
    for (const std::string& name : names) known = known || sameIniName(name, parsed.name);
    if (!known) names.emplace_back(parsed.name);
  }
  return names;
}

std::vector<IniFile::Line> IniFile::describeLines() const {
  std::vector<Line> described;
  described.reserve(lines_.size());
  std::string section;
  bool inSection = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const ParsedLine parsed = parseLine(lines_[i]);
    Line line;
    line.number = i + 1;
    if (parsed.kind == LineKind::section) {
      section = parsed.name;
      inSection = true;
      line.kind = Line::Kind::section;
    } else if (parsed.kind == LineKind::key) {
      line.kind = Line::Kind::key;
      line.key = parsed.name;
      line.value = parsed.value;
    } else {
      std::string_view body = lines_[i];
      if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
      body = trimmed(body);
      const bool blank = body.empty() || body.front() == ';' || body.front() == '#';
      // What is left has text but no meaning, such as "[abc" without its closing bracket or "=5"
      // without a name.
      line.kind = blank ? Line::Kind::blank : Line::Kind::other;
    }
    line.section = section;
    line.inSection = inSection;
    described.push_back(std::move(line));
  }
  return described;
}

std::optional<std::size_t> IniFile::lineNumber(std::string_view section,
                                               std::string_view key) const {
  const std::size_t at = findKey(section, key);
  if (at == std::string::npos) return std::nullopt;
  return at + 1;
}

}  // namespace platform
