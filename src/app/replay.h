// The replay front end: a recorded console stream through line assembly and the match log,
// on a manual clock, printing every text the channel would have received, and on request
// writing the recording's finished matches to a match history.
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
  // The finished matches go to the match history: historyFile's SQLite file, else the one the
  // settings name. Their times are counted back from the file's modification time, the end of
  // the recording, on the replay's clock.
  bool history = false;
  std::optional<std::string> historyFile;
  std::size_t chunkBytes = 64 * 1024;     // how much of the stream is read at a time
};

// Prints "post: TEXT" and "topic: TEXT" lines to out, and with the history a last
// "history: N matches written to NAME"; returns the exit code (2 when the stream, the settings
// or the history cannot be opened, 1 when a match could not be written; one line on err).
int runReplay(const ReplayOptions& options, std::FILE* out, std::FILE* err);

}  // namespace app
