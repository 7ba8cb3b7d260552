// The window program's start-up as vexmoor runs it, up to the first paint of its main window:
// the settings read, the program and the window composed by ui::WindowProgram, the window shown
// and the program started. Prints "shown NS" (CLOCK_MONOTONIC) at that paint and exits, for
// bench/window_bench.py to time against bench/bare_window.
//
//   build/bench/window_startup SETTINGS_FILE
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "config/settings_file.h"
#include "ui/main_window.h"
#include "ui/window_program.h"
#include "window_shown.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_startup SETTINGS_FILE\n");
    return 2;
  }
  config::LoadedSettings loaded = config::LoadSettings(argv[1]);
  if (loaded.error) {
    std::fprintf(stderr, "window_startup: %s\n", loaded.error->c_str());
    return 2;
  }
  QApplication application(argc, argv);
  ui::WindowProgram windows(argv[1], std::move(loaded));
  bench::FirstPaint firstPaint(windows.window(), [] {
    std::printf("shown %lld\n", bench::monotonicNs());
    std::fflush(stdout);
    // Nothing of the shut-down is timed; the bare window leaves the same way.
    std::_Exit(0);
  });
  windows.show();
  return application.exec();
}
