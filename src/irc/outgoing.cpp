#include "irc/outgoing.h"

#include <algorithm>

#include "irc/ctcp.h"
#include "platform/utf8.h"

namespace irc {

namespace {

using platform::isValidUtf8;
using platform::utf8SequenceLength;

constexpr char kColour = '\x03';

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
// The colour code at i: byte 3, up to two digits, and a comma with up to two digits after a
// first number only. A comma with no digit after it is text.
std::size_t colourCodeLength(std::string_view text, std::size_t i) {
  std::size_t end = i + 1;
  const auto digits = [&] {
    std::size_t count = 0;
    while (count < 2 && end < text.size() && isDigit(text[end])) {
      ++end;
      ++count;
    }
    return count;
  };
  if (digits() > 0 && end + 1 < text.size() && text[end] == ',' && isDigit(text[end + 1])) {
    ++end;
    digits();
  }
  return end - i;
}

// To the next delimiter, which it includes, or to the end of the text.
std::size_t ctcpFrameLength(std::string_view text, std::size_t i) {
  const std::size_t close = text.find(kCtcpDelimiter, i + 1);
  return close == std::string_view::npos ? text.size() - i : close - i + 1;
}

// The text as the smallest pieces a cut may fall between, CTCP frames aside.
void appendPlainAtoms(std::string_view text, bool utf8, std::vector<std::string>& atoms) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    if (text[i] == kColour) {
      length = colourCodeLength(text, i);
    } else if (utf8) {
      length = std::max<std::size_t>(1, utf8SequenceLength(text, i));
    }
    atoms.emplace_back(text.substr(i, length));
    i += length;
  }
}

// Joins atoms into pieces of at most room bytes. An atom longer than room (a colour code or a
// character in a room of a few bytes) is cut between bytes: the limit comes first.
std::vector<std::string> pack(const std::vector<std::string>& atoms, std::size_t room) {
  std::vector<std::string> pieces;
  std::string piece;
  const auto add = [&](std::string_view atom) {
    if (!piece.empty() && piece.size() + atom.size() > room) {
      pieces.push_back(std::move(piece));
      piece.clear();
    }
    piece += atom;
  };
  for (const std::string& atom : atoms) {
    if (atom.size() <= room) {
      add(atom);
      continue;
    }
    for (const char byte : atom) add(std::string_view(&byte, 1));
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

// A frame longer than room as frames of its command that each fit, or as plain text when its
// command leaves no room for what it carries.
void appendFrameAtoms(std::string_view frame, bool utf8, std::size_t room,
                      std::vector<std::string>& atoms) {
  const bool closed = frame.size() >= 2 && frame.back() == kCtcpDelimiter;
  const std::string_view inner = frame.substr(1, frame.size() - 1 - (closed ? 1 : 0));
  const std::size_t blank = inner.find(' ');
  if (frame.size() <= room) {
    atoms.emplace_back(frame);
    return;
  }
  if (blank == std::string_view::npos) return appendPlainAtoms(frame, utf8, atoms);
  const std::string head = kCtcpDelimiter + std::string(inner.substr(0, blank + 1));
  std::vector<std::string> argAtoms;
  appendPlainAtoms(inner.substr(blank + 1), utf8, argAtoms);
  const std::size_t overhead = head.size() + 1;
  const bool fits = room > overhead &&
                    std::all_of(argAtoms.begin(), argAtoms.end(), [&](const std::string& atom) {
                      return atom.size() <= room - overhead;
                    });
  if (!fits) return appendPlainAtoms(frame, utf8, atoms);
  const std::vector<std::string> parts = pack(argAtoms, room - overhead);
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const bool last = k + 1 == parts.size();
    atoms.push_back(head + parts[k] + (last && !closed ? "" : std::string(1, kCtcpDelimiter)));
  }
}

}  // namespace

std::string cutAtLineBreak(std::string_view line) {
  return std::string(line.substr(0, line.find_first_of(std::string_view("\r\n\0", 3))));
}

std::string cutToFit(std::string_view text, std::size_t room) {
  if (text.size() <= room) return std::string(text);
  std::size_t end = room;
  if (isValidUtf8(text)) {
    while (end > 0 && platform::isUtf8Continuation(static_cast<unsigned char>(text[end]))) --end;
  }
  return std::string(text.substr(0, end));
}

std::string fitLine(std::string_view head, std::string_view text) {
  const std::size_t longest = kMaxLineLength - 2;  // CR LF
  std::string line(head);
  if (head.size() < longest) line += cutToFit(text, longest - head.size());
  return line;
}

std::vector<std::string> messageLines(std::string_view command, std::string_view target,
                                      std::string_view text, std::size_t prefixLength) {
  const std::string cut = cutAtLineBreak(text);
  if (cut.empty()) return {};
  const std::string head = std::string(command) + ' ' + std::string(target) + " :";
  const std::size_t overhead = prefixLength + head.size() + 2;  // and CR LF
  if (overhead >= kMaxLineLength) return {};
  const std::size_t room = kMaxLineLength - overhead;

  const bool utf8 = isValidUtf8(cut);
  std::vector<std::string> atoms;
  const std::string_view rest = cut;
  for (std::size_t i = 0; i < rest.size();) {
    std::size_t plainEnd = rest.find(kCtcpDelimiter, i);
    if (plainEnd == std::string_view::npos) plainEnd = rest.size();
    appendPlainAtoms(rest.substr(i, plainEnd - i), utf8, atoms);
    if (plainEnd == rest.size()) break;
    const std::size_t frameLength = ctcpFrameLength(rest, plainEnd);
    appendFrameAtoms(rest.substr(plainEnd, frameLength), utf8, room, atoms);
    i = plainEnd + frameLength;
  }

  std::vector<std::string> lines;
  for (const std::string& piece : pack(atoms, room)) lines.push_back(head + piece);
  return lines;
}

}  // namespace irc
