#pragma once
// The MainExecutor of the Qt programs, on Qt's event loop.
//
// Posted calls are queued events to an object of the creating (main) thread, so they run in
// posting order after the events already queued. Timers are kept in one ordered queue (equal due
// times fire in arming order) behind a single precise QTimer armed for the latest moment the
// armed timers' tolerances allow. now() reads CLOCK_BOOTTIME, which keeps counting while the
// machine sleeps; Qt's own timers do not, so after a wake the program calls fireDueTimers() to
// run at once what fell due meanwhile. Descriptor watches are QSocketNotifiers.
//
// Create it on the main thread after the QCoreApplication; it must not outlive the application.

#include <Foundation/MainExecutor.h>
#include <Foundation/WatchList.h>

#include <cstdint>
#include <map>
#include <memory>
#include <thread>
#include <utility>

class QObject;
class QSocketNotifier;
class QTimer;

namespace vossa::platform {

class QtExecutor final : public MainExecutor {
 public:
  QtExecutor();
  ~QtExecutor() override;
  QtExecutor(const QtExecutor&) = delete;
  QtExecutor& operator=(const QtExecutor&) = delete;

  using MainExecutor::post;
  void post(Task task) override;
  [[nodiscard]] TimerHandle oneShot(TimeInterval delay, TimeInterval tolerance, Task task) override;
  [[nodiscard]] TimerHandle repeating(TimeInterval interval, TimeInterval tolerance, Task task) override;
  [[nodiscard]] WatchHandle watchReadable(int fd, Task task) override;
  // Seconds on CLOCK_BOOTTIME.
  TimeInterval now() const override;
  bool isMainThread() const override { return std::this_thread::get_id() == owner_; }

  // Fires every timer that is due by now() and re-arms the Qt timer (after a wake from sleep).
  void fireDueTimers();

  struct Entry;

 private:
  friend struct Entry;
  // A watch's notifier; deleted through its deleter so the header needs no Qt.
  struct NotifierDeleter {
    void operator()(QSocketNotifier* notifier) const;
  };
  using Notifier = std::unique_ptr<QSocketNotifier, NotifierDeleter>;
  static void dropNotifier(WatchList<Notifier>::Entry& watch);
  TimerHandle arm(TimeInterval due, TimeInterval interval, TimeInterval tolerance, Task task);
  void remove(Entry& entry);
  void insert(const std::shared_ptr<Entry>& entry, TimeInterval due);
  void rearm();

  std::thread::id owner_;
  std::unique_ptr<QObject> context_;  // receives posted calls; lives on the main thread
  std::unique_ptr<QTimer> timer_;
  std::map<std::pair<TimeInterval, std::uint64_t>, std::shared_ptr<Entry>> entries_;
  std::uint64_t nextSequence_ = 0;
  bool firing_ = false;
  WatchList<Notifier> watches_;
};

}  // namespace vossa::platform
