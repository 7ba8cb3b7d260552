/*
 * Checks the table that sorts console lines by the first row whose pattern occurs anywhere in the
 * line, and findEventRow, the fast search over it. Row order decides when several patterns match,
 * so the tests pin row numbers for sample lines, some patterns and messages, and the roles that
 * set rows apart. A plain scan of the same table then serves as the reference for the fast search
 * over a large generated corpus. Moving a row therefore breaks expectations here and can change
 * what a line is taken for.
 */
#include "matchlog/event_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace matchlog {
namespace {

// The plain definition of the search: each row in order, a substring test.
int firstRowByScan(std::string_view text) {
  for (int row = 0; row < kEventRowCount; ++row) {
    // The lowest row wins, not the leftmost match: "CDROP: 1401 CADD: 1402" gives row 28 for the
    // CADD, although the CDROP of row 29 stands before it in the text.
    if (text.find(kEventRows[row].pattern) != std::string_view::npos) return row;
  }
  return -1;
}

struct RowCase {
  const char* name;
  std::string line;
  // -1 when no row matches; the kind is then left empty and not compared.
  int row;
  std::string kind;
};

class EventRowSearch : public testing::TestWithParam<RowCase> {};

TEST_P(EventRowSearch, finds_the_first_matching_row) {
  const int row = findEventRow(GetParam().line);
  EXPECT_EQ(row, GetParam().row);
  // The check above does not stop the test, so this keeps a -1 from being used as an index.
  if (row >= 0) {
    EXPECT_EQ(kindName(kEventRows[row].kind), GetParam().kind);
  }
}

// Many lines fit several rows and show why the special ones stand before the general: "dropped
// flag" (6) and "dropped team 1 flag" (35) come before ") dropped" (47), and "killed by lava" (14)
// before ") killed by " (27). Chat comes first of all, so a kill quoted in a message stays chat.
const RowCase kRowCases[] = {
    {"chat", "LOG: Alpha (pl 1/cl 5) say: hello", 0, "chatter"},
    {"chat_that_quotes_a_kill", "LOG: Alpha (cl 5) say: I) killed by lava", 0, "chatter"},
    {"canned_team_chat", "LOG: Alpha (cl 5) say_canned_team: ~wgo~Go!", 3, "teamchatter"},
    {"turret_automated_consumed", "LOG: Alpha (cl 5) killed by turret (automated)", 12, "nothing"},
    {"turret_kill_by_a_player", "LOG: Alpha (cl 5) killed by turret", 13, "env_kill"},
    {"lava_before_killed_by", "LOG: Alpha (pl 2/cl 5) killed by lava", 14, "env_kill"},
    {"team_flag_drop_is_not_a_disconnect", "LOG: Alpha (cl 5) dropped team 1 flag", 35,
     "bluedropped"},
    {"disconnect", "LOG: Alpha (cl 5) dropped", 47, "death"},
    {"dropped_flag_consumed", "LOG: Alpha (cl 5) dropped flag", 6, "nothing"},
    {"weapon_kill", "LOG: Alpha (pl 1/cl 5) killed by Beta (pl 2/cl 6) using disc", 27, "kill"},
    {"vehicle_kill", "LOG: Alpha (cl 5) killed by a vehicle controlled by Beta", 21, "kill"},
    {"deployed_turret_kill", "LOG: Alpha (cl 5) turret-deployed-killed by Beta (cl 6)", 10,
     "turretkill"},
    {"turret_team_kill", "LOG: Alpha (cl 5) turret-teamkilled by Beta (cl 6)", 23, "teamkill"},
    {"connect", "CADD: 1401 IP:10.0.0.5:28000", 28, "gameentered"},
    {"connect_anywhere_in_the_line", "x CADD: 1401", 28, "gameentered"},
    {"drop", "CDROP: 1401 IP:10.0.0.5:28000", 29, "cdrop"},
    {"connect_after_other_colons", "LOG: a:b::CADD: 1401", 28, "gameentered"},
    {"connect_after_a_drop", "CDROP: 1401 CADD: 1402", 28, "gameentered"},
    {"connect_cut_short", "LOG: CADD:", -1, ""},
    {"match_start", "START MATCH", 30, "matchstart"},
    {"game_over", "LOG: game over", 31, "matchend"},
    {"mission", "LOADING MISSION: Katabatic", 32, "spawnmap"},
    {"capture", "LOG: Alpha (cl 5) capped team 2 flag", 42, "blueflagcaptured"},
    {"flag_timeout", "LOG: team 1 flag returned (timeout)", 45, "flagreturned"},
    {"suicide", "LOG: Alpha (cl 5) killed self (disc)", 49, "death"},
    {"team_switch", "LOG: Alpha (cl 5) switched to team 2", 54, "death"},
    {"pattern_at_line_start", " say: x", 0, "chatter"},
    {"pattern_is_the_whole_line", ") switched to team 1", 53, "death"},
    {"pattern_cut_short", "LOG: Alpha (cl 5) switched to team", -1, ""},
    {"no_match", "Server is running Katabatic", -1, ""},
    {"case_matters", "start match", -1, ""},
    {"empty", "", -1, ""},
    {"only_spaces", "      ", -1, ""},
};

INSTANTIATE_TEST_SUITE_P(Table, EventRowSearch, testing::ValuesIn(kRowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EventTable, rows_keep_their_order_and_kinds) {
  // Stops the test if the size is off, because the indices below, up to 54, are valid only with 55
  // rows.
  ASSERT_EQ(kEventRows.size(), 55u);
  EXPECT_EQ(kEventRows[0].pattern, " say: ");
  EXPECT_EQ(kEventRows[12].message, "was killed by a turret");
  EXPECT_EQ(kEventRows[27].pattern, ") killed by ");
  // The literal is split after \x03 because a hex escape takes in every hex digit that follows,
  // and the "0" of "0,04" would become part of it.
  EXPECT_EQ(kEventRows[41].message,
            "captured \x02\x03"
            "0,04%s's flag\x02\x03");
  EXPECT_EQ(kEventRows[54].pattern, ") switched to team 2");
  // A pattern without a blank fails here, even if the search would find it.
  for (const EventRow& row : kEventRows) EXPECT_NE(row.pattern.find(' '), std::string_view::npos);
}

// The handlers that treat some rows of a kind apart know them by their role, not by where they
// stand: each role is held by the rows whose text says so, and by no other.
TEST(EventTable, rows_set_apart_carry_their_role) {
  // The checks in the switch run only for rows that carry a role, so a row that lost its role
  // could slip past them. The counts at the end catch that.
  int vehicleKills = 0, toObservers = 0, disconnects = 0, toTeam = 0;
  for (const EventRow& row : kEventRows) {
    switch (row.role) {
      case EventRole::VehicleKill:
        ++vehicleKills;
        EXPECT_EQ(row.kind, EventKind::Kill);
        EXPECT_NE(row.pattern.find(" vehicle controlled by "), std::string_view::npos);
        break;
      case EventRole::ToObservers:
        ++toObservers;
        EXPECT_EQ(row.kind, EventKind::Death);
        EXPECT_EQ(row.pattern, " observer mode");
        break;
      case EventRole::Disconnect:
        ++disconnects;
        EXPECT_EQ(row.kind, EventKind::Death);
        EXPECT_EQ(row.pattern, ") dropped");
        break;
      case EventRole::ToTeam:
        ++toTeam;
        EXPECT_TRUE(row.kind == EventKind::TeamJoin || row.kind == EventKind::Death) << row.pattern;
        EXPECT_TRUE(row.team == 1 || row.team == 2) << row.pattern;
        // Ties the team number stored in the row to the one written in its pattern, so the two
        // cannot drift apart.
        EXPECT_TRUE(row.pattern.ends_with(" team " + std::to_string(row.team))) << row.pattern;
        break;
      case EventRole::Plain:
        EXPECT_EQ(row.team, 0) << row.pattern;
        EXPECT_NE(row.kind, EventKind::TeamJoin) << row.pattern;
        // A death of no other role is a suicide.
        if (row.kind == EventKind::Death) {
          EXPECT_EQ(row.message, "suicide") << row.pattern;
        }
        break;
    }
  }
  EXPECT_EQ(vehicleKills, 1);
  EXPECT_EQ(toObservers, 1);
  EXPECT_EQ(disconnects, 1);
  EXPECT_EQ(toTeam, 4);
}

// Lines the fast search must agree on with the plain scan: every pattern in context, every
// pair of patterns, every prefix of every pattern, and random mixes of fragments and bytes.
std::vector<std::string> searchCorpus() {
  std::vector<std::string> corpus;
  for (const EventRow& a : kEventRows) {
    const std::string pattern(a.pattern);
    corpus.push_back(pattern);
    corpus.push_back("LOG: Alpha (pl 1/cl 5)" + pattern + "Beta (cl 6) using disc");
    // Stops one character short of the whole pattern, giving near misses that must not count as a
    // match for that row.
    for (std::size_t n = 0; n < pattern.size(); ++n)
      corpus.push_back("LOG: x" + pattern.substr(0, n));
    // Each pair occurs in both orders, 55 * 55 = 3025 lines, so the earlier row has to win from
    // either side.
    for (const EventRow& b : kEventRows) corpus.push_back(pattern + std::string(b.pattern));
  }
  std::mt19937 random(20261222);
  // Gives 0 to n - 1, so n must not be zero.
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    const std::size_t pieces = 1 + pick(6);
    for (std::size_t p = 0; p < pieces; ++p) {
      const std::string_view pattern = kEventRows[pick(kEventRows.size())].pattern;
      const std::size_t from = pick(pattern.size());
      // The fragment has at least one character and ends within the pattern: with 10 characters
      // and from = 7, the length is 1 to 3.
      line += pattern.substr(from, 1 + pick(pattern.size() - from));
      // About one time in three a byte of any value follows, zero and those above 127 included.
      if (pick(3) == 0) line += static_cast<char>(pick(256));
    }
    corpus.push_back(line);
  }
  return corpus;
}

TEST(EventTable, fast_search_agrees_with_the_plain_scan) {
  for (const std::string& line : searchCorpus()) {
    // Stops at the first difference, and PrintToString makes the unprintable bytes of the line
    // readable.
    ASSERT_EQ(findEventRow(line), firstRowByScan(line)) << testing::PrintToString(line);
  }
}

TEST(EventTable, long_and_high_byte_lines) {
  std::string big(64 * 1024, '\xE4');
  EXPECT_EQ(findEventRow(big), -1);
  // ") dropped" has nine characters, so the match ends on the very last byte of the 64 KiB and a
  // search that stops early would miss it.
  big.replace(big.size() - 9, 9, ") dropped");
  EXPECT_EQ(findEventRow(big), 47);
  // Starts with a zero byte, so the search has to go by the length of the text and not by a
  // terminator.
  std::string every;
  for (int c = 0; c < 256; ++c) every += static_cast<char>(c);
  EXPECT_EQ(findEventRow(every), firstRowByScan(every));
}

}  // namespace
}  // namespace matchlog
