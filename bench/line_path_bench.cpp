// The console path that every line takes: line assembly, then Parse. Measured against two
// splitters that only cut the same chunks into lines: the plain byte loop, and one that jumps
// from CR to CR with memchr and hands out views into the chunk.
//
//   line_path_bench            timings, the ratio to the baseline and the allocation check
//   line_path_bench --check    the allocation check alone (used as a test)

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "console/line_assembly.h"
#include "generated_log.h"
#include "matchlog/match_log.h"
#include "platform/manual_clock.h"
#include "platform/testing/fake_link.h"
#include "rate_reporter.h"
#include "reporting/console_pipeline.h"
#include "reporting/irc_output.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

constexpr std::size_t kLines = 200'000;

const bench::MatchLog& mixedLog() {
  static const bench::MatchLog log = bench::generateMatchLog(kLines, 0.05);
  return log;
}

// Splits chunks at CR (an LF after it dropped) with memchr; copies only lines that span chunks.
class MemchrSplitter {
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

// The plain way to split a stream into lines: a loop over the bytes that collects each line
// in a string and hands it on at CR (an LF after it dropped), as std::getline does.
class ByteLoopSplitter {
 public:
  template <typename Sink>
  void feed(std::string_view chunk, Sink&& sink) {
    for (const char c : chunk) {
      if (c == '\r') {
        sink(std::string_view(line_));
        line_.clear();
        afterCr_ = true;
        continue;
      }
      if (!(afterCr_ && c == '\n')) line_ += c;
      afterCr_ = false;
    }
  }

 private:
  std::string line_;
  bool afterCr_ = false;
};

// The console side as a live session past its start-up builds it, its lines handed straight
// to Parse.
struct ConsolePath : console::LineHandler {
  platform::ManualClock clock;
  config::AppSettings settings;
  platform::FakeLink console;
  reporting::NoIrcOutput irc;
  reporting::ConsolePipeline pipeline{clock, console, irc, settings, this};
  std::size_t announced = 0;

  ConsolePath() { pipeline.connect(); }
  void Investigate(std::string_view line) override {
    announced += pipeline.log.classifier.Parse(line).size();
  }
  void feed(const bench::MatchLog& log) {
    for (const std::string& chunk : log.chunks) pipeline.assembler.EvaluateLine(chunk);
  }
};

template <typename Splitter>
void runSplitter(benchmark::State& state) {
  const bench::MatchLog& log = mixedLog();
  for (auto _ : state) {
    Splitter splitter;
    std::size_t bytes = 0;
    for (const std::string& chunk : log.chunks) {
      splitter.feed(chunk, [&](std::string_view line) { bytes += line.size(); });
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(log.lineCount));
}

void BM_SplitLinesMemchr(benchmark::State& state) {
  runSplitter<MemchrSplitter>(state);
}
BENCHMARK(BM_SplitLinesMemchr)->Unit(benchmark::kMillisecond);

void BM_SplitLinesByteLoop(benchmark::State& state) {
  runSplitter<ByteLoopSplitter>(state);
}
BENCHMARK(BM_SplitLinesByteLoop)->Unit(benchmark::kMillisecond);

// The parts of the path on their own, to see where the time goes.
struct AssemblyOnly : console::LineHandler {
  console::SessionFlags flags;
  console::ConsoleDisplay display;
  console::LineAssembler assembler{display, flags, *this};
  std::size_t rows = 0;
  bool classify = false;
  void Investigate(std::string_view line) override {
    rows += classify ? static_cast<std::size_t>(matchlog::findEventRow(line) + 1) : line.size();
  }
};

void runAssemblyOnly(benchmark::State& state, bool classify) {
  const bench::MatchLog& log = mixedLog();
  for (auto _ : state) {
    AssemblyOnly path;
    path.classify = classify;
    for (const std::string& chunk : log.chunks) path.assembler.EvaluateLine(chunk);
    benchmark::DoNotOptimize(path.rows);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(log.lineCount));
}

void BM_AssembleOnly(benchmark::State& state) {
  runAssemblyOnly(state, false);
}
BENCHMARK(BM_AssembleOnly)->Unit(benchmark::kMillisecond);

void BM_AssembleAndFindRow(benchmark::State& state) {
  runAssemblyOnly(state, true);
}
BENCHMARK(BM_AssembleAndFindRow)->Unit(benchmark::kMillisecond);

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

// The event search alone, against the plain definition (each row's pattern searched in turn).
const std::vector<std::string>& mixedLines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> split;
    MemchrSplitter splitter;
    for (const std::string& chunk : mixedLog().chunks) {
      splitter.feed(chunk, [&](std::string_view line) { split.emplace_back(line); });
    }
    return split;
  }();
  return lines;
}

template <typename Find>
void runFindRow(benchmark::State& state, Find find) {
  const std::vector<std::string>& lines = mixedLines();
  for (auto _ : state) {
    long rows = 0;
    for (const std::string& line : lines) rows += find(line);
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

void BM_FindRow(benchmark::State& state) {
  runFindRow(state, matchlog::findEventRow);
}
BENCHMARK(BM_FindRow)->Unit(benchmark::kMillisecond);

void BM_FindRowByPlainScan(benchmark::State& state) {
  runFindRow(state, [](std::string_view line) {
    for (int row = 0; row < matchlog::kEventRowCount; ++row) {
      if (line.find(matchlog::kEventRows[row].pattern) != std::string_view::npos) return row;
    }
    return -1;
  });
}
BENCHMARK(BM_FindRowByPlainScan)->Unit(benchmark::kMillisecond);

// Lines that match no event must cost no heap allocation once the path is warm.
bool checkAllocations() {
  const bench::MatchLog generated = bench::generateMatchLog(20'000, 1.0);
  bench::MatchLog log;  // only the lines that match no event, cut into the same chunk sizes
  std::string bytes;
  MemchrSplitter splitter;
  for (const std::string& chunk : generated.chunks) {
    splitter.feed(chunk, [&](std::string_view line) {
      if (matchlog::findEventRow(line) >= 0) return;
      bytes.append(line).append("\r\n");
      ++log.lineCount;
    });
  }
  for (std::size_t at = 0; at < bytes.size(); at += 1460)
    log.chunks.push_back(bytes.substr(at, 1460));
  ConsolePath path;
  path.feed(log);  // warm: display ring and pending line reach their sizes
  const long before = allocations.load();
  path.feed(log);
  const long made = allocations.load() - before;
  std::printf("allocations on %zu unmatched lines: %ld (%.4f per line, target 0)\n", log.lineCount,
              made, double(made) / double(log.lineCount));
  return made == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--check") return checkAllocations() ? 0 : 1;

  benchmark::Initialize(&argc, argv);
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double vectorSplit = reporter.rates["BM_SplitLinesMemchr"];
  const double byteLoop = reporter.rates["BM_SplitLinesByteLoop"];
  const double full = reporter.rates["BM_AssembleAndParse"];
  const bench::MatchLog& log = mixedLog();
  std::printf("\nmatch log: %zu lines, %zu bytes, %zu chunks, %zu lines match no event\n",
              log.lineCount, log.bytes.size(), log.chunks.size(), log.unmatchedCount);
  std::printf("split, byte loop into a string:  %12.0f lines/s\n", byteLoop);
  std::printf("split, memchr, no copy:          %12.0f lines/s\n", vectorSplit);
  std::printf("line assembly + Parse:           %12.0f lines/s\n", full);
  if (byteLoop > 0 && vectorSplit > 0) {
    std::printf("ratio to the byte-loop splitter: %.3f (target at least 0.200): %s\n",
                full / byteLoop, full / byteLoop >= 0.2 ? "met" : "MISSED");
    std::printf("ratio to the memchr splitter:    %.3f\n", full / vectorSplit);
  }
  return checkAllocations() ? 0 : 1;
}
