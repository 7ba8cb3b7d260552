#include "platform/utf8_text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct TextCase {
  const char* name;
  std::string bytes;
  bool valid;
  std::string shown;  // utf8OrLatin1
};

class Utf8Text : public testing::TestWithParam<TextCase> {};

TEST_P(Utf8Text, is_kept_when_valid_and_read_as_latin1_when_not) {
  EXPECT_EQ(isValidUtf8(GetParam().bytes), GetParam().valid);
  EXPECT_EQ(utf8OrLatin1(GetParam().bytes), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8Text,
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
