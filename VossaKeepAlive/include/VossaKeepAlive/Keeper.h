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
  TimerHandle timer_;
  LifetimeToken lifetime_;
};

}  // namespace vossa::keepalive
