// vexmoor --history against a history written through the store: each format of each mode
// against the recorded output in tests/data/history/, its arguments read as main() reads them.
#include "app/history_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

#include "app/arguments.h"
#include "history/store.h"
#include "platform/testing/scratch_directory.h"

namespace app {
namespace {

using history::MatchRecord;
using history::PlayerResult;

PlayerResult player(std::string name, int team, std::int32_t total, std::int32_t kills,
                    std::int32_t captures) {
  PlayerResult p;
  p.name = std::move(name);
  p.clientId = std::to_string(2000 + total);
  p.team = team;
  p.statistics = {total, total - 2, 2, captures, kills, 0, 3, 0, 1, 0, 1, 0, 0, 0, 1, 0};
  return p;
}

// Three matches over two days (UTC), with names a spreadsheet or a terminal could mangle.
std::vector<MatchRecord> recordedMatches() {
  MatchRecord first;
  first.startedAt = 1714588200;  // 2024-05-01 18:30
  first.endedAt = 1714589400;
  first.serverName = "Vexmoor, \"Test\" Server";
  first.missionName = "Katabatic";
  first.missionType = "CTF";
  first.teamNames = {"Storm", "Inferno"};
  first.teamScores = {3, 1};
  first.players = {player("Razor", 1, 45, 12, 2), player("-=Ace=-, the \"best\"", 1, 20, 5, 1),
                   player("Nova\x02\x03"
                          "4",
                          2, 30, 9, 0),
                   player("J\xe9r\xf4me", 0, 0, 0, 0)};
  MatchRecord second = first;
  second.startedAt = 1714600800;  // 2024-05-01 22:00
  second.endedAt = 1714602000;
  second.missionName = "Minotaur";
  second.teamScores = {2, 2};
  second.players = {player("razor", 2, 18, 4, 1), player("Nova\x02\x03"
                                                         "4",
                                                         1, 25, 7, 1)};
  MatchRecord third = first;
  third.startedAt = 1714680000;  // 2024-05-02 20:00
  third.endedAt = 1714681800;
  third.missionName = "Sirocco";
  third.missionType = "Siege";
  third.teamScores = {0, 4};
  third.players = {player("RAZOR", 1, 10, 3, 0), player("Nova\x02\x03"
                                                        "4",
                                                        2, 50, 15, 3)};
  return {first, second, third};
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string streamText(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  std::size_t read;
  while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, read);
  return text;
}

struct CommandRun {
  int exitCode = 0;
  std::string out;
  std::string err;
};

class HistoryCommandTest : public testing::Test {
 protected:
  HistoryCommandTest() {
    // Text output shows local times: these are UTC.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    scratch.writeFile("vexmoor.ini", "[data]\nnick=Vex\n");
  }
  void writeMatches() {
    const std::unique_ptr<history::Store> store =
        history::sqliteStore(scratch.path("vexmoor-history.sqlite"), history::OpenFor::writing);
    for (const MatchRecord& match : recordedMatches()) ASSERT_EQ(store->write(match), std::nullopt);
  }
  // vexmoor --history --config SCRATCH/vexmoor.ini ARGS...
  CommandRun run(const std::vector<std::string_view>& args) {
    std::vector<std::string_view> given = {"--history", "--config"};
    const std::string settingsPath = scratch.path("vexmoor.ini");
    given.push_back(settingsPath);
    given.insert(given.end(), args.begin(), args.end());
    return runArguments(given);
  }
  CommandRun runArguments(const std::vector<std::string_view>& given) {
    const ParsedArguments parsed = parseArguments(given);
    EXPECT_EQ(parsed.error, std::nullopt);
    const Arguments& a = parsed.arguments;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    CommandRun result;
    result.exitCode =
        runHistoryCommand({a.historyFile, a.configPath, a.last, a.player, a.since, a.format},
                          out, err);
    result.out = streamText(out);
    result.err = streamText(err);
    std::fclose(out);
    std::fclose(err);
    return result;
  }

  platform::ScratchDirectory scratch{testing::TempDir()};
};

struct ReportCase {
  const char* name;
  std::vector<std::string_view> args;
};

class HistoryReport : public HistoryCommandTest, public testing::WithParamInterface<ReportCase> {};

TEST_P(HistoryReport, prints_the_recorded_output) {
  writeMatches();
  const CommandRun result = run(GetParam().args);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  const std::string expected = std::string(VEXMOOR_TEST_DATA) + "/history/" + GetParam().name;
  EXPECT_EQ(result.out, fileText(expected)) << "expected in " << expected;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, HistoryReport,
    testing::Values(ReportCase{"matches.txt", {}}, ReportCase{"matches.csv", {"--format", "csv"}},
                    ReportCase{"matches.json", {"--format=json"}},
                    ReportCase{"matches_last_one_since.txt",
                               {"--last", "1", "--since", "2024-05-01"}},
                    ReportCase{"matches_since_an_hour.txt", {"--since", "2024-05-01 20:00"}},
                    ReportCase{"player.txt", {"--player", "razor"}},
                    ReportCase{"player.csv", {"--player", "Razor", "--format", "csv"}},
                    ReportCase{"player.json", {"--player", "RAZOR", "--format", "json"}},
                    ReportCase{"player_last_two.txt",
                               {"--player",
                                "nova\x02\x03"
                                "4",
                                "--last", "2"}},
                    ReportCase{"player_unknown.txt", {"--player", "Nobody"}},
                    ReportCase{"player_unknown.json", {"--player", "Nobody", "--format", "json"}}),
    [](const testing::TestParamInfo<ReportCase>& info) {
      std::string name = info.param.name;
      for (char& c : name) {
        if (c == '.') c = '_';
      }
      return name;
    });

TEST_F(HistoryCommandTest, no_history_yet_is_an_empty_report_and_a_line_that_says_so) {
  const CommandRun result = run({"--format", "json"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "{\"matches\": []}\n");
  EXPECT_EQ(result.err, "vexmoor: match history: " + scratch.path("vexmoor-history.sqlite") +
                            ": no match history yet\n");
  EXPECT_FALSE(scratch.exists("vexmoor-history.sqlite"));
}

TEST_F(HistoryCommandTest, a_damaged_history_is_said_and_left_as_it_is) {
  scratch.writeFile("vexmoor-history.sqlite", "not a database at all");
  const CommandRun result = run({});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "vexmoor: match history: " + scratch.path("vexmoor-history.sqlite") +
                            ": not a match history database, or damaged; it is left as it is\n");
  EXPECT_EQ(scratch.readFile("vexmoor-history.sqlite"), "not a database at all");
}

TEST_F(HistoryCommandTest, historyfile_names_another_file_beside_the_settings) {
  scratch.writeFile("vexmoor.ini", "[data]\nhistoryfile=league.sqlite\n");
  const std::unique_ptr<history::Store> store =
      history::sqliteStore(scratch.path("league.sqlite"), history::OpenFor::writing);
  ASSERT_EQ(store->write(recordedMatches()[0]), std::nullopt);
  const CommandRun result = run({"--format", "csv"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out.find("Katabatic"), std::string::npos);
}

// No settings are read: the file alone is the history.
TEST_F(HistoryCommandTest, a_file_given_with_history_is_read_as_it_is_named) {
  const std::string path = scratch.path("archive.sqlite");
  const std::unique_ptr<history::Store> store =
      history::sqliteStore(path, history::OpenFor::writing);
  ASSERT_EQ(store->write(recordedMatches()[0]), std::nullopt);
  const CommandRun result = runArguments({"--history", path, "--format", "csv"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find(",Katabatic,CTF,Storm,3,Inferno,1,4\r\n"), std::string::npos)
      << result.out;

  const CommandRun missing = runArguments({"--history", scratch.path("none.sqlite")});
  EXPECT_EQ(missing.exitCode, 0);
  EXPECT_EQ(missing.err,
            "vexmoor: match history: " + scratch.path("none.sqlite") + ": no match history yet\n");
  EXPECT_FALSE(scratch.exists("none.sqlite"));
}

TEST_F(HistoryCommandTest, a_url_of_another_kind_is_refused_without_its_password) {
  scratch.writeFile("vexmoor.ini", "[data]\nhistoryurl=mysql://league:s3cret@db.example/history\n");
  const CommandRun result = run({});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err,
            "vexmoor: historyurl must begin with postgresql:// (it is "
            "\"mysql://league@db.example/history\")\n");
}

}  // namespace
}  // namespace app
