/*
 * Tests the sending side of the console: the paced command queue, the tagged query texts and the
 * command box. The queue tests run on a manual clock and a fake link, so time moves when a test
 * advances it and link.sent shows what left, line end included. The query tests compare whole
 * command strings, and the box test records what its callback is given.
 */
#include "console/command_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/command_box.h"
#include "console/tagged_queries.h"
#include "platform/testing/fake_link.h"
#include "platform/manual_clock.h"
#include "platform/whole_number.h"

namespace console {
namespace {

using Lines = std::vector<std::string>;

// The clock and the link come before the queue because it is constructed from them. SetUp connects
// the link, since a command that falls due while it is down is lost.
struct Queue : testing::Test {
  platform::ManualClock clock;
  platform::FakeLink link;
  CommandQueue queue{link, clock};
  void SetUp() override { link.accept(); }
};

TEST_F(Queue, queued_commands_leave_one_every_500_ms_in_order) {
  queue.QueueRconCmd("a();");
  queue.QueueRconCmd("b();");
  queue.QueueRconCmd("c();");
  // The first command waits a full interval too: nothing at 499 ms, "a();" at 500, "b();" at 1000
  // and "c();" at 1500.
  clock.advance(499);
  EXPECT_TRUE(link.sent.empty());
  clock.advance(1);
  EXPECT_EQ(link.sent, Lines{"a();\n"});
  clock.advance(500);
  EXPECT_EQ(link.sent, (Lines{"a();\n", "b();\n"}));
  clock.advance(500);
  EXPECT_EQ(link.sent, (Lines{"a();\n", "b();\n", "c();\n"}));
  clock.advance(5000);
  EXPECT_EQ(link.sent.size(), 3u);
}

TEST_F(Queue, a_command_joining_a_waiting_queue_goes_last) {
  queue.QueueRconCmd("a();");
  clock.advance(300);
  // Joining at 300 ms does not restart the running interval: "a();" still leaves at 500 ms and
  // "b();" at 1000.
  queue.QueueRconCmd("b();");
  clock.advance(200);
  EXPECT_EQ(link.sent, Lines{"a();\n"});
  clock.advance(500);
  EXPECT_EQ(link.sent, (Lines{"a();\n", "b();\n"}));
}

TEST_F(Queue, a_command_due_while_disconnected_is_dropped_and_the_queue_goes_on) {
  queue.QueueRconCmd("lost();");
  queue.QueueRconCmd("kept();");
  // The link is down at 500 ms, when the first command falls due. That command is not kept for a
  // retry, and the second one leaves at 1000 ms.
  link.drop("");
  clock.advance(500);
  link.accept();
  clock.advance(500);
  EXPECT_EQ(link.sent, Lines{"kept();\n"});
}

TEST_F(Queue, sends_at_once_only_while_connected) {
  // SendRconCmd bypasses the queue, so the clock is never advanced in this test.
  queue.SendRconCmd("now();");
  link.drop("");
  queue.SendRconCmd("never();");
  EXPECT_EQ(link.sent, Lines{"now();\n"});
}

TEST_F(Queue, the_end_of_a_session_empties_the_queue) {
  queue.QueueRconCmd("loadMission(Katabatic,CTF);");
  queue.clear();
  clock.advance(10000);
  EXPECT_TRUE(link.sent.empty());
  // After a clear the queue must still work, and the next command again waits its 500 ms.
  queue.QueueRconCmd("next();");
  clock.advance(500);
  EXPECT_EQ(link.sent, Lines{"next();\n"});
}

TEST_F(Queue, holds_more_than_a_hundred_commands) {
  for (int i = 0; i < 150; ++i) queue.QueueRconCmd("c" + std::to_string(i) + "();");
  // One advance covers all 150 intervals, 75000 ms, and must still send one command per interval.
  clock.advance(150 * 500);
  ASSERT_EQ(link.sent.size(), 150u);
  EXPECT_EQ(link.sent.back(), "c149();\n");
}

TEST(TaggedQueries, start_up_queries_in_order) {
  EXPECT_EQ(startupQueries("1234567890"),
            (Lines{
                "echo(\"+1234567890+Hostname+: \"@$Host::GameName);",
                "echo(\"+1234567890+MaxPlayers+: \"@$Host::MaxPlayers);",
                "echo(\"+1234567890+TeamNames+: \"@gettaggedstring($teamname[0])@\":\"@"
                "gettaggedstring($teamname[1])@\":\"@gettaggedstring($teamname[2]));",
                "echo(\"+1234567890+Score+: \"@$TeamScore[1]@\":\"@$TeamScore[2]);",
                "echo(\"+1234567890+Mission+: \"@$missionname@\":\"@$currentmissiontype);",
                "echo(\"+1234567890+TypeMissionCount+: \"@$HostTypeCount@\":\"@$HostMissionCount);",
            }));
}

TEST(TaggedQueries, catalogue_queries) {
  // The first argument is the token and the second a count: 0 gives the bare prefix, 2 asks for
  // entries 0 and 1.
  EXPECT_EQ(hostTypeNameQuery("7", 0), "echo(\"+7+HostTypeName+: \");");
  EXPECT_EQ(hostTypeNameQuery("7", 2),
            "echo(\"+7+HostTypeName+: \"@\"|\"@$HostTypeName[0]@\":\"@$HostMissionCount[0]"
            "@\"|\"@$HostTypeName[1]@\":\"@$HostMissionCount[1]);");
  EXPECT_EQ(hostMissionFileQuery("7", {{0, 0}, {2, 11}}),
            "echo(\"+7+HostMissionFile+: \"@\"|0,0:\"@$HostMissionFile[$HostMission[0,0]]"
            "@\"|2,11:\"@$HostMissionFile[$HostMission[2,11]]);");
  EXPECT_EQ(enableEchoQuery("7"), "echo(\"+7+enable_echo+\");");
}

TEST(TaggedQueries, a_reply_is_known_by_this_session_token) {
  EXPECT_TRUE(requested("+1234567890+Hostname+: My Server", "1234567890"));
  EXPECT_FALSE(requested("+1234567891+Hostname+: My Server", "1234567890"));
  // An empty token must not match this line, though an empty string can be found in any text.
  EXPECT_FALSE(requested("anything", ""));
}

TEST(TaggedQueries, tokens_have_ten_digits_and_vary) {
  std::vector<std::string> tokens;
  for (int i = 0; i < 200; ++i) {
    const std::string token = drawSessionToken();
    ASSERT_EQ(token.size(), 10u);
    const auto value = platform::parseWholeNumber(token);
    ASSERT_TRUE(value.has_value());
    // The lower bound guarantees ten digits; the upper one stays below the largest signed 32-bit
    // value, 2147483647.
    EXPECT_GE(*value, 1000000000);
    EXPECT_LE(*value, 2147483646);
    tokens.push_back(token);
  }
  std::sort(tokens.begin(), tokens.end());
  // std::unique drops adjacent duplicates, hence the sort. The draws are random, so up to nine
  // repeats in 200 are tolerated.
  EXPECT_GT(std::unique(tokens.begin(), tokens.end()) - tokens.begin(), 190);
}

TEST(CommandBox, enter_sends_and_keeps_each_text_once) {
  Lines sent;
  CommandBox box([&](const std::string& command) { sent.push_back(command); });
  // Empty text is neither sent nor remembered, and enter reports that with false.
  EXPECT_FALSE(box.enter());
  box.text = "listplayers();";
  EXPECT_TRUE(box.enter());
  box.text = "Game.gameover();";
  EXPECT_TRUE(box.enter());
  box.text = "listplayers();";
  EXPECT_TRUE(box.enter());
  EXPECT_EQ(sent, (Lines{"listplayers();", "Game.gameover();", "listplayers();"}));
  // The repeated command is sent again but keeps its one history entry at index 0, which becomes
  // the selected one.
  EXPECT_EQ(box.history(), (Lines{"listplayers();", "Game.gameover();"}));
  EXPECT_EQ(box.selected(), 0);
  EXPECT_EQ(box.text, "listplayers();");
}

}  // namespace
}  // namespace console
