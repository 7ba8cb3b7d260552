// UTF-8 as texts from the game server and IRC may or may not be: checked byte by byte as a
// decoder would, and Latin-1 read where it is not (older game clients send Latin-1 names).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline bool isUtf8Continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}
// Length of the well-formed UTF-8 sequence at i, or 0: no overlong forms, surrogates or code
// points past U+10FFFF, so only text a decoder accepts counts as UTF-8.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i);
bool isValidUtf8(std::string_view text);
// The text itself when it is valid UTF-8, else its bytes read as Latin-1, in UTF-8.
std::string utf8OrLatin1(std::string_view bytes);

}  // namespace platform
