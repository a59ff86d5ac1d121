#include <Platform/QtExecutor.h>

#include <Foundation/Fatal.h>

#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <time.h>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

// Longest delay a timer may be armed with (about 100 years); longer ones are cut to it.
constexpr TimeInterval maximumDelay = 3.2e9;
// The Qt timer takes whole milliseconds in an int: a far wake-up is reached in steps of a day.
constexpr TimeInterval longestWait = 86400;

TimeInterval clampDelay(TimeInterval d) {
  if (!(d > 0)) return 0;  // negative or NaN
  return d > maximumDelay ? maximumDelay : d;
}

}  // namespace VOSSA_FILE
}  // namespace

struct QtExecutor::Entry final : TimerControl {
  QtExecutor* owner = nullptr;  // null once the timer is done or the executor is gone
  TimeInterval due = 0;
  TimeInterval interval = 0;  // 0 for a one-shot timer
  TimeInterval tolerance = 0;
  std::uint64_t sequence = 0;
  Task task;
  bool queued = false;
  bool running = false;
  bool cancelled = false;

  void cancel() override {
    if (cancelled) return;
    cancelled = true;
    if (owner) owner->remove(*this);
    owner = nullptr;
    // A task that cancels itself is released after it returns.
    if (!running) task = nullptr;
  }
  bool isActive() const override { return !cancelled && (queued || (running && interval > 0)); }
};

void QtExecutor::NotifierDeleter::operator()(QSocketNotifier* notifier) const { delete notifier; }

// Switches the notifier off for good. A notifier whose own signal is being delivered is deleted
// from the event loop afterwards, never inside its emission.
void QtExecutor::dropNotifier(WatchList<Notifier>::Entry& watch) {
  if (!watch.extra) return;
  watch.extra->setEnabled(false);
  QObject::disconnect(watch.extra.get(), nullptr, nullptr, nullptr);
  if (watch.running)
    watch.extra.release()->deleteLater();
  else
    watch.extra.reset();
}

QtExecutor::QtExecutor()
    : owner_(std::this_thread::get_id()),
      context_(std::make_unique<QObject>()),
      timer_(std::make_unique<QTimer>()),
      watches_(&QtExecutor::dropNotifier) {
  timer_->setSingleShot(true);
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_.get(), &QTimer::timeout, context_.get(), [this] { fireDueTimers(); });
}

QtExecutor::~QtExecutor() {
  watches_.endAll();
  timer_->stop();
  // The timers never fire now, so their tasks go too: a task that holds the owner of its own handle
  // would otherwise keep both for ever. They go after the queue is emptied, since what a task held
  // may cancel its own handle.
  std::vector<Task> tasks;
  for (auto& [key, entry] : entries_) {
    entry->owner = nullptr;
    entry->queued = false;
    tasks.push_back(std::exchange(entry->task, nullptr));
  }
  entries_.clear();
  tasks.clear();
  // Destroying the context drops the posted calls that have not run.
}

void QtExecutor::post(Task task) {
  QMetaObject::invokeMethod(context_.get(), std::move(task), Qt::QueuedConnection);
}

TimerHandle QtExecutor::oneShot(TimeInterval delay, TimeInterval tolerance, Task task) {
  assertMainThread();
  return arm(now() + VOSSA_FILE::clampDelay(delay), 0, tolerance, std::move(task));
}

TimerHandle QtExecutor::repeating(TimeInterval interval, TimeInterval tolerance, Task task) {
  assertMainThread();
  if (!(interval > 0) || !std::isfinite(interval)) fatal("A repeating timer needs a positive interval");
  interval = VOSSA_FILE::clampDelay(interval);
  return arm(now() + interval, interval, tolerance, std::move(task));
}

WatchHandle QtExecutor::watchReadable(int fd, Task task) {
  assertMainThread();
  if (fd < 0) fatal("QtExecutor: watching an invalid descriptor");
  auto watch = watches_.add(fd, std::move(task));
  watch->extra.reset(new QSocketNotifier(fd, QSocketNotifier::Read));
  QObject::connect(watch->extra.get(), &QSocketNotifier::activated, context_.get(),
                   [this, id = watch->id] { watches_.call(id); });
  return WatchHandle(watch);
}

TimeInterval QtExecutor::now() const { return continuousTime(); }

TimerHandle QtExecutor::arm(TimeInterval due, TimeInterval interval, TimeInterval tolerance, Task task) {
  auto entry = std::make_shared<Entry>();
  entry->owner = this;
  entry->interval = interval;
  entry->tolerance = VOSSA_FILE::clampDelay(tolerance);
  entry->task = std::move(task);
  insert(entry, due);
  rearm();
  return TimerHandle(entry);
}

void QtExecutor::insert(const std::shared_ptr<Entry>& entry, TimeInterval due) {
  entry->due = due;
  entry->sequence = nextSequence_++;
  entry->queued = true;
  entries_.emplace(std::make_pair(due, entry->sequence), entry);
}

void QtExecutor::remove(Entry& entry) {
  if (!entry.queued) return;
  entries_.erase(std::make_pair(entry.due, entry.sequence));
  entry.queued = false;
  if (!firing_) rearm();
}

void QtExecutor::fireDueTimers() {
  assertMainThread();
  if (firing_) return;
  firing_ = true;
  // Timers armed by a callback that fall due by this moment run in the same pass.
  const TimeInterval t = now();
  while (!entries_.empty() && entries_.begin()->first.first <= t) {
    std::shared_ptr<Entry> entry = entries_.begin()->second;  // keeps it alive while it runs
    entries_.erase(entries_.begin());
    entry->queued = false;
    // A one-shot timer is done with its executor from here on.
    if (entry->interval == 0) entry->owner = nullptr;
    entry->running = true;
    entry->task();
    entry->running = false;
    if (entry->cancelled || entry->owner != this) {
      entry->owner = nullptr;
      entry->task = nullptr;
      continue;
    }
    if (entry->interval > 0) {
      TimeInterval next = entry->due + entry->interval;
      if (next <= t) {  // periods were missed: fire once, keep the phase
        const double periods = std::floor((t - entry->due) / entry->interval) + 1;
        next = entry->due + periods * entry->interval;
        if (next <= t) next = t + entry->interval;
      }
      insert(entry, next);
    } else {
      entry->task = nullptr;
    }
  }
  firing_ = false;
  rearm();
}

void QtExecutor::rearm() {
  std::optional<TimeInterval> wake;
  for (auto& [key, entry] : entries_) {
    if (wake && key.first >= *wake) break;  // later entries cannot wake earlier
    const TimeInterval latest = key.first + entry->tolerance;
    if (!wake || latest < *wake) wake = latest;
  }
  if (!wake) {
    timer_->stop();
    return;
  }
  TimeInterval wait = *wake - now();
  if (!(wait > 0)) wait = 0;
  if (wait > VOSSA_FILE::longestWait) wait = VOSSA_FILE::longestWait;
  // Rounded up, so the timer never fires before the earliest due time.
  timer_->start(static_cast<int>(std::ceil(wait * 1000)));
}

}  // namespace vossa::platform
