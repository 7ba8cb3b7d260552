#include "irc/flood_guard.h"

#include <string_view>
#include <utility>

#include "irc/irc_case.h"

namespace irc {

namespace {

// PONG keeps the session alive and QUIT ends it: neither may wait behind chatter.
bool goesAtOnce(std::string_view line) {
  const std::string_view command = line.substr(0, line.find(' '));
  return sameIgnoringCase(command, "PONG") || sameIgnoringCase(command, "QUIT");
}

}  // namespace

// A token bucket: a line spends one of kBurst credits, and the refill timer, running while any
// credit is spent, gives one back per kIntervalMs. So a burst of kBurst goes at once and a
// longer run goes at one line per interval. PONG and QUIT take a free credit, so that the
// server's count of our lines stays below its limit, but never wait for one.
FloodGuard::FloodGuard(platform::Clock& clock, std::function<void(const std::string&)> write)
    : write_(std::move(write)), clock_(clock), refill_(clock.createTimer()) {
  refill_->setInterval(kIntervalMs);
  refill_->setTickHandler([this] { tick(); });
}

void FloodGuard::send(std::string line) {
  if (goesAtOnce(line)) return sendAtOnce(line);
  if (credits_ > 0 && queue_.empty()) {
    spendCredit();
    write_(line);
    return;
  }
  queue_.push_back({std::move(line), clock_.nowMs()});
}

void FloodGuard::sendAtOnce(const std::string& line) {
  if (credits_ > 0) spendCredit();
  write_(line);
}

void FloodGuard::clear() {
  queue_.clear();
  credits_ = kBurst;
  refill_->stop();
}

void FloodGuard::spendCredit() {
  --credits_;
  refill_->start();  // a running countdown keeps its phase
}

void FloodGuard::tick() {
  if (credits_ < kBurst) ++credits_;
  dropLate();
  // Lines wait only while no credit is free, so each tick sends at most one of them. The line
  // leaves the queue before it is written, in case writing ends the session.
  while (credits_ > 0 && !queue_.empty()) {
    std::string line = std::move(queue_.front().line);
    queue_.pop_front();
    spendCredit();
    write_(line);
  }
  if (credits_ == kBurst && queue_.empty()) refill_->stop();
}

void FloodGuard::dropLate() {
  const std::int64_t now = clock_.nowMs();
  std::size_t count = 0;
  // The queue is in order of arrival, so the late lines are at its front.
  while (!queue_.empty() && now - queue_.front().since > kMaxWaitMs) {
    queue_.pop_front();
    ++count;
  }
  if (count == 0 || !dropped) return;
  dropped(count == 1
              ? "1 line waited more than 2 minutes and was not sent"
              : std::to_string(count) + " lines waited more than 2 minutes and were not sent");
}

}  // namespace irc
