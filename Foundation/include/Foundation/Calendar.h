#pragma once
// Calendars: a calendar system (Gregorian unless told otherwise) with a time zone and a first day of
// the week, backed by ICU.
//
// Wall times that a day skips (inside a forward daylight-saving jump) resolve to the first instant
// after the jump; wall times that a day shows twice resolve to their first occurrence.
//
// Every operation is total: an input that is not finite, or lies at or beyond Date::distantPast() or
// Date::distantFuture(), and any result that would lie there or that ICU cannot compute, give
// std::nullopt (false for isDate). ICU calendars are made once per thread for each calendar system,
// zone and first weekday and reused; a Calendar is a small value, cheap to copy and safe to share
// between threads.
//
// Names (the C++ member for each operation):
//   startOfDay(for:)                                  startOfDay(Date)
//   date(byAdding:value:to:wrappingComponents:false)  date(Component, value, Date)
//   date(from:)                                       date(const DateComponents&)
//   date(bySettingHour:minute:second:of:)             dateBySettingHour(hour, minute, second, Date)
//   component(_:from:)                                component(Component, Date)
//   dateComponents(_:from:)                           dateComponents({components}, Date)
//   dateComponents(_:from:to:)                        dateComponents({components}, Date from, Date to)
//   dateInterval(of:for:)                             dateInterval(Component, Date)
//   isDate(_:inSameDayAs:)                            isDate(Date, Date)
//   nextDate(after:matching:...)                      nextDate(Date, const DateComponents&), searching
//                                                     forward, skipped times taking the next valid instant
//   firstWeekday, timeZone                            firstWeekday()/setFirstWeekday, timeZone()/setTimeZone

#include <Foundation/Date.h>
#include <Foundation/TimeZone.h>

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace vossa {

// Calendar fields. `month` counts from 1; `weekday` is 1 = Sunday ... 7 = Saturday, whatever the
// calendar's first weekday. Fields not asked for, or not computable, are absent.
struct DateComponents {
  std::optional<int> year;
  std::optional<int> month;
  std::optional<int> weekOfYear;
  std::optional<int> day;
  std::optional<int> hour;
  std::optional<int> minute;
  std::optional<int> second;
  std::optional<int> weekday;

  bool operator==(const DateComponents&) const = default;
};

class Calendar {
 public:
  enum class Identifier {
    gregorian,
    iso8601,
    buddhist,
    chinese,
    coptic,
    ethiopicAmeteMihret,
    hebrew,
    indian,
    islamic,
    islamicCivil,
    islamicTabular,
    islamicUmmAlQura,
    japanese,
    persian,
    republicOfChina,
  };

  enum class Component { year, month, weekOfYear, day, hour, minute, second, weekday };

  // Gregorian in UTC, first weekday Sunday.
  Calendar();
  // Gregorian in the zone, first weekday Sunday.
  explicit Calendar(TimeZone zone);
  // The calendar system in the zone; first weekday Sunday (Monday for iso8601).
  Calendar(Identifier identifier, TimeZone zone);
  // The user's calendar now: Gregorian, the machine's current zone, the current locale's first weekday.
  static Calendar current();

  Identifier identifier() const { return identifier_; }
  const TimeZone& timeZone() const { return zone_; }
  void setTimeZone(TimeZone zone);
  // 1 = Sunday ... 7 = Saturday: the day on which weeks begin (week intervals). Other numbers are
  // taken modulo 7 (8 is Sunday, 0 is Saturday).
  int firstWeekday() const { return firstWeekday_; }
  void setFirstWeekday(int weekday);

  // The first instant of the day that holds the date; on a day whose midnight is skipped, the first
  // instant that exists.
  std::optional<Date> startOfDay(Date date) const;

  // The date plus `value` units of the component, without wrapping: adding days, weeks, months or
  // years keeps the wall-clock time (a skipped one resolving forward); adding hours, minutes or
  // seconds adds elapsed time. `weekday` adds days.
  std::optional<Date> date(Component component, std::int64_t value, Date date) const;

  // The instant of the given components (year, month, day, hour, minute, second; week of year and
  // weekday when no day is given). Out-of-range values roll over as the calendar resolves them
  // (month 13 is January of the next year); absent ones take the calendar's defaults (1970-01-01 00:00:00).
  std::optional<Date> date(const DateComponents& components) const;

  // The instant on the day of `date` at which the wall clock shows hour:minute:second. Skipped wall
  // times give the first instant after the jump, repeated ones their first occurrence. Hours outside
  // 0...23, minutes or seconds outside 0...59 give none.
  std::optional<Date> dateBySettingHour(int hour, int minute, int second, Date date) const;

  // One field of the date in this calendar.
  std::optional<int> component(Component component, Date date) const;
  // The asked fields of the date; the others stay absent.
  std::optional<DateComponents> dateComponents(std::initializer_list<Component> components, Date date) const;
  // The difference between two dates in the asked units, largest first (years, months, weeks, days,
  // hours, minutes, seconds), each counted after the larger ones were added; `weekday` is ignored.
  std::optional<DateComponents> dateComponents(std::initializer_list<Component> components, Date from,
                                               Date to) const;

  // The interval of the day, week (starting on firstWeekday), month or year that holds the date, from
  // its first instant to the first instant of the next one. Other components give none.
  std::optional<DateInterval> dateInterval(Component component, Date date) const;

  // True when both dates fall on the same day of this calendar; false when either cannot be placed.
  bool isDate(Date date, Date inSameDayAs) const;

  // The first instant after `after` whose wall clock matches the given weekday, hour, minute and
  // second. An absent field smaller than the largest given one counts as its first value (hour 18
  // alone means 18:00:00); an absent larger one matches any value. A matching wall time that the
  // day skips gives the first instant after the jump, one the day shows twice its first occurrence
  // only. Year, month, week of year or day, a value out of range, or no field at all give none.
  std::optional<Date> nextDate(Date after, const DateComponents& matching) const;

  bool operator==(const Calendar& other) const {
    return identifier_ == other.identifier_ && firstWeekday_ == other.firstWeekday_ && zone_ == other.zone_;
  }

 private:
  void updateSlot();

  Identifier identifier_ = Identifier::gregorian;
  TimeZone zone_;
  int firstWeekday_ = 1;
  int slot_ = -1;  // index of this configuration's ICU calendar in each thread's cache
};

}  // namespace vossa
