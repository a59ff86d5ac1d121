/*
 * Runs posts, descriptor watches and timers by hand, against a clock that moves only when asked.
 * The running calls lead to advanceTo, which takes posts first, then ready watches, then the next
 * due timer, until none is left. Posts go through a mutex-guarded queue, and each also signals an
 * eventfd so that a poll waiting for real time returns. Watches and timers must be set up on the
 * main thread.
 */
#include <Foundation/Fatal.h>
#include <Foundation/ManualExecutor.h>

#include "TimerQueue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace vossa {

ManualExecutor::ManualExecutor(TimeInterval start)
    : owner_(std::this_thread::get_id()),
      now_(std::isfinite(start) ? start : 0),
      timers_(std::make_unique<timer_queue::TimerQueue>()) {
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) fatal("ManualExecutor: eventfd failed: " + std::to_string(errno));
}

ManualExecutor::~ManualExecutor() {
  watches_.endAll();
  ::close(wakeFd_);
}

void ManualExecutor::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    // Queued before the wake-up is written, so a woken poll finds the task.
    posted_.push_back(std::move(task));
  }
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
}

WatchHandle ManualExecutor::watchReadable(int fd, Task task) {
  assertMainThread();
  if (fd < 0) fatal("ManualExecutor: watching an invalid descriptor");
  return WatchHandle(watches_.add(fd, std::move(task)));
}

// Slot 0 is the wake-up descriptor, so fds[i + 1] belongs to ids[i]. Ids are collected up front
// because a called task may add or end watches. A wake-up alone returns 0.
int ManualExecutor::runReadyWatches(int timeoutMs) {
  std::vector<pollfd> fds;
  std::vector<std::uint64_t> ids;
  fds.push_back({wakeFd_, POLLIN, 0});
  watches_.forEach([&](const auto& watch) {
    fds.push_back({watch.fd, POLLIN, 0});
    ids.push_back(watch.id);
  });
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  int n;
  for (;;) {
    int wait = timeoutMs;
    if (timeoutMs > 0) {
      // After a signal interrupts the poll, only the remaining time is waited.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    n = ::poll(fds.data(), fds.size(), wait);
    if (n >= 0 || errno != EINTR) break;
  }
  if (n <= 0) return 0;
  if (fds[0].revents) {
    std::uint64_t count;
    [[maybe_unused]] auto r = ::read(wakeFd_, &count, sizeof count);
  }
  int ran = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Hang-ups and errors count as ready too, so the task gets to notice them.
    if (!(fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
    // A watch ended by an earlier call of this round is not called.
    if (watches_.call(ids[i])) ++ran;
  }
  return ran;
}

int ManualExecutor::waitAndRun(double realSeconds) {
  assertMainThread();
  // Posts that have run already leave the eventfd readable; start from a quiet one, so that only
  // a post from now on ends the wait.
  std::uint64_t count;
  [[maybe_unused]] auto r = ::read(wakeFd_, &count, sizeof count);
  int ran = runUntilIdle();
  if (ran > 0) return ran;
  double ms = realSeconds * 1000;
  // Rounds up so that 0.4 ms waits 1 ms rather than none, and caps the wait at a day. The negated
  // test also sends NaN to 0.
  int timeoutMs = !(ms > 0) ? 0 : (ms > 86400000 ? 86400000 : static_cast<int>(std::ceil(ms)));
  ran = runReadyWatches(timeoutMs);
  return ran + runUntilIdle();
}

TimerHandle ManualExecutor::oneShot(TimeInterval delay, TimeInterval tolerance, Task task) {
  assertMainThread();
  return TimerHandle(timers_->arm(now_ + timer_queue::clampDelay(delay), 0, tolerance, std::move(task)));
}

TimerHandle ManualExecutor::repeating(TimeInterval interval, TimeInterval tolerance, Task task) {
  assertMainThread();
  // With a zero interval the timer would stay due and advanceTo would never finish.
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
  // Called after the lock is released, since the task may itself post.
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

// With timers due at 1 and 3, going from 0 to 2 fires the first with the clock at 1 and stops at
// 2.
int ManualExecutor::advanceTo(TimeInterval time) {
  assertMainThread();
  // A time in the past, or NaN, becomes the current time.
  if (!(time > now_)) time = now_;
  int ran = 0;
  for (;;) {
    // Calls posted at the current time run before the clock moves on.
    while (runPosted()) ++ran;
    if (!watches_.empty()) {
      if (int watched = runReadyWatches(0); watched > 0) {
        ran += watched;
        continue;
      }
    }
    auto due = timers_->nextDue();
    if (!due || *due > time) break;
    // The clock stands at the timer's due time while it fires, so a timer armed by its task counts
    // from there. An overdue timer doesn't turn the clock back.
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
