// Matches for the history's tests: names a database could mangle, and players in any number.
#pragma once

#include <climits>
#include <string>

#include <ostream>

#include "history/match_record.h"
#include "history/store.h"

namespace history {

inline void PrintTo(const StoreError& error, std::ostream* out) {
  *out << "StoreError(" << int(error.kind) << ", \"" << error.text << "\")";
}

inline PlayerResult samplePlayer(std::string name, int team, std::int32_t base) {
  PlayerResult player;
  player.name = std::move(name);
  player.clientId = std::to_string(2000 + base);
  player.team = team;
  for (std::size_t i = 0; i < player.statistics.size(); ++i) {
    player.statistics[i] = base * 3 + std::int32_t(i);
  }
  return player;
}

// A match that ended at endedAt, of the players given; scores 3 - 1.
inline MatchRecord sampleMatch(UnixTime endedAt, std::vector<PlayerResult> players,
                               std::string mission = "Katabatic") {
  MatchRecord match;
  match.startedAt = endedAt - 1200;
  match.endedAt = endedAt;
  match.serverName = "Vexmoor Test Server";
  match.missionName = std::move(mission);
  match.missionType = "CTF";
  match.teamNames = {"Storm", "Inferno"};
  match.teamScores = {3, 1};
  match.players = std::move(players);
  return match;
}

// Names with quotes, SQL, control bytes, a NUL, Latin-1 and UTF-8 bytes, and none at all.
inline std::vector<PlayerResult> awkwardPlayers() {
  return {
      samplePlayer("O'Neil \"Ace\"", 1, 1),
      samplePlayer("Robert'); DROP TABLE matches;--", 1, 2),
      samplePlayer(std::string("nul\0inside", 10), 2, 3),
      samplePlayer("\x02\x03"
                   "4,1red\x0f\r\n\x1b[31m",
                   2, 4),
      samplePlayer("J\xe9r\xf4me", 0, 5),
      samplePlayer("Zo\xc3\xab", 0, 6),
      samplePlayer("", 2, 7),
  };
}

}  // namespace history
