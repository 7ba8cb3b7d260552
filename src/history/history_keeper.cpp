/*
 * Moves each finished match through a numbered queue to the store, and removes it only when its
 * write is reported back or the queue grows too large. The posted jobs touch the store and leave
 * the queue and flags alone; the answers they return change those on the event loop. One write is
 * under way at a time. Its answer starts the next write, or the retry timer after an error, and
 * releases the questions held meanwhile.
 */
#include "history/history_keeper.h"

#include <algorithm>
#include <ctime>
#include <vector>

namespace history {
namespace {

// Roughly what a record holds in memory.
std::size_t bytesOf(const MatchRecord& match) {
  std::size_t bytes = sizeof match + match.serverName.size() + match.missionName.size() +
                      match.missionType.size() + match.teamNames[0].size() +
                      match.teamNames[1].size();
  for (const PlayerResult& player : match.players) {
    bytes += sizeof player + player.name.size() + player.clientId.size();
  }
  return bytes;
}

std::string matches(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " match" : " matches");
}

}  // namespace

UnixTime systemTime() {
  return static_cast<UnixTime>(std::time(nullptr));
}

HistoryKeeper::HistoryKeeper(platform::Clock& clock, std::unique_ptr<StoreRunner> runner,
                             std::function<UnixTime()> now)
    : runner_(std::move(runner)),
      now_(std::move(now)),
      collectTimer_(clock.createTimer()),
      retryTimer_(clock.createTimer()) {
  // A match already running when the keeper is created is counted from this moment.
  matchClock_.sessionStarted(now_());
  collectTimer_->setInterval(kCollectMs);
  collectTimer_->setTickHandler([this] {
    if (!runner_->collect()) return collectTimer_->stop();
    // The waits run 10, 20, 40, 80 and then 160 ms, until a collect returns false and stops the
    // timer.
    collectTimer_->setInterval(std::min(collectTimer_->interval() * 2, kCollectMaxMs));
  });
  retryTimer_->setInterval(kRetryMs);
  retryTimer_->setTickHandler([this] {
    retryTimer_->stop();
    writeWaiting();
  });
}

// The runner goes first: its thread ends before the state its answers would touch.
HistoryKeeper::~HistoryKeeper() {
  runner_.reset();
}

void HistoryKeeper::start() {
  runner_->post([this](Store& store) -> StoreRunner::Answer {
    std::optional<StoreError> error = store.prepare();
    return [this, error] {
      if (error) troubled(*error);
    };
  });
  collectSoon();
}

void HistoryKeeper::sessionReset() {
  matchClock_.sessionStarted(now_());
}

void HistoryKeeper::matchStarted() {
  matchClock_.matchStarted(now_());
}

void HistoryKeeper::finalScoreBuilt(const matchlog::PlayerTable& players,
                                    const matchlog::ServerPicture& server,
                                    const matchlog::MatchState& match) {
  // Read once, so that the match clock and the record get the same end time.
  const UnixTime now = now_();
  const UnixTime began = matchClock_.matchEnded(now);
  if (std::optional<MatchRecord> record = recordOf(players, server, match, began, now)) {
    keep(std::move(*record));
  }
}

void HistoryKeeper::keep(MatchRecord match) {
  // Measured before the move below takes the texts out of the record.
  const std::size_t bytes = bytesOf(match);
  waiting_.push_back(
      {nextNumber_++, std::make_shared<const MatchRecord>(std::move(match)), bytes});
  waitingBytes_ += bytes;
  // The newest match stays even if it alone passes the byte limit.
  while (waiting_.size() > 1 &&
         (waiting_.size() > kMaxWaiting || waitingBytes_ > kMaxWaitingBytes)) {
    dropOldest();
    if (!dropSaid_) {
      dropSaid_ = true;
      show("match history: more than " + std::to_string(kMaxWaiting) +
           " matches or 64 MiB wait to be written; the oldest are given up");
    }
  }
  writeWaiting();
}

void HistoryKeeper::dropOldest() {
  waitingBytes_ -= waiting_.front().bytes;
  waiting_.pop_front();
}

void HistoryKeeper::writeWaiting() {
  if (writing_ || waiting_.empty()) return;
  writing_ = true;
  writingUpTo_ = waiting_.back().number;
  retryTimer_->stop();
  // The copy shares the records, so one that keep() drops from the queue during the write stays
  // alive for the job.
  std::vector<Waiting> batch(waiting_.begin(), waiting_.end());
  runner_->post([this, batch = std::move(batch)](Store& store) -> StoreRunner::Answer {
    // Numbers start at 1, so 0 reports that nothing was written. If 5 is stored and 6 fails, 5 is
    // reported, and 6 and 7 stay queued in their order.
    std::uint64_t lastWritten = 0;
    std::optional<StoreError> error;
    for (const Waiting& match : batch) {
      if ((error = store.write(*match.match))) break;
      lastWritten = match.number;
    }
    return [this, lastWritten, error] { written(lastWritten, error); };
  });
  collectSoon();
}

void HistoryKeeper::postQuestion(StoreRunner::Job question) {
  // With a write up to 5 under way and match 6 waiting, the question is held; with nothing newer
  // than 5 it is posted straight behind that write.
  if (writing_ && !waiting_.empty() && waiting_.back().number > writingUpTo_) {
    heldQuestions_.push_back(std::move(question));
    return;
  }
  runner_->post(std::move(question));
  collectSoon();
}

void HistoryKeeper::postHeldQuestions() {
  for (StoreRunner::Job& question : heldQuestions_) runner_->post(std::move(question));
  if (!heldQuestions_.empty()) collectSoon();
  heldQuestions_.clear();
}

void HistoryKeeper::written(std::uint64_t lastNumber, std::optional<StoreError> error) {
  // Cleared first, because writeWaiting() returns at once while it is set. The removal goes by
  // number, since keep() may already have dropped part of the batch.
  writing_ = false;
  while (!waiting_.empty() && waiting_.front().number <= lastNumber) dropOldest();
  if (error) {
    troubled(*error);
    // The failed matches wait for the timer or the next match end; writing again from here would
    // repeat a failing write without a pause.
    retryTimer_->start();
    postHeldQuestions();  // the store answers from what it holds
    return;
  }
  if (trouble_) {
    trouble_.reset();
    dropSaid_ = false;
    show("match history written again: " + runner_->storeName());
  }
  // Comes before the held questions, so that they are posted behind the batch they waited for.
  writeWaiting();  // matches that ended during the write
  postHeldQuestions();
}

void HistoryKeeper::troubled(const StoreError& error) {
  if (trouble_ == error.text) return;
  trouble_ = error.text;
  std::string line = "match history not written: " + error.text;
  // written() removes the stored matches before it reports an error, so the count covers only
  // those still unwritten.
  if (!waiting_.empty()) {
    line += " (" + matches(waiting_.size()) + " kept in memory; tried again every " +
            std::to_string(kRetryMs / 1000) + " s)";
  }
  show(line);
}

void HistoryKeeper::finish(int ms) {
  writeWaiting();
  // With 5000 ms each round gets 2500. An answer taken in during the first round may post a
  // further batch, which sets writing_ again and needs the second.
  runner_->finish(ms / 2);
  // The matches that ended during the write that was under way.
  if (writing_) runner_->finish(ms / 2);
  collectTimer_->stop();
  if (!waiting_.empty()) {
    show("match history: " + matches(waiting_.size()) + " not written and lost" +
         (trouble_ ? ": " + *trouble_ : std::string()));
  }
}

void HistoryKeeper::collectSoon() {
  // A running timer keeps its lengthened interval; only a stopped one starts again at 10 ms.
  if (collectTimer_->isRunning()) return;
  collectTimer_->setInterval(kCollectMs);
  collectTimer_->start();
}

void HistoryKeeper::show(const std::string& line) {
  if (troubleShown) troubleShown(line);
}

}  // namespace history
