#include "config/formpos.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace config {

void PrintTo(const WindowPlacement& w, std::ostream* out) {
  *out << "{" << composeWindowPlacement(w) << "}";
}

namespace {

TEST(WindowPlacement, composes_left_top_height_width_state) {
  EXPECT_EQ(composeWindowPlacement({212, 125, 612, 812, WindowState::normal}),
            "212, 125, 612, 812, 0");
  EXPECT_EQ(composeWindowPlacement({-8, -8, 600, 800, WindowState::maximised}),
            "-8, -8, 600, 800, 2");
  EXPECT_EQ(composeWindowPlacement({0, 0, 1, 2, WindowState::minimised}), "0, 0, 1, 2, 1");
}

struct ApplyCase {
  const char* name;
  std::string value;
  WindowPlacement expected;  // starting from kBefore
};

const WindowPlacement kBefore{1, 2, 3, 4, WindowState::normal};

class WindowPlacementApply : public testing::TestWithParam<ApplyCase> {};

TEST_P(WindowPlacementApply, takes_all_five_pieces_or_none) {
  WindowPlacement window = kBefore;
  applyWindowPlacement(GetParam().value, window);
  EXPECT_EQ(window, GetParam().expected) << '"' << GetParam().value << '"';
}

const ApplyCase kApplyCases[] = {
    {"all_five", "212, 125, 612, 812, 0", {212, 125, 612, 812, WindowState::normal}},
    {"no_blanks", "10,20,30,40,1", {10, 20, 30, 40, WindowState::minimised}},
    {"maximised", "212, 125, 612, 812, 2", {212, 125, 612, 812, WindowState::maximised}},
    {"negative_position", "-8, -8, 600, 800, 2", {-8, -8, 600, 800, WindowState::maximised}},
    {"trailing_comma_ignored", "10, 20, 30, 40, 1,", {10, 20, 30, 40, WindowState::minimised}},
    {"pieces_past_the_fifth_ignored",
     "10, 20, 30, 40, 2, 99, x",
     {10, 20, 30, 40, WindowState::maximised}},
    {"hex_piece", "$10, 20, 30, 40, 0", {16, 20, 30, 40, WindowState::normal}},
    {"two_pieces_refused", "10, 20", kBefore},
    {"four_pieces_refused", "10, 20, 30, 40", kBefore},
    {"four_pieces_and_a_comma_refused", "10, 20, 30, 40,", kBefore},
    {"bad_piece_refused", "10, abc, 30, 40, 2", kBefore},
    {"empty_piece_refused", "10, , 30, 40, 0", kBefore},
    {"blank_after_number_refused", "10 , 20, 30, 40, 0", kBefore},
    {"state_above_range_refused", "10, 20, 30, 40, 3", kBefore},
    {"state_below_range_refused", "10, 20, 30, 40, -1", kBefore},
    {"empty_value", "", kBefore},
};

INSTANTIATE_TEST_SUITE_P(Table, WindowPlacementApply, testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowPlacement, missing_key_leaves_the_window_as_it_is) {
  const platform::IniFile file = platform::IniFile::parse("[Windows]\nOther=5, 5, 5, 5, 2\n");
  WindowPlacement window = kBefore;
  LoadWindowPlacement(file, "Windows", "MainForm", window);
  EXPECT_EQ(window, kBefore);
}

TEST(WindowPlacement, saved_maximised_window_loads_maximised_over_its_normal_bounds) {
  platform::IniFile file;
  SaveWindowPlacement(file, "Windows", "MainForm", {212, 125, 612, 812, WindowState::maximised});
  EXPECT_EQ(file.text(), "[Windows]\nMainForm=212, 125, 612, 812, 2\n");
  WindowPlacement window{0, 0, 100, 100, WindowState::normal};
  LoadWindowPlacement(platform::IniFile::parse(file.text()), "Windows", "MainForm", window);
  EXPECT_EQ(window, (WindowPlacement{212, 125, 612, 812, WindowState::maximised}));
}

}  // namespace
}  // namespace config
