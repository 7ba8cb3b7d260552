/*
 * Turns the live tables of a match that has just ended into a MatchRecord and formats its result
 * as one line. recordOf copies the server's names, the scores and then the players section by
 * section, so the record does not depend on the live tables afterwards. The player table has to be
 * sorted before the call, because its order is kept within each section.
 */
#include "history/match_record.h"

#include <algorithm>

namespace history {

// Linear search by database name; the position found is also the index into statistics. An unknown
// name gives 0, the same as a statistic that is zero.
std::int32_t PlayerResult::statistic(std::string_view name) const {
  const auto found = std::find(kStatisticsNames.begin(), kStatisticsNames.end(), name);
  return found == kStatisticsNames.end() ? 0 : statistics[found - kStatisticsNames.begin()];
}

std::optional<MatchRecord> recordOf(const matchlog::PlayerTable& players,
                                    const matchlog::ServerPicture& server,
                                    const matchlog::MatchState& match, UnixTime startedAt,
                                    UnixTime endedAt) {
  MatchRecord record;
  record.startedAt = startedAt;
  record.endedAt = endedAt;
  record.serverName = server.ServerName;
  record.missionName = server.MissionName;
  record.missionType = server.MissionType;
  record.teamNames = {server.TeamNames[1], server.TeamNames[2]};
  record.teamScores = {match.teamScore(1), match.teamScore(2)};
  // The sections of the final score table, in its order; a team code it does not show is
  // left out here too.
  const auto section = [&](int team, auto inSection) {
    // The player table counts its entries from 1. It is walked once per section, which groups the
    // players by team without sorting them again.
    for (int index = 1; index <= players.DaddlerCount(); ++index) {
      const matchlog::DaddlerType& e = players.entry(index);
      if (!inSection(e.Team)) continue;
      PlayerResult& player = record.players.emplace_back();
      player.name = e.Name;
      player.clientId = e.ClientId;
      player.team = team;
      for (std::size_t column = 0; column < kStatisticsCount; ++column) {
        player.statistics[column] = matchlog::kStatisticsColumns[column].of(e);
      }
    }
  };
  section(1, [](const std::string& team) { return team == matchlog::kBlueTeam; });
  section(2, [](const std::string& team) { return team == matchlog::kRedTeam; });
  // Counted before the observers are added, so a server with observers alone still gives no
  // record.
  const std::size_t onTeams = record.players.size();
  section(0,
          [](const std::string& team) { return team == matchlog::kObserverTeam || team.empty(); });
  if (onTeams == 0) return std::nullopt;
  return record;
}

std::string resultLine(const MatchRecord& match) {
  // A console that never named the mission's type leaves it out.
  const std::string type = match.missionType.empty() ? "" : " (" + match.missionType + ")";
  return match.missionName + type + ": " + match.teamNames[0] + " " +
         std::to_string(match.teamScores[0]) + " - " + match.teamNames[1] + " " +
         std::to_string(match.teamScores[1]);
}

}  // namespace history
