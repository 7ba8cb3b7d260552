// CTCP framing inside PRIVMSG and NOTICE texts: taking a query or answer apart and framing an
// answer. Which queries are answered, and with what, is the client's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace irc {

inline constexpr char kCtcpDelimiter = '\x01';

struct CtcpText {
  std::string command;
  std::string args;

  bool operator==(const CtcpText&) const = default;
};

// Empty for a text that does not begin with the delimiter, the empty text included: that is an
// ordinary message. Otherwise the command runs to the first blank and the arguments follow
// it; the text's last byte is the closing delimiter and is dropped whatever it is.
std::optional<CtcpText> parseCtcp(std::string_view text);

// "\x01COMMAND TEXT\x01"; the blank stands before an empty text too.
std::string formatCtcp(std::string_view command, std::string_view text);

}  // namespace irc
