/*
 * Checks what a widget shows at a date and when it draws again, both worked out from a
 * WidgetSnapshot. state() picks the phase for a date, and moment() adds the entries of that day
 * and its week in the calendar's zone. timelineDates() lists the dates to draw at: the start date,
 * the minute ticks of a countdown, phase starts and day starts. reloadDate() takes such a list and
 * gives the date of the next reload. The helpers build small snapshots and turn dates into ISO
 * text, so that a failed comparison prints readable times.
 */
#include <SharedState/WidgetSnapshot.h>

#include <Foundation/Calendar.h>
#include <Foundation/JSON.h>
#include <Foundation/TimeZone.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::shared;


using Snap = WidgetSnapshot;
using Level = WidgetSnapshot::Level;

// The lookup is dereferenced unchecked, so the zone must exist in the time zone data of the
// machine running the tests.
Calendar calendarIn(const char* zone) { return Calendar(*TimeZone::fromIdentifier(zone)); }

// A day past the end of the month is carried into the next one, which the week test relies on: day
// 34 of December 2025 is 3 January 2026.
Date local(const Calendar& cal, int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return *cal.date(DateComponents{.year = y, .month = mo, .day = d, .hour = h, .minute = mi, .second = s});
}

Date utc(const char* text) { return *json::parseISO8601(text); }

// A date that cannot be written as ISO text becomes "?", so the comparison fails visibly instead
// of dereferencing an empty result.
std::string text(Date d) { return json::iso8601String(d).value_or("?"); }
std::vector<std::string> texts(const std::vector<Date>& dates) {
  std::vector<std::string> out;
  for (Date d : dates) out.push_back(text(d));
  return out;
}

Snap::Running running(const char* name, Date start, std::optional<Date> end) {
  return Snap::Running(name, std::nullopt, std::nullopt, start, end, Level::firm, {});
}

Snap snapshot(std::vector<Snap::Phase> phases, Date writtenAt, Date horizon) {
  Snap s;
  s.writtenAt = writtenAt;
  s.isRunning = true;
  s.blockCount = 1;
  s.phases = std::move(phases);
  s.horizon = horizon;
  // These values differ from the defaults without a snapshot (calm, 1 and 50), so a moment that
  // ignored its snapshot would be noticed.
  s.breathe = Snap::Breath{"ground", 5};
  s.focusMinutes = 25;
  return s;
}

// Every whole minute from `first` to `last`, both included, as text.
std::vector<std::string> minutes(Date first, Date last) {
  std::vector<std::string> out;
  // Steps by 60 elapsed seconds from `first`, so `first` must itself lie on a whole minute. `last`
  // is included only when a step lands on it, and a `last` before `first` gives an empty list.
  for (Date t = first; t <= last; t += 60) out.push_back(text(t));
  return out;
}

// Appends the parts in the order given, without sorting or removing duplicates; callers must pass
// them in time order.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}


// ---- State at a date --------------------------------------------------------------------------------

TEST(WidgetTimelineTests, TheStateAtADateIsTheLastPhaseStartedByThen) {
  const Calendar cal = calendarIn("UTC");
  const Date nine = local(cal, 2026, 1, 5, 9);
  const Date eleven = local(cal, 2026, 1, 5, 11);
  const auto block = Snap::State::block(running("Morning", nine, eleven));

  // Without phases there is no last one to take, and the state falls back to noBlocks.
  EXPECT_EQ(snapshot({}, nine, nine + 86400).state(nine), Snap::State::noBlocks());

  // A single phase holds 30 days before its start and also 30 days after it, far past the horizon:
  // state() does not look at the horizon.
  const Snap one = snapshot({{nine, block}}, nine, nine + 86400);
  for (Date d : {nine - 86400 * 30, nine, nine + 86400 * 30}) EXPECT_EQ(one.state(d), block) << text(d);

  // At 08:00 no phase has started, so the first one holds. The change comes exactly at 11:00:00,
  // while 10:59:59 still belongs to the block.
  const Snap two = snapshot({{nine, block}, {eleven, Snap::State::nothingScheduled()}}, nine, nine + 86400);
  EXPECT_EQ(two.state(local(cal, 2026, 1, 5, 8)), block);
  EXPECT_EQ(two.state(local(cal, 2026, 1, 5, 10, 59, 59)), block);
  EXPECT_EQ(two.state(eleven), Snap::State::nothingScheduled());

  // Of two phases with the same start, the later one in the array holds.
  const Snap same = snapshot({{nine, block}, {nine, Snap::State::noBlocks()}}, nine, nine + 86400);
  EXPECT_EQ(same.state(nine), Snap::State::noBlocks());
  EXPECT_EQ(same.state(nine - 1), block);
}

// ---- Moments --------------------------------------------------------------------------------------

TEST(WidgetTimelineTests, AMomentTakesItsDaysInTheCalendarsZoneAcrossADaylightSavingChange) {
  // Berlin moves to summer time in the night to Sunday 29 March 2026: that day has 23 hours.
  const Calendar berlin = calendarIn("Europe/Berlin");
  Snap s = snapshot({{local(berlin, 2026, 3, 30, 0), Snap::State::nothingScheduled()}}, local(berlin, 2026, 3, 30, 0),
                    local(berlin, 2026, 3, 31, 0));
  // The counts differ from day to day, so an entry matched to the wrong day shows up in the
  // comparison.
  for (int d = 24; d <= 30; ++d) s.days.push_back(Snap::Day{local(berlin, 2026, 3, d), d, d - 20, 1});

  // 00:30 local on 30 March is still 29 March in UTC.
  const Date at = local(berlin, 2026, 3, 30, 0, 30);
  // Stepping back through the week by 86400 seconds would go wrong here. Midnight on 30 March is
  // 22:00 UTC on the 29th; a day's worth of seconds earlier is 23:00 local on the 28th, which
  // would miss the 29th.
  const WidgetMoment m = s.moment(at, berlin);
  EXPECT_EQ(m.date, at);
  EXPECT_EQ(m.today, s.days.back());
  EXPECT_EQ(m.week, s.days);
  EXPECT_EQ(m.state, Snap::State::nothingScheduled());
  EXPECT_TRUE(m.isRunning);
  EXPECT_EQ(m.blockCount, 1);
  EXPECT_EQ(m.breathe, (Snap::Breath{"ground", 5}));
  EXPECT_EQ(m.focusMinutes, 25);
}

TEST(WidgetTimelineTests, AMomentLooksUpTheLastEntryOfADayAndFillsMissingDaysEmpty) {
  const Calendar cal = calendarIn("Asia/Tokyo");
  Snap s = snapshot({}, local(cal, 2026, 1, 5, 9), local(cal, 2026, 1, 6, 9));
  s.days = {
      Snap::Day{local(cal, 2026, 1, 3), 1, 1, 1},
      Snap::Day{local(cal, 2026, 1, 5), 2, 0, 0},
      Snap::Day{local(cal, 2026, 1, 5, 12), 7, 0, 0},  // a second entry for the 5th: this one counts
  };
  const WidgetMoment m = s.moment(local(cal, 2026, 1, 5, 0, 30), cal);
  // The entry is returned as stored, so today starts at 12:00 here and not at the start of the
  // day.
  EXPECT_EQ(m.today, s.days[2]);
  ASSERT_EQ(m.week.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    // The week ends with the moment's own day: i = 0 is 30 December, i = 4 is 3 January and i = 6
    // is 5 January. The other five days have no entry and are filled with zeros.
    const Date dayStart = local(cal, 2025, 12, 30 + i);
    const Snap::Day expected = i == 4 ? s.days[0] : i == 6 ? s.days[2] : Snap::Day{dayStart, 0, 0, 0};
    EXPECT_EQ(m.week[i], expected) << i;
  }

  // A day not in the list: an empty today starting at the start of that day.
  const WidgetMoment later = s.moment(local(cal, 2026, 1, 9, 18), cal);
  EXPECT_EQ(later.today, (Snap::Day{local(cal, 2026, 1, 9), 0, 0, 0}));
  // Six days before 9 January is the 3rd, so the oldest entry is still just inside this week.
  EXPECT_EQ(later.week.front(), (Snap::Day{local(cal, 2026, 1, 3), 1, 1, 1}));
}

TEST(WidgetTimelineTests, AMomentShowsAFocusOnlyWhileItRunsToAnEnd) {
  const Calendar cal = calendarIn("UTC");
  const Date at = local(cal, 2026, 1, 5, 10);
  struct Case {
    const char* what;
    Snap::State state;
    bool isRunning;
    bool shown;
  };
  // A focus is shown only if the application runs, the state is a focus and its end lies strictly
  // after the date. One second left is enough; an end equal to the date is not.
  const Case cases[] = {
      {"a focus ending later", Snap::State::focus(running("Focus", at - 60, at + 1)), true, true},
      {"the application has quit", Snap::State::focus(running("Focus", at - 60, at + 600)), false, false},
      {"a Focus filter", Snap::State::focusFilter(running("Work", at - 60, at + 600)), true, false},
      {"a focus without an end", Snap::State::focus(running("Focus", at - 60, std::nullopt)), true, false},
      {"a focus ending at the date", Snap::State::focus(running("Focus", at - 60, at)), true, false},
      {"a running Block", Snap::State::block(running("Block", at - 60, at + 600)), true, false},
  };
  for (const auto& c : cases) {
    // The phase starts a minute before the date, so the state at `at` is the one from the case.
    Snap s = snapshot({{at - 60, c.state}}, at - 60, at + 86400);
    s.isRunning = c.isRunning;
    auto focus = s.moment(at, cal).focus();
    EXPECT_EQ(focus.has_value(), c.shown) << c.what;
    if (focus) {
      EXPECT_EQ(*focus, *c.state.running());
    }
  }
}

TEST(WidgetTimelineTests, WithoutASnapshotTheWidgetsShowTheirDefaults) {
  const Calendar cal = calendarIn("America/New_York");
  // On this day New York's clocks go forward at 02:00. Going back 15 hours 20 minutes of elapsed
  // time from 15:20 would land at 23:00 on the 7th, so the start of the day must come from the
  // calendar.
  const Date now = local(cal, 2026, 3, 8, 15, 20);
  const WidgetMoment m = WidgetMoment::withoutSnapshot(now, cal);
  const Snap::Day today{local(cal, 2026, 3, 8), 0, 0, 0};
  EXPECT_EQ(m.date, now);
  EXPECT_EQ(m.state, Snap::State::noBlocks());
  EXPECT_TRUE(m.isRunning);
  EXPECT_EQ(m.blockCount, 0);
  EXPECT_EQ(m.today, today);
  // The week holds just today here, not the seven days that a moment from a snapshot has.
  EXPECT_EQ(m.week, std::vector<Snap::Day>{today});
  EXPECT_EQ(m.breathe, (Snap::Breath{"calm", 1}));
  EXPECT_EQ(m.focusMinutes, 50);
  EXPECT_EQ(m.focus(), std::nullopt);
  EXPECT_EQ(WidgetMoment::reloadDelayWithoutSnapshot, 3600);
}

// ---- Timeline dates -------------------------------------------------------------------------------

TEST(WidgetTimelineTests, AFocusCountsDownEachWholeMinuteToItsEnd) {
  // A fixed zone half an hour off the hour, so the next midnight is not a UTC one.
  const Calendar cal(*TimeZone::fromSecondsFromGMT(5 * 3600 + 1800));
  const Date focusStart = local(cal, 2026, 1, 5, 9, 30);
  const Date focusEnd = local(cal, 2026, 1, 5, 10, 25);
  const Date f = local(cal, 2026, 1, 5, 10, 0, 30);
  const Snap s = snapshot({{focusStart, Snap::State::focus(running("Focus", focusStart, focusEnd))}}, focusStart,
                          f + 86400);

  // The arguments after the calendar are the span of the countdown in seconds and the largest
  // number of dates. The result has 27 dates: f, the 25 ticks from 10:01 to 10:25, and local
  // midnight, which is 18:30 UTC. The second midnight lies past the horizon.
  const auto dates = s.timelineDates(f, cal, 10800, 240);
  const auto ticks = minutes(local(cal, 2026, 1, 5, 10, 1), focusEnd);
  EXPECT_EQ(ticks.size(), 25u);
  EXPECT_EQ(texts(dates), joined({{text(f)}, ticks, {"2026-01-05T18:30:00Z"}}));

  // From 10:00:00 exactly the first tick is f itself, which is held once; ticks run from 10:01.
  const Date onTheMinute = local(cal, 2026, 1, 5, 10);
  EXPECT_EQ(texts(s.timelineDates(onTheMinute, cal, 10800, 240)),
            joined({{text(onTheMinute)}, ticks, {"2026-01-05T18:30:00Z"}}));

  // A span shorter than the time to the end stops the ticks at the end of the window.
  EXPECT_EQ(texts(s.timelineDates(f, cal, 300, 240)),
            joined({{text(f)}, minutes(local(cal, 2026, 1, 5, 10, 1), local(cal, 2026, 1, 5, 10, 5)),
                    {"2026-01-05T18:30:00Z"}}));
}

TEST(WidgetTimelineTests, ABlockCountsDownOnlyUntilTheNextPhaseAndEqualDatesCountOnce) {
  const Calendar cal = calendarIn("UTC");
  const Date blockStart = local(cal, 2026, 1, 5, 9, 30);
  const Date blockEnd = local(cal, 2026, 1, 5, 10, 25);
  const Date f = local(cal, 2026, 1, 5, 10, 0, 30);
  const Date midnight = local(cal, 2026, 1, 6);
  for (int second : {0, 30}) {
    // With second 0 the phase starts on the 10:10 tick and the two merge, which leaves 12 dates:
    // f, ten ticks and midnight. With 30 it is a date of its own, the 13th. Midnight is both a day
    // start and a phase start, yet is listed once.
    const Date nextPhase = local(cal, 2026, 1, 5, 10, 10, second);
    const Snap s = snapshot({{blockStart, Snap::State::block(running("Deep work", blockStart, blockEnd))},
                             {nextPhase, Snap::State::nothingScheduled()},
                             {midnight, Snap::State::noBlocks()}},
                            blockStart, f + 86400);
    // Ticks stop at 10:10, the last whole minute before the end not later than the next phase's
    // start; that start and the midnight phase are added once each.
    auto expected = joined({{text(f)}, minutes(local(cal, 2026, 1, 5, 10, 1), local(cal, 2026, 1, 5, 10, 10))});
    if (second != 0) expected.push_back(text(nextPhase));
    expected.push_back(text(midnight));
    EXPECT_EQ(texts(s.timelineDates(f, cal, 10800, 240)), expected) << second;
  }
}

TEST(WidgetTimelineTests, TheLimitCutsTheTimelineWhichThenReloadsAtItsLastDate) {
  const Calendar cal = calendarIn("UTC");
  const Date focusStart = local(cal, 2026, 1, 5, 9, 30);
  const Date f = local(cal, 2026, 1, 5, 10, 0, 30);
  Snap s = snapshot({{focusStart, Snap::State::focus(running("Focus", focusStart, local(cal, 2026, 1, 5, 10, 25)))}},
                    focusStart, f + 86400);

  // The limit counts f too, so ten dates are f and the nine ticks from 10:01 to 10:09.
  const auto ten = s.timelineDates(f, cal, 10800, 10);
  ASSERT_EQ(ten.size(), 10u);
  const auto all = s.timelineDates(f, cal, 10800, 240);
  EXPECT_EQ(ten, std::vector<Date>(all.begin(), all.begin() + 10));
  EXPECT_EQ(s.reloadDate(ten, f), ten[9]);
  EXPECT_EQ(ten[9], local(cal, 2026, 1, 5, 10, 9));

  EXPECT_EQ(s.timelineDates(f, cal, 10800, 0), std::vector<Date>{});
  EXPECT_EQ(s.timelineDates(f, cal, 10800, 1), std::vector<Date>{f});

  // A snapshot written as the application quit gives its first date alone, whatever the limit.
  s.isRunning = false;
  // This holds even for a limit of 0, which gives an empty list while the application runs.
  for (std::int64_t limit : {0, 1, 10, 240}) EXPECT_EQ(s.timelineDates(f, cal, 10800, limit), std::vector<Date>{f});
}

TEST(WidgetTimelineTests, AFarHorizonGivesTheEarliestDatesWithinTheLimit) {
  // A horizon years ahead (a file can hold any date): the limit keeps the earliest day starts.
  const Calendar cal = calendarIn("UTC");
  const Date f = local(cal, 2026, 1, 5, 10);
  // The second phase starts at noon between two midnights, so its date has to be sorted in among
  // the day starts before the limit cuts the list.
  const Snap s = snapshot({{f, Snap::State::nothingScheduled()}, {local(cal, 2026, 1, 7, 12), Snap::State::noBlocks()}},
                          f, utc("9999-12-31T00:00:00Z"));
  EXPECT_EQ(texts(s.timelineDates(f, cal, 10800, 5)),
            (std::vector<std::string>{text(f), "2026-01-06T00:00:00Z", "2026-01-07T00:00:00Z", "2026-01-07T12:00:00Z",
                                      "2026-01-08T00:00:00Z"}));
}

TEST(WidgetTimelineTests, PastTheHorizonOnlyTheStartDateIsLeft) {
  const Calendar cal = calendarIn("UTC");
  const Date writtenAt = local(cal, 2026, 1, 5, 9, 30);
  const Snap s = snapshot({{writtenAt, Snap::State::focus(running("Focus", writtenAt, writtenAt + 86400 * 3))}},
                          writtenAt, writtenAt + 86400);
  // The focus would run for another day from here, but past the horizon it gives no ticks, and no
  // day starts follow either.
  const Date f = writtenAt + 86400 * 2;
  const auto dates = s.timelineDates(f, cal, 10800, 240);
  EXPECT_EQ(dates, std::vector<Date>{f});
  // A reload date must lie after the date passed second. The only date in the list equals it here,
  // so the reload comes 21600 seconds later; ten seconds earlier that same date is still ahead and
  // is used.
  EXPECT_EQ(s.reloadDate(dates, f), f + 21600);
  EXPECT_EQ(s.reloadDate(dates, f - 10), f);

  // An empty list reloads at the horizon while it lies ahead.
  EXPECT_EQ(s.reloadDate({}, writtenAt), s.horizon);
  // The comparison is strict here as well: a horizon equal to the current date no longer counts as
  // ahead.
  EXPECT_EQ(s.reloadDate({}, s.horizon), s.horizon + 21600);
}

TEST(WidgetTimelineTests, DayStartsFollowTheZoneAcrossDaylightSavingChanges) {
  struct Case {
    const char* zone;
    Date from;      // UTC
    Date horizon;   // UTC
    std::vector<std::string> dayStarts;
  };
  // Steps of 24 hours would miss these dates. In the spring case the first two are 23 hours apart,
  // from 23:00 to 22:00 UTC, and in the autumn case 25 hours, from 22:00 to 23:00.
  const Case cases[] = {
      // Berlin, spring: a 23-hour Sunday.
      {"Europe/Berlin", utc("2026-03-28T19:00:00Z"), utc("2026-03-31T19:00:00Z"),
       {"2026-03-28T23:00:00Z", "2026-03-29T22:00:00Z", "2026-03-30T22:00:00Z"}},
      // Berlin, autumn: a 25-hour Sunday.
      {"Europe/Berlin", utc("2026-10-24T10:00:00Z"), utc("2026-10-26T10:00:00Z"),
       {"2026-10-24T22:00:00Z", "2026-10-25T23:00:00Z"}},
      // Santiago skips the midnight of Sunday 6 September 2026: that day starts at 01:00, and the
      // following days start at midnight again.
      {"America/Santiago", utc("2026-09-05T16:00:00Z"), utc("2026-09-08T16:00:00Z"),
       {"2026-09-06T04:00:00Z", "2026-09-07T03:00:00Z", "2026-09-08T03:00:00Z"}},
  };
  for (const auto& c : cases) {
    // A state without a countdown adds no ticks, which leaves just the start date and the day
    // starts to compare.
    const Snap s = snapshot({{c.from, Snap::State::nothingScheduled()}}, c.from, c.horizon);
    EXPECT_EQ(texts(s.timelineDates(c.from, calendarIn(c.zone), 10800, 240)),
              joined({{text(c.from)}, c.dayStarts}))
        << c.zone << " " << text(c.from);
  }
}

TEST(WidgetTimelineTests, CountdownTicksAreElapsedMinutesAcrossAClockChange) {
  // A focus ending at 03:05 summer time, just after the clocks went from 02:00 to 03:00.
  const Calendar berlin = calendarIn("Europe/Berlin");
  const Date start = utc("2026-03-29T00:30:00Z");
  const Date end = utc("2026-03-29T01:05:00Z");
  // Local clocks show 01:50 here and 03:05 at the end, but only 15 minutes pass between them.
  const Date f = utc("2026-03-29T00:50:00Z");
  const Snap s = snapshot({{start, Snap::State::focus(running("Focus", start, end))}}, start, start + 86400);
  // Ticks counted on the local clock would run through the hour from 02:00 to 03:00, which does
  // not exist that night. The expected list has 15 ticks, from 00:51 to 01:05 UTC, and then the
  // next local midnight.
  EXPECT_EQ(texts(s.timelineDates(f, berlin, 10800, 240)),
            joined({{text(f)}, minutes(utc("2026-03-29T00:51:00Z"), end), {"2026-03-29T22:00:00Z"}}));
}

}  // namespace VOSSA_FILE
}  // namespace
