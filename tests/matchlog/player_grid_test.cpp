#include "matchlog/player_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "matchlog/player_grids.h"
#include "matchlog/player_table.h"
#include "player_refs.h"

namespace matchlog {
namespace {

std::vector<std::string> column(const PlayerGrid& grid, int col) {
  std::vector<std::string> cells;
  for (int row = 1; row < grid.rowCount(); ++row) cells.push_back(grid.cell(row, col));
  return cells;
}

struct Grids : testing::Test {
  ServerPicture server;
  PlayerTable players{server};
  PlayerGrids grids{players};
  Grids() { players.setObserver(&grids); }

  // A team 1 player with the given kills (so the given total, when not negative).
  int blue(const std::string& name, const std::string& clientId, int kills) {
    players.TeamChanged(ref(name, clientId), "1");
    const int index = players.DaddlerPosition(ref(name, clientId), false);
    setTotal(index, kills);
    return index;
  }
  void setTotal(int index, int total) {
    DaddlerType& e = players.entry(index);
    e.Kills = total > 0 ? total : 0;
    e.Suicides = total < 0 ? -total : 0;
    players.UpdateScore(index);
    grids.UpdateGrid(index);
  }
};

TEST(PlayerGrid, starts_with_header_and_one_blank_row) {
  ServerPicture server;
  PlayerTable players(server);
  PlayerGrids grids(players);
  EXPECT_EQ(grids.GridBlue.rowCount(), 2);
  EXPECT_EQ(grids.GridBlue.columnCount(), 20);
  EXPECT_EQ(grids.GridBlue.cell(0, 1), "TOT");
  EXPECT_EQ(grids.GridBlue.cell(0, 19), "PID");
  EXPECT_EQ(grids.GridNoTeam.columnCount(), 4);
  EXPECT_EQ(grids.GridNoTeam.cell(0, 2), "CID");
  EXPECT_EQ(grids.GridRed.columnCount(), 20);
  EXPECT_EQ(grids.GridRed.cell(0, 0), "Name");
  EXPECT_EQ(grids.GridNoTeam.rowCount(), 2);
  EXPECT_EQ(grids.GridNoTeam.cell(1, 0), "");
}

TEST(PlayerGrid, first_player_uses_row_1_and_the_next_a_new_row) {
  PlayerGrid grid({"Name", "IP", "CID", "PID"}, 2);
  int row = grid.appendRow();
  EXPECT_EQ(row, 1);
  grid.setCell(row, 0, "Alpha");
  EXPECT_EQ(grid.appendRow(), 2);
  EXPECT_EQ(grid.rowCount(), 3);
}

TEST_F(Grids, removing_the_only_player_leaves_a_blank_row) {
  blue("Alpha", "1", 0);
  grids.RemoveFromGrid(ref("Alpha", "1"));
  EXPECT_EQ(grids.GridBlue.rowCount(), 2);
  EXPECT_EQ(column(grids.GridBlue, 0), std::vector<std::string>{""});
  EXPECT_EQ(column(grids.GridBlue, 18), std::vector<std::string>{""});
}

TEST_F(Grids, removal_moves_the_last_row_up_and_the_next_update_sorts_again) {
  const int a = blue("A", "1", 9);
  blue("B", "2", 5);
  blue("C", "3", 7);
  ASSERT_EQ(column(grids.GridBlue, 0), (std::vector<std::string>{"A", "C", "B"}));
  grids.RemoveFromGrid(ref("A", "1"));
  EXPECT_EQ(column(grids.GridBlue, 0), (std::vector<std::string>{"B", "C"}));
  players.entry(a).Team = "0";  // the entry is elsewhere now; update someone still here
  setTotal(players.DaddlerPosition(ref("B", "2"), false), 5);
  EXPECT_EQ(column(grids.GridBlue, 0), (std::vector<std::string>{"C", "B"}));
}

TEST_F(Grids, a_kill_raises_a_row_and_equal_totals_stay_put) {
  blue("A", "1", 2);
  const int b = blue("B", "2", 2);
  EXPECT_EQ(column(grids.GridBlue, 0), (std::vector<std::string>{"A", "B"}));
  setTotal(b, 3);
  EXPECT_EQ(column(grids.GridBlue, 0), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(column(grids.GridBlue, 1), (std::vector<std::string>{"3", "2"}));
}

TEST_F(Grids, negative_totals_show_a_minus_and_sort_as_numbers) {
  blue("A", "1", -3);
  blue("B", "2", -1);
  blue("C", "3", -12);
  EXPECT_EQ(column(grids.GridBlue, 1), (std::vector<std::string>{"-1", "-3", "-12"}));
}

TEST_F(Grids, update_without_a_row_changes_nothing) {
  const int index = players.DaddlerPosition(ref("A", "1"), true);
  players.entry(index).Team = "2";  // its row was never appended to the team 2 grid
  EXPECT_FALSE(grids.UpdateGrid(index));
  EXPECT_EQ(grids.GridRed.rowCount(), 2);
  EXPECT_EQ(grids.GridRed.cell(1, 0), "");
  EXPECT_FALSE(grids.UpdateGrid(0));
  players.entry(index).Team = "7";
  EXPECT_FALSE(grids.UpdateGrid(index));
}

TEST_F(Grids, removing_an_id_that_no_row_holds_leaves_the_grid_as_it_was) {
  blue("A", "1", 4);
  blue("B", "2", 2);
  const int ghost = players.DaddlerPosition(ref("Ghost", "3"), true);
  players.entry(ghost).Team = "1";  // in the table as team 1, but no row in that grid
  grids.RemoveFromGrid(ref("Ghost", "3"));
  grids.RemoveFromGrid(ref("Nobody", "404"));
  EXPECT_EQ(column(grids.GridBlue, 0), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(column(grids.GridBlue, 18), (std::vector<std::string>{"1", "2"}));
}

TEST_F(Grids, clear_empties_all_three) {
  blue("A", "1", 1);
  blue("B", "2", 1);
  players.DaddlerPosition(ref("C", "3"), true);
  grids.ClearGrids();
  for (const PlayerGrid* grid : {&grids.GridBlue, &grids.GridRed, &grids.GridNoTeam}) {
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->cell(1, 0), "");
    EXPECT_EQ(grid->cell(0, 0), "Name");
  }
}

TEST_F(Grids, team_row_shows_every_column) {
  const int index = blue("A", "1401", 0);
  DaddlerType& e = players.entry(index);
  e.IP = "10.0.0.5";
  e.Captures = 1, e.Kills = 2, e.TurretKills = 3, e.Deaths = 4, e.TeamKillCount = 5;
  e.Suicides = 6, e.EscortAssists = 7, e.CarrierKills = 8, e.FlagReturns = 9;
  e.FlagDefends = 10, e.GenDefends = 11, e.GenRepairs = 12, e.GenDestroys = 13;
  players.UpdateScore(index);
  grids.UpdateGrid(index);
  std::vector<std::string> row;
  for (int col = 0; col < 20; ++col) row.push_back(grids.GridBlue.cell(1, col));
  EXPECT_EQ(row, (std::vector<std::string>{"A",  "78", "25", "53",       "1",    "2", "3",
                                           "4",  "5",  "6",  "7",        "8",    "9", "10",
                                           "11", "12", "13", "10.0.0.5", "1401", ""}));
}

// A view that knows the grid only through its notifications: it reads a row when told it
// came or changed, and every row when told they moved or the grid was reset.
class Mirror final : public GridObserver {
 public:
  explicit Mirror(const PlayerGrid& grid) : grid_(grid) { readAll(); }
  void rowsInserted(int first, int last) override {
    for (int row = first; row <= last; ++row) rows.insert(rows.begin() + (row - 1), read(row));
  }
  void rowChanged(int row) override { rows.at(row - 1) = read(row); }
  void rowsAboutToBeRemoved(int first, int last) override {
    about = {first, last};
    EXPECT_LT(last, grid_.rowCount()) << "told after the rows went";
  }
  void rowsRemoved(int first, int last) override {
    EXPECT_EQ(about, std::make_pair(first, last));
    rows.erase(rows.begin() + (first - 1), rows.begin() + last);
  }
  void rowsReordered() override { readAll(); }
  void gridReset() override { readAll(); }

  std::vector<std::vector<std::string>> rows;  // the data rows as the view shows them

 private:
  std::vector<std::string> read(int row) const {
    std::vector<std::string> cells;
    for (int column = 0; column < grid_.columnCount(); ++column) {
      cells.push_back(grid_.cell(row, column));
    }
    return cells;
  }
  void readAll() {
    rows.clear();
    for (int row = 1; row < grid_.rowCount(); ++row) rows.push_back(read(row));
  }
  const PlayerGrid& grid_;
  std::pair<int, int> about{-1, -1};
};

std::vector<std::vector<std::string>> dataRows(const PlayerGrid& grid) {
  std::vector<std::vector<std::string>> rows;
  for (int row = 1; row < grid.rowCount(); ++row) {
    rows.emplace_back();
    for (int column = 0; column < grid.columnCount(); ++column) {
      rows.back().push_back(grid.cell(row, column));
    }
  }
  return rows;
}

// The grid keeps its rows ordered and found without scanning them; a plain model (a list of
// rows, searched from the top, sorted by selection of the first highest, a removed row
// replaced by the last) must agree with it through any mix of updates, ties, removals, keys
// rewritten in place or left empty, and clearing, which leaves rows to be used again. A view
// that follows its notifications shows the same rows all along.
TEST(PlayerGridModel, ordering_and_search_agree_with_a_plain_model) {
  struct ModelRow {
    std::string key;
    std::int32_t total;
    std::string name;
  };
  std::mt19937 random(20261222);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 200; ++round) {
    PlayerGrid grid({"Name", "TOT", "CID"}, 2);
    Mirror view(grid);
    grid.setObserver(&view);
    std::vector<ModelRow> model;  // data rows only; an empty grid shows one blank row
    const auto modelFind = [&](const std::string& key) {
      if (model.empty()) return key.empty() ? 1 : 0;  // the blank row
      for (std::size_t i = 0; i < model.size(); ++i) {
        if (model[i].key == key) return static_cast<int>(i) + 1;
      }
      return 0;
    };
    const auto modelSort = [&] {
      for (std::size_t r = 0; r + 1 < model.size(); ++r) {
        std::size_t best = r;
        for (std::size_t c = r + 1; c < model.size(); ++c) {
          if (model[c].total > model[best].total) best = c;
        }
        std::swap(model[r], model[best]);
      }
    };
    for (int step = 0; step < 60; ++step) {
      // Few keys, so that some appear twice; now and then none.
      const auto anyKey = [&] { return pick(13) == 0 ? std::string() : std::to_string(pick(12)); };
      const std::string key = anyKey();
      const std::int32_t total = pick(5) - 1;  // few totals: many ties
      const int row = grid.findRow(key);
      ASSERT_EQ(row, modelFind(key)) << "round " << round << " step " << step;
      const bool held = row > 0 && !model.empty();  // not the blank row of an empty grid
      const int action = pick(24);
      if (action == 0) {
        grid.clear();
        model.clear();
      } else if (action == 1) {  // the key of a row rewritten
        if (held) {
          const std::string other = anyKey();
          grid.setCell(row, 2, other);
          model[row - 1].key = other;
        }
      } else if (action < 8) {  // a new row, as a player joins the team
        const int added = grid.appendRow();
        grid.setCell(added, 0, "name " + key);
        grid.setCell(added, 2, key);
        grid.setNumbers(added, 1, std::vector<std::int32_t>{total});
        model.push_back({key, total, "name " + key});
      } else if (action < 14) {  // a row leaves
        if (row > 0) grid.removeRow(row);
        if (held) {
          model[row - 1] = model.back();
          model.pop_back();
        }
      } else if (held) {  // an update, then the sort every update ends with
        grid.setNumbers(row, 1, std::vector<std::int32_t>{total});
        model[row - 1].total = total;
        grid.sortByTotal();
        if (model.size() >= 2) modelSort();
      }
      const int rows = model.empty() ? 1 : static_cast<int>(model.size());
      ASSERT_EQ(grid.rowCount() - 1, rows);
      for (std::size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(grid.cell(static_cast<int>(i) + 1, 2), model[i].key);
        ASSERT_EQ(grid.cell(static_cast<int>(i) + 1, 1), std::to_string(model[i].total));
        ASSERT_EQ(grid.cell(static_cast<int>(i) + 1, 0), model[i].name);
      }
      if (model.empty()) {
        for (int column = 0; column < 3; ++column) ASSERT_EQ(grid.cell(1, column), "");
      }
      ASSERT_EQ(view.rows, dataRows(grid)) << "round " << round << " step " << step;
    }
  }
}

// Members-only grids count the same players as whole ones through any mix of joins, team
// changes, kills, departures, sorts and match ends; turned whole, they show the whole grids'
// rows, and turned members-only again, the same counts.
TEST(PlayerGridUpkeep, members_only_grids_count_the_players_whole_grids_hold) {
  ServerPicture server;
  PlayerTable wholeTable(server), membersTable(server);
  PlayerGrids whole(wholeTable), members(membersTable);
  wholeTable.setObserver(&whole);
  membersTable.setObserver(&members);
  members.setUpkeep(PlayerGrids::Upkeep::MembersOnly);
  const auto grids = [](PlayerGrids& g) {
    return std::vector<PlayerGrid*>{&g.GridBlue, &g.GridRed, &g.GridNoTeam};
  };
  const auto expectSameCounts = [&](int step) {
    for (int g = 0; g < 3; ++g) {
      ASSERT_EQ(members.playersIn(*grids(members)[g]), whole.playersIn(*grids(whole)[g]))
          << "grid " << g << " step " << step;
      ASSERT_EQ(whole.playersIn(*grids(whole)[g]), playersIn(*grids(whole)[g]));
    }
  };
  const auto expectSameRows = [&] {
    for (int g = 0; g < 3; ++g) {
      std::vector<std::vector<std::string>> expected = dataRows(*grids(whole)[g]);
      std::vector<std::vector<std::string>> refilled = dataRows(*grids(members)[g]);
      std::sort(expected.begin(), expected.end());
      std::sort(refilled.begin(), refilled.end());
      EXPECT_EQ(refilled, expected) << "grid " << g;
    }
  };
  std::mt19937 random(20261225);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int step = 0; step < 3000; ++step) {
    const std::string id = std::to_string(pick(40));
    const int action = pick(20);
    const std::string team = std::to_string(pick(4));  // "3" is no team of any grid
    for (PlayerTable* table : {&wholeTable, &membersTable}) {
      const PlayerRecord player = ref("P" + id, id);
      if (action < 4) {
        table->TeamChanged(player, team);
      } else if (action < 6) {
        table->DropDaddler(player);
      } else if (action == 6 && step % 7 == 0) {
        table->ResetDaddlers(false);
      } else if (action == 7) {
        table->SortDaddlers();
      } else if (const int index = table->DaddlerPosition(player, true); index > 0) {
        increment(table->entry(index).Kills);
        table->UpdateScore(index);
        table->EntryChanged(index);
      }
    }
    if (step == 1500) {
      members.setUpkeep(PlayerGrids::Upkeep::Whole);
      expectSameRows();
      members.setUpkeep(PlayerGrids::Upkeep::MembersOnly);
    }
    expectSameCounts(step);
  }
  members.setUpkeep(PlayerGrids::Upkeep::Whole);
  expectSameRows();
}

// A table emptied leaves no rows to show, in either upkeep.
TEST(PlayerGridUpkeep, a_table_reset_empties_the_grids) {
  for (const auto upkeep : {PlayerGrids::Upkeep::Whole, PlayerGrids::Upkeep::MembersOnly}) {
    ServerPicture server;
    PlayerTable table(server);
    PlayerGrids grids(table);
    table.setObserver(&grids);
    grids.setUpkeep(upkeep);
    table.TeamChanged(ref("A", "1"), "1");
    table.TeamChanged(ref("B", "2"), "2");
    table.AddDaddler(ref("C", "3"));
    table.ResetDaddlers(true);
    for (const PlayerGrid* grid : {&grids.GridBlue, &grids.GridRed, &grids.GridNoTeam}) {
      EXPECT_EQ(grids.playersIn(*grid), 0);
    }
    table.TeamChanged(ref("A", "1"), "2");
    EXPECT_EQ(grids.playersIn(grids.GridRed), 1);
    EXPECT_EQ(grids.playersIn(grids.GridBlue), 0);
  }
}

}  // namespace
}  // namespace matchlog
