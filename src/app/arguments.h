// The command line: which front end runs, and with what. Only the reading of it; main() runs
// the front end chosen and prints the usage, the version or the error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/report.h"

namespace app {

enum class FrontEnd { window, headless, replay, history };

struct Arguments {
  FrontEnd frontEnd = FrontEnd::window;
  bool help = false;
  bool version = false;
  std::optional<std::string> configPath;
  // The replay's.
  std::string replayFile;
  int stepMs = 1000;
  bool grids = false;
  // The headless program's.
  std::optional<std::string> recordFile;
  bool timestamps = true;
  // --history: the history to print, or with --replay the one the recording's matches are
  // written to; historyFile names its SQLite file, else the settings name it.
  bool history = false;
  std::optional<std::string> historyFile;
  // The history's: the last matches, one player's, since a local time (seconds since 1970).
  int last = 10;
  std::optional<std::string> player;
  std::int64_t since = 0;
  history::Format format = history::Format::text;
};

struct ParsedArguments {
  Arguments arguments;
  std::optional<std::string> error;  // what is wrong, in plain words; the arguments are unused
};

// The arguments after the program's name. An option's value follows it ("--config PATH") or is
// joined to it with "=" ("--config=PATH"). Every argument is read before any is acted on, so a
// mistake anywhere is reported, "--help" and "--version" included.
ParsedArguments parseArguments(const std::vector<std::string_view>& given);

inline constexpr std::string_view kUsage =
    "usage: vexmoor [--config PATH]\n"
    "       vexmoor [-h | --help] [--version]\n"
    "       vexmoor --headless [--config PATH] [--record FILE] [--no-timestamps]\n"
    "       vexmoor --replay FILE [--config PATH] [--step-ms N] [--grids] [--history [DB]]\n"
    "       vexmoor --history [DB | --config PATH] [--last N] [--player NAME] [--since DATE]\n"
    "                         [--format text|csv|json]\n"
    "Administers a Tribes 2 dedicated server and announces its matches on IRC.\n"
    "  (no mode)        the window program\n"
    "  --headless       no window: connect the console and IRC sessions and print what they\n"
    "                   show (console: and irc: lines) until SIGINT, SIGTERM or SIGHUP\n"
    "  --replay FILE    print what the channel would have received for a recorded console\n"
    "                   stream (post: and topic: lines), without connecting anywhere\n"
    "  --history [DB]   print the last finished matches from the match history, or one\n"
    "                   player's matches and totals; DB is an SQLite file of a history, else\n"
    "                   the settings name it. With --replay: the recording's finished matches\n"
    "                   are written to that history, timed back from FILE's modification time\n"
    "  --config PATH    the settings file (default $XDG_CONFIG_HOME/vexmoor/vexmoor.ini)\n"
    "  --record FILE    headless: write the console stream to FILE, for --replay\n"
    "  --no-timestamps  headless: lines without the local time in front\n"
    "  --step-ms N      replay: clock milliseconds after each line (default 1000)\n"
    "  --grids          replay: print the player grids at the end\n"
    "  --last N         history: this many matches at most (default 10)\n"
    "  --player NAME    history: the matches and totals of this player (letter case aside)\n"
    "  --since DATE     history: matches from this local day or time on, as YYYY-MM-DD or\n"
    "                   \"YYYY-MM-DD HH:MM\"\n"
    "  --format F       history: text (default), csv or json\n"
    "Each option's value may also follow an equals sign: --config=PATH.\n";

}  // namespace app
