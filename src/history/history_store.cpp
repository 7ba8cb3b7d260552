// The history's tables and everything asked of them, written once for both back ends.
#include <algorithm>
#include <array>
#include <functional>

#include "history/database.h"
#include "history/schema.h"
#include "matchlog/player_table.h"

namespace history {
namespace {

// The columns of a match, in the order the queries list them.
constexpr std::string_view kMatchColumns =
    "m.id, m.started_at, m.ended_at, m.server_name, m.mission_name, m.mission_type, "
    "m.team1_name, m.team1_score, m.team2_name, m.team2_score";
// Must equal the number of names in kMatchColumns. Where a query lists player columns after the
// match columns, they start at this index: m.id is 0, m.team2_score is 9 and p.name is 10.
constexpr int kMatchColumnCount = 10;

// Gives "p.total, p.offense, ..." for the prefix "p." and the bare names an INSERT needs for an
// empty one. The order is that of kStatisticsNames, and playerOf and the parameters in writeOnce
// count on it.
std::string joinedStatistics(std::string_view prefix) {
  std::string columns;
  for (std::string_view name : kStatisticsNames) {
    if (!columns.empty()) columns += ", ";
    columns += prefix;
    columns += name;
  }
  return columns;
}

// The player columns from name on, as the queries list them.
const std::string& playerColumns() {
  // Three columns stand before the statistics, which is why playerOf reads those from first + 3
  // on. A column added here has to be added there too.
  static const std::string columns = "p.name, p.client_id, p.team, " + joinedStatistics("p.");
  return columns;
}

// The six fixed columns take $1 to $6, so statistic i takes $7 + i: total is $7, offense is $8.
// writeOnce has to push its parameters in this same order. The text is the same for every player,
// so a back end that keeps prepared statements by their text needs just one.
const std::string& insertPlayer() {
  static const std::string sql = [] {
    std::string text =
        "INSERT INTO match_players (match_id, position, name, name_key, client_id, team, " +
        joinedStatistics("") + ") VALUES ($1, $2, $3, $4, $5, $6";
    for (std::size_t i = 0; i < kStatisticsCount; ++i) text += ", $" + std::to_string(7 + i);
    return text + ")";
  }();
  return sql;
}

// Reads by position, so the indexes follow kMatchColumns, where names and scores alternate: team 1
// at 6 and 7, team 2 at 8 and 9. Column 0, the id, is left to the caller because a MatchRecord has
// no field for it. The players stay empty.
MatchRecord matchOf(const Row& row) {
  MatchRecord match;
  match.startedAt = row.integer(1);
  match.endedAt = row.integer(2);
  match.serverName = row.bytes(3);
  match.missionName = row.bytes(4);
  match.missionType = row.bytes(5);
  match.teamNames = {row.bytes(6), row.bytes(8)};
  match.teamScores = {std::int32_t(row.integer(7)), std::int32_t(row.integer(9))};
  return match;
}

// first is the index of p.name in the row: 0 when the query lists only player columns,
// kMatchColumnCount after a match. With 10 the client id is read from 11, the team from 12 and the
// total from 13.
PlayerResult playerOf(const Row& row, int first) {
  PlayerResult player;
  player.name = row.bytes(first);
  player.clientId = row.bytes(first + 1);
  player.team = int(row.integer(first + 2));
  for (std::size_t i = 0; i < kStatisticsCount; ++i) {
    player.statistics[i] = std::int32_t(row.integer(first + 3 + int(i)));
  }
  return player;
}

// The statistics column a ranking sums. A column name cannot be a statement parameter, so it is
// put into the SQL text and has to come from this fixed set.
std::string_view rankingColumn(Ranking ranking) {
  switch (ranking) {
    case Ranking::kills: return "kills";
    case Ranking::captures: return "captures";
    case Ranking::score: return "total";
  }
  return "total";
}

// Answers requests over one Database that it owns. Each request runs prepare() before its own
// statements, so connecting and checking the tables happen on demand and again after a loss. The
// public calls wrap a "Once" method that makes a single attempt, and add at most one more attempt
// when the connection turns out to be dead.
class DatabaseStore final : public Store {
 public:
  // Opens nothing yet: the first prepare() connects, so an unreachable server shows up as an error
  // of a request and not here.
  DatabaseStore(std::unique_ptr<Database> database, OpenFor purpose)
      : db_(std::move(database)), purpose_(purpose) {}

  const std::string& name() const override { return db_->name(); }

  std::optional<StoreError> prepare() override {
    // Both are needed. A back end may close its connection after a failure while ready_ is still
    // true from before, and then the tables have to be checked again on the new connection.
    if (db_->isOpen() && ready_) return std::nullopt;
    ready_ = false;
    if (auto error = db_->open(purpose_ == OpenFor::writing)) return error;
    if (auto error = bringUpToDate()) {
      // Closing also ends a transaction that begin() may have left open, as when PostgreSQL's
      // BEGIN went through but the lock after it was not granted in time. The next request then
      // starts on a new connection.
      db_->close();
      return error;
    }
    ready_ = true;
    return std::nullopt;
  }

  // Only a connection lost at the beginning of a transaction is tried again. A loss during COMMIT
  // may come after the server has already stored the match, and a second attempt could store it
  // twice.
  std::optional<StoreError> write(const MatchRecord& match) override {
    std::optional<StoreError> error = writeOnce(match);
    // A connection that died while idle shows only at the first statement: nothing was
    // written, so once more on a new one.
    if (error && beginLost_) error = writeOnce(match);
    return error;
  }

  Answer<std::vector<MatchRecord>> recentMatches(UnixTime since, int limit) override {
    return again([&] { return recentOnce(since, limit); });
  }
  Answer<PlayerHistory> playerMatches(std::string_view name, UnixTime since, int limit) override {
    return again([&] { return playerOnce(name, since, limit); });
  }
  Answer<std::vector<Leader>> leaders(Ranking ranking, UnixTime since, int limit) override {
    return again([&] { return leadersOnce(ranking, since, limit); });
  }

 private:
  // A question asked again on a new connection when the one it found had died meanwhile.
  template <typename Ask>
  auto again(const Ask& ask) -> decltype(ask()) {
    // Taken before ask(), which may itself connect. If the store was not ready, the attempt made
    // its own new connection, so an unreachable answer speaks of the server and not of a
    // connection gone stale, and a second attempt would just wait out another timeout.
    const bool wasReady = ready_ && db_->isOpen();
    auto answer = ask();
    if (wasReady && answer.error && answer.error->kind == StoreError::Kind::unreachable) {
      // Replaces the first answer whole, so no rows of the failed attempt remain. Repeating is
      // harmless because the questions themselves consist of SELECT statements.
      answer = ask();
    }
    return answer;
  }

  std::optional<StoreError> writeOnce(const MatchRecord& match) {
    // transaction() changes this flag only when its begin fails. Without the reset, a true left
    // from an earlier match would make write() repeat after an unrelated error.
    beginLost_ = false;
    if (auto error = prepare()) return error;
    // The match and its players go into one transaction: when any player's row fails, the match
    // row is undone with it, and readers do not see a match with half its players.
    return transaction(false, [&]() -> std::optional<StoreError> {
      // Filled by the row handler from RETURNING id; the player rows below refer to it as their
      // match_id.
      std::int64_t id = 0;
      if (auto error =
              db_->run("INSERT INTO matches (started_at, ended_at, server_name, mission_name, "
                       "mission_type, team1_name, team1_score, team2_name, team2_score) "
                       "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) RETURNING id",
                       {Param::of(match.startedAt), Param::of(match.endedAt),
                        Param::ofBytes(match.serverName), Param::ofBytes(match.missionName),
                        Param::ofBytes(match.missionType), Param::ofBytes(match.teamNames[0]),
                        Param::of(match.teamScores[0]), Param::ofBytes(match.teamNames[1]),
                        Param::of(match.teamScores[1])},
                       [&](const Row& row) { id = row.integer(0); })) {
        return error;
      }
      std::vector<Param> params;
      // The index is stored as the position, and the queries order by it, so the players come back
      // in the order of the final score table.
      for (std::size_t position = 0; position < match.players.size(); ++position) {
        const PlayerResult& player = match.players[position];
        // The folded name is stored beside the spelled one, so that a search for "ACE" finds the
        // rows of "Ace" by plain equality.
        const std::string key = nameKey(player.name);
        params = {
            Param::of(id),       Param::of(std::int64_t(position)), Param::ofBytes(player.name),
            Param::ofBytes(key), Param::ofBytes(player.clientId),   Param::of(player.team)};
        for (std::int32_t value : player.statistics) params.push_back(Param::of(value));
        if (auto error = db_->run(insertPlayer(), params)) return error;
      }
      return std::nullopt;
    });
  }

  Answer<std::vector<MatchRecord>> recentOnce(UnixTime since, int limit) {
    Answer<std::vector<MatchRecord>> answer;
    if ((answer.error = prepare())) return answer;
    static const std::string sql = "SELECT " + std::string(kMatchColumns) +
                                   " FROM matches m WHERE m.ended_at >= $1 "
                                   "ORDER BY m.ended_at DESC, m.id DESC LIMIT $2";
    // Grows in step with answer.value, so ids[i] is the id of answer.value[i]. The players are
    // fetched after the match query has finished, not from its row handler, so no statement runs
    // inside another.
    std::vector<std::int64_t> ids;
    answer.error = db_->run(sql, {Param::of(since), Param::of(limit)}, [&](const Row& row) {
      ids.push_back(row.integer(0));
      answer.value.push_back(matchOf(row));
    });
    // No match holds more players than the player table: a database that sends more is cut.
    static const std::string players = "SELECT " + playerColumns() +
                                       " FROM match_players p WHERE p.match_id = $1 "
                                       "ORDER BY p.position LIMIT 256";
    for (std::size_t i = 0; i < ids.size() && !answer.error; ++i) {
      answer.error = db_->run(players, {Param::of(ids[i])}, [&](const Row& row) {
        answer.value[i].players.push_back(playerOf(row, 0));
      });
    }
    // All or nothing: after an error halfway, some matches would stand there without their players
    // and look complete.
    if (answer.error) answer.value.clear();
    return answer;
  }

  // Asks up to three things: the listed matches, the totals, and the name's spelling. The limit
  // cuts the list but not the totals: with 75 matches in the window and a limit of 20, matches
  // gets 20 rows and matchCount is 75.
  Answer<PlayerHistory> playerOnce(std::string_view name, UnixTime since, int limit) {
    Answer<PlayerHistory> answer;
    if ((answer.error = prepare())) return answer;
    const std::string key = nameKey(name);
    static const std::string sql = "SELECT " + std::string(kMatchColumns) + ", " + playerColumns() +
                                   " FROM match_players p JOIN matches m ON m.id = p.match_id "
                                   "WHERE p.name_key = $1 AND m.ended_at >= $2 "
                                   "ORDER BY m.ended_at DESC, m.id DESC, p.position LIMIT $3";
    PlayerHistory& history = answer.value;
    answer.error = db_->run(
        sql, {Param::ofBytes(key), Param::of(since), Param::of(limit)}, [&](const Row& row) {
          // One row carries both halves, the match in columns 0 to 9 and the player from 10 on.
          // The match's own players list stays empty here.
          history.matches.push_back({matchOf(row), playerOf(row, kMatchColumnCount)});
        });
    // DISTINCT because two players of one match may have names that fold to the same key. Such a
    // match counts once, while both rows go into the sums and into the list above.
    static const std::string totals = "SELECT COUNT(DISTINCT p.match_id), " + sums() +
                                      " FROM match_players p JOIN matches m ON m.id = p.match_id "
                                      "WHERE p.name_key = $1 AND m.ended_at >= $2";
    if (!answer.error) {
      // An aggregate without GROUP BY gives one row even when nothing matches. The count is then 0
      // and the sums are NULL.
      answer.error = db_->run(totals, {Param::ofBytes(key), Param::of(since)}, [&](const Row& row) {
        history.matchCount = int(row.integer(0));
        for (std::size_t i = 0; i < kStatisticsCount; ++i) {
          history.totals[i] = row.integer(1 + int(i));
        }
      });
    }
    // Without a match there is no spelling to look up, and the name stays empty. newestSpelling()
    // does not look at since, but when the window holds a match, the newest one lies in the window
    // as well.
    if (!answer.error && history.matchCount > 0) answer.error = newestSpelling(key, history.name);
    if (answer.error) answer.value = {};
    return answer;
  }

  // Grouping by name_key makes "Ace" and "ACE" one player. Equal amounts are ordered by key, so
  // the same data gives the same order and the same cut at the limit.
  Answer<std::vector<Leader>> leadersOnce(Ranking ranking, UnixTime since, int limit) {
    Answer<std::vector<Leader>> answer;
    if ((answer.error = prepare())) return answer;
    const std::string column(rankingColumn(ranking));
    // One of three fixed texts: the column comes from the ranking, never from input. The
    // CROSS JOIN keeps SQLite to the matches of the window first; by the name index it would
    // read every player row of the history. The names of players never named are no one's
    // and lead nothing.
    const std::string sql =
        "SELECT p.name_key, SUM(p." + column +
        ") AS amount, COUNT(DISTINCT p.match_id) FROM matches m "
        "CROSS JOIN match_players p WHERE p.match_id = m.id AND m.ended_at >= $1 "
        "AND p.name_key NOT IN ($3, $4, $5, $6) "
        "GROUP BY p.name_key ORDER BY amount DESC, p.name_key LIMIT $2";
    std::vector<std::string> keys;
    // Bound to $3 to $6, so the size and the query's placeholders have to change together. The
    // names are folded first because the query compares them with name_key, not with name.
    static const std::array<std::string, 4> kNobody = [] {
      std::array<std::string, 4> keys;
      for (std::size_t i = 0; i < keys.size(); ++i) {
        keys[i] = nameKey(matchlog::kPlaceholderNames[i]);
      }
      return keys;
    }();
    const std::vector<Param> params{Param::of(since),         Param::of(limit),
                                    Param::ofBytes(kNobody[0]), Param::ofBytes(kNobody[1]),
                                    Param::ofBytes(kNobody[2]), Param::ofBytes(kNobody[3])};
    answer.error = db_->run(sql, params, [&](const Row& row) {
      keys.push_back(row.bytes(0));
      // The name is left empty until the loop below fills it: the grouped query knows the key, not
      // a spelling. keys[i] belongs to answer.value[i].
      answer.value.push_back({{}, row.integer(1), int(row.integer(2))});
    });
    for (std::size_t i = 0; i < keys.size() && !answer.error; ++i) {
      answer.error = newestSpelling(keys[i], answer.value[i].name);
    }
    if (answer.error) answer.value.clear();
    return answer;
  }

  // Gives "SUM(p.total), SUM(p.offense), ..." in the order of kStatisticsNames. playerOnce reads
  // the sums from column 1 on, because the match count stands in column 0.
  static std::string sums() {
    std::string columns;
    for (std::string_view name : kStatisticsNames) {
      if (!columns.empty()) columns += ", ";
      columns += "SUM(p." + std::string(name) + ")";
    }
    return columns;
  }

  // The name as the newest match of the player with this key spells it.
  std::optional<StoreError> newestSpelling(const std::string& key, std::string& name) {
    // Uses the same newest-first order as the match lists: of two matches with the same end, the
    // higher id wins. When no row has the key, name keeps what it held.
    return db_->run(
        "SELECT p.name FROM match_players p JOIN matches m ON m.id = p.match_id "
        "WHERE p.name_key = $1 ORDER BY m.ended_at DESC, m.id DESC, p.position LIMIT 1",
        {Param::ofBytes(key)}, [&](const Row& row) { name = row.bytes(0); });
  }

  // Runs body between begin and COMMIT and returns the first error. body must not commit by
  // itself; returning an error is how it asks for everything to be undone.
  std::optional<StoreError> transaction(bool exclusive,
                                        const std::function<std::optional<StoreError>()>& body) {
    if (auto error = db_->begin(exclusive)) {
      beginLost_ = error->kind == StoreError::Kind::unreachable;
      return error;
    }
    std::optional<StoreError> error = body();
    if (!error) error = db_->run("COMMIT", {});
    // A lost connection needs no ROLLBACK, since the server drops an unfinished transaction along
    // with it. The result of the ROLLBACK is ignored so that the caller gets the error that caused
    // it.
    if (error && db_->isOpen()) db_->run("ROLLBACK", {});
    return error;
  }

  // The schema's version, or nothing when the tables are not there.
  std::optional<StoreError> readVersion(int& version, bool& present) {
    // Reset on entry because bringUpToDate passes the same variables twice, and the handlers below
    // only ever set them.
    present = false;
    version = 0;
    if (auto error = db_->run(db_->tableQuery(), {Param::ofText(kSchemaTable)},
                              [&](const Row&) { present = true; })) {
      return error;
    }
    // Without the version table, a table with one of the history's names belongs to something
    // else. It is looked for before any upgrade step runs, so that nothing is created beside it or
    // changed in it.
    if (!present) {
      for (std::string_view table : kHistoryTables) {
        bool taken = false;
        if (auto error = db_->run(db_->tableQuery(), {Param::ofText(table)},
                                  [&](const Row&) { taken = true; })) {
          return error;
        }
        if (taken) {
          return StoreError{StoreError::Kind::foreign,
                            name() + ": holds a table \"" + std::string(table) +
                                "\" that is not a match history; it is left as it is"};
        }
      }
      return std::nullopt;
    }
    return db_->run("SELECT version FROM history_schema", {},
                    [&](const Row& row) { version = int(row.integer(0)); });
  }

  // Leaves the tables at kSchemaVersion or returns why it could not. The common case, a version
  // that already fits, ends after reading and takes no lock. Version 0 stands for a database
  // without the tables.
  std::optional<StoreError> bringUpToDate() {
    int version = 0;
    bool present = false;
    if (auto error = readVersion(version, present)) return error;
    if (version == kSchemaVersion) return std::nullopt;
    if (version > kSchemaVersion) return newer(version);
    // A reader does not create tables: an empty database is reported as such and stays empty.
    if (!present && purpose_ == OpenFor::reading) {
      return StoreError{StoreError::Kind::empty, name() + ": no match history yet"};
    }
    // Again under the lock: another writer may have done it meanwhile.
    return transaction(true, [&]() -> std::optional<StoreError> {
      // The values read before the lock may be out of date by now. If another writer has finished
      // the upgrade, the loop below does not run and the UPDATE writes the number that is already
      // there.
      if (auto error = readVersion(version, present)) return error;
      if (version > kSchemaVersion) return newer(version);
      // One layout at a time, from 0 for a new database, so that any older layout passes through
      // the same steps. All steps share the transaction, and a failing one takes back those before
      // it.
      for (; version < kSchemaVersion; ++version) {
        if (auto error = upgradeFrom(*db_, version)) return error;
      }
      return db_->run("UPDATE history_schema SET version = $1", {Param::of(version)});
    });
  }

  StoreError newer(int version) const {
    return {StoreError::Kind::newer, name() + ": written by a newer Vexmoor (layout " +
                                         std::to_string(version) + ", this one knows up to " +
                                         std::to_string(kSchemaVersion) + "); it is left as it is"};
  }

  std::unique_ptr<Database> db_;
  OpenFor purpose_;
  // The tables were checked on the connection made last. It says nothing about whether that
  // connection still stands, so it is read together with db_->isOpen().
  bool ready_ = false;
  bool beginLost_ = false;  // the last transaction found its connection gone
};

}  // namespace

// The names used outside the database; they differ from the columns in rankingColumn: "caps" here
// is the column captures, "score" is total.
std::string_view rankingName(Ranking ranking) {
  switch (ranking) {
    case Ranking::kills: return "kills";
    case Ranking::captures: return "caps";
    case Ranking::score: return "score";
  }
  return "score";
}

// Compares with rankingName() and keeps no second list of names, so the two directions agree. Case
// counts: "Kills" gives nothing. A new ranking has to be added to this loop to be found.
std::optional<Ranking> rankingNamed(std::string_view name) {
  for (Ranking ranking : {Ranking::kills, Ranking::captures, Ranking::score}) {
    if (rankingName(ranking) == name) return ranking;
  }
  return std::nullopt;
}

// Folds only the ASCII letters A to Z and leaves other bytes alone, so the result does not depend
// on locale or encoding and keeps its length: "[X]Ace" becomes "[x]ace". The keys are stored in
// the database, so a different folding would no longer find the rows written before.
std::string nameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return key;
}

// Takes ownership of the database, which is opened at the first request and not here.
std::unique_ptr<Store> storeOn(std::unique_ptr<Database> database, OpenFor purpose) {
  return std::make_unique<DatabaseStore>(std::move(database), purpose);
}

}  // namespace history
