#pragma once
// The ordered set of armed timers that ManualExecutor and PollExecutor share.
// Single-threaded: used only on the executor's thread.

#include <Foundation/MainExecutor.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vossa::timer_queue {

class TimerQueue;

// Longest delay a timer may be armed with (about 100 years); longer ones are cut to it, so no
// deadline overflows a kernel time value.
inline constexpr TimeInterval maximumDelay = 3.2e9;

// A delay or tolerance from any caller, made finite and within [0, maximumDelay].
inline TimeInterval clampDelay(TimeInterval d) {
  if (!(d > 0)) return 0;  // negative or NaN
  if (d > maximumDelay) return maximumDelay;
  return d;
}

struct TimerEntry final : TimerControl {
  using Key = std::pair<TimeInterval, std::uint64_t>;  // due time, arming order

  TimerQueue* owner = nullptr;  // null once the queue is gone
  TimeInterval due = 0;
  TimeInterval interval = 0;  // 0 for a one-shot timer
  TimeInterval tolerance = 0;
  std::uint64_t sequence = 0;
  MainExecutor::Task task;
  bool queued = false;
  bool running = false;
  bool cancelled = false;

  void cancel() override;
  bool isActive() const override { return !cancelled && (queued || (running && interval > 0)); }
};

class TimerQueue {
 public:
  TimerQueue() = default;
  TimerQueue(const TimerQueue&) = delete;
  TimerQueue& operator=(const TimerQueue&) = delete;
  // The timers never fire now, so their tasks go with the queue: a task that holds the owner of its
  // own handle (a player kept alive by its repeating timer) would otherwise keep both for ever.
  ~TimerQueue() {
    std::vector<MainExecutor::Task> tasks;
    for (auto& [key, entry] : entries_) {
      entry->owner = nullptr;
      entry->queued = false;
      tasks.push_back(std::exchange(entry->task, nullptr));
    }
    entries_.clear();
    // `tasks` goes last: what a task held may cancel its own handle, which finds the queue gone.
  }

  std::shared_ptr<TimerEntry> arm(TimeInterval due, TimeInterval interval, TimeInterval tolerance,
                                  MainExecutor::Task task) {
    auto entry = std::make_shared<TimerEntry>();
    entry->owner = this;
    entry->interval = interval;
    entry->tolerance = clampDelay(tolerance);
    entry->task = std::move(task);
    insert(entry, due);
    return entry;
  }

  bool empty() const { return entries_.empty(); }

  // The earliest due time, if any timer is armed.
  std::optional<TimeInterval> nextDue() const {
    if (entries_.empty()) return std::nullopt;
    return entries_.begin()->first.first;
  }

  // The latest moment to wake up without firing any timer later than its tolerance allows.
  std::optional<TimeInterval> nextWake() const {
    std::optional<TimeInterval> wake;
    for (auto& [key, entry] : entries_) {
      if (wake && key.first >= *wake) break;  // later entries cannot wake earlier
      TimeInterval latest = key.first + entry->tolerance;
      if (!wake || latest < *wake) wake = latest;
    }
    return wake;
  }

  // Fires the earliest timer due at or before `now`, if any, and returns whether one fired.
  // A repeating timer is armed again for its next period after `now`.
  bool fireNext(TimeInterval now) {
    if (entries_.empty() || entries_.begin()->first.first > now) return false;
    std::shared_ptr<TimerEntry> entry = entries_.begin()->second;  // keeps it alive while it runs
    entries_.erase(entries_.begin());
    entry->queued = false;
    entry->running = true;
    entry->task();
    entry->running = false;
    if (entry->cancelled || entry->owner != this) {
      entry->task = nullptr;
      if (entry->owner == this) entry->owner = nullptr;
      return true;
    }
    if (entry->interval > 0) {
      TimeInterval next = entry->due + entry->interval;
      if (next <= now) {  // periods were missed: fire once, keep the phase
        double periods = std::floor((now - entry->due) / entry->interval) + 1;
        next = entry->due + periods * entry->interval;
        if (next <= now) next = now + entry->interval;
      }
      insert(entry, next);
    } else {
      // Done: the entry no longer refers to this queue, which may be gone before its handle.
      entry->task = nullptr;
      entry->owner = nullptr;
    }
    return true;
  }

  // Every armed timer, in firing order.
  template <class F>
  void forEach(F&& f) const {
    for (auto& [key, entry] : entries_) f(*entry);
  }

 private:
  friend struct TimerEntry;

  void insert(const std::shared_ptr<TimerEntry>& entry, TimeInterval due) {
    entry->due = due;
    entry->sequence = nextSequence_++;
    entry->queued = true;
    entries_.emplace(TimerEntry::Key{due, entry->sequence}, entry);
  }

  void remove(TimerEntry& entry) {
    if (!entry.queued) return;
    entries_.erase(TimerEntry::Key{entry.due, entry.sequence});
    entry.queued = false;
  }

  std::map<TimerEntry::Key, std::shared_ptr<TimerEntry>> entries_;
  std::uint64_t nextSequence_ = 0;
};

inline void TimerEntry::cancel() {
  if (cancelled) return;
  cancelled = true;
  // The caller (TimerHandle) holds a reference, so removal from the queue cannot free this entry.
  if (owner) owner->remove(*this);
  owner = nullptr;
  // A task that is running (cancelling itself) is released after it returns.
  if (!running) task = nullptr;
}

}  // namespace vossa::timer_queue
