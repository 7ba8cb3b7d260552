// A clock whose time stands still until advance() moves it: the replay runs on it, and so do
// the unit tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/clock.h"

namespace platform {

class ManualClock final : public Clock {
 public:
  ManualClock() = default;
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;
  ~ManualClock() override;

  std::unique_ptr<Timer> createTimer() override;
  std::int64_t nowMs() const override { return now_; }

  // Moves time forward by ms, firing every timer that falls due on the way in order of due
  // time, each at its own due time; ties fire in the order the timers were started. A timer
  // restarted by a tick can fire again within the same step.
  void advance(std::int64_t ms);

 private:
  class ManualTimer;
  friend class ManualTimer;

  std::int64_t now_ = 0;
  // No running timer falls due before it: most steps of the replay pass no due time, and need
  // no look at the timers.
  std::int64_t noneDueBefore_ = 0;
  std::uint64_t nextStartSequence_ = 0;
  std::vector<ManualTimer*> timers_;
};

}  // namespace platform
