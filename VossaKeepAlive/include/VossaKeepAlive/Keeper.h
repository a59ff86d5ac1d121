#pragma once
// The keep-alive agent's one job: while the application's last keep-alive state says that a
// commitment holds and the application did not end cleanly, reopen it whenever its process is
// gone.
//
// The keeper checks the state every 2.0 s and 0.4 s after the watched application process exits.
// Open requests are more than 10.0 s apart. That spacing is measured on the executor's clock
// (CLOCK_BOOTTIME in the live agent), not on the wall clock, so setting the clock back cannot
// hold relaunches back; the commitment's end is a wall-clock date and is compared as one.
//
// A stopped application (kill -STOP, or a tracer holding it) serves nothing: its veils and tab
// watch stand still. The keeper resumes it at once and then checks every 0.5 s while stops keep
// coming (a process stopped again and again is resumed each time). One that stays stopped for
// 3.0 s in spite of being resumed is ended, so that its exit brings the relaunch a crash would.
//
// One keeper per process, used on the main thread only.

#include <VossaKeepAlive/KeeperPorts.h>

#include <Foundation/MainExecutor.h>

#include <cstdint>
#include <optional>

namespace vossa::keepalive {

class Keeper {
 public:
  static constexpr TimeInterval checkInterval = 2.0;
  static constexpr TimeInterval exitDelay = 0.4;
  // Open requests must be more than this far apart.
  static constexpr TimeInterval launchSpacing = 10.0;
  // How often the application is checked after it was last found stopped, and for how long.
  static constexpr TimeInterval stoppedCheckInterval = 0.5;
  static constexpr TimeInterval stoppedWatchPeriod = 10.0;
  // How long it may stay stopped, resumed at every check, before it is ended.
  static constexpr TimeInterval stoppedGrace = 3.0;

  Keeper(MainExecutor& executor, KeeperPorts ports);
  Keeper(const Keeper&) = delete;
  Keeper& operator=(const Keeper&) = delete;

  // Checks at once, then every checkInterval for the life of the keeper.
  void start();

  // One check of the state: watches the application when it runs, else lets maybeRelaunch decide.
  void tick();
  // Watches `pid` for exit, unless it is the watched process already.
  void watch(std::int32_t pid);
  // The watched process exited: stop watching and check again exitDelay later.
  void onExit();
  // The application `pid` is stopped: resume it, or end it when it stayed stopped too long.
  void onStopped(std::int32_t pid);
  // Opens the application when the state and the spacing allow it and a bundle is at its path.
  void maybeRelaunch(const shared::KeepAliveState& state);

  // The watched process; 0 when none.
  std::int32_t watchedPID() const { return watchedPID_; }
  // When the last open request was made, on the executor's clock; absent before the first.
  std::optional<TimeInterval> lastLaunch() const { return lastLaunch_; }

 private:
  MainExecutor& executor_;
  KeeperPorts ports_;
  TimerHandle source_;
  std::int32_t watchedPID_ = 0;
  std::optional<TimeInterval> lastLaunch_;
  // Since when the application has been found stopped at every check; when it was last found so.
  std::optional<TimeInterval> stoppedSince_;
  std::optional<TimeInterval> lastStopped_;
  TimerHandle timer_;
  TimerHandle stoppedCheck_;
  LifetimeToken lifetime_;
};

}  // namespace vossa::keepalive
