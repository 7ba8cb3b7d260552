// The replay's work as the running program does it: a recorded console stream goes through the
// whole program as the front ends build it, with the callbacks they attach (the IRC window's
// echo of every post, the join status, the status bar), on a manual clock that moves a step
// after each line. The IRC session is not connected, so posts are echoed and not sent. The
// match history is kept, as by default, in a folder of its own that is removed at the end.
// Prints nothing; time it from outside, as bench/replay_bench.py does beside `vexmoor --replay`.
//
//   build/bench/live_replay FILE [STEP_MS]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "app/program.h"
#include "config/settings_file.h"
#include "platform/manual_clock.h"
#include "platform/testing/fake_link.h"
#include "platform/testing/fake_local_addresses.h"
#include "platform/testing/scratch_directory.h"

namespace {

void replay(app::Program& program, platform::ManualClock& clock, std::string_view stream,
           int stepMs) {
  program.pipeline.log.sessionStarted();
  // One line a chunk, as a console that prints a line at a time delivers them.
  std::string_view rest = stream;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::size_t size = end == std::string_view::npos ? rest.size() : end + 1;
    program.pipeline.assembler.TelnetDataAvailable(rest.data(), size);
    rest.remove_prefix(size);
    if (stepMs > 0) clock.advance(stepMs);
  }
  for (int second = 0; second < 60; ++second) clock.advance(1000);
  program.shutDown();  // as the program ends: the history written, the settings saved
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: live_replay FILE [STEP_MS]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "live_replay: cannot read %s\n", argv[1]);
    return 2;
  }
  const std::string stream{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const int stepMs = argc == 3 ? std::stoi(argv[2]) : 1000;

  const platform::ScratchDirectory folder("/tmp");
  platform::ManualClock clock;
  platform::FakeLink console;
  platform::FakeLink irc;
  platform::FakeLocalAddresses addresses;
  app::Program program(folder.path("vexmoor.ini"), config::LoadedSettings{}, clock, console, irc,
                       addresses);
  program.start(false);
  replay(program, clock, stream, stepMs);
  return 0;
}
