#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// "é" is C3 A9, "€" E2 82 AC, "𝄞" F0 9D 84 9E; "W\xe4tcher" is Latin-1.
TEST(Utf8, only_well_formed_text_counts_as_utf8) {
  const struct {
    const char* name;
    std::string text;
    bool valid;
  } cases[] = {
      {"ascii", "Razor", true},
      {"empty", "", true},
      {"two_three_and_four_bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e", true},
      {"latin1_byte", "W\xe4tcher", false},
      {"cut_sequence_at_the_end", "caf\xc3", false},
      {"overlong_slash", "\xc0\xaf", false},
      {"overlong_three_bytes", "\xe0\x80\xaf", false},
      {"surrogate", "\xed\xa0\x80", false},
      {"past_u10ffff", "\xf4\x90\x80\x80", false},
      {"lone_continuation", "a\x80", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(isValidUtf8(row.text), row.valid);
  }
}

TEST(Utf8, characters_are_code_points_in_utf8_and_bytes_otherwise) {
  const struct {
    const char* name;
    std::string text;
    std::size_t count;
    std::size_t firstTwoBytes;  // the length of firstCharacters(text, 2)
  } cases[] = {
      {"ascii", "Razor", 5, 2},
      {"accent_first", "\xc3\xa9lodie", 6, 3},
      {"four_bytes_first", "\xf0\x9d\x84\x9ex", 2, 5},
      {"latin1", "\xe9lodie", 6, 2},
      {"invalid_utf8_is_cut_between_bytes", "\xc3\xa9\xff", 3, 2},
      {"shorter_than_asked", "\xc3\xa9", 1, 2},
      {"empty", "", 0, 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(characterCount(row.text), row.count);
    EXPECT_EQ(firstCharacters(row.text, 2).size(), row.firstTwoBytes);
  }
}

TEST(Utf8, lower_case_lowers_the_letters_of_utf8_and_only_ascii_of_other_text) {
  const struct {
    const char* name;
    std::string text;
    std::string lower;
  } cases[] = {
      {"ascii", "Some PLAYER [x]", "some player [x]"},
      {"latin1_supplement", "W\xc3\x84TCHER \xc3\x89LODIE", "w\xc3\xa4tcher \xc3\xa9lodie"},
      {"small_letters_stay", "w\xc3\xa4tcher \xc3\x9f", "w\xc3\xa4tcher \xc3\x9f"},
      {"multiplication_sign_is_no_letter", "\xc3\x97", "\xc3\x97"},
      {"latin_extended_a_pairs", "\xc5\x81\xc3\xb3\xc5\xbd", "\xc5\x82\xc3\xb3\xc5\xbe"},
      {"capital_y_with_diaeresis", "\xc5\xb8", "\xc3\xbf"},
      {"dotted_capital_i_gets_shorter", "\xc4\xb0ris", "iris"},
      {"greek", "\xce\x9f\xce\x94\xce\x97\xce\x93\xce\x8c\xce\xa3",
       "\xce\xbf\xce\xb4\xce\xb7\xce\xb3\xcf\x8c\xcf\x83"},
      {"cyrillic", "\xd0\x98\xd0\x92\xd0\x90\xd0\x9d \xd0\x81",
       "\xd0\xb8\xd0\xb2\xd0\xb0\xd0\xbd \xd1\x91"},
      {"capital_sharp_s", "\xe1\xba\x9e", "\xc3\x9f"},
      {"full_width", "\xef\xbc\xa1", "\xef\xbd\x81"},
      {"other_scripts_stay", "\xe6\x97\xa5\xe6\x9c\xac \xf0\x9d\x84\x9e",
       "\xe6\x97\xa5\xe6\x9c\xac \xf0\x9d\x84\x9e"},
      {"latin1_bytes_only_ascii", "W\xc4TCHER", "w\xc4tcher"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(lowerCase(row.text), row.lower);
  }
}

struct TextCase {
  const char* name;
  std::string bytes;
  bool valid;
  std::string shown;  // utf8OrLatin1
};

class Utf8OrLatin1 : public testing::TestWithParam<TextCase> {};

TEST_P(Utf8OrLatin1, is_kept_when_valid_and_read_as_latin1_when_not) {
  EXPECT_EQ(isValidUtf8(GetParam().bytes), GetParam().valid);
  EXPECT_EQ(utf8OrLatin1(GetParam().bytes), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8OrLatin1,
    testing::Values(TextCase{"ascii_and_controls", "Razor\x02\x03", true, "Razor\x02\x03"},
                    TextCase{"utf8_letters", "Zo\xc3\xab \xe2\x82\xac", true,
                             "Zo\xc3\xab \xe2\x82\xac"},
                    TextCase{"latin1_name", "J\xe9r\xf4me", false, "J\xc3\xa9r\xc3\xb4me"},
                    TextCase{"overlong_form", "\xc0\xaf", false, "\xc3\x80\xc2\xaf"},
                    TextCase{"surrogate", "\xed\xa0\x80", false, "\xc3\xad\xc2\xa0\xc2\x80"},
                    TextCase{"cut_sequence", "ab\xe2\x82", false, "ab\xc3\xa2\xc2\x82"},
                    TextCase{"empty", "", true, ""}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

}  // namespace
}  // namespace platform
