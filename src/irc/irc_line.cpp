/*
 * Turns one raw line into an IrcLine and an IrcLine back into text. Parsing peels off an optional
 * prefix, then the command, then the parameters, and caps what follows at kMaxRemainder.
 * Formatting uses only prefix, command and params, so changes to nick, user, host or paramText do
 * not show in its result. Nothing is kept between calls.
 */
#include "irc/irc_line.h"

#include <cstdio>
#include <ostream>
#include <utility>

#include "platform/whole_number.h"

namespace irc {
namespace {

constexpr auto npos = std::string_view::npos;

bool breaksLine(char c) {
  return c == '\r' || c == '\n' || c == '\0';
}

// Appends text with CR, LF and NUL as blanks: a field must never end the line early.
void appendOnOneLine(std::string& out, std::string_view text) {
  // The replacement is one for one, so "a\r\nQUIT" becomes "a  QUIT" on the same line.
  for (char c : text) out += breaksLine(c) ? ' ' : c;
}

bool needsColon(std::string_view last) {
  // An empty last parameter would vanish without the colon, and one that starts with a colon would
  // lose it on reading: ":)" is sent as "::)". Line breaks count below because they are written as
  // blanks.
  if (last.empty() || last.front() == ':') return true;
  for (char c : last) {
    if (c == ' ' || breaksLine(c)) return true;
  }
  return false;
}

void splitPrefix(IrcLine& line) {
  const std::string_view prefix = line.prefix;
  const std::size_t bang = prefix.find('!');
  if (bang == npos) {
    // A prefix without '!' is taken whole as the host, leaving nick and user empty.
    line.host = prefix;
    return;
  }
  line.nick = prefix.substr(0, bang);
  const std::string_view address = prefix.substr(bang + 1);
  const std::size_t at = address.find('@');
  // Without '@', at is npos and the whole address becomes the user. "anna!ann@home" gives anna,
  // ann and home.
  line.user = address.substr(0, at);
  if (at != npos) line.host = address.substr(at + 1);
}

void printQuoted(std::ostream& out, std::string_view text) {
  out << '"';
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and print with extra digits; as
    // unsigned, 0xE9 gives \xE9.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\') {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out << escaped;
    } else {
      out << c;
    }
  }
  out << '"';
}

}  // namespace

std::string IrcLine::address() const {
  const std::size_t bang = prefix.find('!');
  return bang == std::string::npos ? prefix : prefix.substr(bang + 1);
}

const std::string& IrcLine::param(std::size_t index) const {
  // A static string lets a missing parameter be returned by reference, so handlers can read any
  // index and get empty text.
  static const std::string kNone;
  return index < params.size() ? params[index] : kNone;
}

std::optional<IrcLine> parseIrcLine(std::string_view raw) {
  if (raw.empty()) return std::nullopt;
  IrcLine line;
  std::string_view rest = raw;

  if (rest.front() == ':') {
    const std::size_t blank = rest.find(' ');
    // In ":srv PING x" the blank is at 4, so three characters from 1 give "srv". A line with no
    // blank is all prefix and still parses, with an empty command.
    line.prefix = rest.substr(1, blank == npos ? npos : blank - 1);
    rest = blank == npos ? std::string_view() : rest.substr(blank + 1).substr(0, kMaxRemainder);
    splitPrefix(line);
  }

  // Without a blank there is no command word: the text stays for the parameters.
  const std::size_t blank = rest.find(' ');
  if (blank != npos) {
    line.command = rest.substr(0, blank);
    rest = rest.substr(blank + 1);
  }
  rest = rest.substr(0, kMaxRemainder);
  line.paramText = rest;

  while (!rest.empty()) {
    // Two blanks in a row give an empty parameter between them, while a single blank at the end
    // adds none.
    const std::size_t next = rest.front() == ':' ? npos : rest.find(' ');
    // In the last allowed place, the parameter takes all the remaining text, blanks included,
    // unless only one closing blank follows.
    const bool last =
        next == npos || (line.params.size() + 1 == kMaxParams && next + 1 < rest.size());
    if (last) {
      if (rest.front() == ':') rest.remove_prefix(1);
      line.params.emplace_back(rest);
      break;
    }
    line.params.emplace_back(rest.substr(0, next));
    rest = rest.substr(next + 1);
  }
  return line;
}

std::string formatIrcLine(const IrcLine& line) {
  std::string out;
  if (!line.prefix.empty()) {
    out += ':';
    appendOnOneLine(out, line.prefix);
    out += ' ';
  }
  appendOnOneLine(out, line.command);
  for (std::size_t i = 0; i < line.params.size(); ++i) {
    out += ' ';
    // Only the last parameter can carry the colon, so an earlier one must be neither empty nor
    // contain blanks if the line is to read back the same.
    if (i + 1 == line.params.size() && needsColon(line.params[i])) out += ':';
    appendOnOneLine(out, line.params[i]);
  }
  return out;
}

std::optional<int> replyNumber(std::string_view command) {
  // Only digits: a command word such as XDCC is no hexadecimal number.
  if (command.empty() || command.find_first_not_of("0123456789") != npos) return std::nullopt;
  return platform::parseWholeNumber(command);
}

// GoogleTest finds this function by its name and argument type and uses it to show a line in
// failure messages.
void PrintTo(const IrcLine& line, std::ostream* out) {
  const std::pair<const char*, const std::string*> fields[] = {
      {"prefix", &line.prefix}, {"nick", &line.nick},       {"user", &line.user},
      {"host", &line.host},     {"command", &line.command},
  };
  *out << '{';
  for (const auto& [name, text] : fields) {
    *out << name << '=';
    printQuoted(*out, *text);
    *out << ' ';
  }
  *out << "params=[";
  for (std::size_t i = 0; i < line.params.size(); ++i) {
    if (i > 0) *out << ", ";
    printQuoted(*out, line.params[i]);
  }
  *out << "] paramText=";
  printQuoted(*out, line.paramText);
  *out << '}';
}

}  // namespace irc
