// One finished match as the history keeps it, made at the match end from the same data as the
// final score table: the server picture, the match state and the sorted player table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "matchlog/match_state.h"
#include "matchlog/player_table.h"
#include "matchlog/server_picture.h"
#include "matchlog/statistics_columns.h"

namespace history {

// Seconds since 1970-01-01 00:00 UTC.
using UnixTime = std::int64_t;

inline constexpr std::size_t kStatisticsCount = matchlog::kStatisticsColumns.size();

// The statistics columns as the database and the JSON output name them, in the order of
// matchlog::kStatisticsColumns.
inline constexpr std::array<std::string_view, kStatisticsCount> kStatisticsNames = {
    "total",        "offense",     "defense",     "captures",       "kills",         "turret_kills",
    "deaths",       "team_kills",  "suicides",    "escort_assists", "carrier_kills", "flag_returns",
    "flag_defends", "gen_defends", "gen_repairs", "gen_destroys"};

struct PlayerResult {
  std::string name;  // bytes as the server sent them
  std::string clientId;
  int team = 0;  // 1, 2, or 0 for the observers
  std::array<std::int32_t, kStatisticsCount> statistics{};

  std::int32_t statistic(std::string_view name) const;
  bool operator==(const PlayerResult&) const = default;
};

struct MatchRecord {
  UnixTime startedAt = 0;
  UnixTime endedAt = 0;
  std::string serverName;
  std::string missionName;
  std::string missionType;
  std::array<std::string, 2> teamNames;  // team 1 and team 2
  std::array<std::int32_t, 2> teamScores{};
  // In the order of the final score table: team 1, team 2, then the observers.
  std::vector<PlayerResult> players;

  bool operator==(const MatchRecord&) const = default;
};

// The record of the match whose final score table was just built (the table is sorted by
// then), or nothing when no player was on either team: an empty server cycling its missions
// leaves no history.
std::optional<MatchRecord> recordOf(const matchlog::PlayerTable& players,
                                    const matchlog::ServerPicture& server,
                                    const matchlog::MatchState& match, UnixTime startedAt,
                                    UnixTime endedAt);

// "MISSION (TYPE): TEAM1 S1 - TEAM2 S2", the result as the final score line gives it, without
// the IRC formatting.
std::string resultLine(const MatchRecord& match);

// When the match now being played began: at its "Match started" line, else at the end of the
// one before it (its mission load follows at once), else when the console session started.
class MatchClock {
 public:
  void sessionStarted(UnixTime now) { beganAt_ = now; }
  void matchStarted(UnixTime now) { beganAt_ = now; }
  // The beginning of the match that ends now; the next one begins here.
  UnixTime matchEnded(UnixTime now) { return std::exchange(beganAt_, now); }

 private:
  UnixTime beganAt_ = 0;
};

}  // namespace history
