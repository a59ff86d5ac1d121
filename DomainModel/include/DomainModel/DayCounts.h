#pragma once
// The day's numbers: reaches, completed breaths, seconds breathed, times stayed off and unlocks,
// tallied from activity events. Nothing here is stored; DayCounts has no JSON form.
//
// Tally rules: every reachedFor counts (with or without a target), every stayedOff (either
// source), every unlock; a breath counts in `breaths` only when completed, and adds its seconds
// whether completed or not, a negative or NaN number of seconds adding nothing. The other cases
// count nothing.
//
// Names: Counters.counts(_:), counts(_:on:calendar:) and counts(_:in:) are the overloads
// counts(events), counts(events, on, calendar) and counts(events, interval);
// deduplicatingReachFors(_:window:) is deduplicatingReachFors(events, window).

#include <DomainModel/ActivityEvent.h>

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>

#include <cstdint>
#include <span>
#include <vector>

namespace vossa::domain {

struct DayCounts {
  std::int64_t reachedFor = 0;
  std::int64_t breaths = 0;         // completed breaths
  double secondsBreathed = 0;       // over all breaths, completed or not
  std::int64_t stayedOff = 0;
  std::int64_t unlocks = 0;

  // secondsBreathed / 60 rounded to the nearest whole number, halves away from zero (89.9 s is 1,
  // 90 s is 2). NaN gives 0; values beyond the integer range give its nearest end.
  std::int64_t minutesBreathed() const;
  // All five fields zero.
  bool isEmpty() const;

  bool operator==(const DayCounts&) const = default;
};

namespace Counters {

// The tally of every event given.
DayCounts counts(std::span<const ActivityEvent> events);
// The tally of the events dated on the same day as `on` in the calendar (its zone decides where
// days begin).
DayCounts counts(std::span<const ActivityEvent> events, Date on, const Calendar& calendar);
// The tally of the events dated at or after the interval's start and before its end.
DayCounts counts(std::span<const ActivityEvent> events, const DateInterval& in);

// The events sorted by date (stable: equal dates keep their order), with repeated reaches for one
// target thinned out: a reach that comes less than `window` seconds after the last reach of the
// same target that was kept is dropped. Reaches without a target are one target; targets are the
// same when equal as UnlockTarget values. Events of other cases are always kept.
std::vector<ActivityEvent> deduplicatingReachFors(std::span<const ActivityEvent> events, double window);

}  // namespace Counters

}  // namespace vossa::domain
