/*
 * Works out how much of a time-limited commitment is left, trusting the monotonic clock within one
 * boot and the wall clock across restarts. Both budgets, remaining and capRemaining, count from
 * the checkpoint. timeLeft subtracts the elapsed time from the smaller one, while rebased charges
 * it to both and moves the checkpoint along, so the same seconds aren't charged twice.
 */
#include <VossaHelperCore/HelperCommitment.h>

#include <Foundation/Hash.h>
#include <Foundation/JSON.h>

#include <algorithm>

namespace vossa::helper {

bool HelperCommitment::continues(const ClockReading& now) const {
  return now.bootID == checkpoint.bootID && now.sinceBoot >= checkpoint.sinceBoot;
}

double HelperCommitment::wallCeiling(const ClockReading& now) const {
  return (startedWall + maximum) - now.wall;
}

// After a restart, a wall clock 50 s behind the checkpoint with 30 s since boot gives max(-50, 30,
// 0) = 30.
double HelperCommitment::elapsed(const ClockReading& now) const {
  if (continues(now)) return now.sinceBoot - checkpoint.sinceBoot;
  // Across a restart (or a monotonic clock that went back) the wall clock counts, but never
  // less than the time since the new boot and never less than zero.
  return std::max({now.wall - checkpoint.wall, now.sinceBoot, 0.0});
}

double HelperCommitment::timeLeft(const ClockReading& now) const {
  // With 600 s remaining, a cap of 500 s and 120 s elapsed, 380 s are left; zero or less means
  // expired.
  double budget = std::min(remaining, capRemaining) - elapsed(now);
  if (continues(now)) return budget;
  return std::min(budget, wallCeiling(now));
}

bool HelperCommitment::isLive(const ClockReading& now) const { return timeLeft(now) > 0; }

Date HelperCommitment::ends(const ClockReading& now) const { return now.wall + timeLeft(now); }

HelperCommitment HelperCommitment::rebased(const ClockReading& now) const {
  double e = elapsed(now);
  HelperCommitment out = *this;
  out.remaining = remaining - e;
  out.capRemaining = capRemaining - e;
  // The ceiling has to be stored here: once the checkpoint belongs to the new boot, timeLeft no
  // longer consults the wall clock.
  if (!continues(now)) out.capRemaining = std::min(capRemaining - e, wallCeiling(now));
  out.checkpoint = now;
  return out;
}

HelperCommitment HelperCommitment::fromJSON(const json::Decoder& d) {
  return HelperCommitment(d.decode<std::string>("appPath"), d.decode<std::uint32_t>("uid"),
                          d.decode<Date>("startedWall"), d.decode<double>("remaining"),
                          d.decode<double>("capRemaining"), d.decode<ClockReading>("checkpoint"),
                          d.decode<bool>("locked"));
}

void HelperCommitment::toJSON(json::Encoder& e) const {
  e.encode("appPath", appPath);
  e.encode("uid", uid);
  e.encode("startedWall", startedWall);
  e.encode("remaining", remaining);
  e.encode("capRemaining", capRemaining);
  e.encode("checkpoint", checkpoint);
  e.encode("locked", locked);
}

}  // namespace vossa::helper

std::size_t std::hash<vossa::helper::HelperCommitment>::operator()(
    const vossa::helper::HelperCommitment& c) const noexcept {
  return vossa::hashValues(c.appPath, c.uid, c.startedWall, c.remaining, c.capRemaining, c.checkpoint, c.locked);
}
