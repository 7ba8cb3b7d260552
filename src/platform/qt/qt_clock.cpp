/*
 * Adapts QTimer to the clock's timer interface. Whether a timer is running is kept apart from the
 * QTimer's own state, so that one with interval 0 can be running without ticking. Time counts from
 * the construction of the clock.
 */
#include "platform/qt/qt_clock.h"

#include <QTimer>

namespace platform {
namespace {

class QtTimer final : public Timer {
 public:
  QtTimer() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(interval_);
    QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
  }

  void start() override {
    if (running_) return;
    running_ = true;
    sync();
  }
  void stop() override {
    running_ = false;
    timer_.stop();
  }
  void setInterval(int ms) override {
    // Setting the same interval again leaves the period under way alone; a changed one begins a
    // full new period.
    if (ms == interval_) return;
    interval_ = ms;
    timer_.stop();
    sync();
  }
  int interval() const override { return interval_; }
  bool isRunning() const override { return running_; }

 private:
  // QTimer treats 0 as "as often as possible"; ours never ticks then, yet counts as running.
  void sync() {
    if (running_ && interval_ > 0) {
      timer_.setInterval(interval_);
      timer_.start();
    }
  }

  QTimer timer_;
  bool running_ = false;
  int interval_ = 1000;
};

}  // namespace

QtClock::QtClock() {
  elapsed_.start();
}

std::unique_ptr<Timer> QtClock::createTimer() {
  return std::make_unique<QtTimer>();
}

}  // namespace platform
