#include "app/replay.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "app/history_command.h"
#include "app/settings_start.h"
#include "config/settings_file.h"
#include "console/line_handler.h"
#include "history/match_record.h"
#include "history/store.h"
#include "matchlog/match_log.h"
#include "platform/manual_clock.h"
#include "reporting/console_pipeline.h"

namespace app {
namespace {

// Writes each line to the stream in one call, assembled in room kept from the last line.
class LineWriter {
 public:
  explicit LineWriter(std::FILE* out) : out_(out) {}
  void write(std::string_view prefix, std::string_view text) {
    line_.assign(prefix).append(text).push_back('\n');
    std::fwrite(line_.data(), 1, line_.size(), out_);
  }

 private:
  std::FILE* out_;
  std::string line_;
};

// An IRC client that is registered in the configured channel and prints what it would send.
class PrintingIrc final : public reporting::IrcOutput {
 public:
  PrintingIrc(LineWriter& out, std::string nick) : out_(out), nick_(std::move(nick)) {}
  bool isRegistered() const override { return true; }
  std::string Nick() const override { return nick_; }
  void Say(std::string_view, std::string_view text) override { out_.write("post: ", text); }
  void ChangeTopic(std::string_view, std::string_view topic) override {
    out_.write("topic: ", topic);
  }

 private:
  LineWriter& out_;
  std::string nick_;
};

// No console to send to: what the session queues is dropped, as on a closed connection.
class NoConsole final : public platform::Link {
 public:
  void open(const std::string&, std::uint16_t) override {}
  void close() override {}
  bool isConnected() const override { return false; }
  void send(std::string_view) override {}
};

// The console's line handler, with the clock moving on by a step after each line. It is made
// before the pipeline that holds the handler it hands the lines to.
class ReplayLines final : public console::LineHandler {
 public:
  ReplayLines(platform::ManualClock& clock, int stepMs) : clock_(clock), stepMs_(stepMs) {}
  void handTo(console::LineHandler& lines) { lines_ = &lines; }
  void Investigate(std::string_view line) override {
    lines_->Investigate(line);
    clock_.advance(stepMs_);
  }
  void lineEnded() override { lines_->lineEnded(); }

 private:
  console::LineHandler* lines_ = nullptr;
  platform::ManualClock& clock_;
  int stepMs_;
};

// A text editor saves a recording with LF line ends, the console sends CR LF: a LF that no CR
// stands before ends a line as a CR would, so both read alike. Changed in place, a byte for a
// byte; afterCr tells whether the chunk before ended with a CR of the stream, and is updated.
void endBareLineFeeds(char* bytes, std::size_t size, bool& afterCr) {
  const char* end = bytes + size;
  const char* lastTurned = nullptr;  // the LF last made a CR: no CR of the stream
  for (char* at = bytes; (at = static_cast<char*>(std::memchr(at, '\n', end - at))); ++at) {
    const bool crBefore = at == bytes ? afterCr : at[-1] == '\r' && at - 1 != lastTurned;
    if (!crBefore) {
      *at = '\r';
      lastTurned = at;
    }
  }
  if (size > 0) afterCr = bytes[size - 1] == '\r' && bytes + size - 1 != lastTurned;
}

// The recording's finished matches, made as the program makes them at each final score table,
// and timed in seconds on the replay's clock until the end of the stream is known.
class ReplayedMatches {
 public:
  ReplayedMatches(const platform::ManualClock& clock, matchlog::MatchLog& log) : clock_(clock) {
    log.events.matchStarted = [this] { matchClock_.matchStarted(seconds()); };
    log.events.finalScoreBuilt = [this, &log] {
      const history::UnixTime now = seconds();
      const history::UnixTime began = matchClock_.matchEnded(now);
      if (auto match = history::recordOf(log.players, log.server, log.match, began, now)) {
        matches_.push_back(std::move(*match));
      }
    };
  }
  // The replay's clock, in whole seconds.
  history::UnixTime seconds() const { return clock_.nowMs() / 1000; }
  // The matches, moved in time so that second on the replay's clock falls on time.
  std::vector<history::MatchRecord> placed(history::UnixTime second, history::UnixTime time) {
    const history::UnixTime shift = time - second;
    for (history::MatchRecord& match : matches_) {
      match.startedAt += shift;
      match.endedAt += shift;
    }
    return std::move(matches_);
  }

 private:
  const platform::ManualClock& clock_;
  history::MatchClock matchClock_;  // from the session's start, at 0
  std::vector<history::MatchRecord> matches_;
};

// A writer waits 250 ms for another program's lock at each try: about 5 s in all.
constexpr int kLockedTries = 20;

// Writes every match, one transaction each; "history: N matches written to NAME" on out, or
// the first failure on err with how many were written before it.
int writeMatches(history::Store& store, const std::vector<history::MatchRecord>& matches,
                 std::FILE* out, std::FILE* err) {
  std::size_t written = 0;
  for (const history::MatchRecord& match : matches) {
    std::optional<history::StoreError> error;
    for (int tries = 0; tries < kLockedTries; ++tries) {
      error = store.write(match);
      if (!error || error->kind != history::StoreError::Kind::locked) break;
    }
    if (error) {
      std::fprintf(err, "vexmoor: match history: %s (%zu of %zu matches written)\n",
                   error->text.c_str(), written, matches.size());
      return 1;
    }
    ++written;
  }
  std::fprintf(out, "history: %zu %s written to %s\n", written,
               written == 1 ? "match" : "matches", store.name().c_str());
  return 0;
}

void printGrid(LineWriter& out, std::string_view name, const matchlog::PlayerGrid& grid) {
  out.write("grid: ", name);
  for (int row = 0; row < grid.rowCount(); ++row) {
    std::string line;
    for (int column = 0; column < grid.columnCount(); ++column) {
      if (column > 0) line += '\t';
      line += grid.cell(row, column);
    }
    out.write("", line);
  }
}

}  // namespace

int runReplay(const ReplayOptions& options, std::FILE* out, std::FILE* err) {
  const StartSettings start = readSettings(options.configPath);
  for (const std::string& error : start.errors) std::fprintf(err, "vexmoor: %s\n", error.c_str());
  if (!start.errors.empty()) return 2;
  const config::LoadedSettings& loaded = start.loaded;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::fopen(options.file.c_str(), "rb"),
                                                         &std::fclose);
  if (!stream) {
    std::fprintf(err, "vexmoor: cannot read %s: %s\n", options.file.c_str(), std::strerror(errno));
    return 2;
  }
  const config::AppSettings& settings = loaded.settings.data;
  // Opened before the replay: a history that cannot be written is said before any output.
  std::unique_ptr<history::Store> store;
  struct stat file {};
  if (options.history) {
    HistoryChoice choice =
        chooseHistory(options.historyFile, start.path, settings, history::OpenFor::writing);
    if (!choice.store) {
      std::fprintf(err, "vexmoor: %s\n", choice.error.c_str());
      return 2;
    }
    if (const std::optional<history::StoreError> error = choice.store->prepare()) {
      std::fprintf(err, "vexmoor: match history: %s\n", error->text.c_str());
      return 2;
    }
    if (::fstat(::fileno(stream.get()), &file) != 0) {
      std::fprintf(err, "vexmoor: cannot read %s: %s\n", options.file.c_str(),
                   std::strerror(errno));
      return 2;
    }
    store = std::move(choice.store);
  }

  platform::ManualClock clock;
  LineWriter writer(out);
  PrintingIrc irc(writer, settings.nick);
  NoConsole noConsole;
  // With no step the clock stands still: the lines go to the dispatcher as in a live session.
  ReplayLines steppedLines(clock, options.stepMs);
  reporting::ConsolePipeline pipeline(clock, noConsole, irc, settings,
                                      options.stepMs > 0 ? &steppedLines : nullptr);
  steppedLines.handTo(pipeline.dispatcher);
  pipeline.connect();
  pipeline.announcer.CurrentChannel = settings.channel;
  if (!options.grids) pipeline.log.grids.setUpkeep(matchlog::PlayerGrids::Upkeep::MembersOnly);
  std::optional<ReplayedMatches> matches;
  if (store) matches.emplace(clock, pipeline.log);

  // As the program's start-up and a session start leave the match. The session is past its
  // start-up with no token, so no line passes for a reply to a query.
  matchlog::MatchLog& log = pipeline.log;
  log.events.ResetMatch();
  log.sessionStarted();

  console::LineAssembler& assembler = pipeline.assembler;
  std::string chunk(std::max<std::size_t>(options.chunkBytes, 1), '\0');
  bool afterCr = false;
  while (const std::size_t read = std::fread(chunk.data(), 1, chunk.size(), stream.get())) {
    endBareLineFeeds(chunk.data(), read, afterCr);
    assembler.TelnetDataAvailable(chunk.data(), read);
  }
  if (std::ferror(stream.get())) {
    std::fprintf(err, "vexmoor: cannot read %s: %s\n", options.file.c_str(), std::strerror(errno));
    return 2;
  }
  // An editor may save the last line without its line end; it counts all the same.
  if (!assembler.pendingLine().empty()) assembler.TelnetDataAvailable("\r", 1);
  // The file was last written as its last line came.
  const history::UnixTime streamEnd = matches ? matches->seconds() : 0;
  for (int second = 0; second < 60; ++second) clock.advance(1000);

  if (options.grids) {
    printGrid(writer, "GridBlue", log.grids.GridBlue);
    printGrid(writer, "GridRed", log.grids.GridRed);
    printGrid(writer, "GridNoTeam", log.grids.GridNoTeam);
  }
  if (!matches) return 0;
  return writeMatches(*store, matches->placed(streamEnd, history::UnixTime(file.st_mtime)), out,
                      err);
}

}  // namespace app
