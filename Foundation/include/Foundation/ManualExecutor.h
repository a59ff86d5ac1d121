#pragma once
// A MainExecutor on virtual time, for tests.
//
// Nothing runs until the test says so: runUntilIdle() runs posted calls and the timers due at the
// current virtual time; advance(by)/advance(to) move the clock forward, firing every timer that
// falls due on the way at its own due time (now() reads that time inside the callback). Timers
// due at the same time fire in the order they were armed; timers armed by a callback that fall
// due within the same advance fire in it. Tolerances are recorded but timers fire exactly on time.
// Descriptor watches are real: each run looks at them without waiting, and waitAndRun() waits in
// real time for a post from another thread or a readable watch.
// The thread that creates the executor is its main thread; post() may be called from any thread.

#include <Foundation/MainExecutor.h>
#include <Foundation/WatchList.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vossa {

namespace timer_queue {
class TimerQueue;
}

class ManualExecutor final : public MainExecutor {
 public:
  explicit ManualExecutor(TimeInterval start = 0);
  ~ManualExecutor() override;

  using MainExecutor::post;
  void post(Task task) override;
  [[nodiscard]] TimerHandle oneShot(TimeInterval delay, TimeInterval tolerance, Task task) override;
  [[nodiscard]] TimerHandle repeating(TimeInterval interval, TimeInterval tolerance, Task task) override;
  [[nodiscard]] WatchHandle watchReadable(int fd, Task task) override;
  TimeInterval now() const override { return now_; }
  bool isMainThread() const override { return std::this_thread::get_id() == owner_; }

  // Runs posted calls, readable watches and due timers at the current time until none is left.
  // Returns how many calls, watches and timers ran.
  int runUntilIdle();
  // Waits up to `realSeconds` of real time until a call is posted (from any thread) or a watched
  // descriptor is readable, without waiting when one already is; then runs everything ready at
  // the current virtual time, as runUntilIdle(). Returns how many ran (0 when the wait ran out).
  int waitAndRun(double realSeconds);
  // Moves the clock forward by `seconds` (not backward), running everything due on the way and
  // at the end.
  int advance(TimeInterval seconds);
  // Moves the clock to `time` (no change when `time` is not later than now).
  int advanceTo(TimeInterval time);

  // An armed timer, as a test may inspect it.
  struct ArmedTimer {
    TimeInterval due;
    TimeInterval interval;  // 0 for a one-shot timer
    TimeInterval tolerance;
  };
  // The armed timers in firing order.
  std::vector<ArmedTimer> armedTimers() const;
  // Posted calls not run yet.
  std::size_t pendingPosts() const;

 private:
  bool runPosted();
  // Calls each watch whose descriptor is readable once; waits up to `timeoutMs` (-1: no limit)
  // for one to become readable or for a post.
  int runReadyWatches(int timeoutMs);

  std::thread::id owner_;
  TimeInterval now_;
  std::unique_ptr<timer_queue::TimerQueue> timers_;
  mutable std::mutex mutex_;
  std::deque<Task> posted_;
  int wakeFd_ = -1;  // an eventfd that post() makes readable, for waitAndRun()
  struct NoExtra {};
  WatchList<NoExtra> watches_;
};

}  // namespace vossa
