// Timers on Qt's event loop and a monotonic clock.
#pragma once

#include <QElapsedTimer>

#include "platform/clock.h"

namespace platform {

class QtClock final : public Clock {
 public:
  QtClock();
  std::unique_ptr<Timer> createTimer() override;
  std::int64_t nowMs() const override { return elapsed_.elapsed(); }

 private:
  QElapsedTimer elapsed_;
};

}  // namespace platform
