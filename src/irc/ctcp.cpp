/*
 * Parsing and formatting are mirror images: an answer framed here parses back into the same
 * command and text, provided the command holds no blank.
 */
#include "irc/ctcp.h"

namespace irc {

std::optional<CtcpText> parseCtcp(std::string_view text) {
  if (!text.starts_with(kCtcpDelimiter)) return std::nullopt;
  // A lone delimiter is both the opening and the closing one.
  const std::string_view inside =
      text.size() < 2 ? std::string_view() : text.substr(1, text.size() - 2);
  // Only the first blank splits, so "PING 12 34" gives PING and "12 34".
  const std::size_t blank = inside.find(' ');
  if (blank == std::string_view::npos) return CtcpText{std::string(inside), {}};
  return CtcpText{std::string(inside.substr(0, blank)), std::string(inside.substr(blank + 1))};
}

std::string formatCtcp(std::string_view command, std::string_view text) {
  std::string out;
  out.reserve(command.size() + text.size() + 3);
  out += kCtcpDelimiter;
  out += command;
  out += ' ';
  out += text;
  out += kCtcpDelimiter;
  return out;
}

}  // namespace irc
