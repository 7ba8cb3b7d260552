// Keeps the match history from the event loop. A finished match becomes a record at once and
// goes to the store through a runner, so the loop and the announcements never wait for the
// database. A match the store does not take is kept in memory and written at the next
// chance: the next match end, or a retry every 30 s. A store that breaks is said in one line,
// and again only when what is wrong changes or it works again.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/match_record.h"
#include "history/store.h"
#include "history/store_runner.h"
#include "matchlog/match_state.h"
#include "matchlog/player_table.h"
#include "matchlog/server_picture.h"
#include "platform/clock.h"

namespace history {

// The time now, from the system's clock.
UnixTime systemTime();

class HistoryKeeper {
 public:
  // How soon finished jobs are first collected while some run; a job that takes longer is
  // asked after less and less often, down to once in kCollectMaxMs.
  static constexpr int kCollectMs = 10;
  static constexpr int kCollectMaxMs = 160;
  static constexpr int kRetryMs = 30000;
  // Matches kept while the store takes none, and the bytes of their texts; past either the
  // oldest are given up (the console names the players, so it could fill them).
  static constexpr std::size_t kMaxWaiting = 1000;
  static constexpr std::size_t kMaxWaitingBytes = 64 * 1024 * 1024;

  HistoryKeeper(platform::Clock& clock, std::unique_ptr<StoreRunner> runner,
                std::function<UnixTime()> now = systemTime);
  HistoryKeeper(const HistoryKeeper&) = delete;
  HistoryKeeper& operator=(const HistoryKeeper&) = delete;
  ~HistoryKeeper();

  // Opens the store, so that one that cannot be used is said at the start.
  void start();

  // The console session was reset: a match seen from now on is counted from now.
  void sessionReset();
  // The "Match started" line.
  void matchStarted();
  // The final score table was just built from these: the match is recorded.
  void finalScoreBuilt(const matchlog::PlayerTable& players, const matchlog::ServerPicture& server,
                       const matchlog::MatchState& match);
  void keep(MatchRecord match);

  // A question for the store, asked on its thread; answered later on the loop, after the
  // writes of every match that ended before it.
  template <typename T>
  void ask(std::function<T(Store&)> question, std::function<void(T)> answered) {
    postQuestion([question = std::move(question),
                  answered = std::move(answered)](Store& store) -> StoreRunner::Answer {
      auto value = std::make_shared<T>(question(store));
      return [answered, value] { answered(std::move(*value)); };
    });
  }

  // The end of the run: the matches still waiting get up to ms to be written; those that are
  // not are said to be lost.
  void finish(int ms);

  std::size_t waiting() const { return waiting_.size(); }
  // The time now, as the records are stamped.
  UnixTime now() const { return now_(); }

  // One line for the console display (and the headless mode's stderr).
  std::function<void(const std::string& line)> troubleShown;

 private:
  struct Waiting {
    std::uint64_t number;
    std::shared_ptr<const MatchRecord> match;
    std::size_t bytes;
  };
  void dropOldest();
  void writeWaiting();
  // Matches that ended while a write was under way are posted only when it is done; a
  // question asked meanwhile waits for them, so that its answer holds them.
  void postQuestion(StoreRunner::Job question);
  void postHeldQuestions();
  void written(std::uint64_t lastNumber, std::optional<StoreError> error);
  void troubled(const StoreError& error);
  void collectSoon();
  void show(const std::string& line);

  std::unique_ptr<StoreRunner> runner_;
  std::function<UnixTime()> now_;
  MatchClock matchClock_;
  std::deque<Waiting> waiting_;
  std::uint64_t nextNumber_ = 1;
  std::size_t waitingBytes_ = 0;
  bool writing_ = false;
  std::uint64_t writingUpTo_ = 0;  // the number of the last match of the write under way
  std::vector<StoreRunner::Job> heldQuestions_;
  std::optional<std::string> trouble_;  // what was said to be wrong, until it works again
  bool dropSaid_ = false;
  std::unique_ptr<platform::Timer> collectTimer_;
  std::unique_ptr<platform::Timer> retryTimer_;
};

}  // namespace history
