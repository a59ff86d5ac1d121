#pragma once
// The insights: the date interval of a range (this Monday-first week, or the 30 calendar days
// ending today) and a summary of the activity log over it. Pure functions; nothing here is stored
// and nothing has a JSON form.
//
// Names: Insights.interval(_:now:calendar:) is Insights::interval(range, now, calendar);
// Insights.summary(_:range:now:calendar:firstUse:) is Insights::summary(events, range, now,
// calendar, firstUse).

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/Breathing.h>
#include <DomainModel/RawValue.h>
#include <DomainModel/UnlockGrant.h>

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace vossa::domain {

enum class InsightsRange { week, thirtyDays };

template <>
struct RawValues<InsightsRange> {
  static constexpr std::string_view typeName = "InsightsRange";
  static constexpr std::array<std::pair<InsightsRange, std::string_view>, 2> table{{
      {InsightsRange::week, "week"},
      {InsightsRange::thirtyDays, "thirtyDays"},
  }};
};

struct InsightsSummary {
  struct Day {
    Date date;                  // the start of the day
    std::int64_t breaths = 0;   // completed breaths that began on the day
    bool isFuture = false;      // the day starts after the start of today

    bool operator==(const Day&) const = default;
  };

  struct TargetCount {
    UnlockTarget target;
    std::int64_t count = 0;     // reaches of the target in the interval

    bool operator==(const TargetCount&) const = default;
  };

  std::vector<Day> days;                    // one per calendar day of the interval, earliest first
  std::int64_t reachedFor = 0;              // with or without a target
  std::int64_t stayedOff = 0;
  std::vector<TargetCount> mostReachedFor;  // at most five, most reached-for first
  std::map<Mood, double> moods;             // each mood's share of the breaths with a mood; all three
  std::int64_t moodCount = 0;               // breaths with a mood, completed or not
  std::int64_t breathingDays = 0;           // days with at least one completed breath
  std::int64_t totalDays = 0;
  std::int64_t minutesBreathed = 0;         // over every breath, rounded half away from zero
  std::int64_t unlocks = 0;
  std::int64_t endedEarly = 0;
  std::int64_t emergencyExits = 0;
  std::int64_t ultraHardBypassed = 0;
  bool hasEnoughData = false;               // the first use lies on a calendar day before today

  bool operator==(const InsightsSummary&) const = default;
};

namespace Insights {

// The interval of the range, by the calendar's days around `now`:
//   week        Monday 00:00 of the week holding today to the next Monday 00:00, whatever the
//               calendar's first weekday;
//   thirtyDays  the 30 calendar days ending with today.
// Where the calendar cannot place `now` at all, an empty interval at `now` (or at the reference
// date when `now` is not finite).
DateInterval interval(InsightsRange range, Date now, const Calendar& calendar);

// The summary of the events (in any order) dated within the range's interval. `firstUse` only
// decides hasEnoughData.
InsightsSummary summary(std::span<const ActivityEvent> events, InsightsRange range, Date now,
                        const Calendar& calendar, std::optional<Date> firstUse);

}  // namespace Insights

}  // namespace vossa::domain
