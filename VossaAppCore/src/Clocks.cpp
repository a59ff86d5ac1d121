/*
 * Reads the wall clock and the monotonic clock, either from the system or from a pinned start that
 * runs at a chosen speed and can be moved by hand.
 */
#include <VossaAppCore/Clocks.h>

#include <VossaHelperCore/SystemHelperClock.h>

#include <utility>

namespace vossa::appcore {

// The helper's clock is the one reader of the boot id and CLOCK_BOOTTIME; the application reads
// the same values through it.

Date SystemClocks::now() const { return Date::now(); }

domain::MonotonicReading SystemClocks::monotonic() const {
  auto reading = helper::SystemHelperClock().reading();
  return {std::move(reading.bootID), reading.sinceBoot};
}

TimeInterval PinnedClocks::systemContinuousClock() { return helper::SystemHelperClock().reading().sinceBoot; }

PinnedClocks::PinnedClocks(Date at, double speed, ContinuousClock continuous)
    : origin_(at), continuous_(std::move(continuous)), started_(continuous_()), speed_(speed) {}

// The caller holds lock_. At speed 60, two real seconds and a shift of 30 give 150.
TimeInterval PinnedClocks::clockSecondsLocked() const { return (continuous_() - started_) * speed_ + shift_; }

Date PinnedClocks::now() const {
  std::lock_guard guard(lock_);
  return origin_ + clockSecondsLocked();
}

domain::MonotonicReading PinnedClocks::monotonic() const {
  std::lock_guard guard(lock_);
  return {"pinned", clockSecondsLocked()};
}

void PinnedClocks::advance(TimeInterval seconds) {
  std::lock_guard guard(lock_);
  // The shift moves both clocks.
  shift_ += seconds;
}

void PinnedClocks::moveWallClock(TimeInterval seconds) {
  std::lock_guard guard(lock_);
  // Only the wall clock moves; the monotonic reading leaves the origin out, as when someone sets
  // the time.
  origin_ = origin_ + seconds;
}

}  // namespace vossa::appcore
