// The console path that every line takes: line assembly, then Parse. Measured against a
// baseline that only splits the same chunks into lines.
//
//   line_path_bench            timings, the ratio to the baseline and the allocation check
//   line_path_bench --check    the allocation check alone (used as a test)

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <string_view>

#include "console/line_assembly.h"
#include "match_log.h"
#include "matchlog/classifier.h"
#include "matchlog/match_events.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr std::size_t kLines = 200'000;

const bench::MatchLog& mixedLog() {
  static const bench::MatchLog log = bench::generateMatchLog(kLines, 0.05);
  return log;
}

// Splits chunks at CR (an LF after it dropped) and hands each line on, nothing else.
class PlainSplitter {
 public:
  template <typename Sink>
  void feed(std::string_view chunk, Sink&& sink) {
    if (skipLf_ && !chunk.empty() && chunk.front() == '\n') chunk.remove_prefix(1);
    skipLf_ = !chunk.empty() && chunk.back() == '\r';
    while (const void* cr = std::memchr(chunk.data(), '\r', chunk.size())) {
      const std::size_t end = static_cast<const char*>(cr) - chunk.data();
      if (pending_.empty()) {
        sink(chunk.substr(0, end));
      } else {
        pending_.append(chunk.substr(0, end));
        sink(std::string_view(pending_));
        pending_.clear();
      }
      chunk.remove_prefix(end + 1);
      if (!chunk.empty() && chunk.front() == '\n') chunk.remove_prefix(1);
    }
    pending_.append(chunk);
  }

 private:
  std::string pending_;
  bool skipLf_ = false;
};

// The console side as a live session past its start-up wires it: lines into Parse.
struct ConsolePath : console::LineHandler {
  matchlog::ServerPicture server;
  matchlog::PlayerTable players{server};
  matchlog::MatchEvents events{players};
  matchlog::Classifier classifier{events};
  console::SessionFlags flags;
  console::ConsoleDisplay display;
  console::LineAssembler assembler{display, flags, *this};
  std::size_t announced = 0;

  void Investigate(std::string_view line) override {
    announced += classifier.Parse(line).size();
  }
  void feed(const bench::MatchLog& log) {
    for (const std::string& chunk : log.chunks) assembler.EvaluateLine(chunk);
  }
};

void BM_SplitLinesBaseline(benchmark::State& state) {
  const bench::MatchLog& log = mixedLog();
  for (auto _ : state) {
    PlainSplitter splitter;
    std::size_t bytes = 0;
    for (const std::string& chunk : log.chunks) {
      splitter.feed(chunk, [&](std::string_view line) { bytes += line.size(); });
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(log.lineCount));
}
BENCHMARK(BM_SplitLinesBaseline)->Unit(benchmark::kMillisecond);

void BM_AssembleAndParse(benchmark::State& state) {
  const bench::MatchLog& log = mixedLog();
  for (auto _ : state) {
    ConsolePath path;
    path.feed(log);
    benchmark::DoNotOptimize(path.announced);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(log.lineCount));
}
BENCHMARK(BM_AssembleAndParse)->Unit(benchmark::kMillisecond);

class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto rate = run.counters.find("items_per_second");
      if (rate != run.counters.end()) rates[run.benchmark_name()] = rate->second.value;
    }
  }
  std::map<std::string, double> rates;
};

// Lines that match no event must cost no heap allocation once the path is warm.
bool checkAllocations() {
  const bench::MatchLog log = bench::generateMatchLog(20'000, 1.0);
  ConsolePath path;
  path.feed(log);  // warm: display ring and pending line reach their sizes
  const long before = allocations.load();
  path.feed(log);
  const long made = allocations.load() - before;
  std::printf("allocations on %zu unmatched lines: %ld (%.4f per line, target 0)\n",
              log.unmatchedCount, made, double(made) / double(log.unmatchedCount));
  return made == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--check") return checkAllocations() ? 0 : 1;

  benchmark::Initialize(&argc, argv);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double baseline = reporter.rates["BM_SplitLinesBaseline"];
  const double full = reporter.rates["BM_AssembleAndParse"];
  const bench::MatchLog& log = mixedLog();
  std::printf("\nmatch log: %zu lines, %zu bytes, %zu chunks, %zu lines match no event\n",
              log.lineCount, log.bytes.size(), log.chunks.size(), log.unmatchedCount);
  std::printf("baseline (split only):  %12.0f lines/s\n", baseline);
  std::printf("assembly + Parse:       %12.0f lines/s\n", full);
  if (baseline > 0) {
    std::printf("ratio: %.3f of the baseline (target at least 0.200): %s\n", full / baseline,
                full / baseline >= 0.2 ? "met" : "MISSED");
  }
  return checkAllocations() ? 0 : 1;
}
