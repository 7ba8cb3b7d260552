// Writes a generated console stream of a long match: write_match_log LINES FILE
#include <cstdio>
#include <cstdlib>
#include <string>

#include "generated_log.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: write_match_log LINES FILE\n");
    return 2;
  }
  const bench::MatchLog log = bench::generateMatchLog(std::strtoul(argv[1], nullptr, 10), 0.05);
  std::FILE* file = std::fopen(argv[2], "wb");
  if (!file || std::fwrite(log.bytes.data(), 1, log.bytes.size(), file) != log.bytes.size() ||
      std::fclose(file) != 0) {
    std::fprintf(stderr, "write_match_log: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
