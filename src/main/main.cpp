/*
 * Parses the command line once and hands control to one front end, whose result becomes the exit
 * status. A bad argument ends the run first, with status 2, and help wins over version when both
 * are given.
 */
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/arguments.h"
#include "app/headless.h"
#include "app/history_command.h"
#include "app/replay.h"
#include "app/version.h"
#include "ui/window_program.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> given(argv + 1, argv + argc);
  const app::ParsedArguments parsed = app::parseArguments(given);
  if (parsed.error) {
    std::fprintf(stderr, "vexmoor: %s; see vexmoor --help\n", parsed.error->c_str());
    return 2;
  }
  const app::Arguments& arguments = parsed.arguments;
  if (arguments.help) {
    std::fwrite(app::kUsage.data(), 1, app::kUsage.size(), stdout);
    return 0;
  }
  if (arguments.version) {
    // Printed by length, each cast to the int that %.* reads.
    std::printf("%.*s %.*s (%.*s)\n", int(app::kTitle.size()), app::kTitle.data(),
                int(app::kVersion.size()), app::kVersion.data(), int(app::kBuild.size()),
                app::kBuild.data());
    return 0;
  }
  switch (arguments.frontEnd) {
    case app::FrontEnd::headless:
      // The values go by position, and the order differs: configPath is first here but second in
      // the two calls below.
      return app::runHeadless({arguments.configPath, arguments.recordFile, arguments.timestamps});
    case app::FrontEnd::replay:
      return app::runReplay({arguments.replayFile, arguments.configPath, arguments.stepMs,
                             arguments.grids, arguments.history, arguments.historyFile},
                            stdout, stderr);
    case app::FrontEnd::history:
      return app::runHistoryCommand({arguments.historyFile, arguments.configPath, arguments.last,
                                     arguments.player, arguments.since, arguments.format},
                                    stdout, stderr);
    // Leads to the window, the one front end that also gets the raw argc and argv.
    case app::FrontEnd::window: break;
  }
  return ui::runWindowProgram(argc, argv, arguments.configPath);
}
