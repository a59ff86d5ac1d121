/*
 * Builds sample moments, one for each content state, and a sample snapshot, all on fixed dates in
 * October 2026. moment() chooses the date, state and figures by case, then derives the week from
 * that date and today from the week. snapshot() wraps the moment of State::now, so the two show
 * the same data. Dates are made with the caller's calendar, so that the hours are the same in its
 * own time zone.
 */
#include <VossaWidgetsUI/WidgetFixtures.h>

#include <VossaCopy/Copy.h>

#include <array>

namespace vossa::widgets::WidgetFixtures {
namespace {
namespace VOSSA_FILE {

using shared::WidgetMoment;
using shared::WidgetSnapshot;
using State = WidgetContent::State;

struct TodayFigures {
  std::int64_t breaths = 0;
  std::int64_t minutesBreathed = 0;
  std::int64_t stayedOff = 0;
};

WidgetSnapshot::Running sampleBlock(const Calendar& calendar) {
  return WidgetSnapshot::Running(copy::Copy::Blocks::deepWork(), std::nullopt, WidgetSnapshot::Look{"lavender", "book"},
                                 date(9, 0, 12, calendar), date(12, 0, 12, calendar), WidgetSnapshot::Level::gentle, {});
}

// The seven days ending with the day of `at`, oldest first; today carries its own figures, the six
// before it the sample values (or nothing when `zero`).
std::vector<WidgetSnapshot::Day> sampleWeek(Date at, const Calendar& calendar, TodayFigures today, bool zero) {
  constexpr std::array<std::int64_t, 6> values{3, 5, 2, 6, 4, 1};
  const Date todayStart = calendar.startOfDay(at).value_or(at);
  std::vector<WidgetSnapshot::Day> week;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The difference is unsigned, so it is cast before the minus; negating it directly would wrap.
    // It runs from -6 for the first value to -1 for the last.
    const auto back = -static_cast<std::int64_t>(values.size() - i);
    // Stepping by calendar days instead of 86400 seconds keeps each start at the start of its day
    // across a clock change.
    const Date start = calendar.date(Calendar::Component::day, back, todayStart).value_or(todayStart);
    const std::int64_t v = zero ? 0 : values[i];
    week.push_back({start, v, 2 * v, v});
  }
  week.push_back({todayStart, today.breaths, today.minutesBreathed, today.stayedOff});
  return week;
}

}  // namespace VOSSA_FILE
}  // namespace

Date date(int hour, int minute, int day, const Calendar& calendar) {
  DateComponents components;
  components.year = 2026;
  components.month = 10;
  components.day = day;
  components.hour = hour;
  components.minute = minute;
  components.second = 0;
  // Components the calendar cannot resolve give the current time, and the sample is then no longer
  // fixed.
  return calendar.date(components).value_or(Date::now());
}

shared::WidgetMoment moment(WidgetContent::State state, const Calendar& calendar) {
  using namespace VOSSA_FILE;
  WidgetMoment m;
  m.isRunning = true;
  m.blockCount = 3;
  m.breathe = WidgetSnapshot::Breath{"calm", 1};
  m.focusMinutes = 50;
  // These figures hold for the running cases; paused and none replace them below.
  TodayFigures today{4, 9, 6};
  bool zeroWeek = false;
  switch (state) {
    case State::now:
    case State::breathe:
      // At 10:48 a block from 9:00 to 12:00 has 72 of its 180 minutes left, a progress of 0.4.
      m.date = date(10, 48, 12, calendar);
      m.state = WidgetSnapshot::State::block(sampleBlock(calendar));
      break;
    case State::next:
      m.date = date(12, 5, 12, calendar);
      m.state = WidgetSnapshot::State::next(WidgetSnapshot::Upcoming{
          copy::Copy::Blocks::windDown(), WidgetSnapshot::Look{"mauve", "moon"}, date(22, 0, 12, calendar),
          date(7, 0, 13, calendar), WidgetSnapshot::Level::firm});
      break;
    case State::focus:
      m.date = date(10, 52, 12, calendar);
      m.state = WidgetSnapshot::State::focus(WidgetSnapshot::Running(
          copy::Copy::focusName(), std::nullopt, std::nullopt, date(10, 40, 12, calendar), date(11, 30, 12, calendar),
          WidgetSnapshot::Level::firm, {copy::Copy::ReadyMade::social(), copy::Copy::ReadyMade::chat()}));
      break;
    case State::paused:
      m.date = date(10, 48, 12, calendar);
      m.state = WidgetSnapshot::State::block(sampleBlock(calendar));
      // The state remains a block on purpose of the data: WidgetContent tests isRunning first and
      // then shows the paused texts without looking at the state.
      m.isRunning = false;
      today = {1, 1, 0};
      break;
    case State::none:
      m.date = date(10, 48, 12, calendar);
      m.state = WidgetSnapshot::State::noBlocks();
      m.blockCount = 0;
      today = {};
      zeroWeek = true;
      break;
  }
  m.week = sampleWeek(m.date, calendar, today, zeroWeek);
  // Taken from the week's last entry, so the day's figures and the last bar cannot differ.
  // sampleWeek() always adds that entry, so back() has something to return.
  m.today = m.week.back();
  return m;
}

shared::WidgetSnapshot snapshot(const Calendar& calendar) {
  using namespace VOSSA_FILE;
  const WidgetMoment now = moment(State::now, calendar);
  WidgetSnapshot s;
  s.writtenAt = now.date;
  s.isRunning = true;
  s.blockCount = now.blockCount;
  // A single phase begins at the moment's date, and the horizon lies 86400 seconds after it.
  s.phases = {WidgetSnapshot::Phase{now.date, now.state}};
  s.horizon = now.date + 86400;
  s.days = now.week;
  s.breathe = WidgetSnapshot::Breath{"calm", 1};
  s.focusMinutes = 50;
  return s;
}

}  // namespace vossa::widgets::WidgetFixtures
