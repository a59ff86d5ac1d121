#pragma once
// The trusted clock: seconds that never go backwards, advanced from the monotonic clock of the
// running boot session and, across a restart, from the larger of the time since boot and the wall
// clock's advance. Rules receive the present as a Moment: the wall date (calendars, schedules,
// what the user sees) paired with the trusted instant (whatever must not be wound back).
//
// JSON forms (keys other than these are ignored):
//   TrustedInstant     {"elapsed": number}
//   TrustedCheckpoint  {"bootID": string, "sinceBoot": number, "trusted": TrustedInstant, "wall": date}
//   PendingTurnOff     {"effectiveAt": date, "trustedEffectiveAt": TrustedInstant}
// every key required. Moment, MonotonicReading and TrustedStep have none.
//
// Names: TrustedTimeline.advance(previous:reading:wall:) is TrustedTimeline::advance(previous,
// reading, wall); PendingTurnOff.isEffective(at:) is isEffective(moment).

#include <Foundation/Date.h>
#include <Foundation/JSON.h>

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace vossa::domain {

// A point on the trusted clock: seconds since its origin (the first advance without a previous
// checkpoint). Equal, ordered and hashed by elapsed.
struct TrustedInstant {
  double elapsed = 0;

  // The origin, elapsed 0.
  static const TrustedInstant zero;

  constexpr TrustedInstant operator+(double seconds) const { return TrustedInstant{elapsed + seconds}; }
  constexpr TrustedInstant operator-(double seconds) const { return TrustedInstant{elapsed - seconds}; }
  // The seconds from `other` to this instant.
  constexpr double operator-(TrustedInstant other) const { return elapsed - other.elapsed; }

  constexpr bool operator==(const TrustedInstant&) const = default;
  constexpr auto operator<=>(const TrustedInstant&) const = default;

  static TrustedInstant fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

inline constexpr TrustedInstant TrustedInstant::zero{0};

// The present moment as the rules receive it. Never stored.
struct Moment {
  Date wall;
  TrustedInstant trusted;

  // The moment `seconds` later on both clocks (earlier when negative).
  constexpr Moment adding(double seconds) const { return Moment{wall + seconds, trusted + seconds}; }

  constexpr bool operator==(const Moment&) const = default;
};

// One reading of the monotonic clock: the boot session and the seconds since an origin fixed for
// it, counting on during sleep and untouched by changes of the wall clock.
struct MonotonicReading {
  std::string bootID;
  double sinceBoot = 0;

  bool operator==(const MonotonicReading&) const = default;
};

// The last look at both clocks, which the app model keeps and stores as "trustedCheckpoint".
struct TrustedCheckpoint {
  std::string bootID;
  double sinceBoot = 0;
  TrustedInstant trusted;
  Date wall;

  bool operator==(const TrustedCheckpoint&) const = default;

  static TrustedCheckpoint fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

// The result of one advance.
struct TrustedStep {
  TrustedCheckpoint checkpoint;          // replaces the previous one
  Moment now;                            // the given wall date and the new trusted instant
  std::optional<TrustedInstant> lastLook;  // the previous checkpoint's trusted instant, if any
  bool steady = false;                   // same boot, and the wall clock kept pace within tolerance

  bool operator==(const TrustedStep&) const = default;
};

namespace TrustedTimeline {

// How far the wall clock may drift from the monotonic clock between two looks and still count
// as steady (exactly this much is steady).
inline constexpr double steadyTolerance = 60;

// Advances the trusted clock from the previous checkpoint (none on the very first look):
//  - none: the origin, not steady;
//  - same boot and the monotonic clock not behind: by the monotonic seconds that passed; steady
//    when the wall clock moved within steadyTolerance of them;
//  - otherwise (a new boot, or a reading behind the checkpoint): by the larger of the time since
//    boot and the wall clock's movement, never backwards; not steady.
TrustedStep advance(const std::optional<TrustedCheckpoint>& previous, const MonotonicReading& reading, Date wall);

}  // namespace TrustedTimeline

// A requested turn-off of a Block's Ultra Hard mode, in effect 24 hours after the request on both
// clocks. Only the trusted instant decides whether it is in effect; the wall date is shown.
struct PendingTurnOff {
  Date effectiveAt;
  TrustedInstant trustedEffectiveAt;

  // Whether the moment's trusted instant is at or after trustedEffectiveAt.
  bool isEffective(const Moment& m) const { return m.trusted >= trustedEffectiveAt; }

  bool operator==(const PendingTurnOff&) const = default;

  static PendingTurnOff fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

}  // namespace vossa::domain

template <>
struct std::hash<vossa::domain::TrustedInstant> {
  std::size_t operator()(vossa::domain::TrustedInstant t) const noexcept {
    return std::hash<double>{}(t.elapsed == 0 ? 0.0 : t.elapsed);  // 0 and -0 are equal
  }
};

template <>
struct std::hash<vossa::domain::TrustedCheckpoint> {
  std::size_t operator()(const vossa::domain::TrustedCheckpoint& c) const noexcept;
};

template <>
struct std::hash<vossa::domain::PendingTurnOff> {
  std::size_t operator()(const vossa::domain::PendingTurnOff& p) const noexcept;
};
