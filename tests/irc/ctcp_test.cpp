/*
 * Checks how CTCP text is taken apart and put together, with one table of cases for parseCtcp and
 * one for formatCtcp. ircText builds the raw text from strings in which {A} marks the delimiter.
 * The format cases are also parsed back, so what one function writes the other must read as the
 * same command and args.
 */
#include "irc/ctcp.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "irc_text.h"

namespace irc {

// GoogleTest finds this by argument-dependent lookup, so it stands in irc beside CtcpText and
// outside the unnamed namespace, where that lookup would miss it.
void PrintTo(const CtcpText& text, std::ostream* out) {
  *out << "{command=" << testing::PrintToString(text.command)
       << " args=" << testing::PrintToString(text.args) << '}';
}

namespace {

struct ParseCase {
  const char* name;
  std::string text;
  std::optional<CtcpText> expected;
};

class CtcpParse : public testing::TestWithParam<ParseCase> {};

TEST_P(CtcpParse, takes_the_text_apart) {
  EXPECT_EQ(parseCtcp(GetParam().text), GetParam().expected);
}

// Text counts as CTCP only if it starts with the delimiter. The last byte is then dropped whatever
// it is, so an unterminated VERSION gives VERSIO, and the first blank parts command from args:
// PING 12345 gives PING and 12345.
const ParseCase kParseCases[] = {
    {"command_only", ircText("{A}VERSION{A}"), CtcpText{"VERSION", ""}},
    {"command_and_args", ircText("{A}PING 12345{A}"), CtcpText{"PING", "12345"}},
    {"args_keep_their_blanks", ircText("{A}ACTION waves  at you{A}"),
     CtcpText{"ACTION", "waves  at you"}},
    {"blank_before_the_closing_delimiter", ircText("{A}PING {A}"), CtcpText{"PING", ""}},
    {"lower_case_is_kept", ircText("{A}version{A}"), CtcpText{"version", ""}},
    {"lone_delimiter", ircText("{A}"), CtcpText{"", ""}},
    {"two_delimiters", ircText("{A}{A}"), CtcpText{"", ""}},
    {"leading_blank_gives_empty_command", ircText("{A} x{A}"), CtcpText{"", "x"}},
    {"delimiter_inside_args", ircText("{A}PING a{A}b{A}"), CtcpText{"PING", ircText("a{A}b")}},
    {"unterminated_loses_its_last_byte", ircText("{A}VERSION"), CtcpText{"VERSIO", ""}},
    {"unterminated_with_args", ircText("{A}PING 123"), CtcpText{"PING", "12"}},
    {"sound_cue", ircText("{A}SOUND flag.wav{A}"), CtcpText{"SOUND", "flag.wav"}},
    {"empty_text_is_no_ctcp", "", std::nullopt},
    {"ordinary_text", ircText("hello {A}VERSION{A}"), std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Table, CtcpParse, testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FormatCase {
  const char* name;
  CtcpText text;
  std::string framed;
};

class CtcpFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(CtcpFormat, frames_the_reply) {
  EXPECT_EQ(formatCtcp(GetParam().text.command, GetParam().text.args), GetParam().framed);
}

// For the empty case to come back equal, the parser must take the blank after PING as the
// separator and not as args.
TEST_P(CtcpFormat, reads_back_as_the_same_reply) {
  EXPECT_EQ(parseCtcp(GetParam().framed), GetParam().text);
}

const FormatCase kFormatCases[] = {
    {"ping_echo", {"PING", "12345"}, ircText("{A}PING 12345{A}")},
    {"empty_text_keeps_the_blank", {"PING", ""}, ircText("{A}PING {A}")},
    {"text_with_blanks",
     {"VERSION", "Vexmoor 0.1 on Linux"},
     ircText("{A}VERSION Vexmoor 0.1 on Linux{A}")},
};

INSTANTIATE_TEST_SUITE_P(Table, CtcpFormat, testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace irc
