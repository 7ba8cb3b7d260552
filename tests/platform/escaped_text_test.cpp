/*
 * Runs escapeControlBytes over a table of byte strings and compares each result with the text it
 * must show. Bytes below 0x20, the byte 0x7f and both bytes of a UTF-8 encoded C1 control become
 * \x and two lower-case hex digits. Other bytes pass unchanged, a backslash included, so an escape
 * and the same characters typed by hand look alike.
 */
#include "platform/escaped_text.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(EscapedText, shows_control_bytes_as_hex_escapes_and_keeps_the_rest) {
  const struct {
    const char* name;
    // A std::string, so that the row with a zero byte inside can keep its full length of 3.
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain", "Razor killed Nova", "Razor killed Nova"},
      {"empty", "", ""},
      {"terminal_escape", "a\x1b[2Jb", "a\\x1b[2Jb"},
      {"nul_inside", std::string("a\0b", 3), "a\\x00b"},
      {"line_ends", "one\r\ntwo", "one\\x0d\\x0atwo"},
      {"irc_bold_and_colour", "\x02" "bold\x02 \x03" "04red", "\\x02bold\\x02 \\x0304red"},
      {"ctcp_frame", "\x01VERSION\x01", "\\x01VERSION\\x01"},
      {"tab_and_delete", "\t\x7f", "\\x09\\x7f"},
      {"last_c0_and_first_printable", "\x1f ", "\\x1f "},
      {"utf8_c1_csi", "a\xc2\x9b" "2J", "a\\xc2\\x9b2J"},
      {"utf8_letters_kept", "Gr\xc3\xbc\xc3\x9f \xc2\xa0\xc2\xa9", "Gr\xc3\xbc\xc3\x9f \xc2\xa0\xc2\xa9"},
      {"lone_lead_byte_at_the_end", "x\xc2", "x\xc2"},
      {"backslash_kept", "a\\x1b", "a\\x1b"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(escapeControlBytes(row.text), row.shown);
  }
}

}  // namespace
}  // namespace platform
