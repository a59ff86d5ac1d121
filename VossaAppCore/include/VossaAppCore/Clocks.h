#pragma once
// The app model's two readings of time: the wall clock, which the user can change, and the
// monotonic reading (seconds since boot, tagged with the boot session), from which the trusted
// timeline notices a wound-back wall clock and a restart.
//
// SystemClocks reads the machine. PinnedClocks is the clock of demonstration runs: it starts at a
// chosen date, runs at a chosen speed and can be moved by hand.

#include <DomainModel/TrustedTime.h>
#include <Foundation/Date.h>

#include <functional>
#include <mutex>

namespace vossa::appcore {

class Clocks {
 public:
  virtual ~Clocks() = default;
  // The current wall-clock date.
  virtual Date now() const = 0;
  // The current monotonic reading.
  virtual domain::MonotonicReading monotonic() const = 0;
};

// The machine's clocks: the wall clock, and CLOCK_BOOTTIME (which keeps counting in suspend) with
// the kernel's boot id, read once per process ("unknown" when it cannot be read).
class SystemClocks final : public Clocks {
 public:
  Date now() const override;
  domain::MonotonicReading monotonic() const override;
};

// A clock that runs from a chosen date at a chosen speed. Readable and movable from any thread:
// every reading and change takes the lock for its whole computation.
class PinnedClocks final : public Clocks {
 public:
  // Seconds of a clock that keeps counting in suspend, from any origin; only differences count.
  using ContinuousClock = std::function<TimeInterval()>;
  // The machine's CLOCK_BOOTTIME.
  static TimeInterval systemContinuousClock();

  // Starts at `at`, running `speed` clock seconds per second of `continuous`.
  PinnedClocks(Date at, double speed, ContinuousClock continuous = &PinnedClocks::systemContinuousClock);

  // The origin plus (elapsed × speed + shift) seconds.
  Date now() const override;
  // Boot id "pinned"; elapsed × speed + shift seconds.
  domain::MonotonicReading monotonic() const override;

  // Time passed: both readings jump forward by `seconds`.
  void advance(TimeInterval seconds);
  // The user changed the clock: only the wall-clock reading moves.
  void moveWallClock(TimeInterval seconds);

 private:
  TimeInterval clockSecondsLocked() const;

  mutable std::mutex lock_;
  Date origin_;
  ContinuousClock continuous_;
  TimeInterval started_;
  TimeInterval shift_ = 0;
  double speed_;
};

}  // namespace vossa::appcore
