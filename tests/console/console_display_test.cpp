#include "console/console_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

TEST(ConsoleDisplay, keeps_order_through_the_ring_and_grows_past_it) {
  ConsoleDisplay display;
  int added = 0;
  int deleted = 0;
  display.lineAdded = [&] { ++added; };
  display.firstLineDeleted = [&] { ++deleted; };
  for (int i = 0; i < 1000; ++i) {
    display.addLine("l" + std::to_string(i));
    if (display.count() > 300) display.deleteFirst();
  }
  // Status lines can pile up without a line end; nothing is lost when the ring fills.
  for (int i = 1000; i < 2000; ++i) display.addLine("l" + std::to_string(i));
  EXPECT_EQ(display.count(), 1300u);
  EXPECT_EQ(display.line(0), "l700");
  EXPECT_EQ(display.line(1299), "l1999");
  EXPECT_EQ(added, 2000);
  EXPECT_EQ(deleted, 700);
}

TEST(ConsoleDisplay, wraps_again_after_growing) {
  ConsoleDisplay display;
  // Fill past the ring with the first line away from slot 0, so that it grows while wrapped.
  for (int i = 0; i < 10; ++i) display.addLine("x");
  for (int i = 0; i < 10; ++i) display.deleteFirst();
  for (int i = 0; i < 1500; ++i) display.addLine("l" + std::to_string(i));
  // Then run the grown ring round several times at a steady count.
  for (int i = 1500; i < 6000; ++i) {
    display.deleteFirst();
    display.addLine("l" + std::to_string(i));
    display.appendToLast("+");
  }
  ASSERT_EQ(display.count(), 1500u);
  for (std::size_t i = 0; i < display.count(); ++i) {
    ASSERT_EQ(display.line(i), "l" + std::to_string(4500 + i) + "+") << i;
  }
  EXPECT_EQ(display.lastLine(), "l5999+");
}

TEST(ConsoleDisplay, current_line_operations) {
  ConsoleDisplay display;
  EXPECT_EQ(display.lastLine(), "");
  display.appendToLast("ab");  // an empty display gets its first line
  display.appendToLast("c");
  EXPECT_EQ(display.lastLine(), "abc");
  display.replaceLast("x");
  display.addLine("y");
  EXPECT_EQ(display.count(), 2u);
  EXPECT_EQ(display.line(0), "x");
  display.deleteFirst();
  display.deleteFirst();
  display.deleteFirst();
  EXPECT_EQ(display.count(), 0u);
}

// A line of the program's own between the console's texts: what the console sends next never
// joins it, and a half-received console line is not overwritten.
TEST(ConsoleDisplay, a_whole_line_keeps_apart_from_the_console_text) {
  ConsoleDisplay display;
  display.addWholeLine("first notice");  // an empty display
  display.appendToLast("console line");
  display.addLine("");
  display.addWholeLine("second notice");  // takes the place of the fresh current line
  display.appendToLast("half");
  display.addWholeLine("third notice");  // after the half line
  display.appendToLast(" more");
  const std::vector<std::string> expected = {"first notice", "console line", "second notice",
                                             "half",         "third notice", " more"};
  ASSERT_EQ(display.count(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(display.line(i), expected[i]);
}

}  // namespace
}  // namespace console
