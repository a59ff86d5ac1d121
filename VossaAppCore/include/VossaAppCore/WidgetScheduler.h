#pragma once
// Cancellable delayed actions for the widget feed and publisher: the feed's settle time and the
// publisher's gap between reloads.
//
// A scheduler runs each action once, on the main thread, no sooner than its delay, unless the
// wait it returned is cancelled first. TaskWidgetScheduler runs it on a one-shot timer of the main
// executor, without tolerance; ManualWidgetScheduler keeps a clock of its own that moves only when
// a test advances it. A negative or NaN delay means "as soon as possible". Main thread only.
//
// Names: schedule(after:_:) is schedule(delay, action); advance(by:) is advance(step).

#include <Foundation/Date.h>
#include <Foundation/MainExecutor.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace vossa::appcore {

// One pending action that can be called off.
class ScheduledWait {
 public:
  explicit ScheduledWait(std::function<void()> onCancel = {}) : onCancel_(std::move(onCancel)) {}
  ScheduledWait(const ScheduledWait&) = delete;
  ScheduledWait& operator=(const ScheduledWait&) = delete;

  // The first call marks the wait cancelled and runs onCancel once; later calls do nothing.
  void cancel();
  bool isCancelled() const { return cancelled_; }

 private:
  std::function<void()> onCancel_;
  bool cancelled_ = false;
};

class WidgetScheduler {
 public:
  using Action = std::function<void()>;
  virtual ~WidgetScheduler() = default;
  // Runs `action` once after `delay` seconds unless the returned wait is cancelled first. Dropping
  // the returned wait does not call the action off.
  virtual std::shared_ptr<ScheduledWait> schedule(TimeInterval delay, Action action) = 0;
};

// Waits on the main executor's clock. Cancelling a wait cancels its timer; destroying the
// scheduler cancels every wait still pending (their owner, which holds the scheduler, is gone).
class TaskWidgetScheduler final : public WidgetScheduler {
 public:
  explicit TaskWidgetScheduler(MainExecutor& executor);
  ~TaskWidgetScheduler() override;
  TaskWidgetScheduler(const TaskWidgetScheduler&) = delete;
  TaskWidgetScheduler& operator=(const TaskWidgetScheduler&) = delete;

  std::shared_ptr<ScheduledWait> schedule(TimeInterval delay, Action action) override;

 private:
  struct Timers {
    std::map<std::uint64_t, TimerHandle> armed;
    std::uint64_t next = 0;
  };
  MainExecutor& executor_;
  std::shared_ptr<Timers> timers_;
};

// A clock that moves only when told. Actions run inside advance(), earliest due first and, at one
// due time, in scheduling order; actions scheduled by an action run in the same advance when they
// fall due by its end. Cancelling a wait only marks it: its action never runs.
class ManualWidgetScheduler final : public WidgetScheduler {
 public:
  std::shared_ptr<ScheduledWait> schedule(TimeInterval delay, Action action) override;

  // The scheduler's present time, from zero.
  TimeInterval elapsed() const { return elapsed_; }
  // Scheduled actions whose wait is not cancelled, run or not yet due.
  std::size_t pendingCount() const;
  // Moves the clock forward by `step` seconds, running every action that falls due on the way at
  // its own due time; afterwards elapsed() is the old value plus `step`. A negative or non-finite
  // step is a programming error.
  void advance(TimeInterval step);

 private:
  struct Entry {
    TimeInterval due;
    std::int64_t order;
    std::shared_ptr<ScheduledWait> wait;
    Action action;
  };
  TimeInterval elapsed_ = 0;
  std::vector<Entry> entries_;
  std::int64_t count_ = 0;
};

}  // namespace vossa::appcore
