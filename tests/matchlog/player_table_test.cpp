/*
 * Checks the player table by feeding it references and log lines and reading the result back from
 * the entries, the score text and the grids that observe the table. All but the cutting and colour
 * tests share one fixture, whose helper adds players through the same call that the tests use to
 * look them up. Entries count from 1, and 0 is the answer when nobody is found or added. Two tests
 * replay random operations from fixed seeds against a plain model, because sorting and dropping
 * move entries and a lookup by client id has to follow them.
 */
#include "matchlog/player_table.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "matchlog/player_grids.h"
#include "player_refs.h"

namespace matchlog {
namespace {

// The member order matters: the table is built on the server picture and the grids on the table.
// The constructor then registers the grids as observer, so tests can read the effect of a table
// change from the cells.
struct Table : testing::Test {
  ServerPicture server;
  PlayerTable players{server};
  PlayerGrids grids{players};
  Table() { players.setObserver(&grids); }
  std::vector<std::string> notices;
  int statusUpdates = 0;

  void SetUp() override {
    players.noticeRaised = [this](std::string_view text) { notices.emplace_back(text); };
    players.statusChanged = [this] { ++statusUpdates; };
  }
  // Passing true lets the lookup add an id it does not find. The result is the entry's index, or 0
  // if the reference is refused.
  int add(const std::string& name, const std::string& clientId) {
    return players.DaddlerPosition(ref(name, clientId), true);
  }
};

// cutPlayerReference: the name from the sixth character, the id after the marker.
struct CutCase {
  const char* name;
  std::string text;
  std::string expectedName;
  std::string expectedId;
};

class PlayerReferenceCut : public testing::TestWithParam<CutCase> {};

TEST_P(PlayerReferenceCut, cuts_name_and_client_id) {
  const PlayerRecord cut = cutPlayerReference(GetParam().text);
  EXPECT_EQ(cut.Name, GetParam().expectedName);
  EXPECT_EQ(cut.ClientId, GetParam().expectedId);
  // The pl number is not kept: "pl 12/cl 1401" gives the client id 1401 and leaves PlayerId empty.
  EXPECT_EQ(cut.PlayerId, "");
}

// "LOG: " and "d by ", the tail of "killed by ", are both five characters long, so one rule cuts
// either player of a kill line. The character before the parenthesis is dropped as the separating
// space, hence "Alph" from "Alpha(cl 5)". Where no name is left the result is kZombiePlayer with
// an empty id, even if the text holds an id, as "LOG:  (cl 5)" does.
const CutCase kCutCases[] = {
    {"player_and_client_id", "LOG: Alpha (pl 12/cl 1401) killed by Beta (pl 3/cl 1402)", "Alpha",
     "1401"},
    {"client_id_only", "LOG: Beta (cl 77) joined team 2", "Beta", "77"},
    {"second_player_after_d_by", "d by Beta (pl 3/cl 1402) using disc", "Beta", "1402"},
    {"name_with_spaces_and_colon", "LOG: Mr. X: the (pl 1/cl 9) say: hi", "Mr. X: the", "9"},
    {"name_with_parenthesis", "LOG: a(b) (cl 9) say: hi", "a(b)", "9"},
    {"one_character_name", "LOG: A (cl 5) say: x", "A", "5"},
    {"no_marker", "LOG: game over", std::string(kZombiePlayer), ""},
    {"empty_name", "LOG:  (cl 5) say: x", std::string(kZombiePlayer), ""},
    {"marker_inside_prefix", "(cl 5) dropped", std::string(kZombiePlayer), ""},
    {"no_closing_parenthesis", "LOG: Alpha (pl 12/cl 1401", "Alpha", "1401"},
    {"pl_marker_without_client_part", "LOG: Alpha (pl 12) dropped", "Alpha", ""},
    {"cl_without_space_before", "LOG: Alpha(cl 5) x", "Alph", ""},
    {"short_text", "LOG", std::string(kZombiePlayer), ""},
    {"empty_text", "", std::string(kZombiePlayer), ""},
};

INSTANTIATE_TEST_SUITE_P(Table, PlayerReferenceCut, testing::ValuesIn(kCutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Which stored names a reference may replace.
struct RenameCase {
  const char* name;
  std::string stored;
  std::string incoming;
  std::string expected;
};

// Table already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PlayerRename : public Table, public testing::WithParamInterface<RenameCase> {};

TEST_P(PlayerRename, renames_only_placeholders) {
  const RenameCase& c = GetParam();
  const int index = add(c.stored, "1401");
  // The same id has to lead back to the stored entry. Any rename happens inside this lookup, even
  // though adding is off.
  ASSERT_EQ(players.DaddlerPosition(ref(c.incoming, "1401"), false), index);
  EXPECT_EQ(players.entry(index).Name, c.expected);
  EXPECT_EQ(grids.GridNoTeam.cell(1, 0), c.expected);
}

// A stored placeholder gives way to a real name, while a real name stays. "{ unknown }" replaces
// "{ unassigned }" but not the apostrophe, and the names "{ Disconnect }", "[ stats ]" and "such"
// replace nothing, as they serve only to look a client up.
const RenameCase kRenameCases[] = {
    {"unassigned_takes_real_name", "{ unassigned }", "Alpha", "Alpha"},
    {"unknown_takes_real_name", "{ unknown }", "Alpha", "Alpha"},
    {"apostrophe_takes_real_name", "'", "Alpha", "Alpha"},
    {"unassigned_takes_unknown", "{ unassigned }", "{ unknown }", "{ unknown }"},
    {"apostrophe_keeps_itself_against_unknown", "'", "{ unknown }", "'"},
    {"real_name_is_kept", "Alpha", "Alpha2", "Alpha"},
    {"unassigned_ignores_disconnect", "{ unassigned }", "{ Disconnect }", "{ unassigned }"},
    {"unassigned_ignores_stats", "{ unassigned }", "[ stats ]", "{ unassigned }"},
    {"unassigned_ignores_such", "{ unassigned }", "such", "{ unassigned }"},
    {"unknown_ignores_disconnect", "{ unknown }", "{ Disconnect }", "{ unknown }"},
    {"apostrophe_ignores_stats", "'", "[ stats ]", "'"},
};

INSTANTIATE_TEST_SUITE_P(Table, PlayerRename, testing::ValuesIn(kRenameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Table, connect_then_kill_names_the_player_once) {
  const int index = add("{ unassigned }", "1401");
  // Parsing a line also updates the table: the id 1401 finds the unassigned entry, which takes the
  // name Alpha.
  players.ParsePlayer("LOG: Alpha (pl 3/cl 1401) killed by Beta (pl 4/cl 1402) using disc");
  EXPECT_EQ(players.entry(index).Name, "Alpha");
  const PlayerRecord later = players.ParsePlayer("LOG: Alpha2 (cl 1401) say: hi");
  EXPECT_EQ(later.Name, "Alpha");  // the table's name wins over the line's
  EXPECT_EQ(players.entry(index).Name, "Alpha");
}

TEST_F(Table, new_player_starts_in_the_observer_grid_without_team) {
  PlayerRecord alpha = ref("Alpha", "1401");
  alpha.IP = "10.0.0.5";
  // With false an unknown id is only looked up, so the answer is 0 and the table stays empty; the
  // same record with true becomes entry 1.
  EXPECT_EQ(players.DaddlerPosition(alpha, false), 0);
  const int index = players.DaddlerPosition(alpha, true);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(players.DaddlerCount(), 1);
  EXPECT_EQ(players.entry(index).Team, "");
  EXPECT_EQ(grids.GridNoTeam.cell(1, 0), "Alpha");
  EXPECT_EQ(grids.GridNoTeam.cell(1, 1), "10.0.0.5");
  EXPECT_EQ(grids.GridNoTeam.cell(1, 2), "1401");
  EXPECT_GT(statusUpdates, 0);
}

TEST_F(Table, player_list_adds_unknown_ids_without_asking) {
  const bool querying = true;
  players.watchQueryingPlayers(querying);
  // While the querying flag is set, even a lookup that passes false adds the player, where it
  // would otherwise return 0.
  EXPECT_EQ(players.DaddlerPosition(ref("Alpha", "1401"), false), 1);
}

TEST_F(Table, placeholder_references_find_nothing) {
  add("Alpha", "1401");
  // The name is judged before the id: 1401 is in the table, yet an empty or kZombiePlayer name
  // returns 0 and adds nothing.
  EXPECT_EQ(players.DaddlerPosition(ref("", "1401"), true), 0);
  EXPECT_EQ(players.DaddlerPosition(ref(std::string(kZombiePlayer), "1401"), true), 0);
  EXPECT_EQ(players.DaddlerCount(), 1);
}

TEST_F(Table, name_without_client_id_credits_nobody) {
  add("Alpha", "1401");
  add("Beta", "1402");
  // Without an id the name is not enough to find or add a player, so no other entry can be
  // credited by mistake.
  EXPECT_EQ(players.DaddlerPosition(ref("Gamma", ""), true), 0);
  EXPECT_EQ(players.DaddlerCount(), 2);
}

TEST_F(Table, drop_moves_the_last_entry_into_the_gap) {
  for (int i = 1; i <= 5; ++i) add("P" + std::to_string(i), std::to_string(100 + i));
  // Dropping entry 2 of 5 moves P5 from index 5 to 2 and leaves 4 entries. An index obtained
  // before a drop may therefore name another player, or nobody, afterwards.
  players.DropDaddler(ref(std::string(kDisconnect), "102"));
  EXPECT_EQ(players.DaddlerCount(), 4);
  EXPECT_EQ(players.entry(2).Name, "P5");
  EXPECT_EQ(players.entry(2).ClientId, "105");
  EXPECT_EQ(grids.GridNoTeam.findRow("102"), 0);
  players.DropDaddler(ref(std::string(kDisconnect), "999"));
  EXPECT_EQ(players.DaddlerCount(), 4);
}

TEST_F(Table, score_of_a_poor_match_is_negative) {
  const int index = add("Alpha", "1401");
  DaddlerType& e = players.entry(index);
  e.Kills = 2;
  e.Deaths = 5;
  e.Suicides = 1;
  EXPECT_EQ(players.UpdateScore(index), "S:\x02-1\x02");
  // Kills minus deaths counts as 0 when negative: 2 - 5 gives 0, and the one suicide takes it to
  // -1. Without that floor the offense would be -4.
  EXPECT_EQ(e.Offense, -1);
  EXPECT_EQ(e.Defense, 0);
}

TEST_F(Table, score_adds_every_counter_with_its_weight) {
  const int index = add("Alpha", "1401");
  DaddlerType& e = players.entry(index);
  // The offense is 10 - 3 = 7, less 1 suicide, plus 2 assists, less 1 team kill, plus 2 captures
  // at 3 and 1 generator destroyed at 2, which makes 15. The six defense counters hold 1 to 6 and
  // sum to 21, for a total of 36.
  e.Kills = 10, e.Deaths = 3, e.Suicides = 1, e.EscortAssists = 2, e.TeamKillCount = 1;
  e.Captures = 2, e.GenDestroys = 1;
  e.GenDefends = 1, e.CarrierKills = 2, e.TurretKills = 3, e.FlagReturns = 4, e.FlagDefends = 5;
  e.GenRepairs = 6;
  // The literal is split because a hex escape takes in every hex digit that follows, so "\x0236"
  // would be read as one character.
  EXPECT_EQ(players.UpdateScore(index),
            "S:\x02"
            "36\x02");
  EXPECT_EQ(e.Offense, 7 - 1 + 2 - 1 + 6 + 2);
  EXPECT_EQ(e.Defense, 21);
}

TEST_F(Table, counters_saturate_instead_of_overflowing) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const int index = add("Alpha", "1401");
  DaddlerType& e = players.entry(index);
  e.Kills = kMax;
  increment(e.Kills);
  EXPECT_EQ(e.Kills, kMax);
  // Kills minus this value exceeds 32 bits, as do the weighted captures, the defense sum and the
  // total of both halves; each has to stop at the maximum instead of wrapping round.
  e.Deaths = std::numeric_limits<std::int32_t>::min();
  e.Captures = kMax;
  e.GenRepairs = e.GenDefends = kMax;
  EXPECT_EQ(players.UpdateScore(index), "S:\x02" + std::to_string(kMax) + "\x02");
  EXPECT_EQ(e.Offense, kMax);
  EXPECT_EQ(e.Defense, kMax);
}

TEST_F(Table, end_of_match_keeps_bots_in_their_team_and_benches_humans) {
  PlayerRecord bot = ref("Bot1", "2001");
  bot.Status = "Bot";
  players.TeamChanged(bot, "1");
  players.TeamChanged(ref("Human", "2002"), "2");
  const int botIndex = players.DaddlerPosition(bot, false);
  players.entry(botIndex).Kills = 4;
  players.UpdateScore(botIndex);
  grids.UpdateGrid(botIndex);
  // Proves that the cell held a count before the reset, so the "0" checked below can only come
  // from the grid being redrawn.
  ASSERT_EQ(grids.GridBlue.cell(1, 5), "4");

  players.ResetDaddlers(false);
  EXPECT_EQ(players.entry(botIndex).Kills, 0);
  EXPECT_EQ(grids.GridBlue.cell(1, 0), "Bot1");
  EXPECT_EQ(grids.GridBlue.cell(1, 5), "0");
  EXPECT_EQ(grids.GridRed.cell(1, 0), "");
  EXPECT_EQ(grids.GridNoTeam.cell(1, 0), "Human");
  // The human is looked up again by id alone; the name "x" does not replace a stored real name.
  // Team is "0" after a match, whereas a newly added player has an empty team.
  EXPECT_EQ(players.entry(players.DaddlerPosition(ref("x", "2002"), false)).Team, "0");
  EXPECT_EQ(players.DaddlerCount(), 2);
}

TEST_F(Table, full_reset_empties_the_table_and_the_player_limit) {
  server.MaxPlayers = "32";
  add("Alpha", "1401");
  players.ResetDaddlers(true);
  EXPECT_EQ(players.DaddlerCount(), 0);
  EXPECT_EQ(server.MaxPlayers, "0");
  // Entry 0 stays readable in an empty table and carries the kZombiePlayer name, so code that uses
  // the index 0 of a failed lookup meets a placeholder and no real player.
  EXPECT_EQ(players.entry(0).Name, kZombiePlayer);
  EXPECT_EQ(players.DaddlerPosition(ref("Alpha", "1401"), false), 0);
}

TEST_F(Table, grows_past_99_and_refuses_beyond_its_size_once_said) {
  // Index 0 is reserved, so the table holds kMaxEntries - 1 players.
  for (int i = 1; i < PlayerTable::kMaxEntries; ++i) {
    ASSERT_EQ(add("P" + std::to_string(i), std::to_string(i)), i);
  }
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(add("Late", "9001"), 0);
  EXPECT_EQ(add("Later", "9002"), 0);
  // Two refusals raise a single notice, so a full table does not repeat itself for each newcomer.
  EXPECT_EQ(notices, std::vector<std::string>{std::string(PlayerTable::kTableFullNotice)});
  EXPECT_EQ(players.DaddlerCount(), PlayerTable::kMaxEntries - 1);

  players.DropDaddler(ref(std::string(kDisconnect), "7"));
  // The last entry filled the gap left by the drop, so the free place is at the end and not where
  // player 7 stood.
  EXPECT_EQ(add("Late", "9001"), PlayerTable::kMaxEntries - 1);
}

TEST_F(Table, sort_puts_the_first_highest_total_first) {
  const int totals[] = {3, 7, 7, -2, 9};
  for (int i = 0; i < 5; ++i) {
    const int index = add("P" + std::to_string(i), std::to_string(i));
    // Two deaths are offset by two extra kills, so the difference equals the wanted total. For -2
    // this gives 0 kills, the difference counts as 0, and two suicides supply the negative total.
    players.entry(index).Kills = totals[i] + 2;
    players.entry(index).Deaths = 2;
    if (totals[i] < 0) players.entry(index).Suicides = -totals[i];
    players.UpdateScore(index);
  }
  players.SortDaddlers();
  std::vector<std::string> order;
  for (int i = 1; i <= players.DaddlerCount(); ++i) order.push_back(players.entry(i).Name);
  EXPECT_EQ(order, (std::vector<std::string>{"P4", "P1", "P2", "P0", "P3"}));
}

// The sort makes the exchanges of a selection that swaps whole entries, ties included, as the
// plain version below does.
TEST_F(Table, sort_orders_as_a_selection_of_whole_entries_does) {
  // Starts at 1 to leave entry 0 in place. The strict comparison picks the first of equal totals,
  // but the exchange can still reorder ties: A, B, C with totals 1, 1, 2 become C, B, A, where a
  // stable sort would give C, A, B.
  const auto plainSort = [](std::vector<DaddlerType> entries) {
    for (std::size_t p = 1; p + 1 < entries.size(); ++p) {
      std::size_t best = p;
      for (std::size_t candidate = p + 1; candidate < entries.size(); ++candidate) {
        if (entries[candidate].total() > entries[best].total()) best = candidate;
      }
      std::swap(entries[p], entries[best]);
    }
    return entries;
  };
  std::mt19937 random(7);
  for (int table = 0; table < 300; ++table) {
    players.ResetDaddlers(true);
    const int count = static_cast<int>(random() % 40);
    // One filler entry stands for index 0, so both lists use the same indexes.
    std::vector<DaddlerType> before(1);
    for (int i = 0; i < count; ++i) {
      const int index = add("P" + std::to_string(i), std::to_string(1000 + i));
      players.entry(index).Kills = static_cast<std::int32_t>(random() % 6);  // many ties
      players.UpdateScore(index);
      before.push_back(players.entry(index));
    }
    players.SortDaddlers();
    const std::vector<DaddlerType> expected = plainSort(before);
    for (int i = 1; i <= count; ++i) {
      ASSERT_EQ(players.entry(i).ClientId, expected[i].ClientId) << "table " << table;
      // Sorting has to update the lookup by client id too, or it would return the positions from
      // before the exchanges.
      ASSERT_EQ(players.DaddlerPosition(ref("x", expected[i].ClientId), false), i);
    }
  }
}

TEST_F(Table, team_change_moves_the_row_between_grids) {
  players.TeamChanged(ref("Alpha", "1401"), "2");
  EXPECT_EQ(grids.GridNoTeam.cell(1, 0), "");
  EXPECT_EQ(grids.GridRed.cell(1, 0), "Alpha");
  EXPECT_EQ(grids.GridRed.cell(1, 18), "1401");
  players.TeamChanged(ref("Alpha", "1401"), "1");
  EXPECT_EQ(grids.GridRed.cell(1, 0), "");
  EXPECT_EQ(grids.GridBlue.cell(1, 0), "Alpha");
  // The count includes row 0, so one player makes two rows; repeating the same team must not add a
  // third.
  EXPECT_EQ(grids.GridBlue.rowCount(), 2);
  players.TeamChanged(ref("Alpha", "1401"), "1");
  EXPECT_EQ(grids.GridBlue.rowCount(), 2);
}

TEST_F(Table, team_change_names_an_unassigned_client_but_not_by_lookup_names) {
  add("{ unassigned }", "1401");
  players.TeamChanged(ref("such", "1401"), "1");
  EXPECT_EQ(players.entry(1).Name, "{ unassigned }");
  players.TeamChanged(ref("Alpha", "1401"), "2");
  EXPECT_EQ(players.entry(1).Name, "Alpha");
}

// The client index must always agree with a scan of the entries, through any mix of adds,
// drops, sorts and resets.
TEST_F(Table, lookups_agree_with_a_scan_through_adds_drops_and_sorts) {
  std::mt19937 random(42);
  // Returns 0 for an absent id, as the table does, so both answers can be compared directly.
  auto scan = [&](const std::string& clientId) {
    for (int i = 1; i <= players.DaddlerCount(); ++i) {
      if (players.entry(i).ClientId == clientId) return i;
    }
    return 0;
  };
  // Ids come from a range of 300, so adds and drops often meet ids seen before. Half the steps
  // add, three in ten drop, one in ten sorts, and about one in 500 resets the table.
  for (int step = 0; step < 8000; ++step) {
    const std::string clientId = std::to_string(random() % 300);
    switch (random() % 10) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4: add("P" + clientId, clientId); break;
      case 5:
      case 6:
      case 7: players.DropDaddler(ref(std::string(kDisconnect), clientId)); break;
      case 8: {
        const int index = scan(clientId);
        if (index > 0) players.entry(index).Kills = static_cast<std::int32_t>(random() % 50);
        if (index > 0) players.UpdateScore(index);
        players.SortDaddlers();
        break;
      }
      default:
        if (random() % 50 == 0) players.ResetDaddlers(true);
    }
    // Probes every seventh id, 43 in all, to keep 8000 steps affordable; adding is off, so a probe
    // leaves the table as it was.
    for (int probe = 0; probe < 300; probe += 7) {
      const std::string id = std::to_string(probe);
      ASSERT_EQ(players.DaddlerPosition(ref("x", id), false), scan(id)) << "step " << step;
    }
  }
}

TEST(TeamColor, colours_only_the_two_teams) {
  EXPECT_EQ(TeamColor("1"),
            "\x03"
            "0,02");
  EXPECT_EQ(TeamColor("2"),
            "\x03"
            "0,04");
  EXPECT_EQ(TeamColor("0"), "");
  EXPECT_EQ(TeamColor(""), "");
  // The whole text has to match: "12" begins with a team number but gets no colour.
  EXPECT_EQ(TeamColor("12"), "");
}

}  // namespace
}  // namespace matchlog
