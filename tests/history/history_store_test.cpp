// The same cases against both back ends: an SQLite file in a scratch folder, and a database
// on a PostgreSQL of the test's own.
#include "history/store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include "history/database.h"
#include "history/history_keeper.h"
#include "history/schema.h"
#include "history_samples.h"
#include "platform/manual_clock.h"
#include "platform/testing/scratch_directory.h"
#include "postgres_server.h"

namespace history {
namespace {

enum class Backend { sqlite, postgres };

// One server for every case of the run; each case has a database of its own.
PostgresServer& sharedServer() {
  static PostgresServer server;
  if (!server.running()) {
    EXPECT_TRUE(server.start());
  }
  return server;
}

class StoreTest : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::sqlite) {
      location = scratch.path("history/vexmoor-history.sqlite");
    } else {
      location = sharedServer().url(sharedServer().newDatabase());
    }
  }
  std::unique_ptr<Store> store(OpenFor purpose = OpenFor::writing) const {
    return GetParam() == Backend::sqlite ? sqliteStore(location, purpose)
                                         : postgresStore(location, purpose);
  }
  // A second connection of its own, as another program would have.
  std::unique_ptr<Database> database() const {
    return GetParam() == Backend::sqlite ? sqliteDatabase(location) : postgresDatabase(location);
  }
  std::vector<MatchRecord> all(Store& s) {
    const Answer<std::vector<MatchRecord>> answer = s.recentMatches(0, 1000);
    EXPECT_EQ(answer.error, std::nullopt);
    return answer.value;
  }
  int version() {
    int found = -1;
    const std::unique_ptr<Database> db = database();
    EXPECT_EQ(db->open(false), std::nullopt);
    EXPECT_EQ(db->run("SELECT version FROM history_schema", {},
                      [&](const Row& row) { found = int(row.integer(0)); }),
              std::nullopt);
    return found;
  }

  platform::ScratchDirectory scratch{testing::TempDir()};
  std::string location;
};

TEST_P(StoreTest, a_match_reads_back_field_for_field) {
  const std::unique_ptr<Store> history = store();
  MatchRecord match = sampleMatch(1714594500, awkwardPlayers(), "Robert's \"Map\"\x02");
  match.serverName = std::string(
      "Server\0With\x01"
      "Bytes'",
      18);
  match.teamNames = {"Storm's", "\"Inferno\""};
  match.teamScores = {INT32_MAX, INT32_MIN};
  match.players[0].statistics = {INT32_MIN, INT32_MAX, -1, 0, 1};
  ASSERT_EQ(history->write(match), std::nullopt);
  EXPECT_EQ(all(*history), std::vector<MatchRecord>{match});
  // Read again by a new connection, as the command line would.
  EXPECT_EQ(all(*store(OpenFor::reading)), std::vector<MatchRecord>{match});
}

TEST_P(StoreTest, a_match_of_255_players_is_written_whole) {
  std::vector<PlayerResult> players;
  for (int i = 0; i < 255; ++i) {
    players.push_back(samplePlayer("Player" + std::to_string(i) + "'\"", i % 3, i));
  }
  const MatchRecord match = sampleMatch(1714594500, players);
  const std::unique_ptr<Store> history = store();
  ASSERT_EQ(history->write(match), std::nullopt);
  const std::vector<MatchRecord> read = all(*history);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].players.size(), 255u);
  EXPECT_EQ(read[0], match);
}

TEST_P(StoreTest, recent_matches_come_newest_first_within_the_limit_and_the_date) {
  const std::unique_ptr<Store> history = store();
  for (UnixTime ended : {1000, 3000, 2000, 4000}) {
    ASSERT_EQ(history->write(
                  sampleMatch(ended, {samplePlayer("Razor", 1, 1)}, "M" + std::to_string(ended))),
              std::nullopt);
  }
  const auto ends = [](const Answer<std::vector<MatchRecord>>& answer) {
    std::vector<UnixTime> times;
    for (const MatchRecord& match : answer.value) times.push_back(match.endedAt);
    return times;
  };
  EXPECT_EQ(ends(history->recentMatches(0, 10)), (std::vector<UnixTime>{4000, 3000, 2000, 1000}));
  EXPECT_EQ(ends(history->recentMatches(0, 2)), (std::vector<UnixTime>{4000, 3000}));
  EXPECT_EQ(ends(history->recentMatches(2000, 10)), (std::vector<UnixTime>{4000, 3000, 2000}));
}

TEST_P(StoreTest, a_players_matches_ignore_letter_case_and_totals_count_every_match) {
  const std::unique_ptr<Store> history = store();
  ASSERT_EQ(
      history->write(sampleMatch(1000, {samplePlayer("razor", 2, 1), samplePlayer("Nova", 1, 2)})),
      std::nullopt);
  ASSERT_EQ(history->write(sampleMatch(2000, {samplePlayer("Nova", 1, 2)})), std::nullopt);
  ASSERT_EQ(history->write(sampleMatch(3000, {samplePlayer("RAZOR", 1, 10)})), std::nullopt);

  const Answer<PlayerHistory> answer = history->playerMatches("Razor", 0, 1);
  ASSERT_EQ(answer.error, std::nullopt);
  const PlayerHistory& razor = answer.value;
  EXPECT_EQ(razor.name, "RAZOR");       // as the newest match spells it
  ASSERT_EQ(razor.matches.size(), 1u);  // the limit lists one
  EXPECT_EQ(razor.matches[0].match.endedAt, 3000);
  EXPECT_EQ(razor.matches[0].player, samplePlayer("RAZOR", 1, 10));
  EXPECT_EQ(razor.matchCount, 2);  // the totals count both
  EXPECT_EQ(razor.totals[0], 3 * 1 + 3 * 10);
  EXPECT_EQ(razor.totals[4], (3 * 1 + 4) + (3 * 10 + 4));

  const Answer<PlayerHistory> since = history->playerMatches("razor", 2000, 10);
  EXPECT_EQ(since.value.matchCount, 1);
  EXPECT_EQ(history->playerMatches("Nobody", 0, 10).value.matchCount, 0);
  EXPECT_EQ(history->playerMatches("Nobody", 0, 10).value.name, "");
}

TEST_P(StoreTest, leaders_are_ranked_by_kills_captures_or_score_over_the_window) {
  const std::unique_ptr<Store> history = store();
  const auto player = [](std::string name, std::int32_t kills, std::int32_t captures,
                         std::int32_t total) {
    PlayerResult p = samplePlayer(std::move(name), 1, 0);
    p.statistics[0] = total;
    p.statistics[3] = captures;
    p.statistics[4] = kills;
    return p;
  };
  ASSERT_EQ(history->write(sampleMatch(500, {player("Old", 100, 100, 100)})), std::nullopt);
  ASSERT_EQ(history->write(sampleMatch(1000, {player("Razor", 5, 1, 20), player("Nova", 7, 0, 9),
                                              player("Ace", 7, 2, 9)})),
            std::nullopt);
  ASSERT_EQ(history->write(sampleMatch(2000, {player("razor", 4, 0, 1)})), std::nullopt);
  // Players whose names were never learned lead nothing, however well they did.
  ASSERT_EQ(history->write(sampleMatch(2000, {player("{ unknown }", 50, 50, 50),
                                              player("{ Unassigned }", 50, 50, 50),
                                              player("'", 50, 50, 50)})),
            std::nullopt);

  const auto ranked = [&](Ranking ranking) { return history->leaders(ranking, 1000, 5); };
  EXPECT_EQ(ranked(Ranking::kills).value,
            (std::vector<Leader>{{"razor", 9, 2}, {"Ace", 7, 1}, {"Nova", 7, 1}}));
  EXPECT_EQ(ranked(Ranking::captures).value,
            (std::vector<Leader>{{"Ace", 2, 1}, {"razor", 1, 2}, {"Nova", 0, 1}}));
  EXPECT_EQ(ranked(Ranking::score).value,
            (std::vector<Leader>{{"razor", 21, 2}, {"Ace", 9, 1}, {"Nova", 9, 1}}));
  EXPECT_EQ(history->leaders(Ranking::kills, 0, 1).value, (std::vector<Leader>{{"Old", 100, 1}}));
  EXPECT_EQ(history->leaders(Ranking::kills, 3000, 5).value, std::vector<Leader>{});
}

TEST_P(StoreTest, an_older_layout_is_upgraded_keeping_its_matches) {
  {
    // A history of the first layout, as an older program left it.
    const std::unique_ptr<Database> db = database();
    ASSERT_EQ(db->open(true), std::nullopt);
    ASSERT_EQ(db->begin(true), std::nullopt);
    ASSERT_EQ(upgradeFrom(*db, 0), std::nullopt);
    ASSERT_EQ(db->run("UPDATE history_schema SET version = 1", {}), std::nullopt);
    ASSERT_EQ(db->run("INSERT INTO matches (started_at, ended_at, server_name, mission_name, "
                      "mission_type, team1_name, team1_score, team2_name, team2_score) VALUES "
                      "(100, 200, $1, $2, $3, $4, 2, $5, 0)",
                      {Param::ofBytes("S"), Param::ofBytes("Katabatic"), Param::ofBytes("CTF"),
                       Param::ofBytes("Storm"), Param::ofBytes("Inferno")}),
              std::nullopt);
    std::string insert =
        "INSERT INTO match_players (match_id, position, name, client_id, team, total, offense, "
        "defense, captures, kills, turret_kills, deaths, team_kills, suicides, escort_assists, "
        "carrier_kills, flag_returns, flag_defends, gen_defends, gen_repairs, gen_destroys) "
        "SELECT id, 0, $1, $2, 1, 7, 5, 2, 1, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 FROM matches";
    ASSERT_EQ(db->run(insert, {Param::ofBytes("Old'Timer"), Param::ofBytes("2001")}), std::nullopt);
    ASSERT_EQ(db->run("COMMIT", {}), std::nullopt);
  }
  EXPECT_EQ(version(), 1);
  const std::unique_ptr<Store> history = store();
  const Answer<PlayerHistory> found = history->playerMatches("old'timer", 0, 10);
  ASSERT_EQ(found.error, std::nullopt);
  EXPECT_EQ(found.value.name, "Old'Timer");
  EXPECT_EQ(found.value.matchCount, 1);
  EXPECT_EQ(found.value.totals[0], 7);
  EXPECT_EQ(version(), kSchemaVersion);
  ASSERT_EQ(history->write(sampleMatch(300, {samplePlayer("New", 1, 1)})), std::nullopt);
  EXPECT_EQ(all(*history).size(), 2u);
}

TEST_P(StoreTest, a_newer_layout_is_left_as_it_is) {
  ASSERT_EQ(store()->write(sampleMatch(100, {samplePlayer("Razor", 1, 1)})), std::nullopt);
  {
    const std::unique_ptr<Database> db = database();
    ASSERT_EQ(db->open(false), std::nullopt);
    ASSERT_EQ(db->run("UPDATE history_schema SET version = 9", {}), std::nullopt);
  }
  const std::unique_ptr<Store> history = store();
  const std::optional<StoreError> error =
      history->write(sampleMatch(200, {samplePlayer("Nova", 1, 2)}));
  ASSERT_NE(error, std::nullopt);
  EXPECT_EQ(error->kind, StoreError::Kind::newer);
  EXPECT_EQ(error->text, history->name() +
                             ": written by a newer Vexmoor (layout 9, this one knows up to 2); "
                             "it is left as it is");
  EXPECT_EQ(version(), 9);
}

TEST_P(StoreTest, tables_of_another_program_are_left_alone) {
  {
    const std::unique_ptr<Database> db = database();
    ASSERT_EQ(db->open(true), std::nullopt);
    ASSERT_EQ(db->run("CREATE TABLE matches (game TEXT)", {}), std::nullopt);
  }
  const std::unique_ptr<Store> history = store();
  const std::optional<StoreError> error = history->prepare();
  ASSERT_NE(error, std::nullopt);
  EXPECT_EQ(error->kind, StoreError::Kind::foreign);
  EXPECT_EQ(error->text, history->name() +
                             ": holds a table \"matches\" that is not a match history; it is "
                             "left as it is");
  const std::unique_ptr<Database> db = database();
  ASSERT_EQ(db->open(false), std::nullopt);
  EXPECT_EQ(db->run("SELECT game FROM matches", {}), std::nullopt);
}

TEST_P(StoreTest, a_locked_history_fails_at_once_and_takes_the_match_once_free) {
  const std::unique_ptr<Store> history = store();
  ASSERT_EQ(history->prepare(), std::nullopt);
  const std::unique_ptr<Database> holder = database();
  ASSERT_EQ(holder->open(false), std::nullopt);
  ASSERT_EQ(holder->begin(false), std::nullopt);
  if (GetParam() == Backend::postgres) {
    ASSERT_EQ(holder->run("LOCK TABLE matches IN ACCESS EXCLUSIVE MODE", {}), std::nullopt);
  }
  const MatchRecord match = sampleMatch(100, {samplePlayer("Razor", 1, 1)});
  const auto began = std::chrono::steady_clock::now();
  const std::optional<StoreError> error = history->write(match);
  ASSERT_NE(error, std::nullopt);
  EXPECT_EQ(error->kind, StoreError::Kind::locked) << error->text;
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
  ASSERT_EQ(holder->run("ROLLBACK", {}), std::nullopt);
  ASSERT_EQ(history->write(match), std::nullopt);
  EXPECT_EQ(all(*history), std::vector<MatchRecord>{match});
}

TEST_P(StoreTest, reading_where_nothing_was_written_finds_no_history_and_makes_none) {
  const std::unique_ptr<Store> reader = store(OpenFor::reading);
  const Answer<std::vector<MatchRecord>> answer = reader->recentMatches(0, 10);
  ASSERT_NE(answer.error, std::nullopt);
  EXPECT_EQ(answer.error->kind, StoreError::Kind::empty);
  EXPECT_EQ(answer.error->text, reader->name() + ": no match history yet");
  if (GetParam() == Backend::sqlite) {
    EXPECT_FALSE(scratch.exists("history"));
  }
}

TEST(Ranking, is_named_as_the_chat_command_names_it) {
  EXPECT_EQ(rankingNamed("kills"), Ranking::kills);
  EXPECT_EQ(rankingNamed("caps"), Ranking::captures);
  EXPECT_EQ(rankingNamed("score"), Ranking::score);
  EXPECT_EQ(rankingNamed("Kills"), std::nullopt);
  EXPECT_EQ(rankingNamed(""), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, testing::Values(Backend::sqlite, Backend::postgres),
                         [](const testing::TestParamInfo<Backend>& info) {
                           return info.param == Backend::sqlite ? "sqlite" : "postgres";
                         });

// ---- What only one of them has

TEST(SqliteStore, a_new_file_is_private_and_its_folders_are_made) {
  platform::ScratchDirectory scratch{testing::TempDir()};
  ASSERT_EQ(sqliteStore(scratch.path("a/b/h.sqlite"), OpenFor::writing)->prepare(), std::nullopt);
  EXPECT_EQ(scratch.mode("a/b/h.sqlite"), 0600u);
}

TEST(SqliteStore, a_damaged_file_is_left_as_it_is) {
  platform::ScratchDirectory scratch{testing::TempDir()};
  const std::string garbage =
      "this is no database, but somebody's notes\n" + std::string(4096, 'x');
  scratch.writeFile("h.sqlite", garbage);
  const std::unique_ptr<Store> history = sqliteStore(scratch.path("h.sqlite"), OpenFor::writing);
  const std::optional<StoreError> error = history->write(sampleMatch(1, {samplePlayer("A", 1, 1)}));
  ASSERT_NE(error, std::nullopt);
  EXPECT_EQ(error->kind, StoreError::Kind::corrupt);
  EXPECT_EQ(error->text, scratch.path("h.sqlite") +
                             ": not a match history database, or damaged; it is left as it is");
  EXPECT_EQ(scratch.readFile("h.sqlite"), garbage);
  EXPECT_EQ(scratch.listing(), "h.sqlite\n");
}

// The write runs in a child whose files may not grow past the limit, as on a full disk.
TEST(SqliteStore, a_full_disk_fails_the_write_and_loses_nothing_written_before) {
  platform::ScratchDirectory scratch{testing::TempDir()};
  const std::string path = scratch.path("h.sqlite");
  const MatchRecord before = sampleMatch(100, {samplePlayer("Razor", 1, 1)});
  ASSERT_EQ(sqliteStore(path, OpenFor::writing)->write(before), std::nullopt);
  std::vector<PlayerResult> crowd;
  for (int i = 0; i < 255; ++i) crowd.push_back(samplePlayer(std::string(200, 'a' + i % 26), 1, i));
  const MatchRecord big = sampleMatch(200, crowd);

  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct stat status {};
    ::stat(path.c_str(), &status);
    const rlimit limit{rlim_t(status.st_size + 4096), rlim_t(status.st_size + 4096)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::optional<StoreError> error = sqliteStore(path, OpenFor::writing)->write(big);
    if (error && error->kind != StoreError::Kind::full)
      std::fprintf(stderr, "%s\n", error->text.c_str());
    ::_exit(error && error->kind == StoreError::Kind::full ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child did not see a full disk";

  const std::unique_ptr<Store> history = sqliteStore(path, OpenFor::writing);
  EXPECT_EQ(history->recentMatches(0, 10).value, std::vector<MatchRecord>{before});
  ASSERT_EQ(history->write(big), std::nullopt);
  EXPECT_EQ(history->recentMatches(0, 10).value.size(), 2u);
}

TEST(PostgresStore, a_server_that_goes_away_and_comes_back_takes_the_match_again) {
  PostgresServer& server = sharedServer();
  const std::string url = server.url(server.newDatabase());
  const std::unique_ptr<Store> history = postgresStore(url, OpenFor::writing);
  const MatchRecord first = sampleMatch(100, {samplePlayer("Razor", 1, 1)});
  const MatchRecord second = sampleMatch(200, {samplePlayer("Nova", 2, 2)});
  ASSERT_EQ(history->write(first), std::nullopt);

  server.stop();
  const auto began = std::chrono::steady_clock::now();
  const std::optional<StoreError> away = history->write(second);
  ASSERT_NE(away, std::nullopt);
  EXPECT_EQ(away->kind, StoreError::Kind::unreachable) << away->text;
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(8));
  // Once more while it is down: a fresh connect that fails, not a wait.
  EXPECT_EQ(history->write(second)->kind, StoreError::Kind::unreachable);

  ASSERT_TRUE(server.start());
  ASSERT_EQ(history->write(second), std::nullopt);
  EXPECT_EQ(history->recentMatches(0, 10).value, (std::vector<MatchRecord>{second, first}));
}

// The program's way: the keeper on its thread keeps the match while the server is away, says
// so once, and writes it with the next match once the server is back.
TEST(PostgresStore, the_keeper_holds_the_matches_until_the_server_is_back) {
  PostgresServer& server = sharedServer();
  const std::string url = server.url(server.newDatabase());
  platform::ManualClock clock;
  std::unique_ptr<StoreRunner> ownRunner = threadRunner(postgresStore(url, OpenFor::writing));
  StoreRunner& runner = *ownRunner;
  HistoryKeeper keeper(clock, std::move(ownRunner));
  std::vector<std::string> lines;
  keeper.troubleShown = [&](const std::string& line) { lines.push_back(line); };
  // What the keeper has handed its thread is done and answered: the runner waits for the
  // thread (10 s at most), and the keeper's next collection finds nothing left.
  const auto settle = [&] {
    runner.finish(10000);
    clock.advance(HistoryKeeper::kCollectMs);
  };
  server.stop();
  keeper.keep(sampleMatch(100, {samplePlayer("Razor", 1, 1)}));
  settle();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines[0].starts_with("match history not written: " + url + ": ")) << lines[0];
  EXPECT_TRUE(lines[0].ends_with(" (1 match kept in memory; tried again every 30 s)")) << lines[0];
  EXPECT_EQ(keeper.waiting(), 1u);

  ASSERT_TRUE(server.start());
  keeper.keep(sampleMatch(200, {samplePlayer("Nova", 2, 2)}));
  settle();
  ASSERT_EQ(keeper.waiting(), 0u);
  EXPECT_EQ(lines.back(), "match history written again: " + url);
  EXPECT_EQ(postgresStore(url, OpenFor::reading)->recentMatches(0, 10).value.size(), 2u);
}

// A server of its own whose files may not grow past 1.5 MiB, as on a full disk.
TEST(PostgresStore, a_full_disk_fails_the_write_and_loses_nothing_written_before) {
  PostgresServer server;
  server.limitFileSize(1536 * 1024);
  ASSERT_TRUE(server.start());
  const std::string url = server.url(server.newDatabase());
  const std::unique_ptr<Store> history = postgresStore(url, OpenFor::writing);
  std::vector<PlayerResult> crowd;
  for (int i = 0; i < 255; ++i) crowd.push_back(samplePlayer(std::string(200, 'a' + i % 26), 1, i));
  std::optional<StoreError> error;
  int written = 0;
  for (; written < 100 && !(error = history->write(sampleMatch(written, crowd))); ++written) {
  }
  ASSERT_NE(error, std::nullopt);
  EXPECT_EQ(error->kind, StoreError::Kind::full) << error->text;
  EXPECT_GT(written, 0);
  EXPECT_EQ(history->recentMatches(0, 1000).value.size(), std::size_t(written));

  server.stop();
  server.limitFileSize(std::nullopt);
  ASSERT_TRUE(server.start());
  ASSERT_EQ(history->write(sampleMatch(written, crowd)), std::nullopt);
  EXPECT_EQ(history->recentMatches(0, 1000).value.size(), std::size_t(written + 1));
}

TEST(PostgresStore, messages_leave_the_password_out) {
  const std::unique_ptr<Store> history =
      postgresStore("postgresql://vexmoor:s3cret@127.0.0.1:1/history", OpenFor::writing);
  const std::optional<StoreError> error = history->prepare();
  ASSERT_NE(error, std::nullopt);
  EXPECT_EQ(error->kind, StoreError::Kind::unreachable);
  EXPECT_TRUE(error->text.starts_with("postgresql://vexmoor@127.0.0.1:1/history: cannot connect: "))
      << error->text;
  EXPECT_EQ(error->text.find("s3cret"), std::string::npos);
}

}  // namespace
}  // namespace history
