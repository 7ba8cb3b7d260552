/*
 * Pins down how a raw IRC line is split into an IrcLine, how such a record is written back as
 * text, and how a command is read as a reply number. Most checks are table rows fed to
 * parameterised tests, with separate tests for cases that need a different kind of check. Parse
 * rows go one way, from raw text to the expected record. Format rows go both ways, since the text
 * written from a record must also parse to that same record. The small helpers build long
 * parameter lists, so that the limit of thirteen parameters can be tested from both sides.
 */
#include "irc/irc_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "irc_text.h"

namespace irc {
namespace {

using namespace std::string_literals;

// Numbered parameters "1" to "n", each followed by a blank.
std::string numbered(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += std::to_string(i) + " ";
  return out;
}

// The list that parsing numbered(n) must give for n up to 13: the same words without their blanks.
std::vector<std::string> numberedParams(int n) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) out.push_back(std::to_string(i));
  return out;
}

// Takes the list by value, so the caller's copy stays as it was. The tables use it to put a
// special thirteenth parameter after twelve numbered ones.
std::vector<std::string> plus(std::vector<std::string> params, std::string last) {
  params.push_back(std::move(last));
  return params;
}

// The tables below copy this string while they are initialised. Within one source file that
// happens from top to bottom, so the constant must stay above them.
const std::string kServer = "irc.example.net";

// The name becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores. Fields that a row leaves out of expected take their defaults,
// and those written must follow the order in which IrcLine declares them.
struct ParseCase {
  const char* name;
  std::string raw;
  IrcLine expected;
};

class IrcLineParse : public testing::TestWithParam<ParseCase> {};

// The parser returns an optional, compared here with a plain IrcLine. An empty optional equals no
// line, so a row whose line is wrongly refused fails as well.
TEST_P(IrcLineParse, splits_the_line) {
  EXPECT_EQ(parseIrcLine(GetParam().raw), GetParam().expected);
}

// Each single blank ends a parameter, and the thirteenth takes all that is left. In the row of 20
// blanks, twelve empty parameters use up 12 of them and the thirteenth holds the other 8. A colon
// that starts a parameter is dropped and the rest is taken whole, but inside the joined
// thirteenth, as in "13 14 :fifteen and more", it stays. paramText keeps colons and blanks as they
// came. A prefix is split at its first bang and then at the first at sign after it; without a bang
// it all goes to host.
const ParseCase kParseCases[] = {
    {"command_and_trailing",
     "PING :irc.example.net",
     {.command = "PING", .params = {kServer}, .paramText = ":irc.example.net"}},
    {"user_prefix",
     ":alice!ali@host.example PRIVMSG #chan :hello there",
     {.prefix = "alice!ali@host.example",
      .nick = "alice",
      .user = "ali",
      .host = "host.example",
      .command = "PRIVMSG",
      .params = {"#chan", "hello there"},
      .paramText = "#chan :hello there"}},
    {"server_prefix",
     ":irc.example.net 001 Vex :Welcome to IRC",
     {.prefix = kServer,
      .host = kServer,
      .command = "001",
      .params = {"Vex", "Welcome to IRC"},
      .paramText = "Vex :Welcome to IRC"}},
    {"prefix_without_at",
     ":alice!ali NICK bob",
     {.prefix = "alice!ali",
      .nick = "alice",
      .user = "ali",
      .command = "NICK",
      .params = {"bob"},
      .paramText = "bob"}},
    {"second_bang_and_at_stay_in_host",
     ":a!b@c!d@e QUIT :bye",
     {.prefix = "a!b@c!d@e",
      .nick = "a",
      .user = "b",
      .host = "c!d@e",
      .command = "QUIT",
      .params = {"bye"},
      .paramText = ":bye"}},
    {"nick_at_host_without_bang_is_a_server_name",
     ":alice@host NOTICE Vex :hi",
     {.prefix = "alice@host",
      .host = "alice@host",
      .command = "NOTICE",
      .params = {"Vex", "hi"},
      .paramText = "Vex :hi"}},
    {"empty_prefix", ": PING x", {.command = "PING", .params = {"x"}, .paramText = "x"}},
    {"empty_trailing",
     "PRIVMSG #chan :",
     {.command = "PRIVMSG", .params = {"#chan", ""}, .paramText = "#chan :"}},
    {"colon_inside_trailing",
     "PRIVMSG #chan :a :b c",
     {.command = "PRIVMSG", .params = {"#chan", "a :b c"}, .paramText = "#chan :a :b c"}},
    {"colon_inside_middle",
     "MODE #chan +b a:b",
     {.command = "MODE", .params = {"#chan", "+b", "a:b"}, .paramText = "#chan +b a:b"}},
    {"last_param_without_colon",
     "PING irc.example.net",
     {.command = "PING", .params = {kServer}, .paramText = kServer}},
    {"two_blanks_make_an_empty_param",
     "MODE  #chan",
     {.command = "MODE", .params = {"", "#chan"}, .paramText = " #chan"}},
    {"trailing_blank_adds_no_param",
     "JOIN #chan ",
     {.command = "JOIN", .params = {"#chan"}, .paramText = "#chan "}},
    {"blank_after_command_only", "QUIT ", {.command = "QUIT"}},
    {"no_command", "PING", {.params = {"PING"}, .paramText = "PING"}},
    {"no_command_after_prefix",
     ":irc.example.net PING",
     {.prefix = kServer, .host = kServer, .params = {"PING"}, .paramText = "PING"}},
    {"prefix_only", ":irc.example.net", {.prefix = kServer, .host = kServer}},
    {"lone_colon", ":", {}},
    {"leading_blank_gives_empty_command",
     " PING x",
     {.params = {"PING", "x"}, .paramText = "PING x"}},
    {"tab_is_not_a_separator",
     "PRIVMSG\t#chan :x",
     {.command = "PRIVMSG\t#chan", .params = {"x"}, .paramText = ":x"}},
    {"bold_and_colour_bytes",
     ircText("PRIVMSG #chan :{B}Storm{B} {C}0,02capped"),
     {.command = "PRIVMSG",
      .params = {"#chan", ircText("{B}Storm{B} {C}0,02capped")},
      .paramText = ircText("#chan :{B}Storm{B} {C}0,02capped")}},
    {"ctcp_delimiters",
     ircText("PRIVMSG Vex :{A}VERSION{A}"),
     {.command = "PRIVMSG",
      .params = {"Vex", ircText("{A}VERSION{A}")},
      .paramText = ircText("Vex :{A}VERSION{A}")}},
    {"carriage_return_and_nul_stay",
     "PRIVMSG #c :a\rb\0c"s,
     {.command = "PRIVMSG", .params = {"#c", "a\rb\0c"s}, .paramText = "#c :a\rb\0c"s}},
    {"bytes_above_ascii",
     "PRIVMSG #caf\xE9 :na\xEFve",
     {.command = "PRIVMSG", .params = {"#caf\xE9", "na\xEFve"}, .paramText = "#caf\xE9 :na\xEFve"}},
    {"names_reply",
     ":irc.example.net 353 Vex = #chan :@alice +bob carol",
     {.prefix = kServer,
      .host = kServer,
      .command = "353",
      .params = {"Vex", "=", "#chan", "@alice +bob carol"},
      .paramText = "Vex = #chan :@alice +bob carol"}},
    {"thirteen_params",
     "CMD " + numbered(12) + "13",
     {.command = "CMD", .params = numberedParams(13), .paramText = numbered(12) + "13"}},
    {"thirteen_params_and_a_trailing_blank",
     "CMD " + numbered(13),
     {.command = "CMD", .params = numberedParams(13), .paramText = numbered(13)}},
    {"thirteenth_is_trailing",
     "CMD " + numbered(12) + ":last one",
     {.command = "CMD",
      .params = plus(numberedParams(12), "last one"),
      .paramText = numbered(12) + ":last one"}},
    {"fourteen_params",
     "CMD " + numbered(13) + "14",
     {.command = "CMD",
      .params = plus(numberedParams(12), "13 14"),
      .paramText = numbered(13) + "14"}},
    {"fifteen_params_and_trailing",
     "CMD " + numbered(14) + ":fifteen and more",
     {.command = "CMD",
      .params = plus(numberedParams(12), "13 14 :fifteen and more"),
      .paramText = numbered(14) + ":fifteen and more"}},
    {"fourteen_params_from_blanks",
     "CMD " + std::string(20, ' '),
     {.command = "CMD",
      .params = plus(std::vector<std::string>(12, ""), std::string(8, ' ')),
      .paramText = std::string(20, ' ')}},
    // After a prefix, 512 bytes are read: "PRIVMSG #c :" and 500 of the 600 x.
    {"overlong_line_after_prefix",
     ":irc.example.net PRIVMSG #c :" + std::string(600, 'x'),
     {.prefix = kServer,
      .host = kServer,
      .command = "PRIVMSG",
      .params = {"#c", std::string(500, 'x')},
      .paramText = "#c :" + std::string(500, 'x')}},
    // Without one, 512 bytes after the command: "#c :" and 508 x.
    {"overlong_line_without_prefix",
     "PRIVMSG #c :" + std::string(600, 'x'),
     {.command = "PRIVMSG",
      .params = {"#c", std::string(508, 'x')},
      .paramText = "#c :" + std::string(508, 'x')}},
    {"overlong_prefix_is_kept_whole",
     ":" + std::string(600, 'p') + " PING x",
     {.prefix = std::string(600, 'p'),
      .host = std::string(600, 'p'),
      .command = "PING",
      .params = {"x"},
      .paramText = "x"}},
};

// The lambda turns the row's name into the test's suffix, giving
// Table/IrcLineParse.splits_the_line/user_prefix. Without it the rows would be numbered, and a
// failure would not tell which case broke.
INSTANTIATE_TEST_SUITE_P(Table, IrcLineParse, testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the empty string is refused here; a lone colon, in the table above, still gives a record
// with nothing in it.
TEST(IrcLineParse, empty_line_gives_nothing) {
  EXPECT_EQ(parseIrcLine(""), std::nullopt);
}

// Were the count not capped, 100000 blanks would make about as many empty parameters. The ASSERT
// comes first because the next line reads through the optional.
TEST(IrcLineParse, a_long_run_of_blanks_stays_within_thirteen_params) {
  const auto line = parseIrcLine("CMD" + std::string(100000, ' ') + "x");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->params.size(), kMaxParams);
}

// Both tests below use each row, so paramText must be filled in as the parser would give it, and a
// prefix needs its nick, user and host.
struct FormatCase {
  const char* name;
  IrcLine line;
  std::string raw;
};

class IrcLineFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(IrcLineFormat, writes_the_line) {
  EXPECT_EQ(formatIrcLine(GetParam().line), GetParam().raw);
}

// Guards the choice of the colon: a last parameter written without a colon it needs would come
// back split, shortened or missing.
TEST_P(IrcLineFormat, reads_back_as_the_same_line) {
  EXPECT_EQ(parseIrcLine(GetParam().raw), GetParam().line);
}

// The last parameter gets a colon if it is empty, holds a blank or starts with a colon itself; a
// plain word such as "hi" goes without. For ":)" the line ends in "::)", where the first colon is
// the mark and the second is text. With a single colon it would read back as ")".
const FormatCase kFormatCases[] = {
    {"middles_only",
     {.command = "JOIN", .params = {"#chan", "key"}, .paramText = "#chan key"},
     "JOIN #chan key"},
    {"one_word_last_param_needs_no_colon",
     {.command = "PRIVMSG", .params = {"#chan", "hi"}, .paramText = "#chan hi"},
     "PRIVMSG #chan hi"},
    {"trailing_with_blanks",
     {.command = "PRIVMSG", .params = {"#chan", "hello there"}, .paramText = "#chan :hello there"},
     "PRIVMSG #chan :hello there"},
    {"empty_trailing", {.command = "QUIT", .params = {""}, .paramText = ":"}, "QUIT :"},
    {"trailing_starting_with_colon",
     {.command = "PRIVMSG", .params = {"#chan", ":)"}, .paramText = "#chan ::)"},
     "PRIVMSG #chan ::)"},
    {"with_prefix",
     {.prefix = "alice!ali@host",
      .nick = "alice",
      .user = "ali",
      .host = "host",
      .command = "PRIVMSG",
      .params = {"#chan", "hi there"},
      .paramText = "#chan :hi there"},
     ":alice!ali@host PRIVMSG #chan :hi there"},
    {"empty_middle_param",
     {.command = "MODE", .params = {"", "#chan"}, .paramText = " #chan"},
     "MODE  #chan"},
    {"bold_and_colour_bytes",
     {.command = "PRIVMSG",
      .params = {"#chan", ircText("{B}Storm{B} {C}0,02leads")},
      .paramText = ircText("#chan :{B}Storm{B} {C}0,02leads")},
     ircText("PRIVMSG #chan :{B}Storm{B} {C}0,02leads")},
    {"ctcp_reply",
     {.command = "NOTICE",
      .params = {"alice", ircText("{A}PING {A}")},
      .paramText = ircText("alice :{A}PING {A}")},
     ircText("NOTICE alice :{A}PING {A}")},
    {"thirteen_params",
     {.command = "CMD",
      .params = plus(numberedParams(12), "x y"),
      .paramText = numbered(12) + ":x y"},
     "CMD " + numbered(12) + ":x y"},
};

INSTANTIATE_TEST_SUITE_P(Table, IrcLineFormat, testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A raw break would end the line early and make "QUIT :gone" a command of its own.
TEST(IrcLineFormat, line_breaks_and_nul_inside_fields_become_blanks) {
  const IrcLine line{
      .prefix = "a\rb", .command = "PRIVMSG", .params = {"#c\n", "x\r\nQUIT :gone\0"s}};
  // Each byte is replaced by one blank, so CR LF gives two. After "#c" the first blank stands for
  // the line feed and the second separates the parameters. paramText is left empty in this record,
  // so the text comes from params.
  EXPECT_EQ(formatIrcLine(line), ":a b PRIVMSG #c  :x  QUIT :gone ");
}

// The choice of the colon has to count the break as a blank. Judged as one plain word, the
// parameter would be written as a bare blank and lost on reading.
TEST(IrcLineFormat, last_param_holding_only_a_line_break_gets_a_colon) {
  EXPECT_EQ(formatIrcLine({.command = "PRIVMSG", .params = {"#c", "\n"}}), "PRIVMSG #c : ");
}

// Our reading of a line without a blank after the command is lenient (no command, the word is a
// parameter), so a line without parameters does not read back as written.
TEST(IrcLineFormat, command_without_params_is_the_bare_word) {
  EXPECT_EQ(formatIrcLine({.command = "QUIT"}), "QUIT");
}

// Only the first bang matters, so "a!b!c" gives "b!c" even with no at sign. A server prefix has no
// bang and comes back whole, and a line without a prefix gives an empty string.
TEST(IrcLine, address_is_after_the_first_bang_or_the_whole_prefix) {
  EXPECT_EQ(parseIrcLine(":alice!ali@host.example PING x")->address(), "ali@host.example");
  EXPECT_EQ(parseIrcLine(":a!b!c PING x")->address(), "b!c");
  EXPECT_EQ(parseIrcLine(":irc.example.net PING x")->address(), kServer);
  EXPECT_EQ(parseIrcLine("PING x")->address(), "");
}

// Indexes start at 0, so 1 is the last parameter here. Index 2 is just past the end and 14 is
// beyond what a line can hold; both give an empty string, so callers need not check the count
// first.
TEST(IrcLine, param_past_the_last_is_empty) {
  const auto line = parseIrcLine("KICK #chan bob");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->param(1), "bob");
  EXPECT_EQ(line->param(2), "");
  EXPECT_EQ(line->param(14), "");
}

// The quote is escaped as \x22 too, so that a quote inside a field can't be taken for the end of
// it. The two raw literals join into one line of output.
TEST(IrcLine, failure_output_shows_the_fields_with_control_bytes_escaped) {
  const IrcLine line{.command = "PRIVMSG", .params = {"#c", ircText("{B}x\"")}};
  EXPECT_EQ(testing::PrintToString(line),
            R"({prefix="" nick="" user="" host="" command="PRIVMSG" params=["#c", "\x02x\x22"] )"
            R"(paramText=""})");
}

// The result is optional because 0 is a valid number: "000" gives 0, while a command that is no
// number gives nothing.
struct NumberCase {
  const char* name;
  std::string command;
  std::optional<int> expected;
};

class ReplyNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(ReplyNumber, reads_the_command) {
  EXPECT_EQ(replyNumber(GetParam().command), GetParam().expected);
}

// Every character must be a digit, so signs, hex forms and a number followed by a letter are
// refused rather than read in part. 99999999999 is beyond a 32-bit int and gives nothing instead
// of a wrapped value.
const NumberCase kNumberCases[] = {
    {"welcome", "001", 1},
    {"isupport", "005", 5},
    {"nick_in_use", "433", 433},
    {"zero", "000", 0},
    {"name", "PRIVMSG", std::nullopt},
    {"negative", "-1", std::nullopt},
    {"empty", "", std::nullopt},
    {"digits_then_letter", "00a", std::nullopt},
    {"hex_looking_word", "XDCC", std::nullopt},
    {"dollar_hex", "$1", std::nullopt},
    {"plus_sign", "+1", std::nullopt},
    {"too_large", "99999999999", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Table, ReplyNumber, testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace irc
