#include <DomainModel/Insights.h>

#include <DomainModel/DayCounts.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <optional>
#include <span>

namespace vossa::domain {

namespace {
namespace VOSSA_FILE {

constexpr int monday = 2;
constexpr std::size_t mostReachedForLimit = 5;

// The calendar's start of the day of `now`; `now` itself when the calendar cannot place it.
Date startOfToday(Date now, const Calendar& calendar) { return calendar.startOfDay(now).value_or(now); }

// The interval from start to end; an empty one at `fallback` when those make none, and at the
// reference date when `fallback` is not a finite date either.
DateInterval intervalOrEmpty(Date start, Date end, Date fallback) {
  if (start.isFinite() && end.isFinite())
    if (auto i = DateInterval::make(start, end)) return *i;
  if (fallback.isFinite()) return DateInterval(fallback, fallback);
  return DateInterval(Date(), Date());
}

}  // namespace VOSSA_FILE
}  // namespace

DateInterval Insights::interval(InsightsRange range, Date now, const Calendar& calendar) {
  using namespace VOSSA_FILE;
  const Date today = startOfToday(now, calendar);
  Date start = today;
  Date end = today;
  switch (range) {
    case InsightsRange::week: {
      Calendar mondayFirst = calendar;
      mondayFirst.setFirstWeekday(monday);
      if (auto week = mondayFirst.dateInterval(Calendar::Component::weekOfYear, today)) start = week->start();
      end = calendar.date(Calendar::Component::day, 7, start).value_or(today);
      break;
    }
    case InsightsRange::thirtyDays:
      start = calendar.date(Calendar::Component::day, -29, today).value_or(today);
      end = calendar.date(Calendar::Component::day, 1, today).value_or(today);
      break;
  }
  return intervalOrEmpty(start, end, today);
}

InsightsSummary Insights::summary(std::span<const ActivityEvent> events, InsightsRange range, Date now,
                                  const Calendar& calendar, std::optional<Date> firstUse) {
  using namespace VOSSA_FILE;
  const DateInterval window = interval(range, now, calendar);

  // Callers mostly hand over only events of the window already; those are read where they stand.
  const auto inWindow = [&window](const ActivityEvent& event) { return window.contains(event.date()); };
  std::vector<ActivityEvent> copied;
  std::span<const ActivityEvent> kept = events;
  if (!std::ranges::all_of(events, inWindow)) {
    copied.reserve(events.size());
    std::ranges::copy_if(events, std::back_inserter(copied), inWindow);
    kept = copied;
  }

  const Date today = startOfToday(now, calendar);
  InsightsSummary s;

  // Days, each with the completed breaths that began on it: each breath's day is worked out once.
  std::map<Date, std::int64_t> breathsByDay;
  for (const auto& event : kept) {
    const auto* b = event.as<ActivityEvent::Breath>();
    if (!b || !b->record.completed) continue;
    if (const std::optional<Date> start = calendar.startOfDay(b->record.startedAt)) ++breathsByDay[*start];
  }
  if (window.start() < window.end()) {
    Date day = window.start();
    for (;;) {
      // Stepping by a day may land past midnight (after a day that began at 01:00); the day's own
      // start is the key.
      const auto found = breathsByDay.find(calendar.startOfDay(day).value_or(day));
      const std::int64_t breaths = found == breathsByDay.end() ? 0 : found->second;
      s.days.push_back(InsightsSummary::Day{day, breaths, day > today});
      auto next = calendar.date(Calendar::Component::day, 1, day);
      if (!next || !(*next < window.end()) || !(*next > day)) break;
      day = *next;
    }
  }

  // Reaches per target, moods, and the counts the tally does not keep.
  std::map<UnlockTarget, std::int64_t> reaches;
  std::map<Mood, std::int64_t> moods;
  for (const auto& event : kept) {
    if (const auto* r = event.as<ActivityEvent::ReachedFor>()) {
      if (r->target) ++reaches[*r->target];
    } else if (const auto* b = event.as<ActivityEvent::Breath>()) {
      if (b->record.mood) ++moods[*b->record.mood];
    } else if (event.as<ActivityEvent::EndedEarly>()) {
      ++s.endedEarly;
    } else if (event.as<ActivityEvent::EmergencyExitCase>()) {
      ++s.emergencyExits;
    } else if (event.as<ActivityEvent::UltraHardBypassed>()) {
      ++s.ultraHardBypassed;
    }
  }

  for (Mood mood : allCases<Mood>()) s.moodCount += moods[mood];
  for (Mood mood : allCases<Mood>())
    s.moods[mood] = s.moodCount == 0 ? 0.0 : static_cast<double>(moods[mood]) / static_cast<double>(s.moodCount);

  // Most reached-for: by count, high to low, then in target order (the map's order, kept by the
  // stable sort).
  for (const auto& [target, count] : reaches) s.mostReachedFor.push_back(InsightsSummary::TargetCount{target, count});
  std::stable_sort(s.mostReachedFor.begin(), s.mostReachedFor.end(),
                   [](const auto& a, const auto& b) { return a.count > b.count; });
  if (s.mostReachedFor.size() > mostReachedForLimit)
    s.mostReachedFor.erase(s.mostReachedFor.begin() + mostReachedForLimit, s.mostReachedFor.end());

  const DayCounts tally = Counters::counts(kept);
  s.reachedFor = tally.reachedFor;
  s.stayedOff = tally.stayedOff;
  s.unlocks = tally.unlocks;
  s.minutesBreathed = tally.minutesBreathed();

  // Days of use: the whole days from the day of the first use to today, plus one.
  std::int64_t daysOfUse = 0;
  if (firstUse) {
    std::int64_t difference = 0;
    if (auto firstDay = calendar.startOfDay(*firstUse)) {
      if (auto c = calendar.dateComponents({Calendar::Component::day}, *firstDay, today); c && c->day)
        difference = *c->day;
    }
    daysOfUse = difference + 1;
  }
  s.hasEnoughData = daysOfUse >= 2;

  s.totalDays = static_cast<std::int64_t>(s.days.size());
  s.breathingDays = std::count_if(s.days.begin(), s.days.end(), [](const auto& d) { return d.breaths > 0; });
  return s;
}

}  // namespace vossa::domain
