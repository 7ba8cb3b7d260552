// One IRC protocol line as bytes and as fields, both ways. Pure: reading a line from the
// socket, acting on it and answering it are the client's.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace irc {

// The grammar we accept (a line comes without its line end):
//   line     = [ ":" prefix " " ] command " " params
//   prefix   = nick "!" user [ "@" host ]  /  servername
//   params   = *( middle " " ) [ ":" trailing / middle ]
// Every blank separates: two in a row make an empty parameter. A line with no blank after its
// prefix or command has an empty command: the text after the prefix is read as parameters.
// At most kMaxRemainder bytes after the prefix and after the command are read. A 14th
// parameter does not start: the 13th is the rest of the line, its blanks included.
// Every field has an initializer, so that a designated initializer may name only some.
struct IrcLine {
  std::string prefix{};  // without its colon; empty when the line has none
  // The prefix split: nick!user@host for a user. A prefix without "!" is a server's name and
  // goes to host whole.
  std::string nick{};
  std::string user{};
  std::string host{};
  std::string command{};  // a name such as PRIVMSG, a three-digit numeric, or empty
  std::vector<std::string> params{};
  // All of the line after the command, as read: the trailing parameter keeps its colon. The
  // formatter ignores it.
  std::string paramText{};

  // user@host, or the server's name: everything after the first "!", or the whole prefix.
  std::string address() const;
  // The parameter at index, empty past the last one.
  const std::string& param(std::size_t index) const;

  bool operator==(const IrcLine&) const = default;
};

inline constexpr std::size_t kMaxRemainder = 512;
inline constexpr std::size_t kMaxParams = 13;

// Empty result for an empty line only; never throws.
std::optional<IrcLine> parseIrcLine(std::string_view raw);

// The line without its line end, from prefix, command and params. The last parameter gets a
// colon when it is empty, holds a blank or begins with one. CR, LF and NUL are written as
// blanks, so the result is always one line. Middle parameters are the caller's to keep free of
// blanks and a leading colon.
std::string formatIrcLine(const IrcLine& line);

// The command read as a numeric reply: a run of decimal digits that fits an int, else empty.
std::optional<int> replyNumber(std::string_view command);

// Test failures show the fields, control bytes escaped.
void PrintTo(const IrcLine& line, std::ostream* out);

}  // namespace irc
