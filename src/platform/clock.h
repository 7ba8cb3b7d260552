// Time for the core: timers that tick on the event loop and the current time.
// Real timers come from qt/qt_clock.h, stepped ones from manual_clock.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// A repeating timer. It ticks every interval() ms while running; a tick handler that wants a
// single shot stops the timer itself. An interval of 0 never ticks.
class Timer {
 public:
  virtual ~Timer() = default;

  void setTickHandler(std::function<void()> handler) { tick_ = std::move(handler); }

  // Starts the countdown; a running timer keeps running unchanged.
  virtual void start() = 0;
  virtual void stop() = 0;
  // Starts the countdown afresh, running or not.
  void restart() {
    stop();
    start();
  }
  // A changed interval restarts the countdown of a running timer.
  virtual void setInterval(int ms) = 0;
  virtual int interval() const = 0;
  virtual bool isRunning() const = 0;

 protected:
  void fire() {
    if (tick_) tick_();
  }

 private:
  std::function<void()> tick_;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::unique_ptr<Timer> createTimer() = 0;
  // Milliseconds on a monotonic scale; only differences mean anything.
  virtual std::int64_t nowMs() const = 0;
};

}  // namespace platform
