// A quick hash for short texts such as client ids: the first eight bytes mixed as one word,
// the rest (rarely any) byte by byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace lookup {

// Four or eight bytes from any address, as one word.
inline std::uint32_t load32(const char* at) {
  std::uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}
inline std::uint64_t load64(const char* at) {
  std::uint64_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

inline std::uint64_t shortHash(std::string_view text) {
  const char* data = text.data();
  const std::size_t size = text.size();
  // Fixed-size loads, so that no copy routine is called: two overlapping ones for 4 to 7 bytes.
  std::uint64_t word = 0;
  if (size >= 8) {
    word = load64(data);
  } else if (size >= 4) {
    word = load32(data) | std::uint64_t{load32(data + size - 4)} << 32;
  } else {
    for (std::size_t i = 0; i < size; ++i) word = word << 8 | static_cast<unsigned char>(data[i]);
  }
  std::uint64_t hash = (word ^ size) * 0x9E3779B97F4A7C15ull;
  for (std::size_t i = 8; i < text.size(); ++i) {
    hash = (hash ^ static_cast<unsigned char>(text[i])) * 0x100000001B3ull;
  }
  return hash ^ (hash >> 29);
}

}  // namespace lookup
