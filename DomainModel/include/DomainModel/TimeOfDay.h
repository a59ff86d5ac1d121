#pragma once
// A wall-clock hour and minute with no date.
//
// Every time the system makes has hour 0...23 and minute 0...59; a time read from JSON is not
// range-checked, so its fields may be any 64-bit numbers. All minute arithmetic is therefore done
// in 128 bits (Minutes), which is exact for every pair of stored fields, and placing a time on a
// day never hands out-of-range fields to the calendar.
//
// Equality compares both fields; order compares minutesSinceMidnight (so 00:60 and 01:00 are
// neither less nor greater than each other, yet not equal).
//
// JSON: {"hour": <integer>, "minute": <integer>}, both required, neither range-checked.
//
// Names: TimeOfDay(hour:minute:) is TimeOfDay(hour, minute); TimeOfDay(minutesSinceMidnight:) is
// TimeOfDay::fromMinutesSinceMidnight(n); TimeOfDay(of:in:) is TimeOfDay::of(date, calendar).

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>
#include <Foundation/Fatal.h>
#include <Foundation/JSON.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace vossa::domain {

struct TimeOfDay {
  // A count of minutes wide enough for any stored hour × 60 + minute and differences of them.
  using Minutes = __int128;

  std::int64_t hour = 0;
  std::int64_t minute = 0;

  // 00:00.
  static const TimeOfDay midnight;

  constexpr TimeOfDay() = default;
  // hour 0...23 and minute 0...59; anything else is a programming error.
  constexpr TimeOfDay(std::int64_t hour, std::int64_t minute) : hour(hour), minute(minute) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) fatal("TimeOfDay: hour or minute out of range");
  }

  // Any count of minutes, wrapped into one day: -1 gives 23:59, 1440 gives 00:00, 1500 gives 01:00.
  static constexpr TimeOfDay fromMinutesSinceMidnight(std::int64_t minutes) {
    std::int64_t m = minutes % 1440;
    if (m < 0) m += 1440;
    return TimeOfDay(m / 60, m % 60);
  }

  // hour × 60 + minute, exact for any stored fields.
  constexpr Minutes minutesSinceMidnight() const { return Minutes(hour) * 60 + Minutes(minute); }

  // The instant at which the wall clock shows this time on the day that holds `day`: a skipped wall
  // time gives the first instant after the jump, a repeated one its first occurrence. A time the
  // calendar cannot place (fields out of range included) gives the start of the day plus
  // (hour × 60 + minute) × 60 seconds. None when the calendar cannot place the day itself.
  std::optional<Date> on(Date day, const Calendar& calendar) const;

  // The hour and minute the wall clock shows at the instant (seconds dropped); a component the
  // calendar does not give counts as 0.
  static TimeOfDay of(Date date, const Calendar& calendar);

  constexpr bool operator==(const TimeOfDay&) const = default;
  friend constexpr std::weak_ordering operator<=>(const TimeOfDay& a, const TimeOfDay& b) {
    Minutes x = a.minutesSinceMidnight(), y = b.minutesSinceMidnight();
    if (x < y) return std::weak_ordering::less;
    if (x > y) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
  }

  static TimeOfDay fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

inline constexpr TimeOfDay TimeOfDay::midnight{};

}  // namespace vossa::domain

template <>
struct std::hash<vossa::domain::TimeOfDay> {
  std::size_t operator()(const vossa::domain::TimeOfDay& t) const noexcept {
    std::size_t h = std::hash<std::int64_t>{}(t.hour);
    return h * 1000003u ^ std::hash<std::int64_t>{}(t.minute);
  }
};
