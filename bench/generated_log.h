// A generated console stream of a long match, for the benchmarks: every event kind, names as
// players pick them, and a share of lines that match no event.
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

}  // namespace bench
