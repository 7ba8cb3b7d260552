// A generated console stream of a long match, for the benchmarks: every event kind, names as
// players pick them, and a share of lines that match no event. Or a stream of many short
// matches, each ended by a game over, with a hundred and more players in each.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct MatchLog {
  std::string bytes;                // lines ended by CR LF
  std::vector<std::string> chunks;  // the same bytes cut as a network would cut them
  std::size_t lineCount = 0;
  std::size_t unmatchedCount = 0;
};

// lines: how many; unmatchedShare: the share of lines that match no event, 0..1.
MatchLog generateMatchLog(std::size_t lines, double unmatchedShare, unsigned seed = 2026);

// How many players a match of a match-end log has, drawn anew for each match.
inline constexpr std::size_t kMinMatchPlayers = 100;
inline constexpr std::size_t kMaxMatchPlayers = 150;
inline constexpr std::size_t kMatchEndLines = 2000;

// Matches of about matchLines lines each, every one ended by "LOG: game over" (so the final
// score is built) and followed by the next mission's load. Each has kMinMatchPlayers to
// kMaxMatchPlayers players: at its start the ones who are not in it leave, new ones connect,
// and all join a team; a player whose connection drops during it connects again. The events
// between are those of generateMatchLog.
MatchLog generateMatchEndLog(std::size_t lines, std::size_t matchLines = kMatchEndLines,
                             double unmatchedShare = 0.05, unsigned seed = 2026);

// One long match of players players who all connect and join a team first, alternately team 1
// and team 2, before any other event; the events that follow are those of generateMatchLog
// among them, a dropped player comes straight back, and no game ends.
MatchLog generateRosterMatchLog(std::size_t lines, std::size_t players,
                                double unmatchedShare = 0.05, unsigned seed = 2026);

}  // namespace bench
