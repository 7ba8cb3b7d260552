// Nicks and channel names compare with the case of ASCII letters ignored; every other byte,
// those above 127 included, stands for itself.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace irc {

inline unsigned char foldCase(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// Negative, 0 or positive, in the byte order of the folded texts.
inline int compareIgnoringCase(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const int diff = foldCase(a[i]) - foldCase(b[i]);
    if (diff != 0) return diff;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

inline bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && compareIgnoringCase(a, b) == 0;
}

}  // namespace irc
