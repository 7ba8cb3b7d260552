// UTF-8 in texts that come from peers: player names from the game server, messages from IRC.
// A text counts as UTF-8 only when the whole of it is well-formed; any other text is 8-bit
// bytes of an unknown encoding (older game clients send Latin-1), handled byte by byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// A byte that goes on a UTF-8 sequence rather than starting one.
inline bool isUtf8Continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at text[i], or 0: no overlong forms, surrogates
// or code points past U+10FFFF, so that only text a decoder accepts counts as UTF-8.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i);
bool isValidUtf8(std::string_view text);
// The text itself when it is valid UTF-8, else its bytes read as Latin-1, in UTF-8.
std::string utf8OrLatin1(std::string_view bytes);

// The characters of a text are its code points when it is valid UTF-8, its bytes otherwise.
std::size_t characterCount(std::string_view text);
// The first count characters of text (all of it when it has fewer); never part of a sequence.
std::string_view firstCharacters(std::string_view text, std::size_t count);

// The text with its capital letters made small, for comparing names without regard to case.
// Valid UTF-8 has the letters of the Latin, Greek, Cyrillic, Armenian and Georgian alphabets
// (and the full-width Latin ones) lowered, each to its one small letter; any other text only
// the ASCII letters A to Z.
std::string lowerCase(std::string_view text);

}  // namespace platform
