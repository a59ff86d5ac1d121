// The snapshot seen at a date, and the dates of a widget timeline.

#include <SharedState/WidgetSnapshot.h>

#include <Foundation/Fatal.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <set>

namespace vossa::shared {

namespace {
namespace VOSSA_FILE {

// The last day whose start lies in the calendar day of `date`; an empty day starting at `date`
// when there is none.
WidgetSnapshot::Day dayLookup(const std::vector<WidgetSnapshot::Day>& days, Date date, const Calendar& calendar) {
  for (auto it = days.rbegin(); it != days.rend(); ++it)
    if (calendar.isDate(it->start, date)) return *it;
  WidgetSnapshot::Day empty;
  empty.start = date;
  return empty;
}

// The earliest `limit` distinct dates offered so far. Only the earliest ones can end up in a
// timeline cut at its limit, so a later date is dropped as soon as `limit` earlier ones are held:
// the result is the same as keeping everything and cutting at the end, with memory and time
// bounded by the limit whatever the snapshot holds.
class EarliestDates {
 public:
  explicit EarliestDates(std::size_t limit) : limit_(limit) {}

  void add(Date d) {
    if (limit_ == 0) return;
    if (dates_.size() == limit_) {
      if (!(d < *dates_.rbegin())) return;
      if (dates_.insert(d).second) dates_.erase(std::prev(dates_.end()));
      return;
    }
    dates_.insert(d);
  }
  // Whether a date from `d` on can still be kept; false once `limit` earlier dates are held.
  bool mayTake(Date d) const {
    if (dates_.size() < limit_) return true;
    return !dates_.empty() && d < *dates_.rbegin();
  }

  std::vector<Date> sorted() const { return {dates_.begin(), dates_.end()}; }

 private:
  std::size_t limit_;
  std::set<Date> dates_;
};

}  // namespace VOSSA_FILE
}  // namespace

WidgetSnapshot::State WidgetSnapshot::state(Date date) const {
  for (auto it = phases.rbegin(); it != phases.rend(); ++it)
    if (it->start <= date) return it->state;
  if (!phases.empty()) return phases.front().state;
  return State::noBlocks();
}

WidgetMoment WidgetSnapshot::moment(Date date, const Calendar& calendar) const {
  using VOSSA_FILE::dayLookup;
  WidgetMoment m;
  m.date = date;
  // A date the calendar cannot place keeps itself as its day's start.
  Date dayStart = calendar.startOfDay(date).value_or(date);
  for (int offset = -6; offset <= 0; ++offset) {
    auto day = calendar.date(Calendar::Component::day, offset, dayStart);
    if (!day) continue;
    m.week.push_back(dayLookup(days, *day, calendar));
  }
  m.state = state(date);
  m.today = dayLookup(days, dayStart, calendar);
  m.isRunning = isRunning;
  m.blockCount = blockCount;
  m.breathe = breathe;
  m.focusMinutes = focusMinutes;
  return m;
}

std::vector<Date> WidgetSnapshot::timelineDates(Date from, const Calendar& calendar, TimeInterval countdownSpan,
                                                std::int64_t limit) const {
  if (limit < 0) fatal("WidgetSnapshot::timelineDates: a negative limit");
  if (!isRunning) return {from};

  VOSSA_FILE::EarliestDates collected(static_cast<std::size_t>(limit));
  collected.add(from);
  const Date end = std::max(horizon, from);

  // Phase starts.
  for (const auto& phase : phases)
    if (phase.start > from && phase.start <= end) collected.add(phase.start);

  // The start of every following day up to the end. Each is the start of the day after the one
  // before, so a day whose midnight the zone skips does not shift the days after it.
  if (auto day = calendar.startOfDay(from)) {
    Date current = *day;
    while (true) {
      auto nextDay = calendar.date(Calendar::Component::day, 1, current);
      if (!nextDay) break;
      auto next = calendar.startOfDay(*nextDay);
      if (!next || !(*next > current) || *next > end) break;
      if (!collected.mayTake(*next)) break;  // days only get later
      collected.add(*next);
      current = *next;
    }
  }

  // Countdown ticks: each whole minute before the end of a running Block or focus, within the window.
  const Date window = std::min(from + countdownSpan, end);
  for (std::size_t i = 0; i < phases.size(); ++i) {
    const Running* running = nullptr;
    if (const auto* b = phases[i].state.as<State::BlockCase>()) running = &b->running;
    if (const auto* f = phases[i].state.as<State::Focus>()) running = &f->running;
    if (!running || !running->end) continue;
    const Date E = *running->end;
    Date stop = E;
    if (i + 1 < phases.size() && phases[i + 1].start < E) stop = phases[i + 1].start;
    const Date lo = std::max(from, phases[i].start);
    const Date hi = std::min(window, stop);
    if (!(lo < hi)) continue;
    // The earliest date at or after lo lying a whole number of minutes before E; counting the
    // minutes down from there lands exactly on E.
    double minutes = std::floor((E - lo) / 60.0);
    for (; minutes >= 0; minutes -= 1) {
      Date t = E - 60.0 * minutes;
      if (t > hi || !collected.mayTake(t)) break;
      if (t > from) collected.add(t);
    }
  }

  return collected.sorted();
}

Date WidgetSnapshot::reloadDate(const std::vector<Date>& dates, Date now) const {
  if (!dates.empty() && dates.back() > now) return dates.back();
  if (horizon > now) return horizon;
  return now + reloadFallback;
}

std::optional<WidgetSnapshot::Running> WidgetMoment::focus() const {
  if (!isRunning) return std::nullopt;
  const auto* f = state.as<WidgetSnapshot::State::Focus>();
  if (!f || !f->running.end || !(*f->running.end > date)) return std::nullopt;
  return f->running;
}

WidgetMoment WidgetMoment::withoutSnapshot(Date date, const Calendar& calendar) {
  WidgetMoment m;
  m.date = date;
  m.state = WidgetSnapshot::State::noBlocks();
  m.isRunning = true;
  m.blockCount = 0;
  m.today.start = calendar.startOfDay(date).value_or(date);
  m.week = {m.today};
  m.breathe = WidgetSnapshot::Breath{"calm", 1};
  m.focusMinutes = 50;
  return m;
}

}  // namespace vossa::shared
