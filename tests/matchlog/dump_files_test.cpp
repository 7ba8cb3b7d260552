/*
 * Holds the contents of the two dump files to the exact byte, then writes them to scratch
 * directories and reads them back. dumpText and connectingDumpText build the contents and
 * writeDumps puts them on disk, so the layout is tested apart from the file handling.
 */
#include "matchlog/dump_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/testing/scratch_directory.h"
#include "player_refs.h"

namespace matchlog {
namespace {

TEST(DumpFiles, an_empty_table_holds_the_count_a_blank_and_the_placeholder) {
  ServerPicture server;
  PlayerTable players(server);
  EXPECT_EQ(dumpText(players),
            "0 Players\r\n\r\n{ Zombie Player }             |        |               |        |"
            "        |  0|  0|  0|  0|  0|  0|  0|  0|  0|  0|  0|  0|  0|  0|  0|  0\r\n");
}

TEST(DumpFiles, names_are_cut_and_numbers_keep_their_sign) {
  ServerPicture server;
  PlayerTable players(server);
  // 35 characters, of which the name column keeps the first 30.
  PlayerRecord long_name = ref("A player name of thirty-five chars!", "1401");
  long_name.IP = "10.0.0.5";
  long_name.Status = "Human";
  const int index = players.DaddlerPosition(long_name, true);
  // The score becomes -1234, five characters in a column three wide: numbers push the line wider
  // and are not cut.
  players.entry(index).Suicides = 1234;
  players.UpdateScore(index);
  const std::string text = dumpText(players);
  // Picks out the last line. The text ends in a line break at size - 2, so searching back from
  // size - 3 finds the one before it, and + 2 steps over that.
  const std::string line = text.substr(text.rfind("\r\n", text.size() - 3) + 2);
  EXPECT_EQ(line,
            "A player name of thirty-five c|   Human|       10.0.0.5|    1401|        |-1234|-1234|"
            "  0|  0|  0|  0|  0|  0|1234|  0|  0|  0|  0|  0|  0|  0\r\n");
}

TEST(DumpFiles, pending_connections_are_a_hundred_blank_slots) {
  const std::string text = connectingDumpText();
  // 30 + 15 + 6 + 8 blanks, three bars and the line break make 64 bytes, so the whole dump has
  // 6400.
  const std::string slot =
      std::string(30, ' ') + "|" + std::string(15, ' ') + "|      |" + std::string(8, ' ') + "\r\n";
  EXPECT_EQ(text.size(), 100 * slot.size());
  EXPECT_EQ(text.substr(0, slot.size()), slot);
}

TEST(DumpFiles, writes_both_files_and_reports_a_failure_plainly) {
  platform::ScratchDirectory scratch(testing::TempDir());
  ServerPicture server;
  PlayerTable players(server);
  EXPECT_EQ(writeDumps(players, scratch.path()), std::nullopt);
  EXPECT_EQ(scratch.readFile(kDumpFile), dumpText(players));
  EXPECT_EQ(scratch.readFile(kConnectingDumpFile), connectingDumpText());

  // The second file's name is taken by a directory: the first is written, the error said.
  platform::ScratchDirectory blocked(testing::TempDir());
  blocked.writeFile("placeholder", "");
  ASSERT_EQ(::mkdir(blocked.path(kConnectingDumpFile).c_str(), 0700), 0);
  const auto error = writeDumps(players, blocked.path());
  // Has to stop the test on failure, as reading an empty optional below is undefined.
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error, "cannot write dump: " + blocked.path(kConnectingDumpFile) + ": Is a directory");
  EXPECT_EQ(blocked.readFile(kDumpFile), dumpText(players));
}

}  // namespace
}  // namespace matchlog
