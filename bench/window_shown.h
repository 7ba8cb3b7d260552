// What the window benchmarks share: the moment a window is first painted, the monotonic clock
// the bench script reads too, and the resident memory of this process.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>

namespace bench {

// CLOCK_MONOTONIC in nanoseconds, the clock of Python's time.monotonic_ns(), so that the bench
// script can subtract the moment it started the process.
inline long long monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// Calls done once, after the first paint of the window has been drawn and handed to the
// display: the paint is delivered inside the repaint that ends with the flush, so done waits
// for the next turn of the event loop.
class FirstPaint final : public QObject {
 public:
  FirstPaint(QWidget& window, std::function<void()> done) : done_(std::move(done)) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && done_) {
      watched->removeEventFilter(this);
      QMetaObject::invokeMethod(this, std::exchange(done_, nullptr), Qt::QueuedConnection);
    }
    return false;
  }

 private:
  std::function<void()> done_;
};

struct Resident {
  long long rssKb = 0;   // VmRSS: resident now
  long long peakKb = 0;  // VmHWM: the most ever resident
};

inline Resident residentMemory() {
  Resident resident;
  std::ifstream status("/proc/self/status");
  std::string key;
  long long value = 0;
  while (status >> key) {
    if (key == "VmRSS:" && status >> value) resident.rssKb = value;
    if (key == "VmHWM:" && status >> value) resident.peakKb = value;
  }
  return resident;
}

}  // namespace bench
