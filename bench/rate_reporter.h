// A benchmark reporter that also keeps each benchmark's lines per second (its
// "items_per_second"), so that a benchmark program can print rates against each other at the
// end: the median when the benchmark ran with repetitions.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace bench {

class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto rate = run.counters.find("items_per_second");
      if (rate == run.counters.end()) continue;
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Iteration) {
        if (!medians.contains(name)) rates[name] = rate->second.value;
      } else if (run.aggregate_name == "median") {
        rates[name] = rate->second.value;
        medians.insert(name);
      }
    }
  }
  std::map<std::string, double> rates;  // by benchmark function name

 private:
  std::set<std::string> medians;
};

}  // namespace bench
