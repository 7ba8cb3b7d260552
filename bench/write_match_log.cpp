// Writes a generated console stream of a long match:   write_match_log LINES FILE
// or of matches that end every 2,000 lines, with 100 to 150 players each:
//                                                        write_match_log --match-ends LINES FILE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "generated_log.h"

int main(int argc, char** argv) {
  const bool matchEnds = argc == 4 && std::strcmp(argv[1], "--match-ends") == 0;
  if (argc != 3 && !matchEnds) {
    std::fprintf(stderr, "usage: write_match_log [--match-ends] LINES FILE\n");
    return 2;
  }
  const char* path = argv[argc - 1];
  const std::size_t lines = std::strtoul(argv[argc - 2], nullptr, 10);
  const bench::MatchLog log =
      matchEnds ? bench::generateMatchEndLog(lines) : bench::generateMatchLog(lines, 0.05);
  std::FILE* file = std::fopen(path, "wb");
  if (!file || std::fwrite(log.bytes.data(), 1, log.bytes.size(), file) != log.bytes.size() ||
      std::fclose(file) != 0) {
    std::fprintf(stderr, "write_match_log: cannot write %s\n", path);
    return 1;
  }
  return 0;
}
