#include <Foundation/PollExecutor.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace vossa;

// These tests run the real loop on real time. They assert only whether something fired; a
// watchdog timer stops the loop after a generous time so a lost event fails instead of hanging.
class PollExecutorTests : public ::testing::Test {
 protected:
  PollExecutor executor;
  bool timedOut = false;

  // Runs the loop until a callback stops it or `seconds` pass.
  void runFor(double seconds) {
    TimerHandle watchdog = executor.oneShot(seconds, 0, [this] {
      timedOut = true;
      executor.stop();
    });
    executor.run();
  }
};

TEST_F(PollExecutorTests, OneShotTimerFiresOnceAndRepeatingTimerRepeats) {
  int oneShot = 0, repeats = 0;
  TimerHandle timer = executor.oneShot(0.2, 0.01, [&] { ++oneShot; });
  TimerHandle tick = executor.repeating(0.05, 0, [&] { ++repeats; });
  TimerHandle cancelled = executor.oneShot(0.1, 0, [&] { ADD_FAILURE() << "a cancelled timer fired"; });
  cancelled.cancel();
  TimerHandle stopper = executor.oneShot(0.6, 0.05, [&] { executor.stop(); });
  runFor(10);
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(oneShot, 1);
  EXPECT_GE(repeats, 2);
  EXPECT_FALSE(timer.isActive());
}

TEST_F(PollExecutorTests, TimerArmedByATimerCallbackFires) {
  TimerHandle second;
  bool fired = false;
  TimerHandle first = executor.oneShot(0.01, 0, [&] {
    second = executor.oneShot(0, 0, [&] {
      fired = true;
      executor.stop();
    });
  });
  runFor(10);
  EXPECT_TRUE(fired);
}

TEST_F(PollExecutorTests, SigtermSentToTheProcessReachesItsWatch) {
  int received = 0;
  WatchHandle watch = executor.watchSignal(SIGTERM, [&] {
    ++received;
    executor.stop();
  });
  ASSERT_TRUE(watch.isActive());
  ASSERT_EQ(kill(getpid(), SIGTERM), 0);
  runFor(10);
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(received, 1);
}

TEST_F(PollExecutorTests, ExitOfAChildReachesItsProcessWatch) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    usleep(50 * 1000);
    _exit(3);
  }
  bool exited = false;
  WatchHandle watch = executor.watchProcessExit(child, [&] {
    exited = true;
    executor.stop();
  });
  ASSERT_TRUE(watch.isActive());
  runFor(10);
  EXPECT_TRUE(exited);
  EXPECT_FALSE(watch.isActive());  // a process watch ends with its one call
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

TEST_F(PollExecutorTests, WatchOfAProcessAlreadyGoneReportsItsExit) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);  // reaped: the identifier is free now
  bool exited = false;
  WatchHandle watch = executor.watchProcessExit(child, [&] {
    exited = true;
    executor.stop();
  });
  runFor(10);
  EXPECT_TRUE(exited);
}

TEST_F(PollExecutorTests, ReadableDescriptorReachesItsWatchUntilTheWatchEnds) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::vector<char> got;
  WatchHandle watch;
  watch = executor.watchReadable(fds[0], [&] {
    char c;
    if (read(fds[0], &c, 1) == 1) got.push_back(c);
    if (got.size() == 2) {
      watch.cancel();  // ends its own watch from inside the callback
      executor.stop();
    }
  });
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    [[maybe_unused]] auto a = write(fds[1], "a", 1);
    [[maybe_unused]] auto b = write(fds[1], "b", 1);
  });
  runFor(10);
  writer.join();
  EXPECT_EQ(got, (std::vector<char>{'a', 'b'}));
  EXPECT_FALSE(watch.isActive());
  close(fds[0]);
  close(fds[1]);
}

// A socket whose peer leaves: a writable watch is called while there is room, a hang-up watch only
// once the peer has gone, and neither for data that arrives.
TEST_F(PollExecutorTests, WritableAndHangUpWatchesAnswerOnlyWhatTheyAskFor) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
  int writable = 0;
  WatchHandle watch = executor.watchWritable(pair[0], [&] {
    ++writable;
    watch.cancel();
    // Nothing to write any more: wait for the peer to go instead.
    watch = executor.watchHangUp(pair[0], [&] { executor.stop(); });
    [[maybe_unused]] auto sent = write(pair[1], "x", 1);  // data for pair[0]: no hang-up watch call
    TimerHandle leave = executor.oneShot(0.05, 0, [&] { close(pair[1]); });
    leave.detach();
  });
  runFor(10);
  EXPECT_FALSE(timedOut) << "the hang-up was not reported";
  EXPECT_EQ(writable, 1);
  close(pair[0]);
}

TEST_F(PollExecutorTests, PostsFromOtherThreadsRunOnTheLoopAndStopEndsIt) {
  std::atomic<int> ran{0};
  bool allOnMain = true;
  LifetimeToken token;
  auto gone = std::make_unique<LifetimeToken>();
  bool lateCallRan = false;
  executor.post(*gone, [&] { lateCallRan = true; });
  gone.reset();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 25; ++i)
        executor.post(token, [&] {
          allOnMain = allOnMain && executor.isMainThread();
          if (++ran == 100) executor.stop();
        });
    });
  }
  runFor(10);
  for (auto& t : threads) t.join();
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(ran.load(), 100);
  EXPECT_TRUE(allOnMain);
  EXPECT_FALSE(lateCallRan);
}

TEST_F(PollExecutorTests, StopFromAnotherThreadEndsTheLoopAndWorkLeftRunsNextTime) {
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    executor.stop();
  });
  runFor(10);
  stopper.join();
  EXPECT_FALSE(timedOut);

  // A stop asked for while the loop is idle ends the next run at once; posted work then waits
  // for the run after it.
  bool ran = false;
  executor.post([&] { ran = true; });
  executor.stop();
  executor.run();
  EXPECT_FALSE(ran);
  executor.post([&] { executor.stop(); });
  runFor(10);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(timedOut);
}

TEST_F(PollExecutorTests, NowCountsForward) {
  TimeInterval a = executor.now();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_GT(executor.now(), a);
}
