// The IRC receive path over a recorded busy channel (bench/data/busy_channel.irc, written by
// make_busy_channel.py): lines per second for a plain split of the bytes into lines, and for
// the same split with parseIrcLine on every line, and for the whole client fed the same
// bytes, with the ratios to the split.
//
//   irc_parse_bench            timings, then the rates and ratios

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "irc/irc_client.h"
#include "irc/irc_line.h"
#include "platform/testing/fake_link.h"
#include "platform/manual_clock.h"
#include "rate_reporter.h"

namespace {

const char* const kRecording = VEXMOOR_BENCH_DATA "/busy_channel.irc";

const std::string& recording() {
  static const std::string bytes = [] {
    std::ifstream in(kRecording, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

// Hands each line to perLine without its line end: up to each LF, a CR before it dropped.
// Returns the number of lines.
template <typename PerLine>
std::size_t forEachLine(std::string_view bytes, PerLine&& perLine) {
  std::size_t lines = 0;
  while (!bytes.empty()) {
    const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
    const std::size_t end =
        lf == nullptr ? bytes.size()
                      : static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data());
    std::string_view line = bytes.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    perLine(line);
    ++lines;
    bytes.remove_prefix(lf == nullptr ? end : end + 1);
  }
  return lines;
}

template <typename PerLine>
void runLines(benchmark::State& state, PerLine&& perLine) {
  const std::string& bytes = recording();
  std::size_t lines = 0;
  for (auto _ : state) lines = forEachLine(bytes, perLine);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// (a) The baseline: the split alone, each line's bytes touched once.
void BM_SplitLines(benchmark::State& state) {
  std::size_t sum = 0;
  runLines(state, [&](std::string_view line) {
    sum += line.size();
    benchmark::DoNotOptimize(line.data());
  });
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SplitLines)->Unit(benchmark::kMicrosecond);

// (b) The split and the parser, as the client reads a line.
void BM_SplitAndParse(benchmark::State& state) {
  std::size_t params = 0;
  runLines(state, [&](std::string_view line) {
    std::optional<irc::IrcLine> parsed = irc::parseIrcLine(line);
    if (parsed) params += parsed->params.size();
    benchmark::DoNotOptimize(parsed);
  });
  benchmark::DoNotOptimize(params);
}
BENCHMARK(BM_SplitAndParse)->Unit(benchmark::kMicrosecond);

// (c) The whole receive path: the recording handed to a registered client in socket-sized
// chunks, every line split, parsed and dispatched, the user and channel lists kept up to date.
void BM_FeedClient(benchmark::State& state) {
  constexpr std::size_t kChunk = 4096;
  const std::string& bytes = recording();
  platform::ManualClock clock;
  platform::FakeLink link;
  irc::TIRCClient client(link, clock);
  client.connectLink();
  client.SetNick("Vexmoor");
  client.Server = "irc.example.net";
  client.LocalHostName = [] { return std::string("host"); };
  client.Connect();
  link.accept();
  link.receive(":irc.example.net 001 Vexmoor :Welcome\r\n");
  std::size_t lines = 0;
  client.OnReceive = [&](const std::string&) { ++lines; };
  for (auto _ : state) {
    for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
      link.receive(std::string_view(bytes).substr(at, kChunk));
    }
    link.sent.clear();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(lines));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_FeedClient)->Unit(benchmark::kMicrosecond);

// The cases reported at the end, each against the first.
struct Case {
  const char* benchmark;
  const char* label;
};
constexpr Case kCases[] = {
    {"BM_SplitLines", "split (memchr LF, CR dropped)"},
    {"BM_SplitAndParse", "split + parseIrcLine"},
    {"BM_FeedClient", "fed to TIRCClient"},
};

}  // namespace

int main(int argc, char** argv) {
  const std::string& bytes = recording();
  if (bytes.empty()) {
    std::fprintf(stderr, "irc_parse_bench: cannot read %s\n", kRecording);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const std::size_t lines = forEachLine(bytes, [](std::string_view) {});
  std::printf("\nrecording: %s, %zu lines, %zu bytes\n", kRecording, lines, bytes.size());
  const auto first = reporter.rates.find(kCases[0].benchmark);
  const double baseline = first == reporter.rates.end() ? 0 : first->second;
  for (const Case& c : kCases) {
    const auto rate = reporter.rates.find(c.benchmark);
    if (rate == reporter.rates.end()) continue;  // filtered out
    std::printf("%-32s %14.0f lines/s", c.label, rate->second);
    if (baseline > 0) std::printf("   ratio to the split %.3f", rate->second / baseline);
    std::printf("\n");
  }
  return 0;
}
