// The match history's figures:   history_bench DIR
// 1. A match of 64 players written to an SQLite file, 100 times: the median and the longest.
// 2. 100 match ends of a 64-player final table through the history keeper with its store on
//    a thread: the event loop's share of a match end (the record made from the table and
//    handed over), and the longest it spends in any one call (collections included).
// 3. A history of 100,000 matches (made in DIR/history-100k.sqlite on the first run, one match
//    every 20 minutes up to now, 16 to 32 players each from 3,000 names): the question of
//    --history --last 10 and the three !top questions over the last 30 days, median of 20.
// `vexmoor --history --config DIR/vexmoor.ini` then times the command line as a whole.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "history/history_keeper.h"
#include "history/report.h"
#include "history/store.h"
#include "platform/manual_clock.h"

namespace {

using Clock = std::chrono::steady_clock;
using history::MatchRecord;
using history::PlayerResult;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

MatchRecord match(history::UnixTime ended, int players, std::mt19937& random, int names) {
  MatchRecord record;
  record.startedAt = ended - 1200;
  record.endedAt = ended;
  record.serverName = "Vexmoor Bench Server";
  record.missionName = "Katabatic";
  record.missionType = "CTF";
  record.teamNames = {"Storm", "Inferno"};
  record.teamScores = {int(random() % 5), int(random() % 5)};
  for (int i = 0; i < players; ++i) {
    PlayerResult& player = record.players.emplace_back();
    player.name = "Player" + std::to_string(random() % names);
    player.clientId = std::to_string(2000 + i);
    player.team = 1 + i % 2;
    for (std::int32_t& value : player.statistics) value = std::int32_t(random() % 30);
  }
  return record;
}

void writeFigures(const std::string& dir) {
  std::mt19937 random(7);
  const std::string path = dir + "/write-64.sqlite";
  std::filesystem::remove(path);
  std::filesystem::remove(path + "-wal");
  std::filesystem::remove(path + "-shm");
  const auto store = history::sqliteStore(path, history::OpenFor::writing);
  if (auto error = store->prepare()) {
    std::fprintf(stderr, "%s\n", error->text.c_str());
    std::exit(1);
  }
  std::vector<double> times;
  for (int i = 0; i < 100; ++i) {
    const MatchRecord record = match(1700000000 + i * 1200, 64, random, 3000);
    const auto start = Clock::now();
    if (auto error = store->write(record)) {
      std::fprintf(stderr, "%s\n", error->text.c_str());
      std::exit(1);
    }
    times.push_back(msSince(start));
  }
  std::printf(
      "write a match of 64 players (SQLite): median %.2f ms, longest %.2f ms (100 writes; "
      "target: median under 5 ms)\n",
      median(times), *std::max_element(times.begin(), times.end()));
}

// A final score table of 64 players with counters, as the match log holds it at a match end.
struct FinalTable {
  matchlog::ServerPicture server{"Vexmoor Bench Server", "64", {"Observer", "Storm", "Inferno"},
                                 "Katabatic", "CTF"};
  matchlog::PlayerTable players{server};
  matchlog::MatchState match;

  explicit FinalTable(std::mt19937& random) {
    for (int i = 1; i <= 64; ++i) {
      players.AddDaddler({"Player" + std::to_string(i), std::to_string(2000 + i), "", "", ""});
      matchlog::DaddlerType& e = players.entry(i);
      e.Team = i % 2 ? "1" : "2";
      e.Kills = std::int32_t(random() % 30);
      e.Deaths = std::int32_t(random() % 30);
      e.Captures = std::int32_t(random() % 3);
      players.UpdateScore(i);
    }
    players.SortDaddlers();
    match.TeamCapturePoints = {0, 300, 100};
  }
};

void loopFigures(const std::string& dir) {
  std::mt19937 random(8);
  const std::string path = dir + "/keeper-64.sqlite";
  std::filesystem::remove(path);
  platform::ManualClock clock;
  history::HistoryKeeper keeper(
      clock, history::threadRunner(history::sqliteStore(path, history::OpenFor::writing)));
  const FinalTable table(random);
  double longest = 0;
  std::vector<double> ends;
  const auto timed = [&](auto step) {
    const auto start = Clock::now();
    step();
    const double ms = msSince(start);
    longest = std::max(longest, ms);
    return ms;
  };
  timed([&] { keeper.start(); });
  for (int i = 0; i < 100; ++i) {
    ends.push_back(
        timed([&] { keeper.finalScoreBuilt(table.players, table.server, table.match); }));
    // The loop turns while the thread writes: each turn collects what has finished.
    for (int turn = 0; turn < 5; ++turn) {
      timed([&] { clock.advance(history::HistoryKeeper::kCollectMs); });
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  timed([&] { keeper.finish(10000); });
  std::printf(
      "a match end of 64 players on the event loop (the record made and handed to the "
      "store's thread): median %.3f ms; longest loop-side call %.3f ms (target: never over "
      "20 ms); %zu left waiting\n",
      median(ends), longest, keeper.waiting());
}

std::string bigHistory(const std::string& dir) {
  const std::string path = dir + "/history-100k.sqlite";
  if (std::filesystem::exists(path)) return path;
  std::mt19937 random(9);
  const auto store = history::sqliteStore(path + ".making", history::OpenFor::writing);
  const history::UnixTime now = history::systemTime();
  const auto start = Clock::now();
  for (int i = 0; i < 100000; ++i) {
    const MatchRecord record =
        match(now - history::UnixTime(100000 - i) * 1200, 16 + int(random() % 17), random, 3000);
    if (auto error = store->write(record)) {
      std::fprintf(stderr, "%s\n", error->text.c_str());
      std::exit(1);
    }
  }
  std::printf("(made a history of 100,000 matches in %.0f s)\n", msSince(start) / 1000);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::error_code ignored;
    std::filesystem::rename(path + ".making" + suffix, path + suffix, ignored);
  }
  return path;
}

void queryFigures(const std::string& dir) {
  const std::string path = bigHistory(dir);
  std::ofstream(dir + "/vexmoor.ini") << "[data]\nhistoryfile=" << path << "\n";
  const auto store = history::sqliteStore(path, history::OpenFor::reading);
  const auto timedMedian = [&](auto question) {
    std::vector<double> times;
    for (int i = 0; i < 20; ++i) {
      const auto start = Clock::now();
      question();
      times.push_back(msSince(start));
    }
    return median(times);
  };
  const double last = timedMedian([&] {
    const auto answer = store->recentMatches(0, 10);
    const std::string text = history::matchesReport(answer.value, history::Format::text);
    if (answer.error || text.empty()) std::exit(1);
  });
  std::printf(
      "--history --last 10 on 100,000 matches, question and text: median %.2f ms "
      "(target: the whole command under 100 ms)\n",
      last);
  const history::UnixTime since = history::systemTime() - 30 * 24 * 3600;
  for (const auto& [name, ranking] :
       {std::pair{"kills", history::Ranking::kills}, std::pair{"caps", history::Ranking::captures},
        std::pair{"score", history::Ranking::score}}) {
    const double top = timedMedian([&] {
      if (store->leaders(ranking, since, 5).value.size() != 5) std::exit(1);
    });
    std::printf("top 5 by %s over the last 30 days: median %.2f ms (target: under 200 ms)\n", name,
                top);
  }
  std::printf("the command line as a whole: vexmoor --history --config %s/vexmoor.ini\n",
              dir.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: history_bench DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);
  writeFigures(dir);
  loopFigures(dir);
  queryFigures(dir);
  return 0;
}
