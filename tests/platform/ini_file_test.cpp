/*
 * Feeds small ini texts to IniFile and checks what it reads, what text it gives back and how a
 * write changes that text. Comments, blank lines and lines that make no sense are kept, so text()
 * returns the parsed bytes until writeText replaces a value or adds a line. Section and key names
 * match in any letter case, and the first of two equal keys counts. Added lines take the line
 * ending of the file, and a written value reads back the same, save that line breaks in it become
 * blanks.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

struct ReadCase {
  const char* name;
  std::string text;
  std::string section;
  std::string key;
  // Empty optional for a key that is not found, which differs from a key with an empty value.
  std::optional<std::string> expected;
};

class IniFileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(IniFileRead, finds_the_value) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(IniFile::parse(c.text).value(c.section, c.key), c.expected) << c.text;
}

// Blanks around a value go first, then one outer pair of quotes: k="  x " keeps the blanks inside,
// while a lone quote stays as text. Only the first equals sign divides, so rconcmd=a=b=c gives
// a=b=c. A bracket that is not closed opens no section, so the key after [oops still belongs to
// data.
const ReadCase kReadCases[] = {
    {"plain", "[data]\nnick=Bot\n", "data", "nick", "Bot"},
    {"inner_blanks_kept", "[data]\nnick=Bot  Nick\n", "data", "nick", "Bot  Nick"},
    {"blanks_around_equals", "[data]\n  nick \t=  Bot \n", "data", "nick", "Bot"},
    {"equals_inside_value", "[data]\nrconcmd=a=b=c\n", "data", "rconcmd", "a=b=c"},
    {"quotes_keep_outer_blanks", "[data]\nk=\"  x \"\n", "data", "k", "  x "},
    {"single_quote_char_stays", "[data]\nk=\"x\n", "data", "k", "\"x"},
    {"empty_value_is_present", "[data]\nk=\n", "data", "k", ""},
    {"section_letter_case", "[DATA]\nnick=Bot\n", "data", "nick", "Bot"},
    {"key_letter_case", "[data]\nNick=Bot\n", "data", "nick", "Bot"},
    {"blanks_inside_brackets", "[ data ]\nnick=Bot\n", "data", "nick", "Bot"},
    {"first_duplicate_wins", "[data]\nnick=One\nnick=Two\n", "data", "nick", "One"},
    {"later_occurrence_of_section", "[data]\na=1\n[x]\n[data]\nnick=Bot\n", "data", "nick", "Bot"},
    {"other_section_not_searched", "[other]\nnick=Bot\n[data]\n", "data", "nick", std::nullopt},
    {"key_before_any_section", "nick=Bot\n[data]\n", "data", "nick", std::nullopt},
    {"semicolon_comment", "[data]\n;nick=Bot\n", "data", "nick", std::nullopt},
    {"hash_comment", "[data]\n  # nick=Bot\n", "data", "nick", std::nullopt},
    {"unclosed_bracket_is_no_section", "[data]\n[oops\nnick=Bot\n", "data", "nick", "Bot"},
    {"crlf_line", "[data]\r\nnick=Bot\r\n", "data", "nick", "Bot"},
    {"no_final_newline", "[data]\nnick=Bot", "data", "nick", "Bot"},
    {"missing_section", "", "data", "nick", std::nullopt},
};

// gtest takes only letters, digits and underscores in these names, and each must be unique within
// the table.
INSTANTIATE_TEST_SUITE_P(Table, IniFileRead, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniFile, read_text_gives_default_only_for_a_missing_key) {
  const IniFile file = IniFile::parse("[data]\nempty=\n");
  EXPECT_EQ(file.readText("data", "empty", "fallback"), "");
  EXPECT_EQ(file.readText("data", "absent", "fallback"), "fallback");
  EXPECT_EQ(file.readText("nosection", "empty", "fallback"), "fallback");
}

TEST(IniFile, read_text_is_cut_to_2047_characters) {
  const std::string longValue(3000, 'v');
  const IniFile file = IniFile::parse("[data]\nk=" + longValue + "\n");
  EXPECT_EQ(file.readText("data", "k", ""), std::string(2047, 'v'));
  // The cut belongs to readText alone; value gives all 3000 characters.
  EXPECT_EQ(file.value("data", "k"), longValue);
}

// Text with everything a user may put in by hand.
const char kHandWritten[] =
    "; settings of the club server\n"
    "\n"
    "[data]\n"
    "nick = Bot Nick\n"
    "  ; indented comment\n"
    "custom=a=b=c\n"
    "dup=1\n"
    "dup=2\n"
    "no equals sign here\n"
    "\n"
    "# before other\n"
    "[other]\n"
    "z=1\n"
    "a=2\n"
    "; trailing comment";

TEST(IniFile, parse_then_text_is_the_same_bytes) {
  // The texts differ mainly in how they end: without a newline, with one, with several, or with
  // CRLF. A final newline added or lost would show here.
  for (const std::string& text :
       {std::string(kHandWritten), std::string(""), std::string("\n"), std::string("\n\n\n"),
        std::string("[a]\r\nk=v\r\n"), std::string("x"), std::string("[a]\nk=v\n\n")}) {
    EXPECT_EQ(IniFile::parse(text).text(), text);
  }
}

TEST(IniFile, replacing_a_value_changes_only_its_line_and_keeps_blanks_around_equals) {
  IniFile file = IniFile::parse(kHandWritten);
  file.writeText("data", "nick", "New");
  file.writeText("data", "dup", "3");
  std::string expected = kHandWritten;
  expected.replace(expected.find("nick = Bot Nick"), 15, "nick = New");
  // Only the first dup is replaced, since that is the one a read returns; dup=2 stays as it was,
  // and changing it instead would leave the old value in force.
  expected.replace(expected.find("dup=1"), 5, "dup=3");
  EXPECT_EQ(file.text(), expected);
}

TEST(IniFile, new_key_goes_after_the_last_key_of_its_section) {
  IniFile file = IniFile::parse(kHandWritten);
  file.writeText("data", "added", "x");
  std::string expected = kHandWritten;
  // The last key of data is dup=2. The line without an equals sign is no key, so the new one goes
  // in front of it.
  expected.insert(expected.find("no equals sign here"), "added=x\n");
  EXPECT_EQ(file.text(), expected);
}

TEST(IniFile, new_key_into_a_section_without_keys_follows_its_header) {
  IniFile file = IniFile::parse("[a]\n; note\n[b]\nk=1\n");
  file.writeText("a", "k", "v");
  // With no key to follow, the new line comes straight after the header, ahead of the comment.
  EXPECT_EQ(file.text(), "[a]\nk=v\n; note\n[b]\nk=1\n");
}

TEST(IniFile, new_section_is_added_at_the_end_after_a_blank_line) {
  IniFile file = IniFile::parse(kHandWritten);
  file.writeText("fresh", "k", "v");
  // The text has no final newline, so the first of the two ends its last comment and the second
  // makes the blank line.
  EXPECT_EQ(file.text(), std::string(kHandWritten) + "\n\n[fresh]\nk=v\n");

  IniFile empty;
  empty.writeText("a", "k", "1");
  empty.writeText("b", "k", "2");
  empty.writeText("a", "j", "3");
  // The first section of an empty file gets no blank line in front. The later key j joins section
  // a before the blank line that parts it from b.
  EXPECT_EQ(empty.text(), "[a]\nk=1\nj=3\n\n[b]\nk=2\n");
}

TEST(IniFile, key_added_at_the_end_of_a_file_without_final_newline) {
  IniFile file = IniFile::parse("[a]\nk=1");
  file.writeText("a", "j", "2");
  // The old last line has to be ended first, or the two keys would run together as k=1j=2.
  EXPECT_EQ(file.text(), "[a]\nk=1\nj=2\n");
}

TEST(IniFile, crlf_file_stays_crlf) {
  IniFile file = IniFile::parse("[a]\r\nk=1\r\n");
  file.writeText("a", "k", "2");
  file.writeText("a", "j", "3");
  file.writeText("b", "k", "4");
  EXPECT_EQ(file.text(), "[a]\r\nk=2\r\nj=3\r\n\r\n[b]\r\nk=4\r\n");
}

class IniFileValueRoundTrip : public testing::TestWithParam<std::string> {};

TEST_P(IniFileValueRoundTrip, reads_back_what_was_written) {
  IniFile file;
  file.writeText("s", "k", GetParam());
  // A second key shows that the first value neither swallows the next line nor breaks out of its
  // own.
  file.writeText("s", "after", "x");
  const IniFile reread = IniFile::parse(file.text());
  EXPECT_EQ(reread.value("s", "k"), GetParam()) << file.text();
  EXPECT_EQ(reread.value("s", "after"), "x");
}

// Besides outer blanks and quotes, the values imitate comments, headers and further equals signs,
// which must all stay plain text after the first equals sign. The last one has 2047 characters,
// the most that readText returns.
INSTANTIATE_TEST_SUITE_P(Values, IniFileValueRoundTrip,
                         testing::Values("", "two  words", " leading", "trailing ", "\t",
                                         "\"quoted\"", "\"", "\"\"", "say \"hi\"", "a=b",
                                         "; not a comment", "# nor this", "[not a section]",
                                         "bytes \x02\x03\xB9", std::string(2047, 'x')));

TEST(IniFile, line_breaks_in_a_value_cannot_add_lines) {
  IniFile file = IniFile::parse("[data]\nk=old\nnext=1\n");
  file.writeText("data", "k", "one\n[evil]\r\nnext=2");
  // Each CR and each LF becomes one blank, so \n leaves one and \r\n leaves two. The bracketed
  // text stays inside the value and the real next=1 is untouched.
  EXPECT_EQ(file.text(), "[data]\nk=one [evil]  next=2\nnext=1\n");
}

TEST(IniFile, section_names_once_each_in_first_order) {
  const IniFile file = IniFile::parse("[b]\n[a]\n[B]\n;[c]\n[favorite 2]\n");
  // [B] is the same section as [b] and keeps the spelling seen first; the header behind a
  // semicolon does not count.
  EXPECT_EQ(file.sectionNames(), (std::vector<std::string>{"b", "a", "favorite 2"}));
}

// Each line as the start-up check of the settings sees it: its kind, its section, its number.
TEST(IniFile, lines_are_described_as_they_are_read) {
  using Kind = IniFile::Line::Kind;
  const IniFile file = IniFile::parse(
      "early=1\r\n"
      "; comment\r\n"
      "  \r\n"
      "[ data ]\r\n"
      "  Nick = \"Bot \" \r\n"
      "no equals sign\r\n"
      "[oops\r\n"
      "[other]\r\n"
      "nick=x");
  struct Expected {
    Kind kind;
    std::string section;
    bool inSection;
    std::string key;
    std::string value;
  };
  // A header already counts as part of the section it opens, and comments share the kind of blank
  // lines. Lines that are neither key nor header leave the section as it is, so data goes on after
  // [oops. A key keeps its letter case, and the quotes keep the blank at the end of "Bot ".
  const std::vector<Expected> expected = {
      {Kind::key, "", false, "early", "1"},      {Kind::blank, "", false, "", ""},
      {Kind::blank, "", false, "", ""},          {Kind::section, "data", true, "", ""},
      {Kind::key, "data", true, "Nick", "Bot "}, {Kind::other, "data", true, "", ""},
      {Kind::other, "data", true, "", ""},       {Kind::section, "other", true, "", ""},
      {Kind::key, "other", true, "nick", "x"},
  };
  const std::vector<IniFile::Line> lines = file.describeLines();
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i + 1);
    // Line numbers count from 1, the index from 0.
    EXPECT_EQ(lines[i].number, i + 1);
    EXPECT_EQ(lines[i].kind, expected[i].kind);
    EXPECT_EQ(lines[i].section, expected[i].section);
    EXPECT_EQ(lines[i].inSection, expected[i].inSection);
    EXPECT_EQ(lines[i].key, expected[i].key);
    EXPECT_EQ(lines[i].value, expected[i].value);
  }
  EXPECT_EQ(file.lineNumber("DATA", "nick"), 5u);
  EXPECT_EQ(file.lineNumber("other", "nick"), 9u);
  EXPECT_EQ(file.lineNumber("data", "early"), std::nullopt);
}

}  // namespace
}  // namespace platform
