/*
 * Drives a FloodGuard by a clock that moves only when a test advances it, and compares what was
 * written and when. Lines given to send() use credits: five at the start, one more every two
 * seconds, and a line that finds none waits. Announcements wait behind these lines and may be
 * joined, or skipped when late. The guard's callbacks fill written, reports and skips, which the
 * tests then read.
 */
#include "irc/flood_guard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/manual_clock.h"

namespace irc {
namespace {

// A line as written, with the time it was written.
using Written = std::vector<std::pair<std::int64_t, std::string>>;
using Texts = std::vector<std::string>;

class FloodGuardTest : public testing::Test {
 protected:
  FloodGuardTest() {
    guard.dropped = [this](const std::string& text) { reports.push_back(text); };
    guard.skipped = [this](const std::string& text) { skips.push_back(text); };
  }

  static constexpr std::string_view kHead = "PRIVMSG #chan :";
  // The guard gets the whole line and the offset at which its text begins, here the 15 bytes of
  // kHead, so that it can join texts under one head.
  void announce(const std::string& text, Announcement kind = kOrdinaryAnnouncement) {
    guard.announce(std::string(kHead) + text, kHead.size(), kind);
  }
  // Spends the burst, so that what follows waits.
  void spendBurst() {
    for (int i = 0; i < FloodGuard::kDefaultPace.burst; ++i) announce("burst");
    written.clear();
  }
  // The texts of the written announcements, joined ones taken apart again.
  Texts announcedTexts() const {
    Texts texts;
    for (const auto& [at, line] : written) {
      std::string_view text = std::string_view(line).substr(kHead.size());
      // Each turn cuts off the text before the next separator. What follows the last one, or the
      // whole text if there is none, is added after the loop.
      for (std::size_t bar; (bar = text.find(kJoinSeparator)) != std::string_view::npos;) {
        texts.emplace_back(text.substr(0, bar));
        text.remove_prefix(bar + kJoinSeparator.size());
      }
      texts.emplace_back(text);
    }
    return texts;
  }

  void sendNumbered(int count, int from = 1) {
    for (int i = from; i < from + count; ++i) guard.send("PRIVMSG #chan :" + std::to_string(i));
  }
  static std::string numbered(int i) { return "PRIVMSG #chan :" + std::to_string(i); }

  platform::ManualClock clock;
  Written written;
  FloodGuard guard{clock,
                   [this](const std::string& line) { written.emplace_back(clock.nowMs(), line); }};
  Texts reports;
  Texts skips;
  const std::string bar{kJoinSeparator};
};

TEST_F(FloodGuardTest, a_burst_goes_at_once_then_one_line_per_two_seconds) {
  sendNumbered(7);
  EXPECT_EQ(written.size(), 5u);
  clock.advance(1999);
  EXPECT_EQ(written.size(), 5u);
  clock.advance(10000);
  EXPECT_EQ(written, (Written{{0, numbered(1)},
                              {0, numbered(2)},
                              {0, numbered(3)},
                              {0, numbered(4)},
                              {0, numbered(5)},
                              {2000, numbered(6)},
                              {4000, numbered(7)}}));
  EXPECT_EQ(guard.queued(), 0u);
}

TEST_F(FloodGuardTest, a_line_sent_while_others_wait_goes_behind_them) {
  sendNumbered(6);
  clock.advance(1000);
  sendNumbered(1, 7);
  clock.advance(10000);
  ASSERT_EQ(written.size(), 7u);
  EXPECT_EQ(written[5], (std::pair<std::int64_t, std::string>{2000, numbered(6)}));
  EXPECT_EQ(written[6], (std::pair<std::int64_t, std::string>{4000, numbered(7)}));
}

TEST_F(FloodGuardTest, credits_come_back_one_per_two_seconds) {
  sendNumbered(5);
  clock.advance(4000);  // two credits back
  sendNumbered(3, 6);
  clock.advance(10000);
  EXPECT_EQ(written, (Written{{0, numbered(1)},
                              {0, numbered(2)},
                              {0, numbered(3)},
                              {0, numbered(4)},
                              {0, numbered(5)},
                              {4000, numbered(6)},
                              {4000, numbered(7)},
                              {6000, numbered(8)}}));
}

TEST_F(FloodGuardTest, credits_spent_later_do_not_put_off_the_next_refill) {
  sendNumbered(1);  // the refill countdown starts here
  clock.advance(1500);
  sendNumbered(5, 2);  // four take the last credits, one waits
  clock.advance(500);
  ASSERT_EQ(written.size(), 6u);
  EXPECT_EQ(written.back(), (std::pair<std::int64_t, std::string>{2000, numbered(6)}));
}

TEST_F(FloodGuardTest, after_a_quiet_spell_the_next_burst_paces_from_its_start) {
  sendNumbered(5);
  clock.advance(30500);  // every credit back
  written.clear();
  sendNumbered(6);
  EXPECT_EQ(written.size(), 5u);
  clock.advance(1999);
  EXPECT_EQ(written.size(), 5u);
  clock.advance(1);
  ASSERT_EQ(written.size(), 6u);
  EXPECT_EQ(written[5], (std::pair<std::int64_t, std::string>{32500, numbered(6)}));
}

TEST_F(FloodGuardTest, pong_and_quit_go_ahead_of_the_queue) {
  sendNumbered(7);
  guard.send("PONG :irc.example.net");
  guard.send("QUIT :match over");
  ASSERT_EQ(written.size(), 7u);
  EXPECT_EQ(written[5].second, "PONG :irc.example.net");
  EXPECT_EQ(written[6].second, "QUIT :match over");
  // They took no credit they did not find: the queue keeps its pace.
  clock.advance(4000);
  ASSERT_EQ(written.size(), 9u);
  EXPECT_EQ(written[7], (std::pair<std::int64_t, std::string>{2000, numbered(6)}));
  EXPECT_EQ(written[8], (std::pair<std::int64_t, std::string>{4000, numbered(7)}));
}

// The PONG takes one of the five credits, so four of the numbered lines go at once and the fifth
// waits until 2000 ms.
TEST_F(FloodGuardTest, pong_uses_a_free_credit) {
  guard.send("PONG irc.example.net");
  sendNumbered(5);
  EXPECT_EQ(written.size(), 5u);
  clock.advance(2000);
  EXPECT_EQ(written.size(), 6u);
}

// The first word is compared whole and without regard to case: QUITE is not QUIT, a PONG in the
// text does not count, and a lower-case pong goes ahead.
TEST_F(FloodGuardTest, only_the_command_word_lets_a_line_go_ahead) {
  sendNumbered(5);
  guard.send("PRIVMSG #chan :PONG");
  guard.send("QUITE odd");
  guard.send("pong :lower.case.server");
  ASSERT_EQ(written.size(), 6u);
  EXPECT_EQ(written[5].second, "pong :lower.case.server");
  EXPECT_EQ(guard.queued(), 2u);
}

TEST_F(FloodGuardTest, lines_waiting_past_two_minutes_are_dropped_with_one_report) {
  sendNumbered(100);
  clock.advance(121999);
  EXPECT_EQ(reports, Texts{});
  // The 65th waited exactly two minutes, which is not too long.
  ASSERT_EQ(written.size(), 65u);
  EXPECT_EQ(written.back(), (std::pair<std::int64_t, std::string>{120000, numbered(65)}));
  clock.advance(1);
  EXPECT_EQ(reports, Texts{"35 lines waited more than 2 minutes and were not sent"});
  EXPECT_EQ(guard.queued(), 0u);
  clock.advance(600000);
  EXPECT_EQ(written.size(), 65u);
  EXPECT_EQ(reports.size(), 1u);
  // The guard goes on as before: its credits came back.
  sendNumbered(6, 101);
  EXPECT_EQ(written.size(), 70u);
}

TEST_F(FloodGuardTest, a_single_dropped_line_is_reported_as_one) {
  sendNumbered(66);
  clock.advance(200000);
  EXPECT_EQ(written.size(), 65u);
  EXPECT_EQ(reports, Texts{"1 line waited more than 2 minutes and was not sent"});
}

TEST_F(FloodGuardTest, clear_forgets_the_queue_and_frees_the_burst) {
  sendNumbered(10);
  guard.clear();
  EXPECT_EQ(guard.queued(), 0u);
  written.clear();
  sendNumbered(6, 11);
  EXPECT_EQ(written.size(), 5u);
  clock.advance(60000);
  EXPECT_EQ(written, (Written{{0, numbered(11)},
                              {0, numbered(12)},
                              {0, numbered(13)},
                              {0, numbered(14)},
                              {0, numbered(15)},
                              {2000, numbered(16)}}));
  EXPECT_EQ(reports, Texts{});
}

// --- announcements ---

TEST_F(FloodGuardTest, an_announcement_goes_at_once_and_alone_while_the_guard_is_idle) {
  announce("first");
  announce("second");
  EXPECT_EQ(written, (Written{{0, "PRIVMSG #chan :first"}, {0, "PRIVMSG #chan :second"}}));
}

// Ten texts of up to 32 bytes, nine 11-byte separators and the 15-byte head make at most 434
// bytes; an eleventh text would pass the 450 of kRoom. The twelve lines leave between 2 s and 24
// s, so no text is late.
TEST_F(FloodGuardTest, waiting_announcements_leave_joined_in_order_in_lines_that_fit) {
  constexpr std::size_t kRoom = 510 - 60;  // a prefix of 60 bytes
  guard.lineRoom = [] { return kRoom; };
  spendBurst();
  Texts sent;
  for (int i = 1; i <= 120; ++i) {
    sent.push_back("Razor killed Nova" + std::to_string(i) + " with a disc");
    announce(sent.back());
  }
  clock.advance(60000);
  EXPECT_EQ(announcedTexts(), sent);
  EXPECT_EQ(written.size(), 12u);  // ten a line
  for (const auto& [at, line] : written) EXPECT_LE(line.size(), kRoom) << line;
  EXPECT_EQ(written.front().second.substr(0, 68),
            "PRIVMSG #chan :Razor killed Nova1 with a disc" + bar + "Razor killed");
  EXPECT_EQ(skips, Texts{});
}

// Only b and c share a line: both are ordinary, adjacent and for the same target. d is not moved
// forward past the table row to join them, since order comes first. The 16 passed for #other is
// the length of its own head.
TEST_F(FloodGuardTest, a_sound_cue_a_full_line_and_another_target_are_never_joined) {
  spendBurst();
  announce("a");
  announce("\x01SOUND tfc_1.wav\x01", kSoundCue);
  announce("b");
  announce("c");
  announce("table row", kTableRow);
  announce("d");
  guard.announce("PRIVMSG #other :e", 16, kOrdinaryAnnouncement);
  clock.advance(60000);
  Texts lines;
  for (const auto& [at, line] : written) lines.push_back(line);
  EXPECT_EQ(lines, (Texts{"PRIVMSG #chan :a", "PRIVMSG #chan :\x01SOUND tfc_1.wav\x01",
                          "PRIVMSG #chan :b" + bar + "c", "PRIVMSG #chan :table row",
                          "PRIVMSG #chan :d", "PRIVMSG #other :e"}));
}

// The answer is given last but takes the first credit, at 2000 ms, since lines from send() go
// before waiting announcements.
TEST_F(FloodGuardTest, an_answer_overtakes_a_hundred_waiting_announcements) {
  spendBurst();
  for (int i = 0; i < 100; ++i) announce(std::string(300, 'x'));  // one a line
  guard.send("PRIVMSG Watcher :players: 12/32");
  clock.advance(2000);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0],
            (std::pair<std::int64_t, std::string>{2000, "PRIVMSG Watcher :players: 12/32"}));
}

// 27 announcements that cannot be joined wait behind a spent burst: 15 go by 30 s, the other 12
// are late at 32 s, but for the score line among them.
TEST_F(FloodGuardTest, late_announcements_are_skipped_with_one_line_and_a_score_is_kept) {
  spendBurst();
  for (int i = 1; i <= 27; ++i) {
    announce("cue " + std::to_string(i), kSoundCue);
    // The score stands between cue 20 and cue 21. At 32 s cues 16 to 27 are late, 12 in all, and
    // the line that counts them has room for the score behind it.
    if (i == 20) announce("Razor captured the flag", kScoreAnnouncement);
  }
  clock.advance(30000);
  EXPECT_EQ(written.size(), 15u);
  EXPECT_EQ(skips, Texts{});
  clock.advance(2000);
  EXPECT_EQ(skips, Texts{"12 announcements skipped"});
  EXPECT_EQ(written.back(),
            (std::pair<std::int64_t, std::string>{32000, "PRIVMSG #chan :12 announcements skipped" +
                                                             bar + "Razor captured the flag"}));
  clock.advance(60000);
  EXPECT_EQ(written.size(), 16u);
  EXPECT_EQ(guard.queued(), 0u);
  EXPECT_EQ(skips.size(), 1u);
}

// Cue 16 could go at 32 s at the earliest, which is past the limit. Cue 17 is just as old, so both
// are counted at that moment.
TEST_F(FloodGuardTest, an_announcement_waits_exactly_thirty_seconds_at_most) {
  spendBurst();
  for (int i = 1; i <= 17; ++i) announce("cue", kSoundCue);
  clock.advance(30000);  // the 15th went at 30 s
  clock.advance(1999);
  EXPECT_EQ(skips, Texts{});
  clock.advance(1);
  EXPECT_EQ(skips, Texts{"2 announcements skipped"});
  EXPECT_EQ(skippedText(1), "1 announcement skipped");
}

// The guard keeps at most kMaxWaiting announcements. The ten over that are counted and told at the
// next write, and as a cue is never joined, the notice has that line to itself.
TEST_F(FloodGuardTest, a_flood_of_announcements_waits_in_bounded_room) {
  spendBurst();
  for (std::size_t i = 0; i < FloodGuard::kMaxWaiting + 10; ++i) announce("cue", kSoundCue);
  EXPECT_EQ(guard.queued(), FloodGuard::kMaxWaiting);
  clock.advance(2000);
  EXPECT_EQ(skips, Texts{"10 announcements skipped"});
  EXPECT_EQ(written.back().second, "PRIVMSG #chan :10 announcements skipped");
}

struct PaceCase {
  FloodPace asked;
  FloodPace used;
};

// The second base adds only the parameter. TestWithParam would bring in testing::Test a second
// time beside the one from FloodGuardTest.
class FloodPaceTest : public FloodGuardTest, public testing::WithParamInterface<PaceCase> {};

// Each field is judged on its own and replaced by its default when too small: {-3, 1000} becomes
// {5, 1000} and {0, 499} becomes {5, 2000}, while an interval of 500 is kept.
TEST_P(FloodPaceTest, sets_the_burst_and_the_interval_and_refuses_too_little) {
  guard.setPace(GetParam().asked);
  const FloodPace used = GetParam().used;
  EXPECT_EQ(guard.pace(), used);
  // Two lines more than the burst leave one still waiting after the first credit, so the last
  // count shows that a single line went.
  sendNumbered(used.burst + 2);
  EXPECT_EQ(written.size(), std::size_t(used.burst));
  clock.advance(used.intervalMs - 1);
  EXPECT_EQ(written.size(), std::size_t(used.burst));
  clock.advance(1);
  EXPECT_EQ(written.size(), std::size_t(used.burst + 1));
}

INSTANTIATE_TEST_SUITE_P(Table, FloodPaceTest,
                         testing::Values(PaceCase{{10, 500}, {10, 500}},
                                         PaceCase{{1, 4000}, {1, 4000}},
                                         PaceCase{{0, 499}, {5, 2000}},
                                         PaceCase{{-3, 1000}, {5, 1000}}));

TEST(FloodGuard, a_write_that_ends_the_session_stops_the_queue) {
  platform::ManualClock clock;
  Texts written;
  FloodGuard* self = nullptr;
  FloodGuard guard{clock, [&](const std::string& line) {
                     written.push_back(line);
                     if (line == "PRIVMSG #chan :6") self->clear();
                   }};
  self = &guard;
  for (int i = 1; i <= 8; ++i) guard.send("PRIVMSG #chan :" + std::to_string(i));
  clock.advance(60000);
  EXPECT_EQ(written.size(), 6u);
  EXPECT_EQ(guard.queued(), 0u);
}

}  // namespace
}  // namespace irc
