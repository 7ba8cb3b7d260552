// The scripted console (tools/console-sim) in a process of its own, on a free loopback port,
// for the tests that talk to it over real sockets.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "event_loop.h"

class ConsoleSimulator {
 public:
  // scenario: a scenario file; log: where the console writes what it received and did.
  ConsoleSimulator(const std::string& sourceDir, const std::string& scenario,
                   const std::string& log, const std::string& password = "secret")
      : log_(log) {
    process_.setProgram("python3");
    process_.setArguments({QString::fromStdString(sourceDir + "/tools/console-sim/console_sim.py"),
                           "--port", "0", "--password", QString::fromStdString(password),
                           "--scenario", QString::fromStdString(scenario), "--log",
                           QString::fromStdString(log)});
    process_.start();
    runUntil([&] { return process_.canReadLine(); }, 10000);
    const std::string first = process_.readLine().trimmed().toStdString();
    if (first.rfind("listening on ", 0) == 0) port = std::stoi(first.substr(13));
  }
  ~ConsoleSimulator() {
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
  int port = 0;  // 0 when the console did not start

 private:
  QProcess process_;
  std::string log_;
};
