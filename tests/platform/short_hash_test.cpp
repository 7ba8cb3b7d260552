#include "platform/short_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Every length through the byte, half-word and word paths and past two words: equal texts in
// separate buffers are the same, and one changed byte anywhere, or one byte more, is not.
TEST(SameShortText, tells_texts_apart_at_every_length_and_position) {
  for (std::size_t size = 0; size <= 40; ++size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text += static_cast<char>('a' + i % 26);
    const std::string copy = text;
    ASSERT_TRUE(sameShortText(text, copy)) << size;
    ASSERT_FALSE(sameShortText(text, copy + 'x')) << size;
    ASSERT_FALSE(sameShortText(text + 'x', copy)) << size;
    for (std::size_t at = 0; at < size; ++at) {
      std::string changed = copy;
      changed[at] = '#';
      ASSERT_FALSE(sameShortText(text, changed)) << size << " at " << at;
    }
  }
}

TEST(SameShortText, looks_only_at_the_viewed_bytes) {
  const std::string a = "1426xyz";
  const std::string b = "1426abc";
  EXPECT_TRUE(sameShortText(std::string_view(a).substr(0, 4), std::string_view(b).substr(0, 4)));
  EXPECT_FALSE(sameShortText(std::string_view(a).substr(0, 5), std::string_view(b).substr(0, 5)));
}

}  // namespace
}  // namespace platform
