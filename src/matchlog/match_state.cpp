/*
 * Sums a team's score without overflow and creates the match timers, the one-shot ones with a
 * handler that stops them at their first tick.
 */
#include "matchlog/match_state.h"

#include <algorithm>
#include <limits>

namespace matchlog {
namespace {

std::unique_ptr<platform::Timer> oneShot(platform::Clock& clock, int intervalMs) {
  auto timer = clock.createTimer();
  timer->setInterval(intervalMs);
  platform::Timer* raw = timer.get();
  // Captures the raw pointer because the local unique_ptr is gone after the return, while the
  // timer keeps its address.
  timer->setTickHandler([raw] { raw->stop(); });
  return timer;
}

}  // namespace

std::int32_t MatchState::teamScore(int team) const {
  // Added in 64 bits: 2147483647 + 1 gives 2147483648, which the clamp brings back to 2147483647.
  const std::int64_t score = std::int64_t{TeamCapturePoints[team]} + TeamTouchPoints[team];
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      score, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

MatchTimers::MatchTimers(platform::Clock& clock)
    : TimerRedFlag(oneShot(clock, 3000)),
      TimerBlueFlag(oneShot(clock, 3000)),
      Min(clock.createTimer()),
      OutputStatString(clock.createTimer()),
      MapChanged(oneShot(clock, 15000)) {
  Min->setInterval(60000);
  OutputStatString->setInterval(3000);
}

}  // namespace matchlog
