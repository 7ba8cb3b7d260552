#include "app/replay.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/history_command.h"
#include "history/store.h"
#include "platform/testing/scratch_directory.h"

namespace app {
namespace {

const std::string kData = std::string(VEXMOOR_TEST_DATA) + "/replay/";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct Result {
  int status;
  std::string out;
  std::string err;
};

Result replay(const ReplayOptions& options) {
  char* outBytes = nullptr;
  char* errBytes = nullptr;
  std::size_t outSize = 0;
  std::size_t errSize = 0;
  std::FILE* out = open_memstream(&outBytes, &outSize);
  std::FILE* err = open_memstream(&errBytes, &errSize);
  const int status = runReplay(options, out, err);
  std::fclose(out);
  std::fclose(err);
  Result result{status, std::string(outBytes, outSize), std::string(errBytes, errSize)};
  std::free(outBytes);
  std::free(errBytes);
  return result;
}

ReplayOptions match(const std::string& stream, const std::string& name, int stepMs) {
  ReplayOptions options;
  options.file = kData + stream + ".log";
  options.configPath = kData + name + ".ini";
  options.stepMs = stepMs;
  return options;
}

// A recorded stream, replayed with the settings and step of one expected output.
struct MatchCase {
  const char* name;
  const char* stream;
  int stepMs;
};

class RecordedMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(RecordedMatch, says_what_was_derived_for_it_however_the_stream_is_cut) {
  const std::string expected = readFile(kData + GetParam().name + ".expected");
  ASSERT_FALSE(expected.empty());
  for (std::size_t chunkBytes :
       {std::size_t{1}, std::size_t{3}, std::size_t{1460}, std::size_t{65536}}) {
    ReplayOptions options = match(GetParam().stream, GetParam().name, GetParam().stepMs);
    options.chunkBytes = chunkBytes;
    const Result result = replay(options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, expected) << "read " << chunkBytes << " bytes at a time";
  }
}

const MatchCase kMatches[] = {{"ctf_match", "ctf_match", 1000},
                              {"joined_match", "joined_match", 5000},
                              {"ctf_match_quiet", "ctf_match", 1000}};

INSTANTIATE_TEST_SUITE_P(Table, RecordedMatch, testing::ValuesIn(kMatches),
                         [](const auto& info) { return std::string(info.param.name); });

// A recording saved from a text editor: LF line ends, or a mix, read as the console's CR LF.
TEST(Replay, line_feeds_alone_end_lines_as_the_consoles_cr_lf_does) {
  const std::string recorded = readFile(kData + "ctf_match.log");
  ASSERT_NE(recorded.find("\r\n"), std::string::npos);
  std::string lineFeeds;
  std::string mixed;
  for (std::size_t at = 0, line = 0; at < recorded.size(); ++at) {
    if (recorded.compare(at, 2, "\r\n") == 0) {
      lineFeeds += '\n';
      mixed += ++line % 2 ? "\n" : "\r\n";
      ++at;
    } else {
      lineFeeds += recorded[at];
      mixed += recorded[at];
    }
  }
  const std::string expected = readFile(kData + "ctf_match.expected");
  platform::ScratchDirectory scratch(testing::TempDir());
  for (const auto& [name, stream] :
       {std::pair{"lf.log", lineFeeds}, std::pair{"mixed.log", mixed}}) {
    scratch.writeFile(name, stream);
    for (std::size_t chunkBytes : {std::size_t{1}, std::size_t{2}, std::size_t{65536}}) {
      ReplayOptions options = match("ctf_match", "ctf_match", 1000);
      options.file = scratch.path(name);
      options.chunkBytes = chunkBytes;
      const Result result = replay(options);
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.out, expected) << name << ", read " << chunkBytes << " bytes at a time";
    }
  }
}

// Lines as the line handler sees them, for the line ends a file may hold.
TEST(Replay, every_kind_of_line_end_gives_the_same_lines) {
  const struct {
    const char* name;
    std::string stream;
  } cases[] = {
      {"cr_lf", "LOG: Zed (pl 1/cl 1) say: one\r\nLOG: Zed (pl 1/cl 1) say: two\r\n"},
      {"lf", "LOG: Zed (pl 1/cl 1) say: one\nLOG: Zed (pl 1/cl 1) say: two\n"},
      {"cr", "LOG: Zed (pl 1/cl 1) say: one\rLOG: Zed (pl 1/cl 1) say: two\r"},
      {"empty_lines_between",
       "LOG: Zed (pl 1/cl 1) say: one\n\n\r\n\rLOG: Zed (pl 1/cl 1) say: two\n"},
      {"no_end_after_the_last", "LOG: Zed (pl 1/cl 1) say: one\nLOG: Zed (pl 1/cl 1) say: two"},
  };
  platform::ScratchDirectory scratch(testing::TempDir());
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    scratch.writeFile("chat.log", row.stream);
    for (std::size_t chunkBytes : {std::size_t{1}, std::size_t{65536}}) {
      ReplayOptions options;
      options.file = scratch.path("chat.log");
      options.configPath = scratch.path("none.ini");
      options.stepMs = 20000;
      options.chunkBytes = chunkBytes;
      EXPECT_EQ(replay(options).out,
                "post: \x02Zed\x02\x03 says\x02:\x02 one\n"
                "post: \x02Zed\x02\x03 says\x02:\x02 two\n")
          << "read " << chunkBytes << " bytes at a time";
    }
  }
}

TEST(Replay, a_missing_stream_is_one_line_and_exit_2) {
  ReplayOptions options = match("ctf_match", "ctf_match", 1000);
  options.file = kData + "no-such-match.log";
  const Result result = replay(options);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "vexmoor: cannot read " + options.file + ": No such file or directory\n");
}

TEST(Replay, grids_follow_the_posts_header_first) {
  platform::ScratchDirectory scratch(testing::TempDir());
  scratch.writeFile("grids.log",
                    "LOG: Razor (pl 1/cl 2001) joined team 1\r\n"
                    "LOG: Nova (pl 2/cl 2002) killed by Razor (pl 1/cl 2001) using disc\r\n");
  ReplayOptions options;
  options.file = scratch.path("grids.log");
  options.configPath = scratch.path("none.ini");
  options.grids = true;
  const std::string out = replay(options).out;
  const std::string grids = out.substr(out.find("grid: GridBlue\n"));
  EXPECT_EQ(grids,
            "grid: GridBlue\n"
            "Name\tTOT\tOFF\tDEF\tC\tK\tTU\tD\tTK\tSK\tEA\tCK\tFR\tFD\tGD\tGR\tGK\tIP\tCID\tPID\n"
            "Razor\t1\t1\t0\t0\t1\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\t2001\t\n"
            "grid: GridRed\n"
            "Name\tTOT\tOFF\tDEF\tC\tK\tTU\tD\tTK\tSK\tEA\tCK\tFR\tFD\tGD\tGR\tGK\tIP\tCID\tPID\n"
            "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n"
            "grid: GridNoTeam\n"
            "Name\tIP\tCID\tPID\n"
            "Nova\t\t2002\t\n");
}

// Anything a player can type, and more players than the table holds.
TEST(Replay, hostile_streams_give_one_line_per_post_and_no_crash) {
  platform::ScratchDirectory scratch(testing::TempDir());
  std::string stream = "LOADING MISSION: Katabatic\r\n";
  for (int i = 0; i < 150; ++i) {
    const std::string id = std::to_string(3000 + i);
    stream += "CADD: " + id + " IP:10.0." + std::to_string(i) + ".1:28000\r\n";
    stream += "LOG: P" + id + " (pl " + std::to_string(i) + "/cl " + id + ") joined team " +
              std::to_string(1 + i % 2) + "\r\n";
  }
  stream += "LOG: Nul (pl 1/cl 3001) say: before";
  stream += std::string(1, '\0') + "after\r\n";
  stream += "LOG: Lf (pl 1/cl 3001) say: one\ntwo\r\n";
  stream += "LOG: \xE9\xFF\x80 (pl 1/cl 3002) say: \xC3\xA9\xFE\r\n";
  stream += "LOG: " + std::string(64 * 1024, 'A') + " (pl 1/cl 3003) killed by " +
            std::string(64 * 1024, '\xB0') + " (cl 3004) using disc\r\n";
  for (const std::string cut : {"LOG: X (pl 1/cl ", "LOG: X (pl ", ") killed by ", "CADD: ",
                                "CDROP: ", "LOG: X (cl 9) turret-killed by", "LOADING MISSION: "}) {
    stream += cut + "\r\n";
  }
  stream += "LOG: game over\r\nLOADING MISSION: Frostclaw\r\n";
  scratch.writeFile("hostile.log", stream);
  ReplayOptions options;
  options.file = scratch.path("hostile.log");
  options.configPath = scratch.path("none.ini");
  options.stepMs = 20000;  // past every quiet period, so everything is posted
  options.grids = true;
  const Result result = replay(options);
  ASSERT_EQ(result.status, 0);
  std::istringstream lines(result.out.substr(0, result.out.find("grid: ")));
  std::string line;
  int posts = 0;
  while (std::getline(lines, line)) {
    EXPECT_TRUE(line.starts_with("post: ") || line.starts_with("topic: ")) << line.substr(0, 80);
    EXPECT_EQ(line.find('\r'), std::string::npos);
    EXPECT_EQ(line.find('\0'), std::string::npos);
    ++posts;
  }
  EXPECT_GT(posts, 300);
  EXPECT_NE(result.out.find("post: \x02\x03"
                            "0,04P3001\x02\x03 says\x02:\x02 before\n"),
            std::string::npos);
  EXPECT_NE(result.out.find("says\x02:\x02 one\n"), std::string::npos);  // a LF ends a line
}

// Recordings replayed into a history, as an archive of them becomes one.
struct ReplayHistory : testing::Test {
  static constexpr history::UnixTime kModified = 1714593600;  // 2024-05-01 20:00 UTC

  // The recorded stream, copied so that its modification time can be set.
  std::string recording(const std::string& stream, history::UnixTime modified) {
    const std::string copy = scratch.path(stream + ".log");
    scratch.writeFile(stream + ".log", readFile(kData + stream + ".log"));
    const timeval times[2] = {{modified, 0}, {modified, 0}};
    EXPECT_EQ(::utimes(copy.c_str(), times), 0);
    return copy;
  }
  ReplayOptions intoHistory(const std::string& stream, const std::string& settings, int stepMs,
                            history::UnixTime modified = kModified) {
    ReplayOptions options = match(stream, settings, stepMs);
    options.file = recording(stream, modified);
    options.history = true;
    options.historyFile = database;
    return options;
  }
  std::vector<history::MatchRecord> readBack(const std::string& path) {
    const auto answer = history::sqliteStore(path, history::OpenFor::reading)->recentMatches(0, 10);
    EXPECT_EQ(answer.error, std::nullopt) << answer.error->text;
    return answer.value;
  }

  platform::ScratchDirectory scratch{testing::TempDir()};
  const std::string database = scratch.path("archive/history.sqlite");
};

TEST_F(ReplayHistory, each_recorded_match_is_written_timed_back_from_the_files_modification) {
  const Result first = replay(intoHistory("ctf_match", "ctf_match", 1000));
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.err, "");
  // The channel's lines as without the history, then what was written.
  EXPECT_EQ(first.out, readFile(kData + "ctf_match.expected") + "history: 1 match written to " +
                           database + "\n");
  // A recording of the day before.
  ASSERT_EQ(replay(intoHistory("joined_match", "joined_match", 5000, kModified - 86400)).status,
            0);

  const std::vector<history::MatchRecord> matches = readBack(database);
  ASSERT_EQ(matches.size(), 2u);
  // 45 lines a second apart: "START MATCH" is the tenth, "game over" the third from the end.
  const history::MatchRecord& ctf = matches[0];
  EXPECT_EQ(ctf.startedAt, kModified - 36);
  EXPECT_EQ(ctf.endedAt, kModified - 3);
  EXPECT_EQ(history::resultLine(ctf), "Katabatic: Storm 101 - Inferno 0");
  // In the final table's order: team 1, team 2, then the observers.
  std::vector<std::string> players;
  for (const history::PlayerResult& player : ctf.players) {
    players.push_back(player.name + " " + std::to_string(player.team));
  }
  EXPECT_EQ(players, (std::vector<std::string>{"Sgt. Pepper 1", "Razor 1", "Nova 2", "Doom 0",
                                               "{ unknown } 0"}));
  EXPECT_EQ(ctf.players[0].statistic("captures"), 1);
  EXPECT_EQ(matches[1].missionName, "Damnation");
  EXPECT_LE(matches[1].endedAt, kModified - 86400);
  EXPECT_LT(matches[1].startedAt, matches[1].endedAt);

  // Read back as the command line reads a history named by its file.
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  HistoryOptions read;
  read.file = database;
  read.format = history::Format::csv;
  EXPECT_EQ(runHistoryCommand(read, out, err), 0);
  std::rewind(out);
  char line[512] = {};
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);  // the header
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
  EXPECT_EQ(std::string(line),
            "2024-05-01T19:59:24Z,2024-05-01T19:59:57Z,,Katabatic,,Storm,101,Inferno,0,5\r\n");
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
  EXPECT_TRUE(std::string(line).find(",2024-04-30T19:5") != std::string::npos) << line;
  std::fclose(out);
  std::fclose(err);
}

TEST_F(ReplayHistory, without_a_file_the_history_the_settings_name_is_written) {
  scratch.writeFile("vexmoor.ini", "[data]\nhistoryfile=replayed.sqlite\nhistory=false\n");
  ReplayOptions options = intoHistory("ctf_match", "ctf_match", 1000);
  options.configPath = scratch.path("vexmoor.ini");
  options.historyFile.reset();
  const Result result = replay(options);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.out.ends_with("history: 1 match written to " +
                                   scratch.path("replayed.sqlite") + "\n"));
  EXPECT_EQ(readBack(scratch.path("replayed.sqlite")).size(), 1u);
}

struct BadHistoryCase {
  const char* name;
  std::function<void(const platform::ScratchDirectory&)> prepare;
  std::string historyFile;  // in the scratch folder; empty: the settings name it
  std::string settings;
  std::string error;        // after "vexmoor: ", with SCRATCH for the folder
};

class ReplayBadHistory : public ReplayHistory,
                         public testing::WithParamInterface<BadHistoryCase> {};

// Said before the replay prints anything, and nothing is made or changed.
TEST_P(ReplayBadHistory, is_one_line_and_exit_2) {
  const BadHistoryCase& c = GetParam();
  c.prepare(scratch);
  scratch.writeFile("vexmoor.ini", c.settings);
  ReplayOptions options = intoHistory("ctf_match", "ctf_match", 1000);
  options.configPath = scratch.path("vexmoor.ini");
  options.historyFile.reset();
  if (!c.historyFile.empty()) options.historyFile = scratch.path(c.historyFile);
  const std::string before = scratch.listing();
  const Result result = replay(options);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  std::string error = "vexmoor: " + c.error + "\n";
  for (std::size_t at; (at = error.find("SCRATCH")) != std::string::npos;) {
    error.replace(at, 7, scratch.path());
  }
  EXPECT_EQ(result.err, error);
  EXPECT_EQ(scratch.listing(), before);
}

const BadHistoryCase kBadHistories[] = {
    {"folder_that_is_a_file",
     [](const auto& dir) { dir.writeFile("plain", "text"); },
     "plain/history.sqlite",
     "",
     "match history: SCRATCH/plain/history.sqlite: cannot be made (Not a directory)"},
    {"damaged_file",
     [](const auto& dir) { dir.writeFile("damaged.sqlite", "not a database at all"); },
     "damaged.sqlite",
     "",
     "match history: SCRATCH/damaged.sqlite: not a match history database, or damaged; it is "
     "left as it is"},
    {"url_of_another_kind",
     [](const auto&) {},
     "",
     "[data]\nhistoryurl=mysql://league:s3cret@db.example/history\n",
     "historyurl must begin with postgresql:// (it is \"mysql://league@db.example/history\")"},
};

INSTANTIATE_TEST_SUITE_P(Table, ReplayBadHistory, testing::ValuesIn(kBadHistories),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app
