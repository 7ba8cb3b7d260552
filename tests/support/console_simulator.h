// The scripted console of tools/console-sim in a process of its own, for tests that need a
// game server. The test target defines VEXMOOR_SOURCE_DIR.
#pragma once

#include <QProcess>
#include <QString>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "event_loop.h"

// The scripted console in a process of its own, on a free loopback port.
class Simulator {
 public:
  // scenario: a file of tests/data/console/, or a path of its own.
  Simulator(const std::string& scenario, const std::string& log) : log_(log) {
    const std::string source = VEXMOOR_SOURCE_DIR;
    const std::string path =
        scenario.starts_with('/') ? scenario : source + "/tests/data/console/" + scenario;
    process_.setProgram("python3");
    process_.setArguments({QString::fromStdString(source + "/tools/console-sim/console_sim.py"),
                           "--port", "0", "--password", "secret", "--scenario",
                           QString::fromStdString(path), "--log", QString::fromStdString(log)});
    process_.start();
    runUntil([&] { return process_.canReadLine(); }, 10000);
    const std::string first = process_.readLine().trimmed().toStdString();
    if (first.rfind("listening on ", 0) == 0) port = std::stoi(first.substr(13));
  }
  ~Simulator() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
  }
  // The events the console logged, without their times.
  std::vector<std::string> events() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      lines.push_back(line.substr(line.find(' ') + 1));
    return lines;
  }
  int count(const std::string& event) const {
    const std::vector<std::string> lines = events();
    return static_cast<int>(std::count(lines.begin(), lines.end(), event));
  }
  int port = 0;

 private:
  QProcess process_;
  std::string log_;
};
