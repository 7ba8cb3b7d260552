// The replay front end: a recorded console stream through line assembly and the match log,
// on a manual clock, printing every text the channel would have received.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

namespace app {

struct ReplayOptions {
  std::string file;
  std::optional<std::string> configPath;  // the default settings file when absent
  int stepMs = 1000;                      // the clock's advance after each line
  bool grids = false;                     // print the player grids at the end
  std::size_t chunkBytes = 64 * 1024;     // how much of the stream is read at a time
};

// Prints "post: TEXT" and "topic: TEXT" lines to out; returns the exit code (2 when the
// stream or the settings cannot be read, with one line on err).
int runReplay(const ReplayOptions& options, std::FILE* out, std::FILE* err);

}  // namespace app
