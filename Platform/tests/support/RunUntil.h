#pragma once
// Waiting for real components (a bus, a process) in tests on ManualExecutor: runs the executor
// until a condition holds, waiting generously in real time, never bounding how long it takes.

#include <Foundation/ManualExecutor.h>
#include <Foundation/PollExecutor.h>

#include <chrono>
#include <functional>

namespace vossa::testsupport {

// Runs `executor` until `done` holds or 20 s have passed; gives `done()`. The wait is counted in
// time, not in turns: a turn ends early whenever work arrives.
inline bool runUntil(ManualExecutor& executor, const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < giveUp) executor.waitAndRun(0.1);
  return done();
}

// Runs a real event loop until `done` holds or `seconds` have passed (generous by default: the
// machine may be busy); gives `done()`. With a `done` that never holds, it lets events settle.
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
