/*
 * Runs QtExecutor on a real Qt event loop and checks its posted calls, timers and descriptor
 * watches, including how they end. Callbacks wait until the loop turns, so a test arms them first,
 * then calls runUntil, then compares. The handles own what they stand for: cancelling, dropping
 * the handle or destroying the executor ends it, while detach() lets a timer go on alone. To show
 * that something does not run, a test lets a marker timer or a fixed wait pass beyond the moment
 * it would have been due.
 */
#include <Platform/QtExecutor.h>

#include <support/QtRunUntil.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using vossa::LifetimeToken;
using vossa::TimerHandle;
using vossa::platform::QtExecutor;

namespace {
namespace VOSSA_FILE {

// Runs the event loop until `done` holds, giving up after a generous safety limit.
bool runUntil(const std::function<bool()>& done, int limitMs = 5000) {
  // Milliseconds to seconds as a double: 50 becomes 0.05, where an integer division would give 0.
  return vossa::testsupport::runEventsUntil(done, limitMs / 1000.0);
}


TEST(QtExecutorTests, PostedCallsRunInOrderOnTheMainThread) {
  QtExecutor executor;
  std::vector<std::string> calls;
  executor.post([&] { calls.push_back("a"); });
  executor.post([&] { calls.push_back("b"); });
  EXPECT_TRUE(calls.empty());  // never inline

  std::atomic<bool> ranOnMain{false};
  std::thread worker([&] {
    EXPECT_FALSE(executor.isMainThread());
    executor.post([&] {
      ranOnMain = executor.isMainThread();
      calls.push_back("from worker");
    });
  });
  // Joined before the loop first turns, so the worker's call is certainly queued behind "a" and
  // "b" and the order is fixed.
  worker.join();
  ASSERT_TRUE(runUntil([&] { return calls.size() == 3; }));
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "from worker"}));
  EXPECT_TRUE(ranOnMain);
}

TEST(QtExecutorTests, CallsToAGoneReceiverAreDropped) {
  QtExecutor executor;
  int kept = 0, dropped = 0;
  LifetimeToken alive;
  {
    LifetimeToken gone;
    // The token dies at the end of this block, before the loop has had a chance to run the call.
    executor.post(gone, [&] { ++dropped; });
  }
  // Posted after the call to the gone receiver, so once this one has run, the other's turn has
  // passed.
  executor.post(alive, [&] { ++kept; });
  ASSERT_TRUE(runUntil([&] { return kept == 1; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(dropped, 0);
}

TEST(QtExecutorTests, OneShotTimersFireOnceInDueOrderAndNotEarly) {
  QtExecutor executor;
  std::vector<std::string> fired;
  const double start = executor.now();
  double firstAt = 0;
  // Armed first but due last: the due time has to decide, not the order of arming.
  TimerHandle later = executor.oneShot(0.05, 0, [&] { fired.push_back("later"); });
  TimerHandle first = executor.oneShot(0.02, 0, [&] {
    firstAt = executor.now();
    fired.push_back("first");
  });
  // Equal due times fire in arming order.
  TimerHandle sameA = executor.oneShot(std::numeric_limits<double>::quiet_NaN(), 0, [&] { fired.push_back("soonA"); });
  // A delay that is not a number and a negative one both count as due at once, so these two tie
  // and run before the 0.02 s timer.
  TimerHandle sameB = executor.oneShot(-5, 0, [&] { fired.push_back("soonB"); });
  EXPECT_TRUE(first.isActive());
  ASSERT_TRUE(runUntil([&] { return fired.size() == 4; }));
  EXPECT_EQ(fired[2], "first");
  EXPECT_EQ(fired[3], "later");
  EXPECT_EQ(fired[0], "soonA");
  EXPECT_EQ(fired[1], "soonB");
  // `start` was read before the timer was armed, so a timer that keeps its full delay cannot come
  // in below 0.02.
  EXPECT_GE(firstAt - start, 0.02);
  EXPECT_FALSE(first.isActive());
  QCoreApplication::processEvents();
  EXPECT_EQ(fired.size(), 4u);
}

TEST(QtExecutorTests, CancelledTimersNeverFire) {
  QtExecutor executor;
  int cancelledFired = 0, detachedFired = 0, marker = 0;
  {
    TimerHandle dropped = executor.oneShot(0.01, 0, [&] { ++cancelledFired; });
  }
  TimerHandle cancelled = executor.oneShot(0.01, 0, [&] { ++cancelledFired; });
  cancelled.cancel();
  EXPECT_FALSE(cancelled.isActive());
  // Without detach() the temporary handle would cancel the timer at the end of this statement.
  executor.oneShot(0.01, 0, [&] { ++detachedFired; }).detach();
  // Due after the 0.01 s timers, so when the marker fires, any of them still armed would have
  // fired already.
  TimerHandle end = executor.oneShot(0.03, 0, [&] { ++marker; });
  ASSERT_TRUE(runUntil([&] { return marker == 1; }));
  EXPECT_EQ(cancelledFired, 0);
  EXPECT_EQ(detachedFired, 1);
}

TEST(QtExecutorTests, RepeatingTimersRunUntilCancelledFromTheirOwnCallback) {
  QtExecutor executor;
  int ticks = 0;
  // Declared apart from its assignment because the callback refers to it; it is assigned before
  // the loop can run the first tick.
  TimerHandle handle;
  handle = executor.repeating(0.005, 0, [&] {
    if (++ticks == 3) handle.cancel();
  });
  ASSERT_TRUE(runUntil([&] { return ticks == 3; }));
  EXPECT_FALSE(handle.isActive());
  int marker = 0;
  // 0.03 s is six intervals of 0.005 s, room enough for a timer that was not really cancelled to
  // tick again.
  TimerHandle end = executor.oneShot(0.03, 0, [&] { ++marker; });
  ASSERT_TRUE(runUntil([&] { return marker == 1; }));
  EXPECT_EQ(ticks, 3);
}

TEST(QtExecutorTests, TimersArmedByACallbackAndTheDestroyedExecutor) {
  int inner = 0;
  // An optional, so that the test can destroy the executor while timers and calls are pending.
  std::optional<QtExecutor> executor;
  executor.emplace();
  TimerHandle nested;
  // The inner handle is stored outside the callback; a local one would cancel its timer as the
  // callback returned.
  TimerHandle outer = executor->oneShot(0, 0, [&] { nested = executor->oneShot(0, 0, [&] { ++inner; }); });
  ASSERT_TRUE(runUntil([&] { return inner == 1; }));

  // After a wake the program fires what fell due at once, without waiting for Qt's timer.
  int due = 0;
  TimerHandle dueNow = executor->oneShot(0, 0, [&] { ++due; });
  // Runs the callback inside this call, so the result can be checked without turning the loop.
  executor->fireDueTimers();
  EXPECT_EQ(due, 1);

  int afterDestruction = 0;
  TimerHandle orphan = executor->oneShot(0.01, 0, [&] { ++afterDestruction; });
  executor->post([&] { ++afterDestruction; });
  // An object kept alive only by its own timer's task goes with the executor.
  struct SelfHeld {
    TimerHandle timer;
  };
  auto held = std::make_shared<SelfHeld>();
  // The object holds the timer and the timer's task holds the object. With the reset below, the
  // task is the only owner left, so only discarding the task can free it.
  held->timer = executor->repeating(60, 0, [held] {});
  std::weak_ptr<SelfHeld> selfHeld = held;
  held.reset();
  executor.reset();
  EXPECT_TRUE(selfHeld.expired());
  EXPECT_FALSE(orphan.isActive());
  orphan.cancel();  // safe without the executor
  QTimer::singleShot(30, [] {});
  // The condition never holds, so this runs the loop for the full 50 ms, well past the orphan's 10
  // ms.
  runUntil([] { return false; }, 50);
  EXPECT_EQ(afterDestruction, 0);
}

TEST(QtExecutorTests, ReadableDescriptorsRunTheirWatchUntilItEnds) {
  QtExecutor executor;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string got;
  vossa::WatchHandle watch;
  watch = executor.watchReadable(fds[0], [&] {
    char c;
    // Takes one byte per call. Both bytes are in the pipe by then, so the watch must be called
    // again for data that was already waiting.
    if (read(fds[0], &c, 1) == 1) got += c;
    if (got.size() == 2) watch.cancel();  // ends its own watch from inside the call
  });
  std::thread writer([&] {
    [[maybe_unused]] auto a = write(fds[1], "a", 1);
    [[maybe_unused]] auto b = write(fds[1], "b", 1);
  });
  writer.join();
  ASSERT_TRUE(runUntil([&] { return got.size() == 2; }));
  EXPECT_FALSE(watch.isActive());

  // Ended watches, by their own call or by a dropped handle, are never called again.
  int dropped = 0;
  {
    vossa::WatchHandle gone = executor.watchReadable(fds[0], [&] { ++dropped; });
  }
  // Nobody reads this byte, so the descriptor stays readable to the end of the test and any watch
  // still alive would be called.
  [[maybe_unused]] auto c = write(fds[1], "c", 1);
  int marker = 0;
  TimerHandle end = executor.oneShot(0.05, 0, [&] { ++marker; });
  ASSERT_TRUE(runUntil([&] { return marker == 1; }));
  EXPECT_EQ(got, "ab");
  EXPECT_EQ(dropped, 0);

  // A watch that outlives its executor is harmless.
  std::optional<QtExecutor> shortLived;
  shortLived.emplace();
  vossa::WatchHandle orphan = shortLived->watchReadable(fds[0], [&] { ++dropped; });
  shortLived.reset();
  EXPECT_FALSE(orphan.isActive());
  runUntil([] { return false; }, 30);
  EXPECT_EQ(dropped, 0);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace VOSSA_FILE
}  // namespace
