#include <Foundation/ManualExecutor.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace vossa;

namespace {
namespace VOSSA_FILE {

// Records "name@time" for every firing.
struct FiringLog {
  ManualExecutor& executor;
  std::vector<std::string> entries;
  MainExecutor::Task note(std::string name) {
    return [this, name = std::move(name)] {
      char at[32];
      std::snprintf(at, sizeof at, "@%g", executor.now());
      entries.push_back(name + at);
    };
  }
};


TEST(ManualExecutorTests, OneShotAndRepeatingTimersFireInDueOrder) {
  ManualExecutor executor(100);
  FiringLog log{executor};
  TimerHandle late = executor.oneShot(5, 0.5, log.note("late"));
  TimerHandle early = executor.oneShot(1.5, 0, log.note("early"));
  TimerHandle tick = executor.repeating(2, 0.2, log.note("tick"));
  EXPECT_EQ(executor.advance(7), 5);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"early@101.5", "tick@102", "tick@104", "late@105", "tick@106"}));
  EXPECT_EQ(executor.now(), 107);
  EXPECT_FALSE(early.isActive());
  EXPECT_TRUE(tick.isActive());
  ASSERT_EQ(executor.armedTimers().size(), 1u);
  EXPECT_EQ(executor.armedTimers()[0].due, 108);
  EXPECT_EQ(executor.armedTimers()[0].tolerance, 0.2);
}

TEST(ManualExecutorTests, EqualDueTimesFireInArmingOrder) {
  ManualExecutor executor;
  FiringLog log{executor};
  std::vector<TimerHandle> timers;
  timers.push_back(executor.oneShot(3, 0, log.note("c")));
  timers.push_back(executor.repeating(1.5, 0, log.note("r")));
  timers.push_back(executor.oneShot(3, 0, log.note("a")));
  timers.push_back(executor.oneShot(3, 1, log.note("b")));
  executor.advanceTo(3);
  // The repeating timer was re-armed for 3 at 1.5, after the one-shots were armed.
  EXPECT_EQ(log.entries, (std::vector<std::string>{"r@1.5", "c@3", "a@3", "b@3", "r@3"}));
}

TEST(ManualExecutorTests, TimersArmedByACallbackRunInTheSameAdvance) {
  ManualExecutor executor;
  FiringLog log{executor};
  TimerHandle chained, beyond, immediate;
  TimerHandle first = executor.oneShot(1, 0, [&] {
    log.note("first")();
    chained = executor.oneShot(2, 0, log.note("chained"));    // due at 3, within the advance
    beyond = executor.oneShot(10, 0, log.note("beyond"));     // due at 11, after it
    immediate = executor.oneShot(0, 0, log.note("immediate"));  // due at once
  });
  executor.advance(5);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"first@1", "immediate@1", "chained@3"}));
  EXPECT_TRUE(beyond.isActive());
  executor.advance(6);
  EXPECT_EQ(log.entries.back(), "beyond@11");
}

TEST(ManualExecutorTests, CancelledTimersNeverFire) {
  ManualExecutor executor;
  int fired = 0;
  auto count = [&] { ++fired; };

  TimerHandle explicitCancel = executor.oneShot(1, 0, count);
  explicitCancel.cancel();
  EXPECT_FALSE(explicitCancel.isActive());

  { TimerHandle dropped = executor.repeating(1, 0, count); }  // destroyed: cancelled

  TimerHandle replaced = executor.oneShot(1, 0, count);
  replaced = executor.oneShot(50, 0, count);  // assignment cancels the old timer

  // A timer cancelled by an earlier callback due at the same moment does not fire.
  TimerHandle victim;
  TimerHandle killer = executor.oneShot(2, 0, [&] { victim.cancel(); });
  victim = executor.oneShot(2, 0, count);

  // A repeating timer that cancels itself from its own callback.
  TimerHandle selfCancelling;
  int selfFired = 0;
  selfCancelling = executor.repeating(1, 0, [&] {
    ++selfFired;
    selfCancelling.cancel();
  });

  executor.advance(10);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(selfFired, 1);
  EXPECT_EQ(executor.armedTimers().size(), 1u);  // only `replaced`
}

TEST(ManualExecutorTests, HandleOutlivingTheExecutorIsHarmless) {
  TimerHandle handle;
  {
    ManualExecutor executor;
    handle = executor.repeating(1, 0, [] {});
  }
  EXPECT_FALSE(handle.isActive());
  handle.cancel();
}

// An object kept alive by its own timer (the timer's task holds it, it holds the handle) is freed
// with the executor, which will never fire the timer again.
struct SelfHeld {
  TimerHandle timer;
};

TEST(ManualExecutorTests, TasksGoWithTheExecutor) {
  std::weak_ptr<SelfHeld> repeatingOwner;
  std::weak_ptr<SelfHeld> oneShotOwner;
  {
    ManualExecutor executor;
    auto held = std::make_shared<SelfHeld>();
    held->timer = executor.repeating(1, 0, [held] {});
    repeatingOwner = held;
    held = std::make_shared<SelfHeld>();
    held->timer = executor.oneShot(5, 0, [held] {});
    oneShotOwner = held;
    executor.advance(2);
    EXPECT_FALSE(repeatingOwner.expired());
  }
  EXPECT_TRUE(repeatingOwner.expired());
  EXPECT_TRUE(oneShotOwner.expired());
}

TEST(ManualExecutorTests, PostedCallsRunInOrderAndDeadReceiversAreDropped) {
  ManualExecutor executor;
  std::vector<std::string> calls;
  auto receiver = std::make_unique<LifetimeToken>();
  executor.post([&] { calls.push_back("plain"); });
  executor.post(*receiver, [&] { calls.push_back("alive"); });
  executor.runUntilIdle();

  executor.post(*receiver, [&] { calls.push_back("late"); });
  receiver.reset();  // the receiver goes away before the call runs
  executor.post([&] { calls.push_back("after"); });
  executor.runUntilIdle();
  EXPECT_EQ(calls, (std::vector<std::string>{"plain", "alive", "after"}));
}

// A guarded callback runs with its arguments while its owner lives; once the token ends (early or
// with its owner) it does nothing and gives a value-initialised result.
TEST(LifetimeGuardTests, AGuardedCallRunsOnlyWhileItsOwnerLives) {
  std::vector<int> seen;
  auto owner = std::make_unique<LifetimeToken>();
  auto note = guarded(*owner, [&](int value) { seen.push_back(value); });
  auto answer = guarded(*owner, [](int value) { return std::string(static_cast<std::size_t>(value), 'x'); });
  note(1);
  EXPECT_EQ(answer(2), "xx");

  LifetimeToken ended;
  auto early = guarded(ended, [&] {
    seen.push_back(9);
    return true;
  });
  ended.end();
  EXPECT_FALSE(early());

  owner.reset();
  note(3);
  EXPECT_EQ(answer(4), "");
  EXPECT_EQ(seen, std::vector<int>{1});
}

TEST(ManualExecutorTests, PostsFromOtherThreadsRunOnTheMainThread) {
  ManualExecutor executor;
  int ran = 0;
  bool onMain = false;
  std::thread worker([&] { executor.post([&] { ++ran; onMain = executor.isMainThread(); }); });
  worker.join();
  EXPECT_EQ(executor.pendingPosts(), 1u);
  executor.runUntilIdle();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(onMain);
}


// Both ends of a pipe, closed at the end of the test.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }
  int readEnd() const { return fds[0]; }
  void put(char c) { EXPECT_EQ(write(fds[1], &c, 1), 1); }
  char take() {
    char c = 0;
    EXPECT_EQ(read(fds[0], &c, 1), 1);
    return c;
  }
};


TEST(ManualExecutorTests, ReadableWatchesRunOnEveryKindOfRun) {
  ManualExecutor executor;
  Pipe pipe;
  std::string got;
  WatchHandle watch = executor.watchReadable(pipe.readEnd(), [&] { got += pipe.take(); });
  EXPECT_EQ(executor.runUntilIdle(), 0);  // nothing to read yet
  EXPECT_EQ(executor.waitAndRun(0), 0);

  pipe.put('a');
  EXPECT_EQ(executor.runUntilIdle(), 1);
  pipe.put('b');
  EXPECT_EQ(executor.advance(5), 1);
  // A writer on another thread wakes a waiting executor.
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pipe.put('c');
  });
  EXPECT_EQ(executor.waitAndRun(30), 1);
  writer.join();
  EXPECT_EQ(got, "abc");
  EXPECT_TRUE(watch.isActive());
}

TEST(ManualExecutorTests, WaitAndRunWakesForAPostFromAnotherThreadAndRunsWhatIsDue) {
  ManualExecutor executor;
  std::vector<std::string> calls;
  // Posts that already ran leave nothing behind that would end a later wait early.
  executor.post([&] { calls.push_back("early"); });
  executor.runUntilIdle();
  TimerHandle due = executor.oneShot(0, 0, [&] { calls.push_back("due timer"); });
  TimerHandle later = executor.oneShot(1, 0, [&] { calls.push_back("later timer"); });
  EXPECT_EQ(executor.waitAndRun(5), 1);  // the due timer is ready: no waiting
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    executor.post([&] { calls.push_back("from worker"); });
  });
  EXPECT_EQ(executor.waitAndRun(5), 1);
  worker.join();
  EXPECT_EQ(calls, (std::vector<std::string>{"early", "due timer", "from worker"}));
  EXPECT_EQ(executor.now(), 0);  // real waiting never moves virtual time
}

TEST(ManualExecutorTests, AnEndedWatchIsNeverCalledAgain) {
  ManualExecutor executor;
  Pipe first, second;
  int firstCalls = 0, secondCalls = 0;
  WatchHandle secondWatch;
  // Both become readable in one round; the first ends the second before its turn.
  WatchHandle firstWatch = executor.watchReadable(first.readEnd(), [&] {
    first.take();
    ++firstCalls;
    secondWatch.cancel();
  });
  secondWatch = executor.watchReadable(second.readEnd(), [&] { ++secondCalls; });
  first.put('x');
  second.put('y');
  executor.runUntilIdle();
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(secondCalls, 0);
  EXPECT_FALSE(secondWatch.isActive());

  // A watch that ends itself from its own call; a dropped handle ends its watch too.
  WatchHandle self;
  int selfCalls = 0;
  self = executor.watchReadable(second.readEnd(), [&] {
    ++selfCalls;
    self.cancel();
  });
  firstWatch = WatchHandle();
  first.put('z');
  executor.runUntilIdle();
  executor.waitAndRun(0);
  EXPECT_EQ(selfCalls, 1);
  EXPECT_EQ(firstCalls, 1);

  // A handle that outlives its executor is harmless.
  WatchHandle orphan;
  {
    ManualExecutor gone;
    orphan = gone.watchReadable(first.readEnd(), [] {});
  }
  EXPECT_FALSE(orphan.isActive());
  orphan.cancel();
}

TEST(ManualExecutorTests, PostedCallsRunBeforeTheClockMovesOn) {
  ManualExecutor executor;
  FiringLog log{executor};
  TimerHandle timer = executor.oneShot(1, 0, [&] {
    log.note("timer")();
    executor.post(log.note("posted"));
  });
  TimerHandle later = executor.oneShot(2, 0, log.note("later"));
  executor.advance(3);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"timer@1", "posted@1", "later@2"}));
}

TEST(ManualExecutorTests, OddDelaysAreTamed) {
  ManualExecutor executor(10);
  int fired = 0;
  TimerHandle negative = executor.oneShot(-5, 0, [&] { ++fired; });
  TimerHandle nan = executor.oneShot(std::numeric_limits<double>::quiet_NaN(), -1, [&] { ++fired; });
  TimerHandle huge = executor.oneShot(std::numeric_limits<double>::infinity(), 0, [&] { ++fired; });
  executor.runUntilIdle();
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(executor.now(), 10);
  EXPECT_TRUE(huge.isActive());
  EXPECT_TRUE(std::isfinite(executor.armedTimers().at(0).due));
  executor.advance(-3);  // time never runs backwards
  EXPECT_EQ(executor.now(), 10);
}

TEST(ManualExecutorDeathTests, AssertMainThreadStopsOffThread) {
  ManualExecutor executor;
  executor.assertMainThread();
  EXPECT_DEATH(
      {
        std::thread t([&] { executor.assertMainThread(); });
        t.join();
      },
      "off the main thread");
}

TEST(ManualExecutorDeathTests, RepeatingTimerWithoutPositiveIntervalIsAProgrammingError) {
  ManualExecutor executor;
  EXPECT_DEATH({ auto t = executor.repeating(0, 0, [] {}); }, "positive interval");
}

}  // namespace VOSSA_FILE
}  // namespace
