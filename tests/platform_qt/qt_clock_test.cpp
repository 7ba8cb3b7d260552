#include "platform/qt/qt_clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "event_loop.h"

namespace platform {
namespace {

TEST(QtClock, ticks_repeatedly_until_stopped) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  QtClock clock;
  auto timer = clock.createTimer();
  int ticks = 0;
  timer->setInterval(5);
  timer->setTickHandler([&] {
    if (++ticks == 3) timer->stop();
  });
  timer->start();
  ASSERT_TRUE(runUntil([&] { return !timer->isRunning(); }, 5000));
  EXPECT_EQ(ticks, 3);
  EXPECT_GE(clock.nowMs(), 15);
}

TEST(QtClock, interval_zero_counts_as_running_but_never_ticks) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  QtClock clock;
  auto zero = clock.createTimer();
  auto probe = clock.createTimer();
  int zeroTicks = 0;
  bool probed = false;
  zero->setInterval(0);
  zero->setTickHandler([&] { ++zeroTicks; });
  probe->setInterval(30);
  probe->setTickHandler([&] { probed = true; });
  zero->start();
  probe->start();
  ASSERT_TRUE(runUntil([&] { return probed; }, 5000));
  EXPECT_TRUE(zero->isRunning());
  EXPECT_EQ(zeroTicks, 0);
}

}  // namespace
}  // namespace platform
