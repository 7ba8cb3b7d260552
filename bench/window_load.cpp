// The window program's event loop under a busy console: composed by ui::WindowProgram as
// vexmoor runs it and shown, it is given a generated match log of PLAYERS players (they all
// connect and join a team first, half to each) at RATE lines a second for SECONDS seconds, as a
// console session past its start-up would deliver them: every 10 ms the lines that fell due
// since the last delivery, in one chunk, as one network read. A second 10 ms timer notes when it
// runs; the gaps between its runs are how long the event loop was kept from its events.
//
// Prints, one "name value" a line: the lines given, the players in each of the three grids once all have joined and at the end, the
// timer's runs, the longest and the 99th percentile gap in milliseconds, and the processor
// seconds used.
//
//   build/bench/window_load SETTINGS_FILE [--seconds N] [--rate LINES] [--players N]
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/settings_file.h"
#include "generated_log.h"
#include "ui/main_window.h"
#include "ui/window_program.h"
#include "window_shown.h"

namespace {

struct Options {
  double seconds = 30;
  double rate = 1000;
  std::size_t players = 128;
};

double processorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class Load {
 public:
  Load(app::Program& program, const Options& options)
      : program_(program),
        options_(options),
        log_(bench::generateRosterMatchLog(std::size_t(options.seconds * options.rate),
                                           options.players)) {
    for (std::size_t at = log_.bytes.find('\n'); at != std::string::npos;
         at = log_.bytes.find('\n', at + 1)) {
      lineEnds_.push_back(at + 1);
    }
  }

  void start() {
    program_.pipeline.log.sessionStarted();
    startCpu_ = processorSeconds();
    clock_.start();
    ticks_.push_back(clock_.nsecsElapsed());
    feeder_.setTimerType(Qt::PreciseTimer);
    ticker_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feeder_, &QTimer::timeout, [this] { feed(); });
    QObject::connect(&ticker_, &QTimer::timeout, [this] { ticks_.push_back(clock_.nsecsElapsed()); });
    feeder_.start(10);
    ticker_.start(10);
  }

 private:
  void feed() {
    const double elapsed = double(clock_.nsecsElapsed()) / 1e9;
    // The mission load and START MATCH, then each player's connect and team join: the grids
    // are counted once these are in, before the first event.
    const std::size_t rosterEnd = 2 + 2 * options_.players;
    std::size_t due = std::min(lineEnds_.size(), std::size_t(elapsed * options_.rate) + 1);
    if (rosterPlayers_.empty()) due = std::min(due, rosterEnd);
    if (due > sent_) {
      const std::size_t from = sent_ == 0 ? 0 : lineEnds_[sent_ - 1];
      program_.pipeline.assembler.TelnetDataAvailable(log_.bytes.data() + from,
                                                      lineEnds_[due - 1] - from);
      sent_ = due;
      if (rosterPlayers_.empty() && sent_ == rosterEnd) rosterPlayers_ = players();
    }
    if (sent_ == lineEnds_.size()) finish();
  }

  // The players of the team 1, team 2 and observer grids.
  std::string players() const {
    const matchlog::PlayerGrids& grids = program_.pipeline.log.grids;
    return std::to_string(matchlog::playersIn(grids.GridBlue)) + " " +
           std::to_string(matchlog::playersIn(grids.GridRed)) + " " +
           std::to_string(matchlog::playersIn(grids.GridNoTeam));
  }

  void finish() {
    const double cpu = processorSeconds() - startCpu_;
    std::vector<double> gaps;
    for (std::size_t i = 1; i < ticks_.size(); ++i) gaps.push_back(double(ticks_[i] - ticks_[i - 1]) / 1e6);
    std::sort(gaps.begin(), gaps.end());
    std::printf("lines %zu\n", sent_);
    std::printf("seconds %.3f\n", double(clock_.nsecsElapsed()) / 1e9);
    std::printf("roster_players %s\n", rosterPlayers_.c_str());
    std::printf("players %s\n", players().c_str());
    std::printf("ticks %zu\n", ticks_.size());
    std::printf("gap_max_ms %.3f\n", gaps.empty() ? 0.0 : gaps.back());
    std::printf("gap_p99_ms %.3f\n", gaps.empty() ? 0.0 : gaps[gaps.size() * 99 / 100]);
    std::printf("cpu_s %.3f\n", cpu);
    std::fflush(stdout);
    std::_Exit(0);
  }

  app::Program& program_;
  Options options_;
  bench::MatchLog log_;
  std::vector<std::size_t> lineEnds_;
  std::size_t sent_ = 0;
  QElapsedTimer clock_;
  QTimer feeder_;
  QTimer ticker_;
  std::vector<qint64> ticks_;
  std::string rosterPlayers_;
  double startCpu_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const char* settings = nullptr;
  for (int i = 1; i < argc; ++i) {
    const bool valued = i + 1 < argc;
    if (valued && std::strcmp(argv[i], "--seconds") == 0) {
      options.seconds = std::atof(argv[++i]);
    } else if (valued && std::strcmp(argv[i], "--rate") == 0) {
      options.rate = std::atof(argv[++i]);
    } else if (valued && std::strcmp(argv[i], "--players") == 0) {
      options.players = std::size_t(std::atol(argv[++i]));
    } else if (!settings && argv[i][0] != '-') {
      settings = argv[i];
    } else {
      settings = nullptr;
      break;
    }
  }
  if (!settings || options.seconds <= 0 || options.rate <= 0) {
    std::fprintf(stderr,
                 "usage: window_load SETTINGS_FILE [--seconds N] [--rate LINES] [--players N]\n");
    return 2;
  }
  config::LoadedSettings loaded = config::LoadSettings(settings);
  if (loaded.error) {
    std::fprintf(stderr, "window_load: %s\n", loaded.error->c_str());
    return 2;
  }
  QApplication application(argc, argv);
  ui::WindowProgram windows(settings, std::move(loaded));
  Load load(windows.program(), options);
  bench::FirstPaint firstPaint(windows.window(), [&load] { load.start(); });
  windows.show();
  return application.exec();
}
