#include "lookup/short_hash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace lookup {
namespace {

// Every length through the byte, half-word and word paths and past a word: equal texts in
// separate buffers hash alike, and the hash reads only the viewed bytes.
TEST(ShortHash, depends_on_the_viewed_bytes_only) {
  for (std::size_t size = 0; size <= 20; ++size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text += static_cast<char>('a' + i % 26);
    const std::string longer = text + "xyz";
    ASSERT_EQ(shortHash(text), shortHash(std::string_view(longer).substr(0, size))) << size;
  }
}

// Client ids are looked up by it: the ids of a busy server rarely share one.
TEST(ShortHash, client_ids_seldom_collide) {
  std::set<std::uint64_t> hashes;
  for (int id = 0; id < 100000; ++id) hashes.insert(shortHash(std::to_string(id)));
  EXPECT_GT(hashes.size(), 99990u);
}

}  // namespace
}  // namespace lookup
