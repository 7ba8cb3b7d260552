// Substring search for hot paths. A plain find() calls memchr and memcmp for every occurrence
// of the needle's first byte; these look for a byte of the needle that is rare in the text
// instead, and check the rest in place.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace lookup {

// Position of the first needle in text, or npos. anchor: index of the needle's rarest byte.
inline std::size_t findAnchored(std::string_view text, std::string_view needle,
                                std::size_t anchor) {
  constexpr std::size_t npos = std::string_view::npos;
  if (needle.size() > text.size()) return npos;
  const char* data = text.data();
  const std::size_t last = text.size() - needle.size();  // the last possible start
  std::size_t at = anchor;                               // where the anchor byte may stand
  while (at <= last + anchor) {
    const void* hit = std::memchr(data + at, needle[anchor], last + anchor + 1 - at);
    if (!hit) return npos;
    const std::size_t start = static_cast<const char*>(hit) - data - anchor;
    if (std::memcmp(data + start, needle.data(), needle.size()) == 0) return start;
    at = start + anchor + 1;
  }
  return npos;
}

inline bool containsAnchored(std::string_view text, std::string_view needle, std::size_t anchor) {
  return findAnchored(text, needle, anchor) != std::string_view::npos;
}

}  // namespace lookup
