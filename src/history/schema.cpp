/*
 * Makes the history's tables, or raises them by one layout version, on whichever back end the
 * database object stands for. upgradeFrom picks the step for the version it is given, and the step
 * sends fixed SQL texts through runAll, which fills in the back end's own words before running
 * each. The first error ends the step and goes back to the caller. Nothing here begins, commits or
 * rolls back a transaction.
 */
#include "history/schema.h"

#include <string>
#include <vector>

namespace history {
namespace {

// A table definition with the words that differ between the back ends filled in: {key} the
// generated key column, {bytes} the type of bytes.
std::string definition(const Database& db, std::string_view text) {
  std::string sql;
  // Each branch moves i on by itself, by the placeholder's length or by one character: "id {key},"
  // becomes "id INTEGER PRIMARY KEY," on SQLite. Other text in braces passes through unchanged.
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i).starts_with("{key}")) {
      sql += db.keyColumn();
      i += 5;
    } else if (text.substr(i).starts_with("{bytes}")) {
      sql += db.bytesType();
      i += 7;
    } else {
      sql += text[i++];
    }
  }
  return sql;
}

std::optional<StoreError> runAll(Database& db, std::initializer_list<std::string_view> texts) {
  for (std::string_view text : texts) {
    if (auto error = db.run(definition(db, text), {})) return error;
  }
  return std::nullopt;
}

std::optional<StoreError> makeTables(Database& db) {
  // The order counts: match_players refers to matches, so matches is made first. The version row
  // starts at 0, and this step does not raise it.
  return runAll(
      db, {"CREATE TABLE history_schema (version INTEGER NOT NULL)",
           "INSERT INTO history_schema (version) VALUES (0)",
           "CREATE TABLE matches (id {key}, started_at BIGINT NOT NULL, ended_at BIGINT NOT NULL, "
           "server_name {bytes} NOT NULL, mission_name {bytes} NOT NULL, "
           "mission_type {bytes} NOT NULL, team1_name {bytes} NOT NULL, "
           "team1_score INTEGER NOT NULL, team2_name {bytes} NOT NULL, "
           "team2_score INTEGER NOT NULL)",
           "CREATE INDEX matches_by_end ON matches (ended_at)",
           "CREATE TABLE match_players (match_id BIGINT NOT NULL REFERENCES matches (id) "
           "ON DELETE CASCADE, position INTEGER NOT NULL, name {bytes} NOT NULL, "
           "client_id {bytes} NOT NULL, team INTEGER NOT NULL, total INTEGER NOT NULL, "
           "offense INTEGER NOT NULL, defense INTEGER NOT NULL, captures INTEGER NOT NULL, "
           "kills INTEGER NOT NULL, turret_kills INTEGER NOT NULL, deaths INTEGER NOT NULL, "
           "team_kills INTEGER NOT NULL, suicides INTEGER NOT NULL, "
           "escort_assists INTEGER NOT NULL, carrier_kills INTEGER NOT NULL, "
           "flag_returns INTEGER NOT NULL, flag_defends INTEGER NOT NULL, "
           "gen_defends INTEGER NOT NULL, gen_repairs INTEGER NOT NULL, "
           "gen_destroys INTEGER NOT NULL, PRIMARY KEY (match_id, position))"});
}

std::optional<StoreError> addNameKeys(Database& db) {
  if (auto error = runAll(db, {"ALTER TABLE match_players ADD COLUMN name_key {bytes}"})) {
    return error;
  }
  // The names are gathered before the first update, so no UPDATE changes the table while the query
  // still reads it. "Bob" and "BOB" are two entries here, and both get the key "bob".
  std::vector<std::string> names;
  if (auto error = db.run("SELECT DISTINCT name FROM match_players", {},
                          [&](const Row& row) { names.push_back(row.bytes(0)); })) {
    return error;
  }
  for (const std::string& name : names) {
    const std::string key = nameKey(name);
    if (auto error = db.run("UPDATE match_players SET name_key = $1 WHERE name = $2",
                            {Param::ofBytes(key), Param::ofBytes(name)})) {
      return error;
    }
  }
  return runAll(db, {"CREATE INDEX match_players_by_name ON match_players (name_key, match_id)"});
}

}  // namespace

std::optional<StoreError> upgradeFrom(Database& db, int version) {
  switch (version) {
    case 0: return makeTables(db);
    case 1: return addNameKeys(db);
  }
  // The current version, 2, ends up here as well, so a caller has to stop at kSchemaVersion.
  return StoreError{StoreError::Kind::failed,
                    db.name() + ": no upgrade from layout " + std::to_string(version)};
}

}  // namespace history
