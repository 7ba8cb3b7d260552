// The lines the headless program prints on stdout and stderr: one a call, their control bytes
// escaped, each stamped with the local time unless the stream goes to the systemd journal,
// which stamps every line itself, or the user asked for no stamps.
#pragma once

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace app {

// Whether fd is the stream that journalStream, the JOURNAL_STREAM that systemd sets
// ("DEVICE:INODE"), names. A child with its output sent elsewhere keeps the variable; only the
// stream itself tells.
bool isJournalStream(int fd, std::string_view journalStream);

class LineOutput {
 public:
  LineOutput(std::FILE* stream, bool stamped) : stream_(stream), stamped_(stamped) {}
  // Stamped when timestamps are wanted and the environment's JOURNAL_STREAM is not this stream.
  static LineOutput forStream(std::FILE* stream, bool timestamps);

  bool stamped() const { return stamped_; }
  // "STAMP PREFIXTEXT", or "PREFIXTEXT" unstamped, and a line feed, written at once.
  void print(std::string_view prefix, std::string_view text);

  // The time of a stamp; replaceable in tests.
  std::function<std::time_t()> now = [] { return std::time(nullptr); };

 private:
  std::FILE* stream_;
  bool stamped_;
  std::string line_;
};

}  // namespace app
