/*
 * Checks that outgoing IRC text is cut to fit the 512-byte line limit, counting the CR LF and, for
 * messages, the prefix that the server puts in front. Long messages are spread over several lines,
 * while other lines simply lose the end of their text. Most message tests pass the result through
 * one helper that checks every line's head and length and strips the head, then join the pieces to
 * show that no byte was lost or added. Cut points are tested by moving a character, colour code or
 * CTCP frame byte by byte across the end of the first line.
 */
#include "irc/outgoing.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "irc/ctcp.h"
#include "irc_text.h"

namespace irc {
namespace {

using Lines = std::vector<std::string>;

constexpr std::size_t kPrefix = 40;  // ":nick!user@host " as the server adds it
const std::string kHead = "PRIVMSG #chan :";
// Text bytes a PRIVMSG to #chan can carry after the prefix, with CR LF.
const std::size_t kRoom = kMaxLineLength - kPrefix - kHead.size() - 2;

// The pieces of the lines, after checking each line's head and length.
Lines pieces(const Lines& lines, std::size_t prefix = kPrefix, const std::string& head = kHead) {
  Lines out;
  for (const std::string& line : lines) {
    // EXPECT is used because ASSERT works only in functions that return void. A line shorter than
    // the head still stops the test, as substr then throws.
    EXPECT_TRUE(line.starts_with(head)) << line;
    // The lines come without CR LF and without the server's prefix, so both are added before
    // comparing with the limit.
    EXPECT_LE(prefix + line.size() + 2, kMaxLineLength) << line;
    out.push_back(line.substr(head.size()));
  }
  return out;
}

// Puts nothing between the parts, so a byte lost, doubled or added at a cut shows up when the
// result is compared with the text.
std::string joined(const Lines& parts) {
  std::string out;
  for (const std::string& part : parts) out += part;
  return out;
}

// UTF-8 bytes after the first have 10 as their top two bits: 0xA9 masks to 0x80 and is one, while
// the lead byte 0xC3 masks to 0xC0 and is not.
bool isContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

struct CutCase {
  const char* name;
  std::string line;
  std::string expected;
};

class CutAtLineBreak : public testing::TestWithParam<CutCase> {};

TEST_P(CutAtLineBreak, keeps_the_line_before_the_first_break) {
  EXPECT_EQ(cutAtLineBreak(GetParam().line), GetParam().expected);
}

// The NUL row passes its length, 17 bytes before the NUL, the NUL itself and 4 after it, since a
// string built from the bare literal would end at the NUL. Other control bytes, such as those for
// bold and colour, are not breaks and must stay.
const CutCase kCutCases[] = {
    {"no_break", "PRIVMSG #chan :hello", "PRIVMSG #chan :hello"},
    {"carriage_return", "PRIVMSG #chan :hi\rQUIT", "PRIVMSG #chan :hi"},
    {"line_feed", "PRIVMSG #chan :hi\nJOIN #other", "PRIVMSG #chan :hi"},
    {"nul", std::string("PRIVMSG #chan :hi\0QUIT", 22), "PRIVMSG #chan :hi"},
    {"first_of_several", "a\nb\rc", "a"},
    {"break_first", "\r\nQUIT", ""},
    {"empty", "", ""},
    {"control_codes_stay", ircText("{B}bold{C}04red{A}"), ircText("{B}bold{C}04red{A}")},
};

INSTANTIATE_TEST_SUITE_P(Table, CutAtLineBreak, testing::ValuesIn(kCutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageLines, short_text_is_one_line) {
  EXPECT_EQ(messageLines("PRIVMSG", "#chan", "hello", kPrefix), Lines{"PRIVMSG #chan :hello"});
  EXPECT_EQ(messageLines("NOTICE", "nick", " lead", kPrefix), Lines{"NOTICE nick : lead"});
}

// Text that starts with a break is empty once cut there, so it must give no line, rather than one
// with nothing after the colon.
TEST(MessageLines, empty_text_gives_no_line) {
  EXPECT_EQ(messageLines("PRIVMSG", "#chan", "", kPrefix), Lines{});
  EXPECT_EQ(messageLines("PRIVMSG", "#chan", "\r\nQUIT", kPrefix), Lines{});
}

// With a 40-byte prefix, a 15-byte head and CR LF, 455 bytes of text remain. Exactly that many
// fill the line to 512, and one more byte moves to a second line alone.
TEST(MessageLines, text_that_just_fits_is_one_line) {
  const std::string text(kRoom, 'a');
  const Lines lines = messageLines("PRIVMSG", "#chan", text, kPrefix);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(kPrefix + lines[0].size() + 2, kMaxLineLength);
  EXPECT_EQ(messageLines("PRIVMSG", "#chan", text + "b", kPrefix),
            (Lines{kHead + text, kHead + "b"}));
}

// With a prefix of 150 the line takes 150 + 15 + 300 + 2 = 467 bytes and fits. With 200 and the
// 14-byte NOTICE head it would take 516, so 296 bytes go on the first line and 4 on the second.
TEST(MessageLines, the_prefix_and_command_count) {
  const std::string text(300, 'x');
  EXPECT_EQ(messageLines("PRIVMSG", "#chan", text, 150).size(), 1u);
  const Lines lines = messageLines("NOTICE", "#chan", text, 200);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(joined(pieces(lines, 200, "NOTICE #chan :")), text);
  EXPECT_EQ(200 + lines[0].size() + 2, kMaxLineLength);
}

TEST(MessageLines, long_ascii_text_fills_each_line_and_rejoins) {
  std::string text;
  for (int i = 0; text.size() < 2000; ++i) text += "word" + std::to_string(i) + ' ';
  const Lines parts = pieces(messageLines("PRIVMSG", "#chan", text, kPrefix));
  // Rounds the division up, so a part-filled last line counts. Together with the next check this
  // shows that lines are filled to the last byte, even in the middle of a word.
  ASSERT_EQ(parts.size(), (text.size() + kRoom - 1) / kRoom);
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) EXPECT_EQ(parts[i].size(), kRoom);
  EXPECT_EQ(joined(parts), text);
}

// The 600 letters already need two lines, so the break falls in the second. Nothing after it may
// appear there or in a line of its own.
TEST(MessageLines, text_after_a_line_break_is_not_sent) {
  const std::string text = std::string(600, 'a') + "\nQUIT :bye";
  const Lines parts = pieces(messageLines("PRIVMSG", "#chan", text, kPrefix));
  EXPECT_EQ(joined(parts), std::string(600, 'a'));
}

TEST(MessageLines, utf8_is_cut_between_characters_only) {
  // Characters of 1 to 4 bytes, so that every alignment of a cut meets one of them.
  std::string text;
  while (text.size() < 1500) text += "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";
  // Each step makes the room one byte smaller and so moves the cuts. With a room of 455 the first
  // cut would fall on the last byte of a three-byte character, so the piece must end at 453.
  for (std::size_t prefix = kPrefix; prefix < kPrefix + 4; ++prefix) {
    const Lines parts = pieces(messageLines("PRIVMSG", "#chan", text, prefix), prefix);
    const std::size_t room = kRoom - (prefix - kPrefix);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      ASSERT_FALSE(parts[i].empty());
      EXPECT_FALSE(isContinuation(parts[i].front())) << "piece " << i << " prefix " << prefix;
      if (i + 1 < parts.size()) {
        // A cut gives up at most 3 bytes, when all but the last byte of a four-byte character
        // would have fitted.
        EXPECT_GE(parts[i].size(), room - 3);
      }
    }
    EXPECT_EQ(joined(parts), text);
  }
}

TEST(MessageLines, text_that_is_not_utf8_is_cut_at_any_byte) {
  // Latin-1, UTF-8 spoilt by one stray byte, surrogates and overlong forms: none is read as
  // characters.
  const std::string latin1(700, '\xE9');
  std::string spoilt, surrogates, overlong;
  while (spoilt.size() < 700) spoilt += "\xE2\x82\xAC";
  // The stray byte comes at the very end, far past the first cut, and must still change how that
  // cut is made: the text is judged as a whole.
  spoilt += '\xFF';
  while (surrogates.size() < 700) surrogates += "\xED\xA0\x80";
  while (overlong.size() < 700) overlong += "\xE0\x80\xAF";
  for (const std::string& text : {latin1, spoilt, surrogates, overlong}) {
    const Lines parts = pieces(messageLines("PRIVMSG", "#chan", text, kPrefix));
    ASSERT_EQ(parts.size(), 2u);
    // The room of 455 is not a multiple of 3, so the three-byte groups tell the two ways apart: a
    // cut between characters would leave 453 bytes here.
    EXPECT_EQ(parts[0].size(), kRoom);
    EXPECT_EQ(joined(parts), text);
  }
}

// Keeping the code apart from what follows lets a row state where the code ends. The second string
// must be free to start a new line.
struct ColourCase {
  const char* name;
  std::string code;   // the colour code, whole
  std::string after;  // text after it, which may be cut from it
};

class MessageLinesColour : public testing::TestWithParam<ColourCase> {};

// The two kinds of padding matter because text that is not UTF-8 may be cut at any byte, yet a
// colour code in it must stay whole.
TEST_P(MessageLinesColour, never_cuts_a_colour_code) {
  const std::string& code = GetParam().code;
  for (const char pad : {'a', '\xE9'}) {  // UTF-8 and Latin-1 text around it
    for (std::size_t gap = 0; gap <= code.size(); ++gap) {
      // The code starts gap bytes before the end of the first line's room.
      const std::string before(kRoom - gap, pad);
      const std::string text = before + code + GetParam().after;
      const Lines parts = pieces(messageLines("PRIVMSG", "#chan", text, kPrefix));
      ASSERT_EQ(parts.size(), 2u);
      // The code stays on the first line only if all of it fits. For a code of three bytes, gaps 0
      // to 2 move it whole to the second line, and gap 3 leaves it at the end of the first, with
      // the text after it on the second.
      EXPECT_EQ(parts[0], gap < code.size() ? before : before + code) << "gap " << gap;
      EXPECT_EQ(joined(parts), text);
    }
  }
}

// A code takes at most two digits, then a comma and at most two more. The comma belongs to it only
// with a digit on both sides; otherwise it is text, and a cut before it is allowed.
const ColourCase kColourCases[] = {
    {"bare", ircText("{C}"), "x"},
    {"one_digit", ircText("{C}4"), "x"},
    {"two_digits", ircText("{C}04"), "x"},
    {"third_digit_is_text", ircText("{C}04"), "5"},
    {"background", ircText("{C}4,5"), "x"},
    {"two_and_two_digits", ircText("{C}04,12"), "x"},
    {"background_third_digit_is_text", ircText("{C}04,12"), "3"},
    {"comma_without_digit_is_text", ircText("{C}04"), ",x"},
    {"comma_without_colour_is_text", ircText("{C}"), ",5"},
};

INSTANTIATE_TEST_SUITE_P(Table, MessageLinesColour, testing::ValuesIn(kColourCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The frame has 14 bytes and the gap runs from 1 to 13, so it never fits on the first line and
// must move whole. At 14 it would fit, and only the "!" would move.
TEST(MessageLines, a_ctcp_frame_that_fits_a_line_is_not_cut) {
  const std::string frame = ircText("{A}ACTION waves{A}");
  for (std::size_t gap = 1; gap < frame.size(); ++gap) {
    const std::string before(kRoom - gap, 'a');
    const Lines parts = pieces(messageLines("PRIVMSG", "#chan", before + frame + "!", kPrefix));
    EXPECT_EQ(parts, (Lines{before, frame + "!"})) << "gap " << gap;
  }
}

// Each piece is a frame of the command; their arguments joined give back the original's.
void expectFrames(const Lines& parts, const std::string& command, const std::string& args) {
  std::string rejoined;
  for (const std::string& part : parts) {
    // A failed ASSERT leaves only this helper; the test that called it carries on.
    ASSERT_TRUE(part.starts_with(ircText("{A}") + command + ' ')) << part;
    ASSERT_TRUE(part.ends_with(ircText("{A}"))) << part;
    const auto ctcp = parseCtcp(part);
    ASSERT_TRUE(ctcp.has_value());
    EXPECT_EQ(ctcp->command, command);
    rejoined += ctcp->args;
  }
  EXPECT_EQ(rejoined, args);
}

// Each piece repeats the opening byte and the command and gets a closing byte, 9 bytes in all.
// With a prefix of 41 that leaves 445 bytes for arguments, so a little over 1200 bytes need three
// frames.
TEST(MessageLines, a_ctcp_frame_too_long_is_cut_into_frames) {
  std::string args;
  for (int i = 0; args.size() < 1200; ++i) args += "jumps " + std::to_string(i) + " \xE2\x82\xAC ";
  const Lines lines = messageLines("PRIVMSG", "#chan", ircText("{A}ACTION " + args + "{A}"), 41);
  const Lines parts = pieces(lines, 41);
  ASSERT_EQ(parts.size(), 3u);
  for (const std::string& part : parts) {
    // The index is the first byte of the arguments, which must not be the middle of a character.
    // The literal is split because the A and C of ACTION are hex digits and would be read as part
    // of \x01.
    EXPECT_FALSE(isContinuation(part[std::string("\x01"
                                                 "ACTION ")
                                         .size()]))
        << part;
  }
  // One byte less because the prefix is 41 rather than 40, and two more because a three-byte
  // character that doesn't fit moves whole to the next frame.
  EXPECT_GE(parts[0].size(), kRoom - 1 - 2);
  expectFrames(parts, "ACTION", args);
}

// The frame is too long for any one line, so it is not started in the space left after "hi ". The
// text ends its line there, and the frame takes two more, with 446 and 254 bytes of arguments.
TEST(MessageLines, a_long_frame_after_text_starts_its_own_line) {
  const std::string args(700, 'z');
  const Lines parts =
      pieces(messageLines("PRIVMSG", "#chan", ircText("hi {A}ACTION " + args + "{A}"), kPrefix));
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0], "hi ");
  expectFrames(Lines(parts.begin() + 1, parts.end()), "ACTION", args);
}

// The first piece gets a closing byte of its own, as a cut frame does, but the last stays open
// like the original. The 9 bytes taken from the room are the opening byte, "ACTION " and that
// closing byte.
TEST(MessageLines, an_unterminated_frame_too_long_keeps_its_open_end) {
  const std::string text = ircText("{A}ACTION ") + std::string(700, 'z');
  const Lines parts = pieces(messageLines("PRIVMSG", "#chan", text, kPrefix));
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0], ircText("{A}ACTION ") + std::string(kRoom - 9, 'z') + ircText("{A}"));
  EXPECT_EQ(parts[1], ircText("{A}ACTION ") + std::string(700 - (kRoom - 9), 'z'));
}

// The command word alone is longer than a line, so repeating it in each piece would leave no space
// for arguments. The cut then adds no bytes, and the pieces join to exactly the original text.
TEST(MessageLines, a_frame_with_no_room_for_its_arguments_is_cut_as_plain_text) {
  for (const std::string& text : {ircText("{A}") + std::string(600, 'X') + ircText(" x{A}"),
                                  ircText("{A}") + std::string(600, 'X') + ircText("{A}")}) {
    const Lines parts = pieces(messageLines("PRIVMSG", "#chan", text, kPrefix));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].size(), kRoom);
    EXPECT_EQ(joined(parts), text);
  }
}

// No line at all: one that does not fit cannot go, and pieces could not help.
TEST(MessageLines, with_no_room_at_all_no_line_is_made) {
  // At 495 the prefix, head and CR LF use up all 512 bytes. At 500 they exceed it, where an
  // unsigned subtraction would wrap to a huge room. One byte less than 495 leaves room for a
  // single letter per line.
  const std::size_t noRoom = kMaxLineLength - kHead.size() - 2;
  EXPECT_EQ(messageLines("PRIVMSG", "#chan", "hello", noRoom), Lines{});
  EXPECT_EQ(messageLines("PRIVMSG", "#chan", "hello", 500), Lines{});
  EXPECT_EQ(pieces(messageLines("PRIVMSG", "#chan", "hello", noRoom - 1), noRoom - 1),
            (Lines{"h", "e", "l", "l", "o"}));
}

// A room smaller than a colour code or a character: the limit still holds.
TEST(MessageLines, a_room_of_one_byte_still_keeps_every_line_in_the_limit) {
  const std::size_t prefix = kMaxLineLength - kHead.size() - 3;
  const std::string text = ircText("{C}04,12") + "\xE2\x82\xAC";
  const Lines parts = pieces(messageLines("PRIVMSG", "#chan", text, prefix), prefix);
  // Neither the colour code nor the character can fit in one byte, so both are cut after all.
  // Holding out for a whole one would break the limit or never get any further.
  EXPECT_EQ(parts.size(), text.size());
  EXPECT_EQ(joined(parts), text);
}

struct FitCase {
  const char* name;
  std::string text;
  std::size_t room;
  std::string expected;
};

class CutToFit : public testing::TestWithParam<FitCase> {};

TEST_P(CutToFit, keeps_the_longest_start_that_fits) {
  EXPECT_EQ(cutToFit(GetParam().text, GetParam().room), GetParam().expected);
}

// The room counts bytes. In the three-byte split a room of 3 ends inside the character, so only
// "a" is kept, and a four-byte character alone leaves nothing. Text that is not UTF-8 as a whole
// is cut at exactly the room. The \x62 is a "b" written as an escape, since a plain b would be
// read as a further digit of \xAC.
const FitCase kFitCases[] = {
    {"shorter", "abc", 4, "abc"},
    {"exact", "abcd", 4, "abcd"},
    {"one_over", "abcde", 4, "abcd"},
    {"utf8_two_byte_split", "ab\xC3\xA9", 3, "ab"},
    {"utf8_three_byte_split", "a\xE2\x82\xAC", 3, "a"},
    {"utf8_four_byte_split", "\xF0\x9D\x84\x9E", 3, ""},
    {"utf8_whole_character_fits", "a\xE2\x82\xAC\x62", 4, "a\xE2\x82\xAC"},
    {"latin1_cut_at_any_byte", "ab\xE9\xE9\xE9", 4, "ab\xE9\xE9"},
    {"spoilt_utf8_cut_at_any_byte", "a\xE2\x82\xAC\xFF", 3, "a\xE2\x82"},
};

INSTANTIATE_TEST_SUITE_P(Table, CutToFit, testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The line with CR LF against the limit: 511, 512 and 513 bytes asked for.
struct FitLineCase {
  const char* name;
  std::size_t textLength;
  std::size_t lineLength;  // with CR LF
};

class FitLine : public testing::TestWithParam<FitLineCase> {};

// Only the text may be shortened; the head must come through whole.
TEST_P(FitLine, cuts_the_text_so_the_line_fits) {
  const std::string head = "TOPIC #chan :";
  const std::string line = fitLine(head, std::string(GetParam().textLength, 't'));
  EXPECT_TRUE(line.starts_with(head));
  EXPECT_EQ(line.size() + 2, GetParam().lineLength);
}

// The head has 13 bytes, which leaves 497 for the text. One byte more must still give a line of
// 512.
const std::size_t kTopicRoom = kMaxLineLength - 2 - std::string("TOPIC #chan :").size();
const FitLineCase kFitLineCases[] = {
    {"line_of_511", kTopicRoom - 1, 511},
    {"line_of_512", kTopicRoom, 512},
    {"line_of_513_is_cut", kTopicRoom + 1, 512},
    {"long_host_name_topic", 2971, 512},
    {"empty", 0, std::string("TOPIC #chan :").size() + 2},
};

INSTANTIATE_TEST_SUITE_P(Lengths, FitLine, testing::ValuesIn(kFitLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// After the 503 letters one byte is left. The two-byte character doesn't fit and is dropped whole,
// while of the two Latin-1 bytes the first still goes in.
TEST(FitLineText, a_multibyte_character_at_the_limit_is_left_out_whole) {
  const std::string head = "QUIT :";
  const std::string text = std::string(kMaxLineLength - 2 - head.size() - 1, 'a') + "\xC3\xA9";
  EXPECT_EQ(fitLine(head, text), head + text.substr(0, text.size() - 2));
  const std::string latin1 = std::string(kMaxLineLength - 2 - head.size() - 1, 'a') + "\xE9\xE9";
  EXPECT_EQ(fitLine(head, latin1), head + latin1.substr(0, latin1.size() - 1));
}

// With no room left the text is dropped, but the head, here 607 bytes, is never cut. The limit
// therefore holds only if the caller's head fits in it.
TEST(FitLineText, a_head_that_fills_the_line_is_left_whole) {
  const std::string head = "PART " + std::string(600, 'c') + " :";
  EXPECT_EQ(fitLine(head, "bye"), head);
}

}  // namespace
}  // namespace irc
