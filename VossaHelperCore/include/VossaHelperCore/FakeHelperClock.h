#pragma once
// A helper clock for tests: gives the reading it was set to.

#include <VossaHelperCore/HelperClock.h>

namespace vossa::helper {

class FakeHelperClock final : public HelperClock {
 public:
  explicit FakeHelperClock(ClockReading now = ClockReading("boot-1", 100, Date(800000000))) : now_(std::move(now)) {}

  ClockReading reading() override {
    ++readings_;
    return now_;
  }

  const ClockReading& now() const { return now_; }
  void set(ClockReading now) { now_ = std::move(now); }
  // Time passes in the same boot session: both clocks move forward.
  void advance(double seconds) {
    now_.sinceBoot += seconds;
    now_.wall = now_.wall + seconds;
  }
  // The machine restarts: a new boot session, the monotonic clock from sinceBoot, the wall
  // clock moved by wallShift.
  void restart(std::string bootID, double sinceBoot, double wallShift) {
    now_.bootID = std::move(bootID);
    now_.sinceBoot = sinceBoot;
    now_.wall = now_.wall + wallShift;
  }
  // Somebody sets the wall clock; the monotonic clock is unaffected.
  void setWall(Date wall) { now_.wall = wall; }
  int readings() const { return readings_; }

 private:
  ClockReading now_;
  int readings_ = 0;
};

}  // namespace vossa::helper
