// The window program's resident memory after a match: composed by ui::WindowProgram as vexmoor
// runs it and shown, it is given the `log` lines of a console simulator scenario (the demo
// match of scripts/run) as a console session past its start-up would deliver them, one line a
// turn of the event loop. Half a second after the last line it prints "memory RSS_KB PEAK_KB"
// (VmRSS and VmHWM) and exits, for bench/window_bench.py to hold against bench/bare_window.
//
//   build/bench/window_memory SETTINGS_FILE SCENARIO
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "config/settings_file.h"
#include "ui/main_window.h"
#include "ui/window_program.h"
#include "window_shown.h"

namespace {

std::vector<std::string> scenarioLogLines(const char* path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("log ", 0) == 0) lines.push_back(line.substr(4) + "\r\n");
  }
  return lines;
}

void feed(app::Program& program, const std::vector<std::string>& lines, std::size_t next) {
  if (next == lines.size()) {
    QTimer::singleShot(500, [] {
      const bench::Resident resident = bench::residentMemory();
      std::printf("memory %lld %lld\n", resident.rssKb, resident.peakKb);
      std::fflush(stdout);
      std::_Exit(0);
    });
    return;
  }
  program.pipeline.assembler.TelnetDataAvailable(lines[next].data(), lines[next].size());
  QTimer::singleShot(0, [&program, &lines, next] { feed(program, lines, next + 1); });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_memory SETTINGS_FILE SCENARIO\n");
    return 2;
  }
  const std::vector<std::string> lines = scenarioLogLines(argv[2]);
  if (lines.empty()) {
    std::fprintf(stderr, "window_memory: no log lines in %s\n", argv[2]);
    return 2;
  }
  config::LoadedSettings loaded = config::LoadSettings(argv[1]);
  if (loaded.error) {
    std::fprintf(stderr, "window_memory: %s\n", loaded.error->c_str());
    return 2;
  }
  QApplication application(argc, argv);
  ui::WindowProgram windows(argv[1], std::move(loaded));
  app::Program& program = windows.program();
  bench::FirstPaint firstPaint(windows.window(), [&program, &lines] {
    program.pipeline.log.sessionStarted();
    feed(program, lines, 0);
  });
  windows.show();
  return application.exec();
}
