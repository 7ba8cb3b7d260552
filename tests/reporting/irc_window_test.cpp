/*
 * Checks both sides of the IRC window: the lines it shows and the protocol lines a typed command
 * sends. One table drives stripCodes alone; the other tests share a fixture where the client runs
 * on a fake link and a manual clock. Tests that type commands call registered() first, then
 * compare link.sent with what was typed and added with what was shown.
 */
#include "reporting/irc_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "irc/irc_client.h"
#include "irc_text.h"
#include "platform/testing/fake_link.h"
#include "platform/manual_clock.h"

namespace reporting {
namespace {

using Texts = std::vector<std::string>;

// --- the code stripping ---

struct StripCase {
  // Becomes the end of the test's name, so it must be unique in its table and use letters, digits
  // and underscores.
  const char* name;
  const char* text;  // in irc_text.h notation
  const char* shown;
};

class StripCodes : public testing::TestWithParam<StripCase> {};

TEST_P(StripCodes, shows_the_text_without_codes) {
  EXPECT_EQ(stripCodes(ircText(GetParam().text)), GetParam().shown);
}

// A colour code takes up to two digits, then a comma and up to two more if a digit follows the
// comma. So {C}10,025 loses 10,02 and leaves 5, while {C}1,x loses the 1 and keeps the comma. With
// no digit right after the code, only the code goes.
const StripCase kStripCases[] = {
    {"plain", "nothing to strip", "nothing to strip"},
    {"bold", "{B}12{B} minutes played", "12 minutes played"},
    {"team_coloured_name", "{B}{C}0,02Blue Bob{B}{C} has dropped", "Blue Bob has dropped"},
    {"red_and_grey_pairs", "{C}0,04Red{C} | {B}{C}1,14|{C}{B} ", "Red | | "},
    {"black_on_black", "{C}0,01x{C}", "x"},
    {"pair_in_plain_text_stays", "a text such as 10,025 stays", "a text such as 10,025 stays"},
    {"pair_without_colour_code_stays", "0,02 1,14 0,04 0,01", "0,02 1,14 0,04 0,01"},
    {"digits_after_the_pair_stay", "{C}0,0255 points", "55 points"},
    {"two_digit_pair", "{C}10,025", "5"},
    {"foreground_only", "{C}4red", "red"},
    {"comma_without_background_stays", "{C}1,x", ",x"},
    {"colour_off_before_digits_of_a_pair", "{C},02", ",02"},
    {"colour_code_at_the_end", "end{C}", "end"},
};

INSTANTIATE_TEST_SUITE_P(IrcWindow, StripCodes, testing::ValuesIn(kStripCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the window ---

class IrcWindowTest : public testing::Test {
 protected:
  IrcWindowTest() {
    client.connectLink();
    client.Server = "irc.example.net";
    client.SetNick("Bot");
    client.LocalHostName = [] { return "gamehost"; };
    window.lineAdded = [this](const std::string& line) { added.push_back(line); };
  }

  // Registered as Bot, the flood guard's burst full, nothing sent yet.
  void registered() {
    client.Connect();
    link.accept();
    link.receive(":irc.test 001 Bot :Welcome\r\n");
    clock.advance(60000);
    // Drops what connecting and logging in sent, so tests can compare link.sent as a whole.
    link.sent.clear();
  }

  // Order matters: the client is built from the clock and the link, the window from the client and
  // the channel. Tests set channel after the window exists, and the window must see the new value.
  platform::ManualClock clock;
  platform::FakeLink link;
  irc::TIRCClient client{link, clock};
  std::string channel;
  IrcWindow window{client, channel};
  Texts added;
};

TEST_F(IrcWindowTest, holds_the_newest_201_lines) {
  int deleted = 0;
  window.firstLineDeleted = [&] { ++deleted; };
  for (int i = 0; i < 250; ++i) window.AddLine("line " + std::to_string(i));
  ASSERT_EQ(window.lines().size(), 201u);
  EXPECT_EQ(window.lines().front(), "line 49");
  EXPECT_EQ(window.lines().back(), "line 249");
  EXPECT_EQ(deleted, 49);
  EXPECT_EQ(added.size(), 250u);
}

TEST_F(IrcWindowTest, added_lines_are_shown_without_codes) {
  window.AddLine(ircText("[#tfc] <Bot> {B}{C}0,04Red{B}{C} scores"));
  EXPECT_EQ(window.lines().back(), "[#tfc] <Bot> Red scores");
  EXPECT_EQ(added, (Texts{"[#tfc] <Bot> Red scores"}));
}

struct CommandCase {
  const char* name;
  const char* typed;
  Texts sent;   // protocol lines, without their line ends
  Texts shown;  // lines added to the window
};

// Uses WithParamInterface because IrcWindowTest already derives from testing::Test; TestWithParam
// would add that base a second time.
class IrcWindowCommand : public IrcWindowTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(IrcWindowCommand, sends_and_shows) {
  registered();
  channel = "#match";
  EXPECT_TRUE(window.edtCommandKeyPress(ircText(GetParam().typed)));
  Texts sent;
  for (const std::string& line : link.sent) sent.push_back(line.substr(0, line.size() - 2));
  EXPECT_EQ(sent, GetParam().sent);
  EXPECT_EQ(added, GetParam().shown);
}

// Command words are matched with their case, so /MSG goes out as a raw line without its slash and
// shows nothing. After the target, /msg keeps the blanks inside the text.
const CommandCase kCommandCases[] = {
    {"msg",
     "/msg alice hello  there",
     {"PRIVMSG alice :hello  there"},
     {"Message to <alice> hello  there"}},
    {"msg_without_text", "/msg alice", {"PRIVMSG alice :"}, {"Message to <alice> "}},
    {"topic", "/topic #match Blue 3 - Red 1", {"TOPIC #match :Blue 3 - Red 1"}, {}},
    {"quit_alone", "/quit", {"QUIT :"}, {}},
    {"quit_with_reason", "/quit back soon", {"QUIT :back soon"}, {}},
    {"raw_line_as_typed", "/join #other", {"join #other"}, {}},
    {"command_words_match_exactly", "/MSG alice hi", {"MSG alice hi"}, {}},
    {"talk_in_the_channel",
     "hello all",
     {"PRIVMSG #match :hello all"},
     {"[#match] <Bot> hello all"}},
    {"talk_keeps_its_codes_on_the_wire",
     "{B}gg{B}",
     {"PRIVMSG #match :\x02gg\x02"},
     {"[#match] <Bot> gg"}},
};

INSTANTIATE_TEST_SUITE_P(IrcWindow, IrcWindowCommand, testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IrcWindowTest, talk_without_a_channel_sends_nothing) {
  registered();
  EXPECT_TRUE(window.edtCommandKeyPress("hello"));
  EXPECT_TRUE(link.sent.empty());
  EXPECT_EQ(added, (Texts{"*** No current channel"}));
}

TEST_F(IrcWindowTest, enter_in_an_empty_box_does_nothing) {
  registered();
  channel = "#match";
  EXPECT_FALSE(window.edtCommandKeyPress(""));
  EXPECT_TRUE(link.sent.empty());
  EXPECT_TRUE(added.empty());
}

TEST_F(IrcWindowTest, quit_is_announced_before_it_is_sent) {
  registered();
  // A count the callback would not find here, so the test also fails if quitTyped never runs.
  std::size_t sentBefore = 99;
  window.quitTyped = [&] { sentBefore = link.sent.size(); };
  window.edtCommandKeyPress("/quit");
  EXPECT_EQ(sentBefore, 0u);
  EXPECT_EQ(link.sent, (Texts{"QUIT :\r\n"}));
}

}  // namespace
}  // namespace reporting
