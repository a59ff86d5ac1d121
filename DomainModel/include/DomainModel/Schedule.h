#pragma once
// When a Block runs: on a set of start days, inside one daily window that is either a range between
// two times of day or the whole day.
//
// An occurrence belongs to the day on which it starts (a Monday 22:00-07:00 window runs until
// Tuesday 07:00 even when Tuesday is not in the set). Occurrences are half-open, and their times
// of day are placed through the calendar, so they follow the wall clock across daylight-saving
// changes: an all-day occurrence lasts one calendar day (23, 24 or 25 hours).
//
// JSON:
//   Schedule         {"days": [<Weekday number>...], "window": <Window>}, both required; repeated
//                    days collapse, a number outside 1...7 fails the read.
//   Window, allDay   {"allDay": {}}
//   Window, range    {"range": {"start": <TimeOfDay>, "end": <TimeOfDay>}}
// Reading a window counts only the members "allDay" and "range"; none or both of them fail with
// "Invalid number of keys found, expected one.". The value of "allDay" must be an object.
// ScheduleProblem and ScheduleOverlap have no JSON form.
//
// Names: Schedule.range(_:from:to:) is Schedule::range(days, from, to); Schedule.allDay(_:) is
// Schedule::allDay(days); occurrence(startingOn:in:) is occurrenceStartingOn(day, calendar);
// occurrence(containing:in:) is occurrenceContaining(date, calendar); nextOccurrence(after:in:) is
// nextOccurrenceAfter(date, calendar); isActive(at:in:), startsOnDay(of:in:), isCovered(by:) and
// overlap(with:) keep their base names.

#include <DomainModel/TimeOfDay.h>
#include <DomainModel/Weekday.h>

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>
#include <Foundation/JSON.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace vossa::domain {

enum class ScheduleProblem { noDays };

// Where two schedules first overlap, as wall-clock times (end 00:00 when it ends at midnight).
struct ScheduleOverlap {
  TimeOfDay start;
  TimeOfDay end;

  bool operator==(const ScheduleOverlap&) const = default;
};

struct Schedule {
  class Window {
   public:
    // From start to end; when end is not later than start the window ends on the next day, and
    // start equal to end is a full 24 hours.
    struct Range {
      TimeOfDay start;
      TimeOfDay end;
      bool operator==(const Range&) const = default;
    };
    // From the start of the day to the start of the next day.
    struct AllDay {
      bool operator==(const AllDay&) const = default;
    };
    using Value = std::variant<Range, AllDay>;

    Window(Value value) : value_(value) {}
    static Window range(TimeOfDay start, TimeOfDay end) { return Window(Range{start, end}); }
    static Window allDay() { return Window(AllDay{}); }

    const Value& value() const { return value_; }
    bool isAllDay() const { return std::holds_alternative<AllDay>(value_); }
    // The range, or nullptr for allDay.
    const Range* asRange() const { return std::get_if<Range>(&value_); }

    bool operator==(const Window&) const = default;

    static Window fromJSON(const json::Decoder& d);
    void toJSON(json::Encoder& e) const;

   private:
    Value value_;
  };

  WeekdaySet days;  // the days on which an occurrence starts
  Window window = Window::allDay();

  static Schedule range(WeekdaySet days, TimeOfDay from, TimeOfDay to) {
    return Schedule{std::move(days), Window::range(from, to)};
  }
  static Schedule allDay(WeekdaySet days) { return Schedule{std::move(days), Window::allDay()}; }

  // noDays when days is empty, else nothing.
  std::vector<ScheduleProblem> problems() const;
  // A range whose start is not earlier than its end (equal counts); never for allDay.
  bool isOvernight() const;
  // The range's start and end; midnight for allDay.
  TimeOfDay startTime() const;
  TimeOfDay endTime() const;
  // 1440 for allDay; for a range end - start in minutes, plus 1440 unless that is above 0
  // (22:00-07:00 gives 540, 09:00-09:00 gives 1440).
  TimeOfDay::Minutes nominalMinutes() const;

  // The occurrence the window has when it starts on the day that holds `day`, whatever the days
  // set says. A range that the calendar turns backwards (its end before its start) is empty.
  // None when the calendar cannot place the day.
  std::optional<DateInterval> occurrenceStartingOn(Date day, const Calendar& calendar) const;
  // The occurrence that contains the instant: the one starting on its own day first, then the one
  // that started the day before. At the instant where one ends and the next begins, the next.
  std::optional<DateInterval> occurrenceContaining(Date date, const Calendar& calendar) const;
  // The first occurrence that starts strictly after the instant, looking nine days ahead from the
  // instant's own day; one that is running or starts exactly at the instant never counts.
  std::optional<DateInterval> nextOccurrenceAfter(Date date, const Calendar& calendar) const;
  bool isActive(Date date, const Calendar& calendar) const {
    return occurrenceContaining(date, calendar).has_value();
  }
  // Whether the instant's weekday is one of the days (the window is not looked at).
  bool startsOnDay(Date date, const Calendar& calendar) const;

  // Whether this schedule lies within the other: the other has every one of its days, and either
  // the other is all day, or both are ranges and the other's range, shifted by a day back, none or
  // a day forward, spans this one's (minutes only, not days).
  bool isCovered(const Schedule& by) const;

  // The first overlap of an occurrence of this schedule with one of the other in a reference week
  // (Monday 5 January 2026 to Monday 12 January, Gregorian in UTC): the first day on which they
  // meet for longer than an instant decides, and on it the common part that starts earliest.
  std::optional<ScheduleOverlap> overlap(const Schedule& with) const;

  bool operator==(const Schedule&) const = default;

  static Schedule fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

}  // namespace vossa::domain

template <>
struct std::hash<vossa::domain::ScheduleOverlap> {
  std::size_t operator()(const vossa::domain::ScheduleOverlap& o) const noexcept {
    std::hash<vossa::domain::TimeOfDay> h;
    return h(o.start) * 1000003u ^ h(o.end);
  }
};

template <>
struct std::hash<vossa::domain::Schedule::Window> {
  // allDay feeds 0; range feeds 1, then start hour, start minute, end hour, end minute.
  std::size_t operator()(const vossa::domain::Schedule::Window& w) const noexcept;
};

template <>
struct std::hash<vossa::domain::Schedule> {
  std::size_t operator()(const vossa::domain::Schedule& s) const noexcept;
};
