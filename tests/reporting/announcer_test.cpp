/*
 * Checks what reaches IRC when console log lines, timers and direct calls pass through the
 * announcing code. A line given to tail.handle() changes the match log and may become an
 * announcement, which is sent at once or waits to be joined with later ones. The final table, the
 * time report and the sound cues follow on timers. A manual clock drives them, so limits can be
 * checked to the millisecond. The recording client keeps what was sent in order, and the kind of
 * each channel announcement beside it. Settings changed in the middle of a test apply from the
 * next line on.
 */
#include "reporting/announcer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "irc_text.h"
#include "platform/manual_clock.h"
#include "platform/testing/fake_link.h"
#include "recording_irc.h"
#include "reporting/console_pipeline.h"
#include "reporting/match_log_tail.h"

namespace reporting {
namespace {

using Lines = std::vector<std::string>;

// Members are built in the order they are declared. The pipeline is built from the clock, link,
// client and settings, and log, announcer and tail are references into the pipeline, so moving one
// of them up would bind it to something not yet built.
struct Output : testing::Test {
  platform::ManualClock clock;
  config::AppSettings settings;
  RecordingIrc client;
  platform::FakeLink console;
  ConsolePipeline pipeline{clock, console, client, settings};
  matchlog::MatchLog& log = pipeline.log;
  Announcer& announcer = pipeline.announcer;
  MatchLogTail& tail = pipeline.tail;
  Lines window;
  Lines joinStatus;

  // The callbacks copy what the IRC window and the join display would show into vectors. Team
  // names are found by index: 0 is Observer, 1 Storm and 2 Inferno. The "32" is text and is
  // printed as the player limit in the reports.
  void SetUp() override {
    pipeline.connect();
    announcer.CurrentChannel = "#tfc";
    announcer.ircWindowLine = [this](const std::string& line) { window.push_back(line); };
    tail.joinStatusChanged = [this](const std::string& text) { joinStatus.push_back(text); };
    log.server = {"Vex Server", "32", {"Observer", "Storm", "Inferno"}, "Katabatic", "CTF"};
  }
  // A chat line whose announcement is exactly `length` bytes long (an observer named P).
  void chatOfLength(std::size_t length, char fill = 'x') {
    // The announcement adds 13 bytes to the fill: four for the name and its three control codes,
    // five for " says", three for the bold colon and one blank. A length below 13 would wrap
    // around, since the subtraction is unsigned.
    tail.handle("LOG: P (cl 9) say: " + std::string(length - 13, fill));
  }
  // The announcement of that chat line.
  static std::string said(std::size_t length, char fill) {
    return ircText("{B}P{B}{C} says{B}:{B} ") + std::string(length - 13, fill);
  }
};

TEST_F(Output, post_sends_and_echoes_in_one_line) {
  // The NUL is appended as a counted string because a literal passed as a C string would end there
  // and lose "four". CR, LF and NUL each become one blank.
  announcer.PostLine("#tfc", "one\rtwo\nthree" + std::string(1, '\0') + "four");
  EXPECT_EQ(client.sent, Lines{"say #tfc one two three four"});
  EXPECT_EQ(window, Lines{"[#tfc] <Vex> one two three four"});
}

// Blanks, not removal: the columns of the final score table stay in line.
TEST_F(Output, only_a_sound_cue_goes_out_framed_as_ctcp) {
  // The run of \x01 bytes at the very start is replaced, one blank for each byte, and a later \x01
  // stays. In "\n\x01PING" the line feed comes first, so the \x01 behind it is not leading and is
  // kept. "ACTION" is a separate literal because A is a hex digit: "\x01A" would be read as the
  // single byte 0x1A.
  const struct {
    const char* name;
    std::string text;
    std::string sent;
  } cases[] = {
      {"leading_byte_made_a_blank", "\x01VERSION\x01", " VERSION\x01"},
      {"every_leading_byte",
       "\x01\x01\x01"
       "ACTION waves",
       "   ACTION waves"},
      {"later_bytes_kept", "Nova \x01x", "Nova \x01x"},
      {"after_a_line_feed_blank", "\n\x01PING", " \x01PING"},
      {"only_the_byte", "\x01", " "},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    client.sent.clear();
    window.clear();
    announcer.PostLine("#tfc", row.text);
    EXPECT_EQ(client.sent, Lines{"say #tfc " + row.sent});
    EXPECT_EQ(window, Lines{"[#tfc] <Vex> " + row.sent});
  }
  client.sent.clear();
  // A cue depends on its leading \x01 to be understood as a CTCP request, so it has its own method
  // that leaves the byte in place.
  announcer.PostSoundCue("#tfc", "\x01SOUND tfc_to.wav\x01");
  EXPECT_EQ(client.sent, Lines{"say #tfc \x01SOUND tfc_to.wav\x01"});
}

TEST_F(Output, a_player_named_as_a_ctcp_request_does_not_frame_a_final_score_line) {
  // An observer's line begins with the name; a team's with its colour.
  log.players.AddDaddler(
      matchlog::PlayerRecord{"\x01"
                             "ACTION",
                             "11", "", "", ""});
  tail.handle("LOG: game over");
  clock.advance(60000);
  ASSERT_FALSE(client.sent.empty());
  // Without this flag the loop would also pass if the player's row were missing from the table. It
  // proves that the row with the odd name did go out.
  bool named = false;
  for (const std::string& line : client.sent) {
    EXPECT_FALSE(line.starts_with("say #tfc \x01")) << line;
    named = named || line.find("ACTION") != std::string::npos;
  }
  EXPECT_TRUE(named);
}

TEST_F(Output, without_a_channel_posts_statistics_and_topic_are_only_shown) {
  announcer.CurrentChannel.clear();
  // An empty channel does not swallow the text: the window still gets it, with "(not sent)" at the
  // end. The topic calls leave no line in the window, but LastTopic is still worked out.
  announcer.PostLine(announcer.CurrentChannel, "nobody hears");
  announcer.SetTopic();
  announcer.changeScoreTopic();
  log.events.BuildFinalScore();
  clock.advance(60000);
  EXPECT_TRUE(client.sent.empty());
  EXPECT_EQ(window,
            (Lines{"[] <Vex> nobody hears (not sent)",
                   "[] <Vex> " + ircText("{B}Final Score Katabatic (CTF){B}: {C}0,02Storm{C} "
                                         "{B}0{B} - {C}0,04Inferno{C} {B}0{B} (not sent)")}));
  EXPECT_EQ(announcer.LastTopic, "Vex Server Katabatic (CTF): Storm 0 - Inferno 0");
}

TEST_F(Output, post_is_held_back_after_a_mission_load_and_during_statistics) {
  // Three separate reasons hold a line back here, one after the other: the timer started by a
  // mission load, which has run out after 15 s, the running statistics timer, and a client that is
  // not registered.
  log.timers.MapChanged->start();
  announcer.PostLine("#tfc", "quiet");
  clock.advance(15000);
  announcer.PostLine("#tfc", "loud");
  log.events.BuildFinalScore();
  announcer.PostLine("#tfc", "during statistics");
  client.registered = false;
  // The statistics timer is stopped so that the missing registration is the one reason left for
  // holding back the last line. The clock has not moved since BuildFinalScore(), so no table row
  // has gone out.
  log.timers.OutputStatString->stop();
  announcer.PostLine("#tfc", "unregistered");
  EXPECT_EQ(client.sent, Lines{"say #tfc loud"});
  EXPECT_EQ(window, (Lines{"[#tfc] <Vex> quiet (not sent)", "[#tfc] <Vex> loud",
                           "[#tfc] <Vex> during statistics (not sent)",
                           "[#tfc] <Vex> unregistered (not sent)"}));
}

TEST_F(Output, statistics_go_out_three_seconds_after_game_over_then_every_two) {
  // Score, separator, header, three of team 1, separator, two of team 2, separator.
  for (const char* join :
       {"LOG: A1 (pl 1/cl 11) joined team 1", "LOG: A2 (pl 2/cl 12) joined team 1",
        "LOG: A3 (pl 3/cl 13) joined team 1", "LOG: B1 (pl 4/cl 14) joined team 2",
        "LOG: B2 (pl 5/cl 15) joined team 2"}) {
    tail.handle(join);
  }
  client.sent.clear();
  client.announced.clear();
  tail.handle("LOG: game over");
  // A copy, so that the expected rows stay the same whatever the timer does to the list while it
  // sends them.
  const std::vector<std::string> table = log.match.StatLines;
  ASSERT_EQ(table.size(), 10u);
  clock.advance(2999);
  EXPECT_TRUE(client.sent.empty());
  clock.advance(1);
  EXPECT_EQ(client.sent, Lines{"say #tfc " + table[0]});
  // When a round starts, exactly `line` rows are out. After 1999 ms there must be no more, and one
  // millisecond later exactly one more. The size is asserted before back() is read.
  for (std::size_t line = 1; line < table.size(); ++line) {
    SCOPED_TRACE("line " + std::to_string(line + 1));
    clock.advance(1999);
    EXPECT_EQ(client.sent.size(), line);
    clock.advance(1);
    ASSERT_EQ(client.sent.size(), line + 1);
    EXPECT_EQ(client.sent.back(), "say #tfc " + table[line]);
  }
  // One more tick finds no row left. It stops the timer and sends nothing.
  clock.advance(2000);  // the last line went out at 21 s: 3 s, then 9 gaps of 2 s
  EXPECT_FALSE(log.timers.OutputStatString->isRunning());
  EXPECT_EQ(client.sent.size(), table.size());
  // Rows of a table: never joined with others, never left out.
  for (const auto& [text, kind] : client.announced) EXPECT_EQ(kind, irc::kTableRow) << text;
}

TEST_F(Output, a_line_for_a_user_is_an_answer_and_not_an_announcement) {
  announcer.PostLine("Bob", "12/32 Players");
  announcer.PostLine("#tfc", "Connected to Tribes 2 Server");
  EXPECT_EQ(client.sent, (Lines{"say Bob 12/32 Players", "say #tfc Connected to Tribes 2 Server"}));
  // Both lines are sent, but only the one for the channel is recorded as an announcement with a
  // kind. Its kind is the ordinary one, since PostLine() was called directly and not by the table
  // or a score.
  ASSERT_EQ(client.announced.size(), 1u);
  EXPECT_EQ(client.announced[0].second, irc::kOrdinaryAnnouncement);
}

TEST_F(Output, statistics_and_topic_reach_irc_on_one_line) {
  // The row is put in place by hand and the timer started directly, which skips the game over. The
  // first tick comes after 3000 ms, as it does after a real one.
  log.match.StatLines = {"Line\nFeed|  1|"};
  log.timers.OutputStatString->start();
  clock.advance(3000);
  // Replacement is byte by byte, so CR LF gives two blanks in the topic while the single LF in the
  // row gives one.
  log.server.ServerName = "Two\r\nLines";
  announcer.SetTopic();
  EXPECT_EQ(client.sent, (Lines{"say #tfc Line Feed|  1|",
                                "topic #tfc Two  Lines Katabatic (CTF): Storm 0 - Inferno 0"}));
}

TEST_F(Output, statistics_stop_when_the_client_is_not_registered) {
  // Two rows are waiting, so a stopped timer after the first tick cannot be explained by an empty
  // list. The tick itself notices that the client is not registered.
  log.match.StatLines = {"1", "2"};
  log.timers.OutputStatString->start();
  client.registered = false;
  clock.advance(3000);
  EXPECT_FALSE(log.timers.OutputStatString->isRunning());
  EXPECT_TRUE(client.sent.empty());
}

// The setting is kept as the text a user would type. reportedAt lists the minutes from 1 to 12 at
// which a report is expected.
struct MinutesCase {
  const char* name;
  std::string setting;
  std::vector<int> reportedAt;
};

class MatchTimeReport : public Output, public testing::WithParamInterface<MinutesCase> {};

TEST_P(MatchTimeReport, comes_every_n_minutes) {
  settings.minutes = GetParam().setting;
  log.timers.Min->start();
  std::vector<int> reported;
  for (int minute = 1; minute <= 12; ++minute) {
    // A report is noticed by the growth of the sent list, since nothing else posts in this test.
    // Each advance covers one tick of the minute timer.
    const std::size_t before = client.sent.size();
    clock.advance(60000);
    if (client.sent.size() > before) reported.push_back(minute);
  }
  EXPECT_EQ(reported, GetParam().reportedAt);
}

// Leading digits give the interval, so "3 min" reports at 3, 6, 9 and 12. Zero, an empty text and
// text without a number fall back to 5. A number too large for the type is held at a large value
// instead of wrapping or falling back, so no report comes within the twelve minutes.
const MinutesCase kMinutes[] = {
    {"two", "2", {2, 4, 6, 8, 10, 12}},
    {"zero_means_five", "0", {5, 10}},
    {"empty_means_five", "", {5, 10}},
    {"text_means_five", "often", {5, 10}},
    {"leading_digits", "3 min", {3, 6, 9, 12}},
    {"too_large_saturates", "99999999999999", {}},
    {"one", "1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
};

// The names of the cases become part of the test names, so they must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, MatchTimeReport, testing::ValuesIn(kMinutes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Output, match_time_report_counts_players_per_grid) {
  settings.minutes = "1";
  tail.handle("LOG: Alpha (pl 1/cl 11) joined team 1");
  tail.handle("LOG: Beta (pl 2/cl 12) joined team 2");
  tail.handle("LOG: Gamma (pl 3/cl 13) joined team 2");
  client.sent.clear();
  log.timers.Min->start();
  clock.advance(60000);
  clock.advance(60000);
  // Team 1 and team 2 are named first and the observers last, although observers have index 0. The
  // word "minute" is singular for 1 only, which is why two reports are compared.
  EXPECT_EQ(client.sent,
            (Lines{ircText("say #tfc {B}1{B} minute played | {B}3{B}/{B}32{B} Players | "
                           "{B}1{B} Storm {B}2{B} Inferno {B}0{B} Observer"),
                   ircText("say #tfc {B}2{B} minutes played | {B}3{B}/{B}32{B} Players | "
                           "{B}1{B} Storm {B}2{B} Inferno {B}0{B} Observer")}));
}

TEST_F(Output, topic_carries_the_score_and_the_last_result_and_is_sent_again) {
  // The score shown is the sum of capture and touch points: 200 + 1 = 201 for Storm and 100 + 0 =
  // 100 for Inferno. The last result follows in the topic sent to IRC but is not part of
  // LastTopic. An unchanged topic is sent again when asked for.
  log.match.TeamCapturePoints = {0, 200, 100};
  log.match.TeamTouchPoints = {0, 1, 0};
  log.match.LastResult = "Frostclaw: Storm 0 - Inferno 100";
  announcer.SetTopic();
  announcer.SetTopic();
  const std::string topic =
      "topic #tfc Vex Server Katabatic (CTF): Storm 201 - Inferno 100 | "
      "Frostclaw: Storm 0 - Inferno 100";
  EXPECT_EQ(client.sent, (Lines{topic, topic}));
  EXPECT_EQ(announcer.LastTopic, "Vex Server Katabatic (CTF): Storm 201 - Inferno 100");
}

TEST_F(Output, topic_is_left_alone_when_asked_or_when_not_registered) {
  int refreshes = 0;
  announcer.statusChanged = [&] { ++refreshes; };
  // With the setting off, or without registration, SetTopic() still renews LastTopic and calls
  // statusChanged; just the sending is left out.
  settings.settopic = false;
  announcer.SetTopic();
  settings.settopic = true;
  client.registered = false;
  announcer.SetTopic();
  EXPECT_TRUE(client.sent.empty());
  EXPECT_EQ(announcer.LastTopic, "Vex Server Katabatic (CTF): Storm 0 - Inferno 0");
  EXPECT_EQ(refreshes, 2);  // the status bar shows the topic kept
}

TEST_F(Output, without_min_chars_each_announcement_goes_out_alone) {
  chatOfLength(20, 'a');
  chatOfLength(20, 'b');
  settings.minchars = "off";  // not a number: no joining either
  chatOfLength(20, 'c');
  EXPECT_EQ(client.sent, (Lines{"say #tfc " + said(20, 'a'), "say #tfc " + said(20, 'b'),
                                "say #tfc " + said(20, 'c')}));
  // The status gives the bytes waiting and then the setting as typed, so "off" is shown as it
  // stands although it counts as zero.
  EXPECT_EQ(joinStatus, (Lines{"0/0", "0/0", "0/off"}));
}

TEST_F(Output, short_announcements_are_joined_until_the_line_is_long_enough) {
  settings.minchars = "60";
  chatOfLength(20, 'a');
  chatOfLength(30, 'b');
  EXPECT_TRUE(client.sent.empty());
  // The separator takes 11 bytes, so 61 bytes wait although the limit is 60. The decision to join
  // counts the separator as 3: 20 + 30 + 3 = 53 is below 60.
  EXPECT_EQ(tail.PendingAnnouncement.size(), 20u + 11u + 30u);
  // The third text would pass the limit, so what waits is posted without it. The new text then
  // waits alone, as 30 + 3 is below 60.
  chatOfLength(30, 'c');
  ASSERT_EQ(client.sent.size(), 1u);
  EXPECT_EQ(client.sent[0], "say #tfc " +
                                ircText("{B}P{B}{C} says{B}:{B} aaaaaaa {B}{C}1,14|{C}{B} ") +
                                ircText("{B}P{B}{C} says{B}:{B} bbbbbbbbbbbbbbbbb"));
  EXPECT_EQ(tail.PendingAnnouncement.size(), 30u);
  EXPECT_EQ(joinStatus.back(), "30/60");
}

TEST_F(Output, a_long_announcement_with_nothing_waiting_goes_out_at_once) {
  settings.minchars = "10";
  // 30 + 3 is not below 10, and with nothing waiting there is no line to post first.
  chatOfLength(30);
  EXPECT_EQ(client.sent.size(), 1u);
  EXPECT_TRUE(tail.PendingAnnouncement.empty());
}

TEST_F(Output, what_waits_goes_out_first_when_min_chars_is_set_back_to_zero) {
  settings.minchars = "60";
  chatOfLength(20, 'a');
  EXPECT_TRUE(client.sent.empty());
  settings.minchars = "0";
  chatOfLength(20, 'b');
  EXPECT_EQ(client.sent, (Lines{"say #tfc " + said(20, 'a'), "say #tfc " + said(20, 'b')}));
  EXPECT_TRUE(tail.PendingAnnouncement.empty());
  // The second chat line posts two lines but reports the status once, after both are out. The
  // earlier text is not joined with the new one, and the order of the two is kept.
  EXPECT_EQ(joinStatus, (Lines{"20/60", "0/0"}));
}

TEST_F(Output, a_joined_announcement_goes_out_ten_seconds_after_the_last_one) {
  settings.minchars = "60";
  chatOfLength(20, 'a');
  // One millisecond before the wait ends, a second text joins the first (20 + 20 + 3 = 43, below
  // 60) and restarts the wait. A further kPendingFlushMs - 1 therefore posts nothing, though the
  // first text is by then almost twice that old.
  clock.advance(MatchLogTail::kPendingFlushMs - 1);
  chatOfLength(20, 'b');  // the wait starts again
  clock.advance(MatchLogTail::kPendingFlushMs - 1);
  EXPECT_TRUE(client.sent.empty());
  clock.advance(1);
  EXPECT_EQ(client.sent,
            Lines{"say #tfc " + said(20, 'a') + ircText(" {B}{C}1,14|{C}{B} ") + said(20, 'b')});
  EXPECT_TRUE(tail.PendingAnnouncement.empty());
  EXPECT_EQ(joinStatus.back(), "0/60");
  // After a flush the timer must not fire again and post an empty line.
  clock.advance(60000);
  EXPECT_EQ(client.sent.size(), 1u);
}

TEST_F(Output, flushing_posts_what_waits_once) {
  settings.minchars = "60";
  chatOfLength(20, 'a');
  tail.flushPending();
  // With nothing waiting the second call does nothing, and the wait started by the chat line posts
  // nothing later either.
  tail.flushPending();
  EXPECT_EQ(client.sent, Lines{"say #tfc " + said(20, 'a')});
  clock.advance(60000);
  EXPECT_EQ(client.sent.size(), 1u);
}

// Announcements of the given lengths, the i-th written with the letter 'a' + i, against a
// "Min chars / line" of 40: a text is joined while the joined length plus 3 stays below it.
struct JoinCase {
  const char* name;
  // Each length has to be at least 13, the part of a chat announcement that is not fill.
  std::vector<std::size_t> lengths;
  std::vector<int> posted;   // announcements that went out alone, in order
  std::vector<int> waiting;  // announcements joined in what waits
};

class JoinedAnnouncements : public Output, public testing::WithParamInterface<JoinCase> {};

TEST_P(JoinedAnnouncements, go_out_once_the_joined_line_reaches_min_chars) {
  settings.minchars = "40";
  const std::vector<std::size_t>& lengths = GetParam().lengths;
  // The letter depends on the index, so a text that is lost, doubled or out of order shows up in
  // the comparison.
  const auto text = [&](int i) { return said(lengths[i], static_cast<char>('a' + i)); };
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    chatOfLength(lengths[i], static_cast<char>('a' + i));
  }
  Lines posted;
  for (int i : GetParam().posted) posted.push_back("say #tfc " + text(i));
  std::string waiting;
  for (int i : GetParam().waiting) {
    if (!waiting.empty()) waiting += ircText(" {B}{C}1,14|{C}{B} ");
    waiting += text(i);
  }
  EXPECT_EQ(client.sent, posted);
  EXPECT_EQ(tail.PendingAnnouncement, waiting);
}

// Worked against 40: 36 + 3 = 39 waits and 37 + 3 = 40 goes out. 15 + 21 + 3 = 39 is joined, while
// 15 + 22 + 3 = 40 posts the first, and the second then waits because 22 + 3 = 25.
const JoinCase kJoins[] = {
    {"alone_one_short_waits", {36}, {}, {0}},
    {"alone_at_min_chars_goes_out_at_once", {37}, {0}, {}},
    {"joined_one_short_is_joined", {15, 21}, {}, {0, 1}},
    {"joined_at_min_chars_posts_what_waits_and_waits_itself", {15, 22}, {0}, {1}},
};

INSTANTIATE_TEST_SUITE_P(Table, JoinedAnnouncements, testing::ValuesIn(kJoins),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Output, a_score_change_posts_what_waits_renews_the_topic_and_says_the_score) {
  // A limit this high keeps the join announcement waiting, so the capture has something to post
  // first.
  settings.minchars = "200";
  settings.sounds = true;
  tail.handle("LOADING MISSION: Katabatic");
  // Passes the time in which posts are held back after a mission load.
  clock.advance(15000);
  tail.handle("LOG: Alpha (pl 1/cl 11) joined team 1");
  client.sent.clear();
  client.announced.clear();
  tail.handle("LOG: Alpha (pl 1/cl 11) capped team 1 flag");
  // Right after the capture the list holds the text that waited, the announcement of the capture
  // and the topic, in this order. No sound has gone out yet.
  ASSERT_EQ(client.sent.size(), 3u);
  EXPECT_EQ(client.sent[0],
            "say #tfc " + ircText("{B}Alpha{B} joined {B}{C}0,02Storm{C}{B} (P:{B}1{B})"));
  // The part after the bar comes with the LOADING MISSION line, which turns the score so far into
  // the last result.
  EXPECT_EQ(client.sent[2],
            "topic #tfc Vex Server Katabatic (CTF): Storm 100 - Inferno 0 | "
            "Katabatic: Storm 0 - Inferno 0");
  EXPECT_TRUE(tail.PendingAnnouncement.empty());
  // The last of the four cues comes 7.3 s after the capture, so 8 s cover them. The topic has no
  // kind, which leaves six entries: the join, the score and four cues.
  clock.advance(8000);
  // What waited may be joined and left out when late; the capture and its sounds are kept and
  // go alone.
  ASSERT_EQ(client.announced.size(), 6u);
  EXPECT_EQ(client.announced[0].second, irc::kOrdinaryAnnouncement);
  EXPECT_EQ(client.announced[1].second, irc::kScoreAnnouncement);
  for (std::size_t cue = 2; cue < 6; ++cue) EXPECT_EQ(client.announced[cue].second, irc::kSoundCue);
  EXPECT_EQ(Lines(client.sent.begin() + 3, client.sent.end()),
            (Lines{"say #tfc " + ircText("{A}SOUND tfc_blue_captured.wav{A}"),
                   "say #tfc " + ircText("{A}SOUND tfc_100.wav{A}"),
                   "say #tfc " + ircText("{A}SOUND tfc_to.wav{A}"),
                   "say #tfc " + ircText("{A}SOUND tfc_0.wav{A}")}));
}

TEST_F(Output, the_score_sounds_say_the_capture_points_without_the_touches) {
  settings.sounds = true;
  tail.handle("LOADING MISSION: Katabatic");
  clock.advance(15000);
  tail.handle("LOG: Alpha (pl 1/cl 11) joined team 1");
  tail.handle("LOG: Beta (pl 2/cl 12) joined team 2");
  // Touches give points to both teams, so the cues would name other numbers than 100 and 0 if they
  // used the full score.
  tail.handle("LOG: Alpha (pl 1/cl 11) touched the enemy flag");
  tail.handle("LOG: Beta (pl 2/cl 12) touched the enemy flag");
  client.sent.clear();
  tail.handle("LOG: Alpha (pl 1/cl 11) capped team 1 flag");
  client.sent.clear();
  // Returns everything sent since the capture, not just what is new, so each expectation below
  // repeats the cues before it.
  const auto cuesAfter = [&](int ms) {
    clock.advance(ms);
    return client.sent;
  };
  const std::string blue = "say #tfc " + ircText("{A}SOUND tfc_blue_captured.wav{A}");
  const std::string team1 = "say #tfc " + ircText("{A}SOUND tfc_100.wav{A}");
  const std::string to = "say #tfc " + ircText("{A}SOUND tfc_to.wav{A}");
  const std::string team2 = "say #tfc " + ircText("{A}SOUND tfc_0.wav{A}");
  // The first cue goes out within the first 4999 ms. The others come at 5000 ms, then 1200 ms and
  // 1100 ms later, which is 5.0, 6.2 and 7.3 s after the capture.
  EXPECT_EQ(cuesAfter(4999), Lines{blue});
  EXPECT_EQ(cuesAfter(1), (Lines{blue, team1}));
  EXPECT_EQ(cuesAfter(1199), (Lines{blue, team1}));
  EXPECT_EQ(cuesAfter(1), (Lines{blue, team1, to}));
  EXPECT_EQ(cuesAfter(1099), (Lines{blue, team1, to}));
  EXPECT_EQ(cuesAfter(1), (Lines{blue, team1, to, team2}));
}

TEST_F(Output, lines_marked_by_the_other_log_words_reach_the_match_log) {
  // CADD and START MATCH each post a line. CDROP posts none, and its effect is seen in the player
  // count of 0.
  tail.handle("CADD: 1401 IP:10.0.0.5:28000");
  tail.handle("START MATCH");
  tail.handle("CDROP: 1401 IP:10.0.0.5:28000");
  EXPECT_EQ(
      client.sent,
      (Lines{"say #tfc " + ircText("{B}Client 1401{B} is connecting to the server (P:{B}1{B})"),
             "say #tfc " + ircText("{B}Match started.{B}")}));
  EXPECT_EQ(log.players.DaddlerCount(), 0);
  tail.handle("LOADING MISSION: Frostclaw");
  EXPECT_EQ(log.server.MissionName, "Frostclaw");
}

TEST_F(Output, each_score_topic_is_made_anew_on_one_line) {
  tail.handle("LOADING MISSION: Katabatic");
  clock.advance(15000);
  log.server.ServerName = "Two\r\nLines and a longer name";
  tail.handle("LOG: Alpha (pl 1/cl 11) capped team 1 flag");
  log.server.ServerName = "Vex";
  // The number in the line names the team that gets the points: this line gives Inferno its 100
  // and leaves Storm's as they were. The server name is read anew for this topic, so the long one
  // must not linger.
  tail.handle("LOG: Alpha (pl 1/cl 11) capped team 2 flag");
  Lines topics;
  for (const std::string& line : client.sent) {
    if (line.starts_with("topic ")) topics.push_back(line);
  }
  EXPECT_EQ(topics, (Lines{"topic #tfc Two  Lines and a longer name Katabatic (CTF): Storm 100 - "
                           "Inferno 0 | Katabatic: Storm 0 - Inferno 0",
                           "topic #tfc Vex Katabatic (CTF): Storm 100 - Inferno 100 | "
                           "Katabatic: Storm 0 - Inferno 0"}));
}

TEST_F(Output, lines_that_are_not_match_log_lines_are_left_alone) {
  // Looks like a chat line but has none of the log words in front, so neither a post nor a player
  // may come of it.
  tail.handle("Alpha (pl 1/cl 11) say: no marker here");
  tail.handle("");
  EXPECT_TRUE(client.sent.empty());
  EXPECT_EQ(log.players.DaddlerCount(), 0);
}

TEST_F(Output, a_bare_line_feed_in_a_chat_line_reaches_irc_as_a_blank) {
  tail.handle("LOG: P (cl 9) say: one\ntwo");
  EXPECT_EQ(client.sent, Lines{"say #tfc " + ircText("{B}P{B}{C} says{B}:{B} one two")});
}

}  // namespace
}  // namespace reporting
