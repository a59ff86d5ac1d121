/*
 * Turns a weekly schedule into dated occurrences and compares schedules with each other. An
 * occurrence belongs to the weekday it starts on, even when its window runs past midnight, so
 * occurrenceContaining also tries the day before. occurrenceStartingOn does the calendar work that
 * occurrenceContaining, nextOccurrenceAfter and overlap build on, while isCovered compares
 * weekdays and minutes alone. A schedule without days has no current or next occurrence.
 */
#include <DomainModel/Schedule.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace vossa::domain {

namespace {
namespace VOSSA_FILE {

using Minutes = TimeOfDay::Minutes;

constexpr Minutes minutesPerDay = 1440;
constexpr TimeInterval secondsPerDay = 86400;

// The length of a range in minutes: end - start when that is above 0, else a day more.
Minutes rangeLength(const Schedule::Window::Range& r) {
  // From 22:00 to 06:00 this is 360 - 1320 = -960, and a day more makes 480 minutes. Equal times
  // give 0 and so a full 1440.
  Minutes d = r.end.minutesSinceMidnight() - r.start.minutesSinceMidnight();
  return d > 0 ? d : d + minutesPerDay;
}

// The instant one calendar day after a start of day; 86,400 seconds later when the calendar gives
// nothing.
Date dayAfter(Date startOfDay, const Calendar& calendar) {
  if (auto next = calendar.date(Calendar::Component::day, 1, startOfDay)) return *next;
  return startOfDay + secondsPerDay;
}

// The Gregorian calendar in UTC that overlaps are measured in, made once.
const Calendar& referenceCalendar() {
  // UTC has no daylight saving, so the days compared are 24 hours long and an overlap does not
  // depend on the user's zone.
  static const Calendar calendar = [] {
    auto zone = TimeZone::fromIdentifier("UTC");
    if (!zone) zone = TimeZone::fromSecondsFromGMT(0);
    return Calendar(zone ? *zone : TimeZone::utc());
  }();
  return calendar;
}

// Monday 5 January 2026, 00:00:00 UTC.
constexpr Date referenceWeekStart = Date::fromTimeIntervalSince1970(1767571200);

}  // namespace VOSSA_FILE
}  // namespace

std::vector<ScheduleProblem> Schedule::problems() const {
  if (days.empty()) return {ScheduleProblem::noDays};
  return {};
}

bool Schedule::isOvernight() const {
  const auto* r = window.asRange();
  // Equal times count as overnight too, matching rangeLength, which makes them a whole day.
  return r && r->start >= r->end;
}

TimeOfDay Schedule::startTime() const {
  const auto* r = window.asRange();
  return r ? r->start : TimeOfDay::midnight;
}

TimeOfDay Schedule::endTime() const {
  const auto* r = window.asRange();
  return r ? r->end : TimeOfDay::midnight;
}

TimeOfDay::Minutes Schedule::nominalMinutes() const {
  const auto* r = window.asRange();
  // Clock changes are not counted here; a real occurrence may be an hour longer or shorter.
  return r ? VOSSA_FILE::rangeLength(*r) : VOSSA_FILE::minutesPerDay;
}

std::optional<DateInterval> Schedule::occurrenceStartingOn(Date day, const Calendar& calendar) const {
  auto s0 = calendar.startOfDay(day);
  if (!s0) return std::nullopt;
  const auto* r = window.asRange();
  // Runs from one start of day to the next, so on a day with a clock change it can last 23 or 25
  // hours.
  if (!r) return DateInterval(*s0, VOSSA_FILE::dayAfter(*s0, calendar));

  auto start = r->start.on(*s0, calendar);
  if (!start) return std::nullopt;
  // A start before the end keeps both on one day. Otherwise the end falls on the next day: 22:00
  // to 06:00 starting on Monday ends on Tuesday at 06:00.
  Date endDay = r->start < r->end ? *s0 : VOSSA_FILE::dayAfter(*s0, calendar);
  auto end = r->end.on(endDay, calendar);
  if (!end) return std::nullopt;
  // A wall-clock jump can put the end before the start: the occurrence is then empty.
  return DateInterval(*start, std::max(*start, *end));
}

std::optional<DateInterval> Schedule::occurrenceContaining(Date date, const Calendar& calendar) const {
  if (days.empty()) return std::nullopt;
  // At 02:00 on Tuesday, a Monday schedule from 22:00 to 06:00 is found through offset -1. The
  // date's own day goes first and wins if both occurrences hold the date.
  for (int offset : {0, -1}) {
    auto d = calendar.date(Calendar::Component::day, offset, date);
    if (!d || !days.contains(Weekdays::of(*d, calendar))) continue;
    auto o = occurrenceStartingOn(*d, calendar);
    if (o && o->contains(date)) return o;
  }
  return std::nullopt;
}

std::optional<DateInterval> Schedule::nextOccurrenceAfter(Date date, const Calendar& calendar) const {
  if (days.empty()) return std::nullopt;
  // If today's start has passed and the schedule has just this one weekday, the next start is at
  // offset 7, so stopping at 6 would miss it.
  for (int offset = 0; offset <= 8; ++offset) {
    auto d = calendar.date(Calendar::Component::day, offset, date);
    if (!d || !days.contains(Weekdays::of(*d, calendar))) continue;
    auto o = occurrenceStartingOn(*d, calendar);
    if (o && o->start() > date) return o;
  }
  return std::nullopt;
}

bool Schedule::startsOnDay(Date date, const Calendar& calendar) const {
  return days.contains(Weekdays::of(date, calendar));
}

bool Schedule::isCovered(const Schedule& by) const {
  using VOSSA_FILE::Minutes;
  // std::includes needs both sets in ascending order; empty days pass this test against any set.
  if (!std::includes(by.days.begin(), by.days.end(), days.begin(), days.end())) return false;
  if (by.window.isAllDay()) return true;
  if (window.isAllDay()) return false;
  // Start plus length lets a range run past midnight without wrapping: 23:00 to 02:00 is 1380 to
  // 1560, which lies inside 22:00 to 06:00 at 1320 to 1800.
  const auto& a = *window.asRange();
  const auto& b = *by.window.asRange();
  // Exact in 128 bits for any stored fields.
  Minutes s = a.start.minutesSinceMidnight(), ds = VOSSA_FILE::rangeLength(a);
  Minutes o = b.start.minutesSinceMidnight(), dOther = VOSSA_FILE::rangeLength(b);
  for (Minutes k : {-VOSSA_FILE::minutesPerDay, Minutes(0), VOSSA_FILE::minutesPerDay})
    if (o + k <= s && s + ds <= o + k + dOther) return true;
  return false;
}

std::optional<ScheduleOverlap> Schedule::overlap(const Schedule& with) const {
  const Calendar& calendar = VOSSA_FILE::referenceCalendar();
  std::optional<DateInterval> best;
  for (int e = 0; e <= 7 && !best; ++e) {
    auto day = calendar.date(Calendar::Component::day, e, VOSSA_FILE::referenceWeekStart);
    if (!day || !days.contains(Weekdays::of(*day, calendar))) continue;
    auto mine = occurrenceStartingOn(*day, calendar);
    if (!mine) continue;
    // Neighbouring days matter because windows cross midnight: Monday 22:00 to 06:00 meets Tuesday
    // 05:00 to 07:00 at k = 1, giving 05:00 to 06:00.
    for (int k : {-1, 0, 1}) {
      auto other = calendar.date(Calendar::Component::day, k, *day);
      if (!other || !with.days.contains(Weekdays::of(*other, calendar))) continue;
      auto theirs = with.occurrenceStartingOn(*other, calendar);
      if (!theirs) continue;
      auto common = mine->intersection(*theirs);
      // Windows that merely touch, such as 09:00 to 10:00 and 10:00 to 11:00, share no time and do
      // not overlap.
      if (!common || common->duration() <= 0) continue;
      if (!best || common->start() < best->start()) best = common;
    }
  }
  if (!best) return std::nullopt;
  return ScheduleOverlap{TimeOfDay::of(best->start(), calendar), TimeOfDay::of(best->end(), calendar)};
}

// ---- JSON ----------------------------------------------------------------------------------------

Schedule::Window Schedule::Window::fromJSON(const json::Decoder& d) {
  // A case whose value is null still counts as present (and then fails to read as an object).
  auto [found, name, payload] = d.oneCase({"allDay", "range"});
  if (found == 0) {
    (void)payload.keys();  // must be an object; its members are ignored
    return Window::allDay();
  }
  return Window::range(payload.decode<TimeOfDay>("start"), payload.decode<TimeOfDay>("end"));
}

void Schedule::Window::toJSON(json::Encoder& e) const {
  if (const auto* r = asRange()) {
    e.encodeWith("range", [r](json::Encoder& payload) {
      payload.encode("start", r->start);
      payload.encode("end", r->end);
    });
  } else {
    e.encodeWith("allDay", [](json::Encoder& payload) { payload.emptyObject(); });
  }
}

Schedule Schedule::fromJSON(const json::Decoder& d) {
  return Schedule{d.decode<WeekdaySet>("days"), d.decode<Window>("window")};
}

void Schedule::toJSON(json::Encoder& e) const {
  e.encode("days", days);
  e.encode("window", window);
}

}  // namespace vossa::domain

std::size_t std::hash<vossa::domain::Schedule::Window>::operator()(
    const vossa::domain::Schedule::Window& w) const noexcept {
  const auto* r = w.asRange();
  // An all-day window has no times to mix in; ranges start from 1 instead.
  if (!r) return 0;
  std::size_t h = 1;
  for (std::int64_t field : {r->start.hour, r->start.minute, r->end.hour, r->end.minute})
    h = h * 1000003u ^ std::hash<std::int64_t>{}(field);
  return h;
}

std::size_t std::hash<vossa::domain::Schedule>::operator()(const vossa::domain::Schedule& s) const noexcept {
  // The days as a bit set, so the hash does not depend on any order.
  std::size_t dayBits = 0;
  for (auto day : s.days) dayBits |= std::size_t(1) << vossa::domain::rawValue(day);
  return dayBits * 1000003u ^ std::hash<vossa::domain::Schedule::Window>{}(s.window);
}
