// What the client's SendLine does to a line before it goes out: cutting it at a line break, and
// splitting a long PRIVMSG or NOTICE into lines that fit the protocol. Pure: pacing the lines
// is the flood guard's, writing them the link's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace irc {

// A line on the wire, its CR LF included, with the prefix the server puts in front of it.
inline constexpr std::size_t kMaxLineLength = 512;

// The line up to its first CR, LF or NUL, so that no text inside it can start a second
// command.
std::string cutAtLineBreak(std::string_view line);

// The longest start of text of at most room bytes: cut between characters when the whole
// text is valid UTF-8, else between any two bytes.
std::string cutToFit(std::string_view text, std::size_t room);
// head and as much of text as lets the line with CR LF fit kMaxLineLength. A head that fills
// the line on its own is returned whole: that line is for the last guard to cut.
std::string fitLine(std::string_view head, std::string_view text);

// "COMMAND target :piece" lines for command PRIVMSG or NOTICE, in order, whose pieces joined
// give back the text up to its first line break. prefixLength is the length of the
// ":nick!user@host " the server will add; each line with it and CR LF fits kMaxLineLength.
// A piece ends only where nothing is cut open:
// - not inside a colour code: byte 3, up to two digits, then a comma and up to two digits;
// - not inside a CTCP frame (from byte 1 to the next byte 1, or to the end of the text). A
//   frame too long for a line of its own is cut into frames of the same command, each
//   "\1COMMAND part\1", so every line is a query or action a client can read; the last keeps
//   the original's end. A frame whose command leaves too little room goes whole;
// - not inside a UTF-8 character when the whole text is valid UTF-8; other texts are 8-bit
//   bytes of an unknown encoding and are cut between any two bytes.
// A frame whose command leaves no room for what it carries is cut as plain text. An empty text
// gives no line, and so does a target that leaves no room for any text: such a message cannot
// be sent. The target is the caller's to keep free of blanks and line breaks.
std::vector<std::string> messageLines(std::string_view command, std::string_view target,
                                      std::string_view text, std::size_t prefixLength);

}  // namespace irc
