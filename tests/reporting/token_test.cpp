/*
 * Checks how Token cuts a text into words at blanks, one call at a time, each call carrying on
 * from where the last word ended.
 */
#include "reporting/token.h"

#include <gtest/gtest.h>

#include <string>

namespace reporting {
namespace {

struct SplitCase {
  const char* name;
  // A std::string with a given length, since one case holds a NUL byte that would end a C string.
  std::string text;
  std::string first;
  std::string rest;  // RestOfText after the first word
  std::string second;
  std::string remainder;  // after the second word
};

class TokenSplit : public testing::TestWithParam<SplitCase> {};

// RestOfText skips the blanks before the rest, while Remainder keeps them: after "Some" it gives "
// Player  ". RestOfText uses nothing up, so NextToken still finds the second word.
TEST_P(TokenSplit, gives_words_and_the_rest) {
  const SplitCase& c = GetParam();
  Token token;
  EXPECT_EQ(token.FirstToken(c.text), c.first);
  EXPECT_EQ(token.RestOfText(), c.rest);
  EXPECT_EQ(token.NextToken(), c.second);
  EXPECT_EQ(token.Remainder(), c.remainder);
}

const SplitCase kSplits[] = {
    {"plain", "rcon pw say hi", "rcon", "pw say hi", "pw", " say hi"},
    {"leading_blanks", "  \t!stats x", "!stats", "x", "x", ""},
    {"blanks_only", " \t\r\n ", "", "", "", ""},
    {"empty", "", "", "", "", ""},
    {"each_blank_separates", "a\tb\nc\rd e", "a", "b\nc\rd e", "b", "\nc\rd e"},
    {"other_control_bytes_are_not_blank", std::string("a\v\fb\0c d", 8),
     std::string("a\v\fb\0c", 6), "d", "d", ""},
    {"inner_and_trailing_blanks_kept", "!stats   Some  Player  ", "!stats", "Some  Player  ",
     "Some", "  Player  "},
    {"single_word", "one", "one", "", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, TokenSplit, testing::ValuesIn(kSplits),
                         [](const auto& info) { return std::string(info.param.name); });

// The unread "b c" is dropped, and once the words run out NextToken keeps giving an empty string.
TEST(Token, first_token_starts_a_new_split) {
  Token token;
  token.FirstToken("a b c");
  token.FirstToken("x y");
  EXPECT_EQ(token.NextToken(), "y");
  EXPECT_EQ(token.NextToken(), "");
  EXPECT_EQ(token.NextToken(), "");
}

}  // namespace
}  // namespace reporting
