/*
 * Checks a substring search that is told which character of the needle to anchor on, with
 * std::string::find as the reference: the anchor must not change the position found.
 */
#include "lookup/text_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace lookup {
namespace {

TEST(FindAnchored, agrees_with_find_at_every_anchor) {
  const std::string needles[] = {" (pl ", "/cl ", "echo(\"", "a", "aa", "aba"};
  std::mt19937 random(3);
  // Holds just the characters of the needles, so texts of at most 23 characters still give matches
  // and near misses.
  const std::string alphabet = "ab (pl/c\"ecoh";
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const std::size_t size = random() % 24;
    for (std::size_t c = 0; c < size; ++c) text += alphabet[random() % alphabet.size()];
    for (const std::string& needle : needles) {
      for (std::size_t anchor = 0; anchor < needle.size(); ++anchor) {
        ASSERT_EQ(findAnchored(text, needle, anchor), text.find(needle))
            << '"' << text << "\" needle \"" << needle << "\" anchor " << anchor;
      }
    }
  }
}

TEST(FindAnchored, needle_longer_than_text_or_at_the_edges) {
  EXPECT_EQ(findAnchored("ab", "abc", 1), std::string_view::npos);
  // The anchor 'c' stands at 3, but the answer is where the needle starts.
  EXPECT_EQ(findAnchored("xabc", "abc", 2), 1u);
  EXPECT_EQ(findAnchored("abc", "abc", 0), 0u);
  EXPECT_EQ(findAnchored("", "a", 0), std::string_view::npos);
}

}  // namespace
}  // namespace lookup
