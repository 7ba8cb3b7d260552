// The diagnostic dump: the whole player table, and the (always empty) list of pending
// connections, as two text files in a directory, replacing earlier ones.
#pragma once

#include <optional>
#include <string>

#include "matchlog/player_table.h"

namespace matchlog {

inline constexpr const char* kDumpFile = "!!DumpDaddler.txt";
inline constexpr const char* kConnectingDumpFile = "!!DumpConnectingDaddler.txt";

// The two files' texts, lines ended by CR LF.
std::string dumpText(const PlayerTable& players);
std::string connectingDumpText();

// Writes both files into directory (the working directory by default); each goes through a
// temporary file, so a failed write leaves the earlier file whole. Returns "cannot write dump:
// PATH: REASON" on the first failure; a file already written stays.
std::optional<std::string> writeDumps(const PlayerTable& players,
                                      const std::string& directory = ".");

}  // namespace matchlog
