#include "platform/whole_number.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace platform {
namespace {

struct Case {
  const char* name;
  std::string text;
  std::optional<std::int32_t> expected;
};

class WholeNumber : public testing::TestWithParam<Case> {};

TEST_P(WholeNumber, converts) {
  EXPECT_EQ(parseWholeNumber(GetParam().text), GetParam().expected)
      << '"' << GetParam().text << '"';
}

const Case kCases[] = {
    {"decimal", "42", 42},
    {"plus_sign", "+7", 7},
    {"minus_sign", "-7", -7},
    {"zero", "0", 0},
    {"minus_zero", "-0", 0},
    {"leading_zeros", "000123", 123},
    {"leading_blanks", "  \t 15", 15},
    {"max", "2147483647", 2147483647},
    {"min", "-2147483648", INT32_MIN},
    {"max_plus_one", "2147483648", std::nullopt},
    {"min_minus_one", "-2147483649", std::nullopt},
    {"far_too_long", "99999999999999999999999", std::nullopt},
    {"dollar_hex", "$ff", 255},
    {"blank_then_dollar_hex", " $ff", 255},
    {"x_hex", "x1F", 31},
    {"upper_x_hex", "X1f", 31},
    {"zero_x_hex", "0x10", 16},
    {"zero_upper_x_hex", "0X7FFFFFFF", INT32_MAX},
    {"hex_past_max", "$80000000", std::nullopt},
    {"hex_all_ones", "$FFFFFFFF", std::nullopt},
    {"zero_x_without_digits", "0x", std::nullopt},
    {"dollar_without_digits", "$", std::nullopt},
    {"sign_before_hex", "-$10", std::nullopt},
    {"sign_alone", "-", std::nullopt},
    {"trailing_blank", "1 ", std::nullopt},
    {"trailing_letter", "12a", std::nullopt},
    {"inner_blank", "1 2", std::nullopt},
    {"empty", "", std::nullopt},
    {"blanks_only", "   ", std::nullopt},
    {"decimal_point", "1.5", std::nullopt},
    {"hex_digit_in_decimal", "1f", std::nullopt},
    {"byte_above_ascii", "\xB9", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Table, WholeNumber, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct PortCase {
  const char* name;
  std::string text;
  std::optional<std::uint16_t> expected;
};

class Port : public testing::TestWithParam<PortCase> {};

TEST_P(Port, is_a_whole_number_from_1_to_65535) {
  EXPECT_EQ(parsePort(GetParam().text), GetParam().expected);
}

const PortCase kPortCases[] = {
    {"one", "1", 1},
    {"usual", "28000", 28000},
    {"highest", "65535", 65535},
    {"hex", "$6D60", 28000},
    {"zero", "0", std::nullopt},
    {"above_highest", "65536", std::nullopt},
    {"negative", "-1", std::nullopt},
    {"word", "abc", std::nullopt},
    {"empty", "", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Table, Port, testing::ValuesIn(kPortCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
