#pragma once
// The one way tests wait for what real threads, processes, buses and displays do: ask a
// condition until it holds, turning the test's own loop in between, and give up only after a
// generous stretch of real time (the machine may be busy), never bounding how long it takes.
//
//   EXPECT_TRUE(testsupport::eventually([&] { return fileExists(path); }));      // a real process
//   EXPECT_TRUE(testsupport::runUntil(executor, [&] { return reply.has_value(); }));  // beside an executor
//
// The wait is counted in time, not in turns: a turn ends early whenever work arrives. Qt's event
// loop has its own in <support/QtRunUntil.h>.

#include <Foundation/ManualExecutor.h>
#include <Foundation/PollExecutor.h>

#include <chrono>
#include <functional>
#include <thread>

namespace vossa::testsupport {

// How long a test waits by default before it gives up on a condition.
inline constexpr double patientSeconds = 20;

// Asks `done` until it holds or `seconds` of real time have passed, running `between` after each
// ask that fails (by default a pause of 10 ms); gives `done()`.
inline bool eventually(const std::function<bool()>& done, double seconds = patientSeconds,
                       const std::function<void()>& between = {}) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= giveUp) return done();
    if (between) {
      between();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return true;
}

// Runs `executor` until `done` holds: posts from other threads and readable descriptors run as
// they come, at the executor's current virtual time.
inline bool runUntil(ManualExecutor& executor, const std::function<bool()>& done, double seconds = patientSeconds) {
  return eventually(done, seconds, [&] { executor.waitAndRun(0.1); });
}

// Runs a real event loop until `done` holds (generous by default: the machine may be busy); gives
// `done()`. With a `done` that never holds, it lets events settle for `seconds`.
inline bool runUntil(PollExecutor& loop, const std::function<bool()>& done, double seconds = 30) {
  if (done()) return true;
  auto check = loop.repeating(0.02, 0, [&] {
    if (done()) loop.stop();
  });
  auto limit = loop.oneShot(seconds, 0, [&] { loop.stop(); });
  loop.run();
  return done();
}

}  // namespace vossa::testsupport
