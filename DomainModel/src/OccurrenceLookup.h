#pragma once
// The occurrences of schedules as Schedule::occurrenceContaining and Schedule::nextOccurrenceAfter
// give them, for one planning pass that asks about several schedules at a few dates. A calendar
// step is the costly part of both, so each is taken once: the days around a date and their
// weekdays once for every schedule, and a schedule's occurrence on a day once. The answers are
// those of the Schedule functions, which take the same steps.

#include <DomainModel/BlockInput.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/TrustedTime.h>
#include <DomainModel/UltraHardRun.h>
#include <DomainModel/Weekday.h>

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>

#include <deque>
#include <optional>
#include <vector>

namespace vossa::domain::occurrencelookup_detail {

class OccurrenceLookup {
 public:
  explicit OccurrenceLookup(const Calendar& calendar) : calendar_(calendar) {}

  const Calendar& calendar() const { return calendar_; }

  // As schedule.occurrenceContaining(date, calendar): the occurrence starting on the date's own day
  // when it holds the date, else the one starting the day before.
  std::optional<DateInterval> containing(const Schedule& schedule, Date date) {
    if (schedule.days.empty()) return std::nullopt;
    for (int offset : {0, -1}) {
      const Day& d = day(date, offset);
      if (!d.date || !schedule.days.contains(d.weekday)) continue;
      auto o = startingOn(schedule, d);
      if (o && o->contains(date)) return o;
    }
    return std::nullopt;
  }

  // As schedule.nextOccurrenceAfter(date, calendar): the first occurrence starting strictly after
  // the date, from the date's own day up to eight days on.
  std::optional<DateInterval> nextAfter(const Schedule& schedule, Date date) {
    if (schedule.days.empty()) return std::nullopt;
    for (int offset = 0; offset <= 8; ++offset) {
      const Day& d = day(date, offset);
      if (!d.date || !schedule.days.contains(d.weekday)) continue;
      auto o = startingOn(schedule, d);
      if (o && o->start() > date) return o;
    }
    return std::nullopt;
  }

 private:
  // The date moved by a number of calendar days, its weekday, and the start of its day (which
  // alone fixes a schedule's occurrence starting on that day).
  struct Day {
    Date from;
    int offset = 0;
    std::optional<Date> date;
    Weekday weekday{};
    std::optional<Date> start;
  };
  struct Occurrence {
    const Schedule* schedule = nullptr;
    Date dayStart;
    std::optional<DateInterval> interval;
  };

  // Dates are told apart by their bits, so even a NaN date finds its own entry.
  static bool same(Date a, Date b) {
    const double x = a.timeIntervalSinceReferenceDate(), y = b.timeIntervalSinceReferenceDate();
    return x == y || (x != x && y != y);
  }

  const Day& day(Date from, int offset) {
    for (const auto& d : days_)
      if (d.offset == offset && same(d.from, from)) return d;
    Day d{from, offset, calendar_.date(Calendar::Component::day, offset, from), Weekday{}, std::nullopt};
    if (d.date) {
      d.weekday = Weekdays::of(*d.date, calendar_);
      d.start = calendar_.startOfDay(*d.date);
    }
    days_.push_back(d);
    return days_.back();
  }

  std::optional<DateInterval> startingOn(const Schedule& schedule, const Day& d) {
    if (!d.start) return std::nullopt;  // occurrenceStartingOn has no day to start on either
    for (const auto& o : occurrences_)
      if (o.schedule == &schedule && same(o.dayStart, *d.start)) return o.interval;
    auto interval = schedule.occurrenceStartingOn(*d.date, calendar_);
    occurrences_.push_back(Occurrence{&schedule, *d.start, interval});
    return interval;
  }

  const Calendar& calendar_;
  std::deque<Day> days_;  // a deque, so a Day handed out stays in place as more are added
  std::vector<Occurrence> occurrences_;
};

}  // namespace vossa::domain::occurrencelookup_detail

namespace vossa::domain::UltraHardRuns {

// update(input, moment, calendar) with the occurrences looked up through a lookup the rest of the
// pass shares.
std::vector<UltraHardRun> update(const BlockInput& input, const Moment& moment,
                                 occurrencelookup_detail::OccurrenceLookup& occurrences);

}  // namespace vossa::domain::UltraHardRuns
