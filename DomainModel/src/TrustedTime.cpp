/*
 * Carries a trusted clock alongside the wall clock, one that does not go back when the wall clock
 * is set back. advance takes the previous checkpoint and a fresh reading and returns a new
 * checkpoint together with a Moment holding both clocks. That checkpoint has to be passed in at
 * the next call, or the trusted clock starts again at zero. The rest turns these values into JSON
 * and hashes.
 */
#include <DomainModel/TrustedTime.h>

#include <Foundation/Hash.h>

#include <algorithm>
#include <cmath>

namespace vossa::domain {

TrustedInstant TrustedInstant::fromJSON(const json::Decoder& d) { return TrustedInstant{d.decode<double>("elapsed")}; }

void TrustedInstant::toJSON(json::Encoder& e) const { e.encode("elapsed", elapsed); }

TrustedCheckpoint TrustedCheckpoint::fromJSON(const json::Decoder& d) {
  TrustedCheckpoint c;
  c.bootID = d.decode<std::string>("bootID");
  c.sinceBoot = d.decode<double>("sinceBoot");
  c.trusted = d.decode<TrustedInstant>("trusted");
  c.wall = d.decode<Date>("wall");
  return c;
}

void TrustedCheckpoint::toJSON(json::Encoder& e) const {
  e.encode("bootID", bootID);
  e.encode("sinceBoot", sinceBoot);
  e.encode("trusted", trusted);
  e.encode("wall", wall);
}

PendingTurnOff PendingTurnOff::fromJSON(const json::Decoder& d) {
  PendingTurnOff p;
  p.effectiveAt = d.decode<Date>("effectiveAt");
  p.trustedEffectiveAt = d.decode<TrustedInstant>("trustedEffectiveAt");
  return p;
}

void PendingTurnOff::toJSON(json::Encoder& e) const {
  e.encode("effectiveAt", effectiveAt);
  e.encode("trustedEffectiveAt", trustedEffectiveAt);
}

TrustedStep TrustedTimeline::advance(const std::optional<TrustedCheckpoint>& previous, const MonotonicReading& reading,
                                     Date wall) {
  TrustedInstant trusted = TrustedInstant::zero;
  bool steady = false;
  if (previous) {
    const TrustedCheckpoint& p = *previous;
    double wallMoved = wall - p.wall;
    // The same boot id with a smaller sinceBoot is handled like a restart, so passed cannot be
    // negative in this branch.
    if (reading.bootID == p.bootID && reading.sinceBoot >= p.sinceBoot) {
      // Just the time since boot counts here: if the wall clock jumps an hour while 60 seconds
      // pass, trusted gains 60, and the gap shows in steady instead.
      double passed = reading.sinceBoot - p.sinceBoot;
      trusted = p.trusted + passed;
      steady = std::fabs(wallMoved - passed) <= steadyTolerance;
    } else {
      // Across a restart at least the time since boot has passed, and more when the wall clock
      // moved further; a wall clock set back never winds the trusted clock back.
      double passed = std::max(reading.sinceBoot, wallMoved);
      // Booted 30 seconds ago, a wall clock 500 seconds on adds 500, and one set back an hour adds
      // 30. steady stays false on this path.
      trusted = passed < 0 ? p.trusted : p.trusted + passed;
    }
  }
  TrustedStep step;
  step.checkpoint = TrustedCheckpoint{reading.bootID, reading.sinceBoot, trusted, wall};
  step.now = Moment{wall, trusted};
  if (previous) step.lastLook = previous->trusted;
  step.steady = steady;
  return step;
}

}  // namespace vossa::domain

std::size_t std::hash<vossa::domain::TrustedCheckpoint>::operator()(
    const vossa::domain::TrustedCheckpoint& c) const noexcept {
  return vossa::hashValues(c.bootID, c.sinceBoot, c.trusted.elapsed, c.wall);
}

std::size_t std::hash<vossa::domain::PendingTurnOff>::operator()(const vossa::domain::PendingTurnOff& p) const noexcept {
  return vossa::hashValues(p.effectiveAt, p.trustedEffectiveAt.elapsed);
}
