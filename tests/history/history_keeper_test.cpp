/*
 * Checks how finished matches travel from the keeper to a store, and what is said when the store
 * fails. The keeper hands jobs to a runner, and their results come back as a manual clock advances
 * or at finish(), so expectations follow a turn of that clock. One group of tests uses a fake
 * store that can be told to fail; another holds jobs back to check their order and how often the
 * runner is asked. Further tests build the record from a player table and a match state, and the
 * last one writes a real file from a thread.
 */
#include "history/history_keeper.h"

#include <gtest/gtest.h>

#include <deque>

#include "history/store_runner.h"
#include "history_samples.h"
#include "platform/manual_clock.h"
#include "platform/testing/scratch_directory.h"

namespace history {
namespace {

using Lines = std::vector<std::string>;

// A store that takes every match unless told to fail.
class FakeStore final : public Store {
 public:
  const std::string& name() const override { return name_; }
  // The same error answers prepare() and write(), so a test can make the store fail at the start
  // or at a match with one setting.
  std::optional<StoreError> prepare() override { return failing; }
  // A failed write leaves nothing behind, so written holds just the accepted matches, in the order
  // they arrived.
  std::optional<StoreError> write(const MatchRecord& match) override {
    if (failing) return failing;
    written.push_back(match);
    return std::nullopt;
  }
  // The time and the limit are ignored: the answer is everything written so far, together with the
  // error if one is set.
  Answer<std::vector<MatchRecord>> recentMatches(UnixTime, int) override {
    return {written, failing};
  }
  Answer<PlayerHistory> playerMatches(std::string_view, UnixTime, int) override { return {}; }
  Answer<std::vector<Leader>> leaders(Ranking, UnixTime, int) override { return {}; }

  // Empty means that the store works. Tests set and clear it between turns to let trouble come and
  // go.
  std::optional<StoreError> failing;
  std::vector<MatchRecord> written;

 private:
  std::string name_ = "fake.sqlite";
};

// The two errors differ in kind and in text, so that a change from one to the other can be told
// from the same trouble going on.
const StoreError kLocked{StoreError::Kind::locked,
                         "fake.sqlite: the file is locked by another program"};
const StoreError kFull{StoreError::Kind::full, "fake.sqlite: the disk is full"};

struct HistoryKeeperTest : testing::Test {
  HistoryKeeperTest() {
    auto owned = std::make_unique<FakeStore>();
    // The pointer is taken before the store is moved into the runner, which owns it from then on;
    // it is good only while the keeper lives.
    store = owned.get();
    keeper = std::make_unique<HistoryKeeper>(clock, inlineRunner(std::move(owned)),
                                             [this] { return now; });
    keeper->troubleShown = [this](const std::string& line) { lines.push_back(line); };
  }
  MatchRecord match(UnixTime ended) { return sampleMatch(ended, {samplePlayer("Razor", 1, 1)}); }
  // The loop turns: finished jobs are collected.
  void turn() { clock.advance(HistoryKeeper::kCollectMs); }
  // The retry falls due, and its answer is collected.
  void retried() { clock.advance(HistoryKeeper::kRetryMs + 2 * HistoryKeeper::kCollectMs); }

  platform::ManualClock clock;
  // The time of day the keeper is given, apart from the clock that drives its timers: advancing
  // that clock does not change it.
  UnixTime now = 1000;
  FakeStore* store = nullptr;
  std::unique_ptr<HistoryKeeper> keeper;
  Lines lines;
};

TEST_F(HistoryKeeperTest, a_finished_match_is_written_and_nothing_is_said) {
  keeper->keep(match(1));
  turn();
  EXPECT_EQ(store->written, std::vector<MatchRecord>{match(1)});
  EXPECT_EQ(keeper->waiting(), 0u);
  EXPECT_EQ(lines, Lines{});
}

TEST_F(HistoryKeeperTest, a_failing_store_is_said_once_and_the_matches_wait_for_it) {
  store->failing = kLocked;
  keeper->keep(match(1));
  turn();
  // The count is the one at the moment of the message: the second match is kept only afterwards,
  // and no new line corrects the number.
  EXPECT_EQ(lines, Lines{"match history not written: fake.sqlite: the file is locked by another "
                         "program (1 match kept in memory; tried again every 30 s)"});
  keeper->keep(match(2));  // tried at once, and still locked: nothing new to say
  turn();
  retried();
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(keeper->waiting(), 2u);

  store->failing.reset();
  retried();
  // The waiting matches go out oldest first, and one retry is enough for both.
  EXPECT_EQ(store->written, (std::vector<MatchRecord>{match(1), match(2)}));
  EXPECT_EQ(keeper->waiting(), 0u);
  EXPECT_EQ(lines.back(), "match history written again: fake.sqlite");
}

TEST_F(HistoryKeeperTest, another_trouble_is_said_again) {
  store->failing = kLocked;
  keeper->keep(match(1));
  turn();
  store->failing = kFull;
  // No new match is kept here, so the retry alone finds the new reason, and the count stays at 1.
  retried();
  EXPECT_EQ(lines, (Lines{"match history not written: fake.sqlite: the file is locked by another "
                          "program (1 match kept in memory; tried again every 30 s)",
                          "match history not written: fake.sqlite: the disk is full (1 match "
                          "kept in memory; tried again every 30 s)"}));
}

TEST_F(HistoryKeeperTest, a_store_that_cannot_be_used_is_said_at_the_start) {
  store->failing = kFull;
  keeper->start();
  turn();
  // Nothing waits yet, so the line ends after the reason, without a count or a promise to retry.
  EXPECT_EQ(lines, Lines{"match history not written: fake.sqlite: the disk is full"});
}

TEST_F(HistoryKeeperTest, past_the_limit_the_oldest_waiting_matches_are_given_up) {
  store->failing = kLocked;
  // The loop includes its upper bound and so keeps two matches more than the limit. With 1000
  // allowed, matches 0 to 1001 come in, 0 and 1 are given up, and 2 to 1001 remain.
  for (std::size_t i = 0; i <= HistoryKeeper::kMaxWaiting + 1; ++i)
    keeper->keep(match(UnixTime(i)));
  turn();
  EXPECT_EQ(keeper->waiting(), HistoryKeeper::kMaxWaiting);
  // Two matches are given up, yet the line is said once.
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "match history: more than 1000 matches or 64 MiB wait to be written; "
                       "the oldest are given up"),
            1);
  store->failing.reset();
  retried();
  ASSERT_EQ(store->written.size(), HistoryKeeper::kMaxWaiting);
  EXPECT_EQ(store->written.front().endedAt, 2);
  EXPECT_EQ(store->written.back().endedAt, UnixTime(HistoryKeeper::kMaxWaiting + 1));
}

TEST_F(HistoryKeeperTest, matches_of_huge_names_wait_within_64_mib) {
  store->failing = kLocked;
  // 255 names of 64 KiB, as a hostile console could make them: nearly 16 MiB a match.
  std::vector<PlayerResult> players;
  for (int i = 0; i < 255; ++i) players.push_back(samplePlayer(std::string(65536, 'x'), 1, i));
  for (int i = 0; i < 10; ++i) keeper->keep(sampleMatch(i, players));
  turn();
  // The names alone take 255 x 64 KiB, about 15.94 MiB a match. Four matches come to 63.75 MiB and
  // fit; a fifth would make about 79.7 MiB. Of matches 0 to 9 the last four stay, so the oldest
  // one left is 6.
  EXPECT_EQ(keeper->waiting(), 4u);
  store->failing.reset();
  retried();
  ASSERT_EQ(store->written.size(), 4u);
  EXPECT_EQ(store->written.front().endedAt, 6);
}

TEST_F(HistoryKeeperTest, a_question_is_answered_on_the_loop_after_the_writes_before_it) {
  keeper->keep(match(1));
  std::optional<std::string> lastResult;
  // The first function runs against the store, and the second gets its result later. The template
  // argument is the type passed between them.
  keeper->ask<Answer<std::vector<MatchRecord>>>(
      [](Store& s) { return s.recentMatches(0, 1); },
      [&](Answer<std::vector<MatchRecord>> answer) {
        // at(0) throws on an empty list, so this also needs the match to be written before the
        // question runs.
        lastResult = resultLine(answer.value.at(0));
      });
  EXPECT_EQ(lastResult, std::nullopt);  // not within the call
  turn();
  EXPECT_EQ(lastResult, "Katabatic (CTF): Storm 3 - Inferno 1");
}

// A runner whose jobs run only when the test lets them, counting how often it is asked.
class HeldRunner final : public StoreRunner {
 public:
  const std::string& storeName() const override { return store_.name(); }
  void post(Job job) override { held_.push_back(std::move(job)); }
  bool collect() override {
    ++asked;
    // An answer may lead the keeper to post its next job. That job goes into held_, so answers_
    // does not change under the loop, and the return value already counts it.
    for (Answer& answer : answers_) answer();
    answers_.clear();
    return !held_.empty();
  }
  void finish(int) override {}
  // Runs the held jobs in the order they were posted, but their answers wait for the next
  // collect(), so a finished job and a collected one stay two separate steps.
  void release() {
    for (Job& job : held_) answers_.push_back(job(store_));
    held_.clear();
  }
  int asked = 0;

 private:
  FakeStore store_;
  std::deque<Job> held_;
  std::vector<Answer> answers_;
};

// Two matches end within one write: the second waits for the first to be written, and a
// question asked meanwhile is answered with both.
TEST(HistoryKeeperOrder, a_question_waits_for_a_match_that_waits_behind_a_write) {
  platform::ManualClock clock;
  auto owned = std::make_unique<HeldRunner>();
  HeldRunner& runner = *owned;
  HistoryKeeper keeper(clock, std::move(owned), [] { return UnixTime{1000}; });
  keeper.keep(sampleMatch(1, {samplePlayer("Razor", 1, 1)}));
  keeper.keep(sampleMatch(2, {samplePlayer("Nova", 2, 1)}));
  std::optional<std::size_t> answered;
  keeper.ask<Answer<std::vector<MatchRecord>>>(
      [](Store& s) { return s.recentMatches(0, 10); },
      [&](Answer<std::vector<MatchRecord>> answer) { answered = answer.value.size(); });
  // Three rounds allow for one job each: the first write, the second write, the question. A
  // question that overtook the second match would be answered with 1.
  for (int turn = 0; turn < 3 && !answered; ++turn) {
    runner.release();
    clock.advance(HistoryKeeper::kCollectMaxMs);
  }
  EXPECT_EQ(answered, 2u);
}

// A long write is asked after less and less often, so that a loop that turns fast does not
// spend its time asking; a new job is asked after soon again.
TEST(HistoryKeeperPolling, a_job_that_takes_long_is_asked_after_less_often) {
  platform::ManualClock clock;
  auto owned = std::make_unique<HeldRunner>();
  HeldRunner& runner = *owned;
  HistoryKeeper keeper(clock, std::move(owned), [] { return UnixTime{1000}; });
  bool answered = false;
  keeper.ask<int>([](Store&) { return 1; }, [&](int) { answered = true; });
  // At one ask in 160 ms, 10,000 ms give about 62, and the shorter waits at the beginning add a
  // few. The lower bound of 60 shows that the asking does not stop.
  clock.advance(10'000);
  EXPECT_LE(runner.asked, 70) << "at most one ask in 160 ms after the first ones";
  EXPECT_GE(runner.asked, 60);
  runner.release();
  clock.advance(HistoryKeeper::kCollectMaxMs);
  EXPECT_TRUE(answered);

  const int before = runner.asked;
  keeper.ask<int>([](Store&) { return 2; }, [](int) {});
  runner.release();
  // One short interval must bring exactly one ask. Had the long interval of the previous job
  // stayed in force, there would be none yet.
  clock.advance(HistoryKeeper::kCollectMs);
  EXPECT_EQ(runner.asked, before + 1);
}

TEST_F(HistoryKeeperTest, the_end_of_the_run_says_what_could_not_be_written) {
  store->failing = kLocked;
  keeper->keep(match(1));
  keeper->keep(match(2));
  turn();
  keeper->finish(100);
  // Both matches are counted as lost, and the reason is the store's last error.
  EXPECT_EQ(lines.back(),
            "match history: 2 matches not written and lost: fake.sqlite: the file "
            "is locked by another program");
}

TEST_F(HistoryKeeperTest, the_end_of_the_run_writes_what_waits) {
  keeper->keep(match(1));
  // No turn() comes between, so finish() has to see the write through without the clock.
  keeper->finish(100);
  EXPECT_EQ(store->written.size(), 1u);
  EXPECT_EQ(lines, Lines{});
}

// ---- The record of a match end

struct MatchEndTest : HistoryKeeperTest {
  // A player on the team code given, with kills as its one counter.
  void add(std::string name, std::string team, std::int32_t kills) {
    // Entries are numbered from 1, so the next index is the count plus one. It also makes the
    // client id: the fourth player added gets 3004.
    const int index = players.DaddlerCount() + 1;
    players.AddDaddler({name, std::to_string(3000 + index), "", "", ""});
    matchlog::DaddlerType& e = players.entry(index);
    e.Team = std::move(team);
    e.Kills = kills;
    // The scores are worked out from the counters, so this comes after Kills is set; 5 kills give
    // 5 for offense and 5 in total.
    players.UpdateScore(index);
  }
  void ended() {
    // The table is sorted before it is handed over, since the record's order is checked against
    // the final score table.
    players.SortDaddlers();
    keeper->finalScoreBuilt(players, server, state);
    turn();
  }

  // Declared before players, which is constructed from it. The team names stand at the index of
  // their team code, with the observers at 0.
  matchlog::ServerPicture server{
      "Vexmoor Test Server", "32", {"Observer", "Storm", "Inferno"}, "Katabatic", "CTF"};
  matchlog::PlayerTable players{server};
  matchlog::MatchState state;
};

TEST_F(MatchEndTest, the_record_holds_the_players_in_the_order_of_the_final_score_table) {
  add("Watcher", "0", 2);
  add("Nova", "2", 3);
  add("Razor", "1", 1);
  add("Ace", "1", 5);
  add("Limbo", "", 0);
  add("Oddity", "7", 9);  // a team code the table shows nowhere
  state.TeamCapturePoints = {0, 200, 100};
  state.TeamTouchPoints = {0, 1, 0};
  ended();
  ASSERT_EQ(store->written.size(), 1u);
  const MatchRecord& record = store->written[0];
  EXPECT_EQ(record.serverName, "Vexmoor Test Server");
  EXPECT_EQ(record.missionName, "Katabatic");
  EXPECT_EQ(record.missionType, "CTF");
  EXPECT_EQ(record.teamNames, (std::array<std::string, 2>{"Storm", "Inferno"}));
  // A team's score is its capture points plus its touch points: 200 + 1 = 201 for team 1 and 100 +
  // 0 = 100 for team 2. Index 0, the observers, has no place here.
  EXPECT_EQ(record.teamScores, (std::array<std::int32_t, 2>{201, 100}));
  std::vector<std::string> order;
  for (const PlayerResult& player : record.players) {
    order.push_back(player.name + "/" + std::to_string(player.team));
  }
  // Team 1 comes first, with Ace's 5 kills before Razor's 1, then team 2, then the observers.
  // Limbo's empty team code is recorded as 0, and Oddity with code 7 is left out.
  EXPECT_EQ(order,
            (std::vector<std::string>{"Ace/1", "Razor/1", "Nova/2", "Watcher/0", "Limbo/0"}));
  const PlayerResult& ace = record.players[0];
  EXPECT_EQ(ace.clientId, "3004");
  EXPECT_EQ(ace.statistic("kills"), 5);
  EXPECT_EQ(ace.statistic("offense"), 5);
  EXPECT_EQ(ace.statistic("total"), 5);
}

TEST_F(MatchEndTest, a_match_with_nobody_on_a_team_leaves_no_record) {
  add("Watcher", "0", 0);
  ended();
  EXPECT_EQ(store->written, std::vector<MatchRecord>{});
}

TEST_F(MatchEndTest, a_match_begins_at_its_start_line_else_where_the_last_one_ended) {
  add("Razor", "1", 1);
  now = 1100;
  keeper->matchStarted();
  now = 2000;
  ended();
  now = 2600;  // no start line in this one
  ended();
  now = 2700;
  // The reset moves the fallback start to 2700. Without it the third match would begin at 2600,
  // where the second one ended.
  keeper->sessionReset();
  now = 3000;
  ended();
  ASSERT_EQ(store->written.size(), 3u);
  EXPECT_EQ(store->written[0].startedAt, 1100);
  EXPECT_EQ(store->written[0].endedAt, 2000);
  EXPECT_EQ(store->written[1].startedAt, 2000);
  EXPECT_EQ(store->written[2].startedAt, 2700);
}

// ---- On a thread of its own, with a real file

TEST(HistoryKeeperThread, the_match_reaches_the_file_from_the_stores_thread) {
  platform::ScratchDirectory scratch{testing::TempDir()};
  platform::ManualClock clock;
  const std::string path = scratch.path("h.sqlite");
  HistoryKeeper keeper(clock, threadRunner(sqliteStore(path, OpenFor::writing)));
  const MatchRecord match = sampleMatch(100, awkwardPlayers());
  keeper.start();
  keeper.keep(match);
  // The manual clock is never advanced here, so finish() itself has to wait for the thread and
  // take in its answer.
  keeper.finish(10000);
  EXPECT_EQ(keeper.waiting(), 0u);
  // A second store opened on the same path reads the match back, so the comparison rests on what
  // is in the file and not on what the keeper remembers.
  EXPECT_EQ(sqliteStore(path, OpenFor::reading)->recentMatches(0, 10).value,
            std::vector<MatchRecord>{match});
}

}  // namespace
}  // namespace history
