/*
 * Turns the command line into one mode and hands over to it: history, headless, replay or the
 * window program, whose result becomes the exit code. A first pass looks only for the history
 * mode. The second collects the options into locals without acting on them, so their order is
 * free, and the checks after the loop refuse combinations that do not fit before any mode starts.
 * A usage error goes to stderr with exit code 2.
 */
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "app/headless.h"
#include "app/history_command.h"
#include "app/replay.h"
#include "app/version.h"
#include "platform/whole_number.h"
#include "ui/window_program.h"

namespace {

constexpr std::string_view kUsage =
    "usage: vexmoor [--config PATH]\n"
    "       vexmoor [--help] [--version]\n"
    "       vexmoor --headless [--config PATH]\n"
    "       vexmoor --replay FILE [--config PATH] [--step-ms N] [--grids]\n"
    "       vexmoor --history [--config PATH] [--last N] [--player NAME] [--since DATE]\n"
    "                         [--format text|csv|json]\n"
    "Administers a Tribes 2 dedicated server and announces its matches on IRC.\n"
    "  (no mode)      the window program\n"
    "  --headless     no window: connect the console and IRC sessions and print what they\n"
    "                 show (console: and irc: lines) until SIGINT or SIGTERM\n"
    "  --replay FILE  print what the channel would have received for a recorded console\n"
    "                 stream (post: and topic: lines), without connecting anywhere\n"
    "  --history      print the last N finished matches (default 10) from the match history,\n"
    "                 or one player's matches and totals; DATE is YYYY-MM-DD\n"
    "  --config PATH  the settings file (default $XDG_CONFIG_HOME/vexmoor/vexmoor.ini)\n"
    "  --step-ms N    replay: clock milliseconds after each line (default 1000)\n"
    "  --grids        replay: print the player grids at the end\n";

int usageError(const std::string& message) {
  std::fprintf(stderr, "vexmoor: %s; see vexmoor --help\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The history command gets the whole command line, so its own options never reach the loop
  // below, which would refuse them as unknown.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--history") {
      return app::runHistoryCommand(argc, argv, stdout, stderr);
    }
  }
  std::optional<app::ReplayOptions> replay;
  std::optional<std::string> configPath;
  std::optional<int> stepMs;
  bool grids = false;
  bool headless = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Moves i on to the value, so the loop does not read it as an argument again. Whatever follows
    // is taken, even another option: "--config --grids" gives the path "--grids". As the last
    // argument, an option gets nothing and i stays.
    const auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (arg == "--version") {
      std::printf("%.*s %.*s (%.*s)\n", int(app::kTitle.size()), app::kTitle.data(),
                  int(app::kVersion.size()), app::kVersion.data(), int(app::kBuild.size()),
                  app::kBuild.data());
      return 0;
    }
    if (arg == "--help") {
      std::fputs(kUsage.data(), stdout);
      return 0;
    }
    if (arg == "--replay" || arg == "--config" || arg == "--step-ms") {
      const std::optional<std::string> given = value();
      if (!given) return usageError(std::string(arg) + " needs a value");
      if (arg == "--replay") {
        // The step and the grids are placeholders: both are set after the loop, as their options
        // may come before or after this one.
        replay = app::ReplayOptions{*given, {}, 1000, false};
      } else if (arg == "--config") {
        configPath = *given;
      } else {
        const std::optional<std::int32_t> ms = platform::parseWholeNumber(*given);
        // 0 is allowed and keeps the replay's clock still between lines.
        if (!ms || *ms < 0) return usageError("--step-ms needs a whole number of 0 or more");
        stepMs = *ms;
      }
      continue;
    }
    if (arg == "--grids") {
      grids = true;
      continue;
    }
    if (arg == "--headless") {
      headless = true;
      continue;
    }
    return usageError("unknown argument '" + std::string(arg) + "'");
  }
  if (headless && replay) return usageError("--headless and --replay do not go together");
  if (headless) {
    // stepMs stays empty unless the option was given, so even an explicit 1000, the default, is
    // refused here.
    if (stepMs || grids) return usageError("--step-ms and --grids go with --replay");
    return app::runHeadless(configPath);
  }
  if (replay) {
    replay->configPath = configPath;
    replay->stepMs = stepMs.value_or(1000);
    replay->grids = grids;
    return app::runReplay(*replay, stdout, stderr);
  }
  if (stepMs || grids) return usageError("--step-ms and --grids go with --replay");
  return ui::runWindowProgram(argc, argv, configPath);
}
