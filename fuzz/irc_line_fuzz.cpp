// The IRC line parser and the pure helpers around it, on any bytes. Each input is read as one
// raw server line (one trailing LF and then one CR dropped, as a splitter leaves a line) and as
// the text of an outgoing message. Each check below is an invariant that holds for every input;
// add a check as a function and call it from LLVMFuzzerTestOneInput.
//
//   build-fuzz/fuzz/irc_line_fuzz -max_len=4096 build-fuzz/corpus/irc_line_fuzz fuzz/corpus/irc

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "irc/ctcp.h"
#include "irc/irc_line.h"
#include "irc/outgoing.h"

namespace {

using irc::IrcLine;
constexpr auto npos = std::string_view::npos;

bool breaksLine(char c) {
  return c == '\r' || c == '\n' || c == '\0';
}

bool hasLineBreak(std::string_view text) {
  return std::any_of(text.begin(), text.end(), breaksLine);
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// --- parseIrcLine ---

// nick!user@host, or the server's name whole.
void checkPrefixSplit(const IrcLine& line) {
  FUZZ_CHECK(line.prefix.find(' ') == npos);
  const std::size_t bang = line.prefix.find('!');
  if (bang == npos) {
    FUZZ_CHECK(line.nick.empty() && line.user.empty() && line.host == line.prefix);
    FUZZ_CHECK(line.address() == line.prefix);
    return;
  }
  std::string joined = line.nick + '!' + line.user;
  if (line.prefix.find('@', bang) != npos) {
    joined += '@' + line.host;
  } else {
    FUZZ_CHECK(line.host.empty());
  }
  FUZZ_CHECK(joined == line.prefix);
  FUZZ_CHECK(line.user.find('@') == npos);
  FUZZ_CHECK(line.address() == line.prefix.substr(bang + 1));
}

// paramText is what follows the prefix and the command in the raw line, cut only at a limit.
void checkParamTextPlace(std::string_view raw, const IrcLine& line) {
  std::string head;
  if (raw.front() == ':') {
    head = ':' + line.prefix;
    if (raw.size() > head.size()) head += ' ';
  } else {
    FUZZ_CHECK(line.prefix.empty());
  }
  FUZZ_CHECK(raw.starts_with(head));
  const std::string_view afterPrefix = raw.substr(head.size());
  const auto placed = [&](std::string_view commandPart) {
    if (!afterPrefix.starts_with(commandPart)) return false;
    const std::string_view tail = afterPrefix.substr(commandPart.size());
    if (!tail.starts_with(line.paramText)) return false;
    if (tail.size() == line.paramText.size()) return true;
    return line.paramText.size() == irc::kMaxRemainder ||
           (!head.empty() && commandPart.size() + line.paramText.size() == irc::kMaxRemainder);
  };
  // An empty command is either no command word at all or an empty one before a blank.
  FUZZ_CHECK(placed(line.command + ' ') || (line.command.empty() && placed("")));
}

// No byte of paramText is lost or made up: it is the params joined by blanks, the last one
// after a colon or not, or with the one blank that ended the text after a middle parameter.
void checkParams(const IrcLine& line) {
  FUZZ_CHECK(line.params.size() <= irc::kMaxParams);
  FUZZ_CHECK(line.paramText.size() <= irc::kMaxRemainder);
  FUZZ_CHECK(line.command.find(' ') == npos);
  if (line.params.empty()) {
    FUZZ_CHECK(line.paramText.empty());
    return;
  }
  std::string middles;
  for (std::size_t i = 0; i + 1 < line.params.size(); ++i) {
    const std::string& middle = line.params[i];
    FUZZ_CHECK(middle.find(' ') == npos && !middle.starts_with(':'));
    middles += middle + ' ';
  }
  const std::string& last = line.params.back();
  const std::string& text = line.paramText;
  if (text == middles + ':' + last) return;
  FUZZ_CHECK(!last.starts_with(':'));
  if (text == middles + last + ' ') {
    FUZZ_CHECK(last.find(' ') == npos);
    return;
  }
  FUZZ_CHECK(text == middles + last);
  // Only the last of the most parameters a line has takes the rest, blanks and all.
  FUZZ_CHECK(line.params.size() == irc::kMaxParams || last.find(' ') == npos);
}

void checkReplyNumber(const IrcLine& line) {
  const std::optional<int> number = irc::replyNumber(line.command);
  if (number) FUZZ_CHECK(*number >= 0);
  const std::string& c = line.command;
  if (c.size() == 3 && std::all_of(c.begin(), c.end(), isDigit)) {
    FUZZ_CHECK(number == (c[0] - '0') * 100 + (c[1] - '0') * 10 + (c[2] - '0'));
  }
}

// Whether the formatter writes the line so that it reads back as the same fields. It does not
// for a field with a line break (written as a blank), a command without parameters (a lone
// word reads as a parameter), a command that begins with a colon on a line without a prefix
// (it reads as the prefix), an empty line, and text that the colon or blank the formatter adds
// pushes past a limit.
bool readsBack(const IrcLine& line, std::string_view formatted) {
  if (formatted.empty() || hasLineBreak(line.prefix) || hasLineBreak(line.command)) return false;
  if (std::any_of(line.params.begin(), line.params.end(), hasLineBreak)) return false;
  if (!line.command.empty() && line.params.empty()) return false;
  if (line.prefix.empty() && line.command.starts_with(':')) return false;
  const std::size_t afterPrefix =
      line.prefix.empty() ? formatted.size() : formatted.size() - line.prefix.size() - 2;
  const std::size_t afterCommand = line.params.empty() ? 0 : afterPrefix - line.command.size() - 1;
  if (!line.prefix.empty() && afterPrefix > irc::kMaxRemainder) return false;
  return afterCommand <= irc::kMaxRemainder;
}

void checkFormatRoundTrip(const IrcLine& line) {
  const std::string formatted = irc::formatIrcLine(line);
  FUZZ_CHECK(!hasLineBreak(formatted));
  if (!readsBack(line, formatted)) return;
  const std::optional<IrcLine> again = irc::parseIrcLine(formatted);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(again->prefix == line.prefix && again->nick == line.nick && again->user == line.user &&
             again->host == line.host);
  FUZZ_CHECK(again->command == line.command);
  FUZZ_CHECK(again->params == line.params);
}

// --- CTCP ---

void checkCtcp(std::string_view text) {
  const std::optional<irc::CtcpText> ctcp = irc::parseCtcp(text);
  FUZZ_CHECK(ctcp.has_value() == text.starts_with(irc::kCtcpDelimiter));
  if (!ctcp) return;
  FUZZ_CHECK(ctcp->command.find(' ') == npos);
  // The bytes between the delimiters, the first blank dropped; the last byte closes the frame.
  const std::string_view inside = text.size() < 2 ? "" : text.substr(1, text.size() - 2);
  std::string rebuilt = ctcp->command;
  if (inside.size() > ctcp->command.size()) rebuilt += ' ' + ctcp->args;
  FUZZ_CHECK(rebuilt == inside);
  FUZZ_CHECK(irc::parseCtcp(irc::formatCtcp(ctcp->command, ctcp->args)) == ctcp);
}

// --- outgoing lines ---

void checkCutAtLineBreak(std::string_view text) {
  const std::string cut = irc::cutAtLineBreak(text);
  FUZZ_CHECK(!hasLineBreak(cut));
  FUZZ_CHECK(text.starts_with(cut));
  FUZZ_CHECK(cut.size() == text.size() || breaksLine(text[cut.size()]));
}

// Strict UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool isValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    std::uint32_t point = lead;
    if (lead >= 0xF8) {
      return false;
    } else if (lead >= 0xF0) {
      length = 4;
      point = lead & 0x07u;
    } else if (lead >= 0xE0) {
      length = 3;
      point = lead & 0x0Fu;
    } else if (lead >= 0xC0) {
      length = 2;
      point = lead & 0x1Fu;
    } else if (lead >= 0x80) {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = point << 6 | (next & 0x3Fu);
    }
    constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kLeast[length] || point > 0x10FFFF) return false;
    if (point >= 0xD800 && point <= 0xDFFF) return false;
    i += length;
  }
  return true;
}

// A text as plain runs and CTCP frames (from a delimiter to the next, or to the end), with
// neighbouring frames of one command that carry arguments merged into one: so that a frame
// cut into frames of its command reads as it was.
struct Segment {
  bool frame = false;
  bool withArgs = false;  // a frame with a blank after its command
  std::string command;
  std::string body;  // plain bytes, a whole frame without arguments, or the arguments
  bool closed = false;
  bool operator==(const Segment&) const = default;
};

std::vector<Segment> segments(std::string_view text) {
  std::vector<Segment> out;
  for (std::size_t i = 0; i < text.size();) {
    Segment segment;
    if (text[i] != irc::kCtcpDelimiter) {
      const std::size_t end = std::min(text.find(irc::kCtcpDelimiter, i), text.size());
      segment.body = text.substr(i, end - i);
      i = end;
    } else {
      const std::size_t close = text.find(irc::kCtcpDelimiter, i + 1);
      segment.frame = true;
      segment.closed = close != npos;
      const std::size_t end = segment.closed ? close + 1 : text.size();
      const std::string_view inner = text.substr(i + 1, end - i - 1 - (segment.closed ? 1 : 0));
      const std::size_t blank = inner.find(' ');
      if (blank == npos) {
        segment.body = text.substr(i, end - i);
      } else {
        segment.withArgs = true;
        segment.command = inner.substr(0, blank);
        segment.body = inner.substr(blank + 1);
      }
      i = end;
    }
    Segment* previous = out.empty() ? nullptr : &out.back();
    const bool merges =
        previous && previous->frame == segment.frame &&
        (!segment.frame || (previous->closed && previous->withArgs && segment.withArgs &&
                            previous->command == segment.command));
    if (merges) {
      previous->body += segment.body;
      previous->closed = segment.closed;
    } else {
      out.push_back(std::move(segment));
    }
  }
  return out;
}

// The longest piece of text a line may not cut: a colour code, byte 3 with "NN,NN".
constexpr std::size_t kLongestPlainAtom = 6;

void checkMessageLines(std::string_view command, std::string_view target, std::string_view text,
                       std::size_t prefixLength) {
  const std::vector<std::string> lines = irc::messageLines(command, target, text, prefixLength);
  const std::string cut = irc::cutAtLineBreak(text);
  const std::string head = std::string(command) + ' ' + std::string(target) + " :";
  if (cut.empty()) {
    FUZZ_CHECK(lines.empty());
    return;
  }
  const std::size_t overhead = prefixLength + head.size() + 2;
  if (overhead >= irc::kMaxLineLength) {
    // A target that leaves no room for text: no line is made, rather than one too long.
    FUZZ_CHECK(lines.empty());
    return;
  }
  const std::size_t room = irc::kMaxLineLength - overhead;
  const bool utf8 = isValidUtf8(cut);
  std::string joined;
  for (const std::string& line : lines) {
    FUZZ_CHECK(line.starts_with(head) && line.size() > head.size());
    const std::string_view piece = std::string_view(line).substr(head.size());
    if (piece.size() > room) {
      // Only what may not be cut stands alone past the room: a colour code or a character
      // when the room is smaller than it. A frame too long for any line is cut as text.
      FUZZ_CHECK(piece.size() <= kLongestPlainAtom);
    }
    // A room too small for a character (a target of 470 bytes or more) cuts it between bytes:
    // the line's limit comes first.
    if (utf8 && room >= 4) FUZZ_CHECK(isValidUtf8(piece));
    checkCtcp(piece);
    joined += piece;
  }
  FUZZ_CHECK(segments(joined) == segments(cut));
  // Only a frame longer than the room is cut into frames, which adds their heads.
  const std::vector<Segment> parts = segments(cut);
  const bool framesFit = std::none_of(parts.begin(), parts.end(), [&](const Segment& segment) {
    return segment.frame && segment.command.size() + segment.body.size() + 3 > room;
  });
  if (framesFit) FUZZ_CHECK(joined == cut);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view raw = input;
  if (raw.ends_with('\n')) raw.remove_suffix(1);
  if (raw.ends_with('\r')) raw.remove_suffix(1);

  const std::optional<IrcLine> line = irc::parseIrcLine(raw);
  FUZZ_CHECK(line.has_value() == !raw.empty());
  if (line) {
    checkPrefixSplit(*line);
    checkParamTextPlace(raw, *line);
    checkParams(*line);
    checkReplyNumber(*line);
    checkFormatRoundTrip(*line);
    for (const std::string& param : line->params) checkCtcp(param);
  }

  checkCtcp(input);
  checkCutAtLineBreak(input);
  // The input's first byte picks the length of the prefix the server adds, up to one that
  // leaves no room at all; its length picks the command.
  const std::size_t prefixLength = size == 0 ? 0 : 2 * std::size_t{data[0]};
  checkMessageLines(size % 2 == 0 ? "PRIVMSG" : "NOTICE", "#vexmoor", input, prefixLength);
  if (line && !line->params.empty()) {
    checkMessageLines("PRIVMSG", "#vexmoor", line->params.back(), prefixLength);
  }
  return 0;
}
