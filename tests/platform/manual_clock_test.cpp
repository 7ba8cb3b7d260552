/*
 * Moves a ManualClock forward by hand and checks which timers tick, when and in what order. The
 * fixture's timers append name@time to one shared list, so a single comparison covers the order
 * and the time the clock showed during each tick. Within one advance the due times are worked
 * through in turn, with the clock standing at each of them.
 */
#include "platform/manual_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

struct Fixture : testing::Test {
  ManualClock clock;
  std::vector<std::string> fired;

  std::unique_ptr<Timer> timer(const std::string& name, int interval) {
    auto t = clock.createTimer();
    t->setInterval(interval);
    t->setTickHandler(
        [this, name] { fired.push_back(name + "@" + std::to_string(clock.nowMs())); });
    return t;
  }
};

TEST_F(Fixture, fires_each_timer_at_its_own_due_time_in_order) {
  auto slow = timer("slow", 300);
  auto fast = timer("fast", 200);
  slow->start();
  fast->start();
  clock.advance(650);
  // At 600 both are due, and slow goes first because it was started first. The clock still ends at
  // 650, past the last tick.
  EXPECT_EQ(fired,
            (std::vector<std::string>{"fast@200", "slow@300", "fast@400", "slow@600", "fast@600"}));
  EXPECT_EQ(clock.nowMs(), 650);
}

TEST_F(Fixture, ties_fire_in_start_order) {
  // Created in the reverse of the start order, so a tie settled by creation would give the other
  // result.
  auto second = timer("second", 100);
  auto first = timer("first", 100);
  first->start();
  second->start();
  clock.advance(100);
  EXPECT_EQ(fired, (std::vector<std::string>{"first@100", "second@100"}));
}

TEST_F(Fixture, timer_started_by_a_tick_fires_within_the_same_step) {
  auto follow = timer("follow", 50);
  auto lead = clock.createTimer();
  lead->setInterval(100);
  lead->setTickHandler([&] {
    lead->stop();
    follow->start();
  });
  lead->start();
  clock.advance(160);
  // follow starts while the clock stands at 100, not at the end of the step, and so is due at 150.
  EXPECT_EQ(fired, (std::vector<std::string>{"follow@150"}));
}

// Steps that pass no due time skip the timers; each change that brings a due time nearer is
// still seen by the next step.
TEST_F(Fixture, a_due_time_brought_nearer_after_quiet_steps_still_fires) {
  auto t = timer("t", 1000);
  t->start();
  clock.advance(10);
  t->setInterval(5);  // now due at 15
  clock.advance(10);
  auto late = timer("late", 30);
  clock.advance(10);
  late->start();  // due at 60
  t->stop();
  clock.advance(25);
  clock.advance(25);
  // The steps end at 10, 20, 30, 55 and 80. t ticks every 5 from 10 until it is stopped at 30;
  // late ticks at 60 and would be due next at 90.
  EXPECT_EQ(fired, (std::vector<std::string>{"t@15", "t@20", "t@25", "t@30", "late@60"}));
}

TEST_F(Fixture, start_keeps_a_running_countdown_and_restart_renews_it) {
  auto t = timer("t", 100);
  t->start();
  clock.advance(60);
  t->start();
  clock.advance(40);
  EXPECT_EQ(fired, (std::vector<std::string>{"t@100"}));
  clock.advance(60);
  // At 160 the countdown begins anew, so the tick due at 200 is dropped: nothing at 259, then one
  // at 260.
  t->restart();
  clock.advance(99);
  EXPECT_EQ(fired.size(), 1u);
  clock.advance(1);
  EXPECT_EQ(fired.back(), "t@260");
}

TEST_F(Fixture, interval_zero_never_ticks_and_a_stopped_timer_stays_quiet) {
  auto zero = timer("zero", 0);
  auto stopped = timer("stopped", 10);
  zero->start();
  stopped->start();
  stopped->stop();
  clock.advance(10'000);
  EXPECT_TRUE(fired.empty());
  EXPECT_TRUE(zero->isRunning());
}

TEST_F(Fixture, a_timer_destroyed_by_a_tick_is_not_fired_again) {
  auto victim = timer("victim", 100);
  auto killer = clock.createTimer();
  killer->setInterval(100);
  // Both timers are due at 100 and killer started first, so victim goes while its own tick is
  // still pending in that step. Later ticks of killer reset an empty pointer, which does nothing.
  killer->setTickHandler([&] { victim.reset(); });
  killer->start();
  victim->start();
  clock.advance(500);
  EXPECT_TRUE(fired.empty());
}

}  // namespace
}  // namespace platform
