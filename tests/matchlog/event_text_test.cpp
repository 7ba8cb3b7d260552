#include "matchlog/event_text.h"

#include <gtest/gtest.h>

#include <string>

namespace matchlog {
namespace {

struct CaseFreeSearch {
  const char* name;
  std::string text;
  const char* needle;
  bool found;
};

class ContainsIgnoringCase : public testing::WithParamInterface<CaseFreeSearch>,
                             public testing::Test {};

TEST_P(ContainsIgnoringCase, finds_the_needle_in_any_case) {
  EXPECT_EQ(containsIgnoringCase(GetParam().text, GetParam().needle), GetParam().found);
}

// Texts of 16 bytes and more are searched in blocks: the cases put the needle in, across and
// after a block, and a first letter in a block's end where the needle cannot fit.
const CaseFreeSearch kSearches[] = {
    {"empty_text", "", "www", false},
    {"needle_longer_than_text", "ww", "www", false},
    {"exact", "www", "www", true},
    {"mixed_case", "see WwW.x", "www", true},
    {"capitals_in_a_block", "see HTTP://x" + std::string(10, '.'), "http", true},
    {"in_a_later_block", std::string(20, '.') + "HTTP://x", "http", true},
    {"across_two_blocks", std::string(14, '.') + "wWw", "www", true},
    {"first_letter_where_the_needle_cannot_fit", std::string(15, '.') + "w", "ww", false},
    {"near_misses_only", "ww.w w-ww WW_W wvw" + std::string(10, 'w'), "wwww", true},
    {"near_misses_and_no_match", "ww.w w-ww WW_W wvw ww", "www", false},
    {"high_bytes_are_no_letters", "\xd7\xf7\xd7 \xf7\xf7\xf7 \xd7\xd7\xd7 \xf7\xd7\xf7 ", "www",
     false},
    {"needle_not_starting_with_a_letter", std::string(18, '.') + ":/" + "/X", "://x", true},
    {"a_non_letter_has_no_capital", std::string(18, '.') + "@a", "`a", false},
};
INSTANTIATE_TEST_SUITE_P(Table, ContainsIgnoringCase, testing::ValuesIn(kSearches),
                         [](const auto& info) { return std::string(info.param.name); });

// Parts are copied by size class: every size from none to past the largest class comes out
// whole, and a text assigned anew keeps nothing of its longer former self.
TEST(Parts, every_size_is_copied_whole) {
  std::string assigned(100, '#');
  for (std::size_t size = 0; size <= 40; ++size) {
    std::string part;
    for (std::size_t i = 0; i < size; ++i) part += static_cast<char>('a' + i % 26);
    const std::string_view view = part;
    EXPECT_EQ(joinParts("<", view, ">"), "<" + part + ">") << size;
    assignParts(assigned, view, "|", view);
    EXPECT_EQ(assigned, part + "|" + part) << size;
  }
}

}  // namespace
}  // namespace matchlog
