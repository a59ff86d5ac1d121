#pragma once
// Waiting on Qt's event loop, the way <support/RunUntil.h> waits beside an executor: turns the
// loop until a condition holds, giving up only after a generous stretch of real time. Header only,
// for tests that link Qt.

#include <support/RunUntil.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <thread>

namespace vossa::testsupport {

// Processes Qt's events until `done` holds or `seconds` have passed, resting 5 ms whenever none are
// left; gives `done()`. With a `done` that never holds, it lets events settle for `seconds`.
inline bool runEventsUntil(const std::function<bool()>& done, double seconds = patientSeconds) {
  return eventually(done, seconds, [] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
}

}  // namespace vossa::testsupport
