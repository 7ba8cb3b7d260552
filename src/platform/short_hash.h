// A quick hash for short texts such as client ids: the first eight bytes mixed as one word,
// the rest (rarely any) byte by byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace platform {

inline std::uint64_t shortHash(std::string_view text) {
  std::uint64_t word = 0;
  if (!text.empty()) std::memcpy(&word, text.data(), text.size() < 8 ? text.size() : 8);
  std::uint64_t hash = (word ^ text.size()) * 0x9E3779B97F4A7C15ull;
  for (std::size_t i = 8; i < text.size(); ++i) {
    hash = (hash ^ static_cast<unsigned char>(text[i])) * 0x100000001B3ull;
  }
  return hash ^ (hash >> 29);
}

}  // namespace platform
