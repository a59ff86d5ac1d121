/*
 * Runs delayed actions that can be cancelled through the ScheduledWait handed back.
 * TaskWidgetScheduler arms one-shot timers on the main executor and keeps their handles by id,
 * while ManualWidgetScheduler keeps its entries in a list and runs them when advance() moves its
 * own clock.
 */
#include <VossaAppCore/WidgetScheduler.h>

#include <Foundation/Fatal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace vossa::appcore {

void ScheduledWait::cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  // The callback is taken out of the member before it runs, which also frees whatever it captured
  // once it returns.
  if (auto onCancel = std::exchange(onCancel_, nullptr)) onCancel();
}

// ---- TaskWidgetScheduler ---------------------------------------------------------------------------

TaskWidgetScheduler::TaskWidgetScheduler(MainExecutor& executor)
    : executor_(executor), timers_(std::make_shared<Timers>()) {}

TaskWidgetScheduler::~TaskWidgetScheduler() {
  // Destroying the handles cancels their timers; a wait kept beyond this finds nothing to cancel.
  timers_->armed.clear();
}

std::shared_ptr<ScheduledWait> TaskWidgetScheduler::schedule(TimeInterval delay, Action action) {
  const std::uint64_t id = timers_->next++;
  std::weak_ptr<Timers> weak = timers_;
  auto fire = [weak, id, action = std::move(action)] {
    // The handle goes first, so the action may schedule again freely.
    if (auto timers = weak.lock()) {
      auto it = timers->armed.find(id);
      if (it != timers->armed.end()) {
        // The handle is detached before erasing because destroying an attached one would cancel
        // the timer whose action is running now.
        it->second.detach();
        timers->armed.erase(it);
      }
    }
    action();
  };
  timers_->armed.emplace(id, executor_.oneShot(std::isnan(delay) ? 0 : delay, 0, std::move(fire)));
  return std::make_shared<ScheduledWait>([weak, id] {
    if (auto timers = weak.lock()) timers->armed.erase(id);  // the handle's destruction cancels the timer
  });
}

// ---- ManualWidgetScheduler -------------------------------------------------------------------------

std::shared_ptr<ScheduledWait> ManualWidgetScheduler::schedule(TimeInterval delay, Action action) {
  ++count_;
  auto wait = std::make_shared<ScheduledWait>();
  // A NaN due time would compare false with everything and upset the ordering in advance(), so it
  // counts as no delay.
  const TimeInterval from = std::isnan(delay) || delay < 0 ? 0 : delay;
  entries_.push_back(Entry{elapsed_ + from, count_, wait, std::move(action)});
  return wait;
}

std::size_t ManualWidgetScheduler::pendingCount() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.wait->isCancelled(); }));
}

void ManualWidgetScheduler::advance(TimeInterval step) {
  if (!std::isfinite(step) || step < 0) fatal("ManualWidgetScheduler::advance needs a finite step of 0 or more, got " + std::to_string(step));
  const TimeInterval target = elapsed_ + step;
  for (;;) {
    // The search starts over after each action, since an action may add entries or cancel others.
    // Ties in due time go to the entry scheduled first.
    auto next = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->wait->isCancelled() || it->due > target) continue;
      if (next == entries_.end() || it->due < next->due || (it->due == next->due && it->order < next->order)) next = it;
    }
    if (next == entries_.end()) break;
    // The entry leaves the list before its action runs, because the action may call schedule() and
    // make the vector reallocate.
    Entry entry = std::move(*next);
    entries_.erase(next);
    // The clock stands at the due time during the action. In advance(10), an action due at 3 that
    // schedules a delay of 4 gets 7, which still runs in this call.
    elapsed_ = std::max(elapsed_, entry.due);
    entry.action();
  }
  std::erase_if(entries_, [](const Entry& e) { return e.wait->isCancelled(); });
  elapsed_ = target;
}

}  // namespace vossa::appcore
