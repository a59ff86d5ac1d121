/*
 * Checks delayed actions at three levels: the handle that calls one off, a scheduler whose clock
 * moves when a test advances it, and a scheduler that arms timers on an executor. A delay counts
 * from the moment of scheduling, and cancelling the returned handle takes the pending action away.
 * The actions append labels, mostly with the clock reading at which they ran, to a vector, so one
 * comparison covers order and time together. Time is moved by hand throughout, so no result
 * depends on how fast the test runs.
 */
#include <VossaAppCore/WidgetScheduler.h>

#include <Foundation/ManualExecutor.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

TEST(ScheduledWait, CancelRunsItsActionOnceAndLaterCallsDoNothing) {
  int calls = 0;
  ScheduledWait wait([&] { ++calls; });
  EXPECT_FALSE(wait.isCancelled());
  wait.cancel();
  wait.cancel();
  EXPECT_TRUE(wait.isCancelled());
  EXPECT_EQ(calls, 1);

  ScheduledWait plain;  // without an action
  plain.cancel();
  EXPECT_TRUE(plain.isCancelled());
}

TEST(ManualWidgetScheduler, RunsDueActionsInTimeThenSchedulingOrder) {
  ManualWidgetScheduler scheduler;
  std::vector<std::string> ran;
  // The returned action outlives the call to record, so it keeps its own copy of name; ran and
  // scheduler belong to the test and are held by reference. The reading is cut to whole seconds,
  // giving labels such as "b@3".
  auto record = [&](std::string name) { return [&, name] { ran.push_back(name + "@" + std::to_string(int(scheduler.elapsed()))); }; };
  scheduler.schedule(3, record("b"));
  scheduler.schedule(1, record("a"));
  scheduler.schedule(3, record("c"));
  auto cancelled = scheduler.schedule(2, record("never"));
  scheduler.schedule(9, record("later"));
  EXPECT_EQ(scheduler.pendingCount(), 5u);

  cancelled->cancel();
  EXPECT_EQ(scheduler.pendingCount(), 4u);
  // The clock stops at each due time on the way to 4: "a" reads 1, "b" and "c" read 3 and keep
  // their scheduling order. Only "later", due at 9, is left.
  scheduler.advance(4);
  EXPECT_EQ(ran, (std::vector<std::string>{"a@1", "b@3", "c@3"}));
  EXPECT_EQ(scheduler.elapsed(), 4);
  EXPECT_EQ(scheduler.pendingCount(), 1u);
  cancelled->cancel();  // a second cancel changes nothing
  EXPECT_EQ(scheduler.pendingCount(), 1u);

  scheduler.advance(0);
  EXPECT_EQ(ran.size(), 3u);
  // 4 + 5 is exactly 9, so an action due at the very end of an advance still runs in it.
  scheduler.advance(5);
  EXPECT_EQ(ran.back(), "later@9");
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(ManualWidgetScheduler, ActionsScheduledByActionsRunInTheSameAdvanceWhenDue) {
  ManualWidgetScheduler scheduler;
  std::vector<std::string> ran;
  scheduler.schedule(1, [&] {
    ran.push_back("first@" + std::to_string(int(scheduler.elapsed())));
    // These delays count from 1, when the outer action runs, not from the 5 being advanced to:
    // "chained" falls due at 3, "now" at 1 and "beyond" at 11, which leaves it pending.
    scheduler.schedule(2, [&] { ran.push_back("chained@" + std::to_string(int(scheduler.elapsed()))); });
    scheduler.schedule(0, [&] { ran.push_back("now@" + std::to_string(int(scheduler.elapsed()))); });
    scheduler.schedule(10, [&] { ran.push_back("beyond"); });
  });
  // An action may also call off another one that is due in the same advance.
  std::shared_ptr<ScheduledWait> victim;
  // victim is still null here and is captured by reference, so the action sees the handle assigned
  // on the next line. It runs at 2, half a second before the victim would.
  scheduler.schedule(2, [&] { victim->cancel(); });
  victim = scheduler.schedule(2.5, [&] { ran.push_back("victim"); });

  scheduler.advance(5);
  EXPECT_EQ(ran, (std::vector<std::string>{"first@1", "now@1", "chained@3"}));
  EXPECT_EQ(scheduler.elapsed(), 5);
  EXPECT_EQ(scheduler.pendingCount(), 1u);
}

TEST(TaskWidgetScheduler, RunsOnAnExactOneShotTimerThatCancellingStops) {
  ManualExecutor executor(100);
  std::vector<std::string> ran;
  {
    TaskWidgetScheduler scheduler(executor);
    auto settle = scheduler.schedule(0.5, [&] { ran.push_back("settle@" + std::to_string(executor.now())); });
    auto gap = scheduler.schedule(5, [&] { ran.push_back("gap"); });
    scheduler.schedule(2, [&] { ran.push_back("dropped wait still runs"); });  // the wait is not kept
    ASSERT_EQ(executor.armedTimers().size(), 3u);
    for (const auto& timer : executor.armedTimers()) {
      EXPECT_EQ(timer.tolerance, 0);
      EXPECT_EQ(timer.interval, 0);
    }

    gap->cancel();
    EXPECT_EQ(executor.armedTimers().size(), 2u);
    // From 100 to 110: "settle" runs at 100.5 and the action with the dropped wait at 102. The
    // cancelled one would have come at 105.
    executor.advance(10);
    EXPECT_EQ(ran, (std::vector<std::string>{"settle@" + std::to_string(100.5), "dropped wait still runs"}));
    settle->cancel();  // after it ran: nothing happens

    // An action may schedule the next one.
    scheduler.schedule(1, [&] { scheduler.schedule(1, [&] { ran.push_back("second"); }); });
    executor.advance(2);
    EXPECT_EQ(ran.back(), "second");

    scheduler.schedule(1, [&] { ran.push_back("outlived"); });
  }
  // The scheduler is gone with its owner: what it still held never runs.
  EXPECT_TRUE(executor.armedTimers().empty());
  // Five seconds would be ample for the one-second delay, so the last entry can only stay "second"
  // if the timer went with the scheduler.
  executor.advance(5);
  EXPECT_NE(ran.back(), "outlived");
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
