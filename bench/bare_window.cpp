// The yardstick of the window benchmarks: a Qt Widgets program that shows one empty main
// window of the window program's size and does nothing else.
//
//   build/bench/bare_window            prints "shown NS" at the first paint (CLOCK_MONOTONIC)
//                                      and exits
//   build/bench/bare_window --memory   prints "memory RSS_KB PEAK_KB" half a second after the
//                                      first paint and exits
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "window_shown.h"

int main(int argc, char** argv) {
  const bool memory = argc == 2 && std::strcmp(argv[1], "--memory") == 0;
  QApplication application(argc, argv);
  QMainWindow window;
  window.resize(812, 612);
  bench::FirstPaint firstPaint(window, [memory] {
    if (!memory) {
      std::printf("shown %lld\n", bench::monotonicNs());
      std::fflush(stdout);
      std::_Exit(0);
    }
    QTimer::singleShot(500, [] {
      const bench::Resident resident = bench::residentMemory();
      std::printf("memory %lld %lld\n", resident.rssKb, resident.peakKb);
      std::fflush(stdout);
      std::_Exit(0);
    });
  });
  window.show();
  return application.exec();
}
