/*
 * Steps simulated time forward in advance(), firing the timers that fall due on the way in order
 * of their due times. Timers enter themselves in the clock's list as raw pointers and leave it on
 * destruction. Arming a timer sets its due time and lowers the shared noneDueBefore_, which lets
 * advance() skip the scan when nothing can be due yet.
 */
#include "platform/manual_clock.h"

#include <algorithm>
#include <limits>

namespace platform {

class ManualClock::ManualTimer final : public Timer {
 public:
  explicit ManualTimer(ManualClock* clock) : clock_(clock) { clock_->timers_.push_back(this); }
  ~ManualTimer() override {
    if (!clock_) return;
    auto& timers = clock_->timers_;
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
  }

  void start() override {
    if (running_) return;
    running_ = true;
    arm();
  }
  void stop() override { running_ = false; }
  void setInterval(int ms) override {
    if (ms == interval_) return;
    interval_ = ms;
    if (running_) arm();
  }
  int interval() const override { return interval_; }
  bool isRunning() const override { return running_; }

  // Running with an interval: it falls due at dueAt().
  bool counting() const { return running_ && interval_ > 0; }
  bool due(std::int64_t limit) const { return counting() && dueAt_ <= limit; }
  std::int64_t dueAt() const { return dueAt_; }
  std::uint64_t startSequence() const { return startSequence_; }
  void detach() { clock_ = nullptr; }

  void tick() {
    arm();  // the next period counts from this tick, unless the handler changes it
    fire();
  }

 private:
  void arm() {
    if (!clock_) return;
    dueAt_ = clock_->now_ + interval_;
    // A later arming gets a higher number, so of two timers due at the same moment the one armed
    // first ticks first.
    startSequence_ = clock_->nextStartSequence_++;
    if (running_) clock_->noneDueBefore_ = std::min(clock_->noneDueBefore_, dueAt_);
  }

  ManualClock* clock_;
  bool running_ = false;
  int interval_ = 1000;
  std::int64_t dueAt_ = 0;
  std::uint64_t startSequence_ = 0;
};

ManualClock::~ManualClock() {
  // A timer may outlive the clock; once detached it neither touches the list nor arms again.
  for (ManualTimer* timer : timers_) timer->detach();
}

std::unique_ptr<Timer> ManualClock::createTimer() {
  return std::make_unique<ManualTimer>(this);
}

void ManualClock::advance(std::int64_t ms) {
  const std::int64_t target = now_ + ms;
  // A stopped timer may leave this bound too early, which costs only a scan.
  if (target < noneDueBefore_) {
    now_ = target;
    return;
  }
  for (;;) {
    // Rescanned after every tick: a handler may start, stop or destroy timers.
    ManualTimer* next = nullptr;
    std::int64_t earliestLater = std::numeric_limits<std::int64_t>::max();
    for (ManualTimer* timer : timers_) {
      if (!timer->due(target)) {
        if (timer->counting()) earliestLater = std::min(earliestLater, timer->dueAt());
        continue;
      }
      if (!next || timer->dueAt() < next->dueAt() ||
          (timer->dueAt() == next->dueAt() && timer->startSequence() < next->startSequence())) {
        next = timer;
      }
    }
    if (!next) {
      noneDueBefore_ = earliestLater;
      break;
    }
    // The handler sees its due time as now: from 0, advance(2500) ticks a lone 1000 ms timer
    // started at 0 at 1000 and 2000, then ends at 2500 with 3000 as the new bound.
    now_ = std::max(now_, next->dueAt());
    next->tick();
  }
  now_ = target;
}

}  // namespace platform
