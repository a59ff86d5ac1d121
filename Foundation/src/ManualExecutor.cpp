#include <Foundation/Fatal.h>
#include <Foundation/ManualExecutor.h>

#include "TimerQueue.h"

#include <cmath>

namespace vossa {

ManualExecutor::ManualExecutor(TimeInterval start)
    : owner_(std::this_thread::get_id()),
      now_(std::isfinite(start) ? start : 0),
      timers_(std::make_unique<timer_queue::TimerQueue>()) {}

ManualExecutor::~ManualExecutor() = default;

void ManualExecutor::post(Task task) {
  std::lock_guard lock(mutex_);
  posted_.push_back(std::move(task));
}

TimerHandle ManualExecutor::oneShot(TimeInterval delay, TimeInterval tolerance, Task task) {
  assertMainThread();
  return TimerHandle(timers_->arm(now_ + timer_queue::clampDelay(delay), 0, tolerance, std::move(task)));
}

TimerHandle ManualExecutor::repeating(TimeInterval interval, TimeInterval tolerance, Task task) {
  assertMainThread();
  if (!(interval > 0) || !std::isfinite(interval)) fatal("A repeating timer needs a positive interval");
  interval = timer_queue::clampDelay(interval);
  return TimerHandle(timers_->arm(now_ + interval, interval, tolerance, std::move(task)));
}

bool ManualExecutor::runPosted() {
  Task task;
  {
    std::lock_guard lock(mutex_);
    if (posted_.empty()) return false;
    task = std::move(posted_.front());
    posted_.pop_front();
  }
  task();
  return true;
}

int ManualExecutor::runUntilIdle() {
  return advanceTo(now_);
}

int ManualExecutor::advance(TimeInterval seconds) {
  if (!(seconds > 0)) return runUntilIdle();
  return advanceTo(now_ + seconds);
}

int ManualExecutor::advanceTo(TimeInterval time) {
  assertMainThread();
  if (!(time > now_)) time = now_;
  int ran = 0;
  for (;;) {
    // Calls posted at the current time run before the clock moves on.
    while (runPosted()) ++ran;
    auto due = timers_->nextDue();
    if (!due || *due > time) break;
    if (*due > now_) now_ = *due;
    if (timers_->fireNext(now_)) ++ran;
  }
  now_ = time;
  return ran;
}

std::vector<ManualExecutor::ArmedTimer> ManualExecutor::armedTimers() const {
  std::vector<ArmedTimer> result;
  timers_->forEach([&](const timer_queue::TimerEntry& e) { result.push_back({e.due, e.interval, e.tolerance}); });
  return result;
}

std::size_t ManualExecutor::pendingPosts() const {
  std::lock_guard lock(mutex_);
  return posted_.size();
}

}  // namespace vossa
