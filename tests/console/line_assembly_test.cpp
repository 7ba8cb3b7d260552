/*
 * Cuts console text into chunks, feeds them to a LineAssembler, and checks the lines a handler
 * receives and the lines a ConsoleDisplay holds. The two may differ: masked values, hidden lines
 * and cut notices show on one side alone. The assembler carries an unfinished line from one call
 * to the next, so the order of chunks matters and every test run starts with its own console.
 * Table cases fix the rules for line ends, NUL bytes, masking and login prompts. Later tests cover
 * the length cap and the memory held, and the last one shows that the cutting of a stream has no
 * effect after login.
 */
#include "console/line_assembly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace console {
namespace {

using Lines = std::vector<std::string>;

// Copies each view into a string of its own, because the text behind a view may change once the
// call has returned.
struct RecordingHandler : LineHandler {
  Lines lines;
  void Investigate(std::string_view line) override { lines.emplace_back(line); }
};

// The line still being built counts as the last one, so a stream that ends in a line end gives a
// final empty entry: "abc\r\n" becomes {"abc", ""}.
Lines displayLines(const ConsoleDisplay& display) {
  Lines lines;
  for (std::size_t i = 0; i < display.count(); ++i) lines.push_back(display.line(i));
  return lines;
}

// Member order matters: the assembler is wired to display, flags and handler, so they are declared
// first, which means built before it and destroyed after it.
struct Console {
  SessionFlags flags;
  ConsoleDisplay display;
  RecordingHandler handler;
  LineAssembler assembler{display, flags, handler};

  explicit Console(SessionFlags f) : flags(f) {}
  // One element is one call, so the borders between elements are the network's cuts: {"ab",
  // "c\r\n"} arrives as two chunks but makes one line.
  void feed(const Lines& chunks) {
    for (const std::string& chunk : chunks) assembler.EvaluateLine(chunk);
  }
};

// In this state an unfinished prompt is handed over at the end of a chunk. With default flags the
// same "%" stays on the display and the handler gets nothing.
SessionFlags loggingIn() {
  SessionFlags flags;
  flags.SessionStarting = true;
  return flags;
}

// Takes the flags by value and returns the changed copy, so calls can be nested:
// with(&SessionFlags::QueryingPlayers, loggingIn()) has both flags set.
SessionFlags with(bool SessionFlags::*flag, SessionFlags flags = {}) {
  flags.*flag = true;
  return flags;
}

// The flags hold for the whole case, since the recording handler changes none. Both expected lists
// are in order of arrival, and the last display entry is the line still open.
struct Case {
  const char* name;
  SessionFlags flags;
  Lines chunks;
  Lines investigated;
  Lines display;
};

class LineAssembly : public testing::TestWithParam<Case> {};

TEST_P(LineAssembly, hands_over_and_shows) {
  const Case& c = GetParam();
  Console run(c.flags);
  run.feed(c.chunks);
  EXPECT_EQ(run.handler.lines, c.investigated);
  EXPECT_EQ(displayLines(run.display), c.display);
}

// Built by count, because a string made from the literal "\0" would end at the NUL and be empty.
const std::string kNul(1, '\0');

// Must stay below kNul, which its rows use while they are initialised. A CR ends a line at once,
// and one LF straight after it is swallowed, even in the next chunk: "abc\r", "\n", "\ndef\r"
// gives "abc" and "\ndef", as the second LF is text. Masking touches the display alone; the
// handler still gets the full line. During login an open prompt is handed over at each chunk end,
// so a chunk that adds nothing repeats it, but a bare line end does not.
const Case kCases[] = {
    {"one_line_crlf", {}, {"abc\r\n"}, {"abc"}, {"abc", ""}},
    {"line_over_two_chunks", {}, {"ab", "c\r\n"}, {"abc"}, {"abc", ""}},
    {"several_lines_in_one_chunk", {}, {"a\r\nb\r\nc\r\n"}, {"a", "b", "c"}, {"a", "b", "c", ""}},
    {"cr_without_lf", {}, {"a\rb\r"}, {"a", "b"}, {"a", "b", ""}},
    {"lf_not_after_cr_is_text", {}, {"a\nb\r\n"}, {"a\nb"}, {"a\nb", ""}},
    {"crlf_split_between_chunks", {}, {"abc\r", "\ndef\r\n"}, {"abc", "def"}, {"abc", "def", ""}},
    {"crlf_split_before_a_bare_lf",
     {},
     {"abc\r", "\n", "\ndef\r"},
     {"abc", "\ndef"},
     {"abc", "\ndef", ""}},
    {"nul_cuts_the_segment", {}, {"ab" + kNul + "cd\r\n"}, {"ab"}, {"ab", ""}},
    {"unfinished_line_waits", {}, {"abc"}, {}, {"abc"}},
    {"echo_query_handed_over_but_not_shown",
     {},
     {"echo(\"+1234567890+Server+:\"@$Host::Name);\r\nok\r\n"},
     {"echo(\"+1234567890+Server+:\"@$Host::Name);", "ok"},
     {"ok", ""}},
    {"server_password_echo_is_masked_on_the_display",
     {},
     {"$Host::Password = \"hunter2\";\r\n"},
     {"$Host::Password = \"hunter2\";"},
     {"$Host::Password = ****", ""}},
    {"server_password_marker_cut_between_chunks",
     {},
     {"$Host::Pass", "word = \"hunter2\";\r\n"},
     {"$Host::Password = \"hunter2\";"},
     {"$Host::Password = ****", ""}},
    {"server_password_itself_cut_between_chunks",
     {},
     {"echo: $Host::Password = \"hun", "ter2\";\r\n"},
     {"echo: $Host::Password = \"hunter2\";"},
     {"echo: $Host::Password = ****", ""}},
    {"server_password_marker_over_three_chunks",
     {},
     {"$Host::", "Pass", "word", " = \"x\";\r\n"},
     {"$Host::Password = \"x\";"},
     {"$Host::Password = ****", ""}},
    {"server_password_mask_ends_with_its_line",
     {},
     {"$Host::Password = \"x", "\";\r\na = b\r\n"},
     {"$Host::Password = \"x\";", "a = b"},
     {"$Host::Password = ****", "a = b", ""}},
    {"nul_quote_and_dollar_found_again_in_later_lines_of_a_chunk",
     {},
     {"a" + kNul + "b\r\nsay \"hi\" $5\r\nc" + kNul +
      "d\r\n"
      "echo(\"+1234567890+Server+:\"@$Host::Name);\r\n$Host::Password = \"x\";\r\n"},
     {"a", "say \"hi\" $5", "c", "echo(\"+1234567890+Server+:\"@$Host::Name);",
      "$Host::Password = \"x\";"},
     {"a", "say \"hi\" $5", "c", "$Host::Password = ****", ""}},
    {"echo_disabled_shows_nothing",
     with(&SessionFlags::EchoDisabled),
     {"a\r\nb\r\n"},
     {"a", "b"},
     {""}},
    {"greeting_and_password_prompt",
     loggingIn(),
     {"Torque Telnet Remote Console\r\n\r\nEnter Password:"},
     {"Torque Telnet Remote Console", "", "Enter Password:"},
     {"Torque Telnet Remote Console", "", "Enter Password:"}},
    {"password_prompt_not_handed_over_again_at_its_line_end",
     loggingIn(),
     {"Enter Password:", "\r\n"},
     {"Enter Password:"},
     {"Enter Password:", ""}},
    {"answer_on_the_password_prompts_line_is_handed_over_at_its_end",
     loggingIn(),
     {"Enter Password:", "Nope... try agian.\r\n"},
     {"Enter Password:", "Enter Password:Nope... try agian."},
     {"Enter Password:Nope... try agian.", ""}},
    {"password_prompt_handed_over_at_every_chunk_end",
     loggingIn(),
     {"Enter Password:", " "},
     {"Enter Password:", "Enter Password: "},
     {"Enter Password: "}},
    {"empty_chunk_still_ends_a_chunk",
     loggingIn(),
     {"Enter Password:", ""},
     {"Enter Password:", "Enter Password:"},
     {"Enter Password:"}},
    {"command_prompt_while_logging_in",
     loggingIn(),
     {"Welcome\r\n%"},
     {"Welcome", "%"},
     {"Welcome", "%"}},
    {"command_prompt_after_login", {}, {"%"}, {}, {"%"}},
    {"command_prompt_while_querying_players",
     with(&SessionFlags::QueryingPlayers, loggingIn()),
     {"%"},
     {},
     {"%"}},
    {"command_prompt_while_reading_variables",
     with(&SessionFlags::ReadingVariables, loggingIn()),
     {"%"},
     {},
     {"%"}},
    {"password_in_chat_after_login_is_a_line",
     {},
     {"LOG: Password (pl 1/cl 5) say: Password?\r\n"},
     {"LOG: Password (pl 1/cl 5) say: Password?"},
     {"LOG: Password (pl 1/cl 5) say: Password?", ""}},
    {"password_in_chat_after_login_is_not_handed_over_unfinished",
     {},
     {"LOG: Password says", " more\r\n"},
     {"LOG: Password says more"},
     {"LOG: Password says more", ""}},
    {"password_line_while_reading_the_player_list_is_a_line",
     with(&SessionFlags::QueryingPlayers, loggingIn()),
     {"Password 1401 Human\r\n"},
     {"Password 1401 Human"},
     {"Password 1401 Human", ""}},
};

// The case name becomes part of the test name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, LineAssembly, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineAssemblyCap, line_end_keeps_400_lines_before_the_new_current_line) {
  Console run({});
  std::string stream;
  for (int i = 0; i < 450; ++i) stream += "line " + std::to_string(i) + "\r\n";
  run.feed({stream});
  ASSERT_EQ(run.display.count(), 401u);
  EXPECT_EQ(run.display.line(0), "line 50");
  EXPECT_EQ(run.display.line(399), "line 449");
  EXPECT_EQ(run.display.lastLine(), "");
  EXPECT_EQ(run.handler.lines.size(), 450u);
}

TEST(LineAssemblySession, a_chunk_without_bytes_changes_nothing) {
  Console run({});
  run.assembler.EvaluateLine(std::string_view{});
  run.feed({"ab\r"});
  // This empty call falls between a CR and its LF. If it made the assembler forget the CR, the
  // next line would arrive as "\ncd".
  run.assembler.EvaluateLine(std::string_view{});
  run.feed({"\ncd\r\n"});
  EXPECT_EQ(run.handler.lines, (Lines{"ab", "cd"}));
}

TEST(LineAssemblySession, a_new_session_drops_the_unfinished_line) {
  Console run({});
  run.feed({"half a li"});
  // Without this call the two halves would join and the handler would get "half a line".
  run.assembler.clearPendingLine();
  run.feed({"ne\r\n"});
  EXPECT_EQ(run.handler.lines, Lines{"ne"});
}

// The lengths below are built from the assembler's own cap, so the cases stay at its edge if the
// cap changes.
constexpr std::size_t kMax = LineAssembler::kMaxLineBytes;

struct LongLineCase {
  const char* name;
  std::size_t length;     // of the line, without its line end
  std::size_t chunkSize;  // how the network cuts the stream
};

class LongLine : public testing::TestWithParam<LongLineCase> {};

// A line past the cap is cut at it and said once; the line after it arrives whole.
TEST_P(LongLine, is_cut_at_64_KiB_and_said_once) {
  const LongLineCase& c = GetParam();
  // The second line shows that dropping the excess stops at the line end and does not eat into
  // what follows.
  const std::string stream = std::string(c.length, 'x') + "\r\nnext\r\n";
  Console run({});
  // substr shortens the last piece to what is left, so the stream's size need not be a multiple of
  // the chunk size.
  for (std::size_t at = 0; at < stream.size(); at += c.chunkSize) {
    run.assembler.EvaluateLine(std::string_view(stream).substr(at, c.chunkSize));
  }
  const std::string kept(std::min(c.length, kMax), 'x');
  EXPECT_EQ(run.handler.lines, (Lines{kept, "next"}));
  Lines display = {kept, "next", ""};
  // The notice is a display line of its own straight after the cut line, and the handler does not
  // get it. One byte over the cap shows kept, notice, "next" and the empty current line.
  if (c.length > kMax) display.insert(display.begin() + 1, std::string(LineAssembler::kCutNotice));
  EXPECT_EQ(displayLines(run.display), display);
  // The buffer that grew for the long line must shrink again once the line is done, down to
  // kRoomKept at most.
  EXPECT_LE(run.assembler.pendingLine().capacity(), LineAssembler::kRoomKept);
}

// The text after the long line is 8 bytes, so chunks of kMax + 20 deliver the whole stream in one
// call. Lengths of kMax and kMax + 1 catch a cap that is off by one. The case of 5 * kMax has
// whole chunks past the cap, which must not repeat the notice, and a chunk size of 1 parts each CR
// from its LF.
INSTANTIATE_TEST_SUITE_P(Table, LongLine,
                         testing::Values(LongLineCase{"exactly_the_cap_whole", kMax, kMax + 20},
                                         LongLineCase{"exactly_the_cap_in_pieces", kMax, 1000},
                                         LongLineCase{"one_over_whole", kMax + 1, kMax + 20},
                                         LongLineCase{"one_over_in_pieces", kMax + 1, 4096},
                                         LongLineCase{"far_over_in_pieces", 5 * kMax, 65000},
                                         LongLineCase{"over_byte_by_byte", kMax + 3, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LongLineMemory, a_line_without_end_is_held_at_the_cap) {
  Console run({});
  const std::string megabyte(1 << 20, 'x');
  // Eight calls bring 8 MiB without a line end. The pending line stops at the cap, and the
  // capacity limit of twice that leaves room for a string that grows by doubling.
  for (int i = 0; i < 8; ++i) run.feed({megabyte});
  EXPECT_EQ(run.assembler.pendingLine().size(), kMax);
  EXPECT_LE(run.assembler.pendingLine().capacity(), 2 * kMax);
  EXPECT_EQ(run.display.lastLine().size(), kMax);
  // The line end still delivers the cut line, once, and lets the buffer go.
  run.feed({"\r\n"});
  EXPECT_EQ(run.handler.lines, Lines{std::string(kMax, 'x')});
  EXPECT_LE(run.assembler.pendingLine().capacity(), LineAssembler::kRoomKept);
}

// The display ring keeps only what its lines need once short lines have followed long ones.
TEST(LongLineMemory, the_display_gives_back_the_room_of_long_lines) {
  Console run({});
  const std::string longLine = std::string(kMax, 'x') + "\r\n";
  // 600 lines are more than the display keeps, so each loop replaces its whole content: first with
  // long lines, then with short ones.
  for (int i = 0; i < 600; ++i) run.feed({longLine});
  EXPECT_GT(run.display.heldBytes(), 400 * kMax);
  for (int i = 0; i < 600; ++i) run.feed({"LOG: a short line " + std::to_string(i) + "\r\n"});
  // The 400 or so short lines hold roughly 8 KiB of text, so the limit leaves room for overhead
  // but none for the buffer of a 64 KiB line.
  EXPECT_LT(run.display.heldBytes(), 64u * 1024);
}

// A console stream after login, with every kind of line end, prompts and the words that the
// login rules look for. How the network cuts it must not change the lines or the display.
const std::string kStream =
    "Torque Telnet Remote Console\r\n"
    "LOG: Alpha (pl 12/cl 1401) killed by Beta (pl 3/cl 1402) using disc\r\n"
    "lone cr line\r"
    "a line\nwith a bare lf\r\n"
    "\r\n"
    "LOG: Password (cl 77) say: my Password is 100%\r\n"
    "%\r\n"
    "\xE9\xFF high bytes\r\n"
    "$Host::Password = \"hunter2\";\r\n"
    "unfinished at the end";

// Cuts must be in rising order and within the stream, or cut - from would wrap round. Equal cuts
// give an empty chunk. The function returns void because the ASSERT macros need it, and a failed
// one leaves this function but not the caller's loop.
void expectSameAsWhole(const std::vector<std::size_t>& cuts, const Console& whole) {
  Console pieces({});
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    pieces.assembler.EvaluateLine(std::string_view(kStream).substr(from, cut - from));
    from = cut;
  }
  pieces.assembler.EvaluateLine(std::string_view(kStream).substr(from));
  ASSERT_EQ(pieces.handler.lines, whole.handler.lines) << "cut at " << testing::PrintToString(cuts);
  ASSERT_EQ(displayLines(pieces.display), displayLines(whole.display))
      << "cut at " << testing::PrintToString(cuts);
  // The stream ends without a line end, so its tail must be waiting in both assemblers.
  ASSERT_EQ(pieces.assembler.pendingLine(), whole.assembler.pendingLine());
}

TEST(LineAssemblyProperty, any_cut_gives_the_same_lines_and_display) {
  Console whole({});
  whole.feed({kStream});
  // Pins the uncut result first, as two runs that are wrong in the same way would compare equal.
  // Nine line ends give nine lines, and index 8 is the masked one.
  ASSERT_EQ(whole.handler.lines.size(), 9u);
  ASSERT_EQ(whole.display.line(8), "$Host::Password = ****");

  // Every pair a <= b splits the stream into three pieces, and the edges make some of them empty.
  // For n bytes that is (n + 1)(n + 2) / 2 runs, so the stream has to stay short.
  for (std::size_t a = 0; a <= kStream.size(); ++a) {
    for (std::size_t b = a; b <= kStream.size(); ++b) expectSameAsWhole({a, b}, whole);
  }
  // Two cuts leave long pieces, so this run adds the other extreme, one byte for each call.
  std::vector<std::size_t> everyByte;
  for (std::size_t i = 1; i < kStream.size(); ++i) everyByte.push_back(i);
  expectSameAsWhole(everyByte, whole);
}

}  // namespace
}  // namespace console
