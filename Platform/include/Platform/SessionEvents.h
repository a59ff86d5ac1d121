#pragma once
// The machine's and the login session's events: sleep and wake, power off, screen lock and the
// session becoming active or inactive, and whether the session is ending.
//
// The live source listens to logind on the system bus: the manager's PrepareForSleep and
// PrepareForShutdown signals and this session's Lock and Unlock signals and its LockedHint,
// Active and State properties. Only messages sent by the connection that owns
// org.freedesktop.login1 count, so no other process can fake a power off or a lock. Where logind
// cannot be reached, the live source stays silent but for a wake check on the clocks (see
// WakeGapCheck). FakeSessionEvents scripts all of it for tests.
//
// Main thread only.

#include <Foundation/Date.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vossa::platform {

class SessionEvents {
 public:
  virtual ~SessionEvents() = default;

  // The machine is about to sleep / has woken.
  Signal<> willSleep;
  Signal<> didWake;
  // The machine is about to power off or reboot / that was called off.
  Signal<> shutdownStarting;
  Signal<> shutdownCancelled;
  // This session's screen was locked / unlocked.
  Signal<> locked;
  Signal<> unlocked;
  // This session became the active one on its seat (true) or another took over (false).
  Signal<bool> activeChanged;

  // True between the announcement of a power off or reboot and its cancellation.
  virtual bool isShuttingDown() const = 0;
  // This session's state as logind reports it now ("online", "active", "closing"): one read,
  // waited for at most sessionStateTimeout. None without logind, without a session, or when
  // logind did not answer in time.
  virtual std::optional<std::string> sessionState() = 0;

  static constexpr TimeInterval sessionStateTimeout = 0.25;
};

// The two clocks whose difference grows while the machine sleeps: CLOCK_BOOTTIME counts time
// asleep, CLOCK_MONOTONIC does not. Seconds.
struct SleepClockReading {
  TimeInterval boottime = 0;
  TimeInterval monotonic = 0;
};
using SleepClock = std::function<SleepClockReading()>;
// Reads both clocks now.
SleepClockReading readSleepClocks();

// Notices that the machine slept when nobody announces it: every `period` seconds it reads the
// clocks and reports a wake when boottime - monotonic grew by more than `threshold` since the
// previous check (the executor's timers slept through a suspend). The clocks are read afresh at
// each check. Runs from construction until destruction.
class WakeGapCheck {
 public:
  static constexpr TimeInterval period = 5;
  static constexpr TimeInterval threshold = 2;

  WakeGapCheck(MainExecutor& executor, SleepClock clock, std::function<void()> woke);
  WakeGapCheck(const WakeGapCheck&) = delete;
  WakeGapCheck& operator=(const WakeGapCheck&) = delete;

 private:
  void check();

  SleepClock clock_;
  std::function<void()> woke_;
  TimeInterval lastGap_;
  TimerHandle timer_;
};

// The live session events on `executor`: logind through the process's system bus connection,
// else (no system bus) a silent source whose wake check runs. While the bus is there but logind
// is not, the wake check runs too, until logind appears.
std::unique_ptr<SessionEvents> openSessionEvents(MainExecutor& executor, SleepClock clock = readSleepClocks);

}  // namespace vossa::platform
