#pragma once
// Waiting for real components (a bus, a process) in tests on ManualExecutor: runs the executor
// until a condition holds, waiting generously in real time, never bounding how long it takes.

#include <Foundation/ManualExecutor.h>

#include <functional>

namespace vossa::testsupport {

// Runs `executor` until `done` holds or about 20 s have passed; gives `done()`.
inline bool runUntil(ManualExecutor& executor, const std::function<bool()>& done) {
  for (int i = 0; i < 200 && !done(); ++i) executor.waitAndRun(0.1);
  return done();
}

}  // namespace vossa::testsupport
