/*
 * Checks how activity events are tallied into DayCounts and how repeated reaches are thinned out.
 * The tally is tried over a whole list, over a DateInterval and over one calendar day, and the day
 * form is also compared with the calendar's own same-day rule around clock changes. Thinning
 * returns the events sorted by date and drops only reaches that follow too closely on a kept one
 * for the same target. The small builders below make events from just the parts a tally or the
 * thinning looks at.
 */
#include <DomainModel/DayCounts.h>

#include <support/Calendars.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::domain;

constexpr auto& zoned = testsupport::zonedCalendar;

constexpr auto& at = testsupport::isoDate;

const UUID someID = UUID::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301").value();

// All breaths share one id, so the tallies also show that records are not merged by id.
ActivityEvent breath(Date startedAt, double seconds, bool completed) {
  return ActivityEvent::breath(BreathRecord(someID, defaultSessionKey, BreathEntry::pause, startedAt, seconds,
                                            completed, std::nullopt));
}

ActivityEvent reach(const char* app, Date when) {
  return ActivityEvent::reachedFor(UnlockTarget::app(AppID(app)), when);
}

// Reduces events to their dates, for tests in which the time alone tells the events apart.
std::vector<Date> dates(const std::vector<ActivityEvent>& events) {
  std::vector<Date> out;
  for (const auto& e : events) out.push_back(e.date());
  return out;
}


TEST(DayCounts, MinutesBreathedRoundsHalvesAwayFromZero) {
  // 90 s is 1.5 minutes and gives 2, -90 s gives -2, and 220 s is about 3.67 and gives 4. NaN
  // gives 0, and values beyond the 64-bit range stop at its ends, because converting such a double
  // to an integer directly is undefined in C++.
  struct Case {
    double seconds;
    std::int64_t minutes;
  } cases[] = {
      {89.9, 1}, {90, 2}, {29.9, 0}, {30, 1}, {0, 0}, {220, 4}, {-90, -2},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<std::int64_t>::max()},
      {-std::numeric_limits<double>::infinity(), std::numeric_limits<std::int64_t>::min()},
      {1e300, std::numeric_limits<std::int64_t>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ((DayCounts{0, 0, c.seconds, 0, 0}.minutesBreathed()), c.minutes) << c.seconds;
  EXPECT_TRUE(DayCounts{}.isEmpty());
  // Emptiness is judged on the raw fields: half a second rounds to 0 minutes, yet the day is not
  // empty.
  EXPECT_FALSE((DayCounts{0, 0, 0.5, 0, 0}.isEmpty()));
  EXPECT_FALSE((DayCounts{0, 0, 0, 0, 1}.isEmpty()));
}

TEST(Counters, TallyCountsEachCaseByItsRule) {
  const Date t(789264000);
  std::vector<ActivityEvent> events{
      breath(t, 180, true),
      breath(t + 10, 40, false),
      breath(t + 20, -5, true),
      breath(t + 30, std::numeric_limits<double>::quiet_NaN(), false),
      ActivityEvent::reachedFor(std::nullopt, t),
      reach("com.example.a", t),
      ActivityEvent::stayedOff(StayedOffSource::picker, t),
      ActivityEvent::stayedOff(StayedOffSource::checkIn, t),
      ActivityEvent::unlock(UnlockGrant(someID, UnlockTarget::website("a.com"), std::nullopt, std::nullopt, t,
                                        UnlockWindow::five)),
      ActivityEvent::endedEarly("Block", t),
      ActivityEvent::emergencyExit("Block", t),
      ActivityEvent::ultraHardBypassed(t),
  };
  DayCounts c = Counters::counts(events);
  // Two breaths are completed, at t and t + 20. The seconds are 180 + 40 = 220, since the -5 and
  // the NaN add nothing; a NaN let into the sum would have spoiled all of it. Of the last four
  // events only one adds to the last field.
  EXPECT_EQ(c, (DayCounts{2, 2, 220, 2, 1}));
  EXPECT_EQ(c.minutesBreathed(), 4);

  // The two breaths of the acceptance example alone.
  DayCounts two = Counters::counts(std::vector{breath(t, 180, true), breath(t, 40, false)});
  // The unfinished breath adds its 40 seconds but does not count as a breath.
  EXPECT_EQ(two.breaths, 1);
  EXPECT_EQ(two.secondsBreathed, 220);
  EXPECT_EQ(two.minutesBreathed(), 4);

  EXPECT_TRUE(Counters::counts({}).isEmpty());
  EXPECT_TRUE(Counters::counts({}, t, Calendar()).isEmpty());
  EXPECT_TRUE(Counters::counts({}, DateInterval(t, t + 1)).isEmpty());
}

TEST(Counters, IntervalIncludesItsStartAndExcludesItsEnd) {
  const Date monday = at("2025-03-10T00:00:00+01:00");
  const Date nextMonday = at("2025-03-17T00:00:00+01:00");
  std::vector<ActivityEvent> events{
      ActivityEvent::stayedOff(StayedOffSource::picker, monday),
      ActivityEvent::stayedOff(StayedOffSource::picker, nextMonday - 0.001),
      ActivityEvent::stayedOff(StayedOffSource::picker, nextMonday),
      ActivityEvent::stayedOff(StayedOffSource::picker, monday - 0.001),
  };
  // The interval is half open, so neighbouring weeks share no event: the first two events are
  // inside, while the one exactly at nextMonday belongs to the following week.
  EXPECT_EQ(Counters::counts(events, DateInterval(monday, nextMonday)).stayedOff, 2);
}

TEST(Counters, DayTallyFollowsTheCalendarsZoneAndTheBreathsStart) {
  // 23:30 UTC on 11 March is 00:30 on 12 March in Berlin.
  const Date lateUTC = at("2025-03-11T23:30:00Z");
  std::vector<ActivityEvent> events{
      ActivityEvent::stayedOff(StayedOffSource::picker, lateUTC),
      // Started before midnight and ran past it: counts on the day it started.
      breath(at("2025-03-11T22:58:00Z"), 180, true),
  };
  // The breath runs from 22:58 to 23:01 in UTC, which is 23:58 to 00:01 in Berlin. Midnight
  // therefore falls inside it only for the Berlin calendar, where all 180 seconds still go to 11
  // March.
  Calendar utc = zoned("UTC");
  Calendar berlin = zoned("Europe/Berlin");
  EXPECT_EQ(Counters::counts(events, at("2025-03-11T12:00:00Z"), utc), (DayCounts{0, 1, 180, 1, 0}));
  EXPECT_EQ(Counters::counts(events, at("2025-03-12T12:00:00Z"), utc), DayCounts{});
  EXPECT_EQ(Counters::counts(events, at("2025-03-12T12:00:00Z"), berlin), (DayCounts{0, 0, 0, 1, 0}));
  EXPECT_EQ(Counters::counts(events, at("2025-03-11T12:00:00Z"), berlin), (DayCounts{0, 1, 180, 0, 0}));
}

TEST(Counters, DayTallyAgreesWithTheCalendarsSameDayRule) {
  // Days of 23 and 25 hours, days whose midnight is skipped or repeated, and ordinary ones, with
  // events strewn over the days around them and placed at the day's edges.
  std::mt19937_64 random(20251026);
  // Two days either way, so that many events fall on neighbouring days and must be left out.
  std::uniform_real_distribution<double> offset(-2 * 86400.0, 2 * 86400.0);
  for (const char* zone : {"Europe/Berlin", "America/New_York", "America/Santiago", "Asia/Kolkata", "UTC"}) {
    const Calendar calendar = zoned(zone);
    for (const char* day : {"2025-03-30T12:00:00Z", "2025-10-26T12:00:00Z", "2025-03-09T17:00:00Z",
                            "2025-11-02T17:00:00Z", "2025-09-07T15:00:00Z", "2025-04-06T15:00:00Z"}) {
      const Date on = at(day);
      std::vector<ActivityEvent> events;
      for (int i = 0; i < 300; ++i) events.push_back(ActivityEvent::stayedOff(StayedOffSource::picker, on + offset(random)));
      // The second edge is a later midnight: from 12:00 UTC, 30 hours on is 18:00 the next day,
      // whose start is the end of the day under test. Offsets below a millisecond catch a boundary
      // that is rounded.
      for (Date edge : {calendar.startOfDay(on).value(), calendar.startOfDay(on + 30 * 3600.0).value()})
        for (double d : {-0.001, -0.0004, 0.0, 0.0004, 0.001})
          events.push_back(ActivityEvent::stayedOff(StayedOffSource::picker, edge + d));
      // A date that is not a number, and one far beyond the others, must not upset the tally.
      events.push_back(ActivityEvent::stayedOff(StayedOffSource::picker, Date(std::nan(""))));
      events.push_back(ActivityEvent::stayedOff(StayedOffSource::picker, Date::distantFuture()));
      std::int64_t sameDay = 0;
      // The expected number asks the calendar about each event separately, so it does not depend
      // on how Counters finds the bounds of a day.
      for (const auto& e : events) sameDay += calendar.isDate(e.date(), on) ? 1 : 0;
      EXPECT_EQ(Counters::counts(events, on, calendar).stayedOff, sameDay) << zone << " " << day;
    }
  }
}

TEST(Counters, ThinningKeepsOneReachPerWindowPerTargetMeasuredFromTheLastKept) {
  const Date ten = at("2025-03-12T10:00:00Z");
  std::vector<ActivityEvent> events{
      reach("com.example.a", ten + 80),
      reach("com.example.a", ten),
      reach("com.example.a", ten + 60),
      reach("com.example.a", ten + 30),
  };
  auto thinned = Counters::deduplicatingReachFors(events, 60);
  // Sorted, the reaches lie at 0, 30, 60 and 80 seconds. 30 is dropped; 60 stays because a gap
  // equal to the window is enough; 80 is only 20 after the last kept. Measured from the last one
  // seen instead, 60 would be dropped as well.
  EXPECT_EQ(dates(thinned), (std::vector<Date>{ten, ten + 60}));

  // A window of 0 lets everything through, sorted.
  EXPECT_EQ(dates(Counters::deduplicatingReachFors(events, 0)), (std::vector<Date>{ten, ten + 30, ten + 60, ten + 80}));
  EXPECT_TRUE(Counters::deduplicatingReachFors({}, 60).empty());
}

TEST(Counters, ThinningComparesTargetsByTheirEqualityAndNeverDropsOtherEvents) {
  const Date t(1000);
  std::vector<ActivityEvent> events{
      ActivityEvent::stayedOff(StayedOffSource::picker, t + 5),
      reach("com.example.a", t),
      reach("com.example.b", t),                                 // another app, same second: kept
      reach("COM.example.A", t + 10),                            // same app by letter case: dropped
      ActivityEvent::reachedFor(UnlockTarget::website("com.example.a"), t + 10),  // a website: kept
      ActivityEvent::reachedFor(std::nullopt, t + 20),
      ActivityEvent::reachedFor(std::nullopt, t + 30),          // no target thins no target: dropped
      ActivityEvent::stayedOff(StayedOffSource::checkIn, t + 30),
      ActivityEvent::stayedOff(StayedOffSource::checkIn, t + 30),  // other cases never dropped
  };
  auto thinned = Counters::deduplicatingReachFors(events, 60);
  // Sorted by date with ties in input order. events[3] and events[6] are missing: each comes 10
  // seconds after a kept reach for an equal target.
  std::vector<ActivityEvent> expected{
      events[1], events[2], events[0], events[4], events[5], events[7], events[8],
  };
  EXPECT_EQ(thinned, expected);
}

TEST(Counters, ThinningSortIsStableForEqualDates) {
  const Date t(1000);
  std::vector<ActivityEvent> events{
      ActivityEvent::endedEarly("second", t + 1),
      ActivityEvent::endedEarly("first", t),
      ActivityEvent::emergencyExit("first too", t),
  };
  auto thinned = Counters::deduplicatingReachFors(events, 60);
  // Equal dates keep their input order, so events[1] stays ahead of events[2].
  EXPECT_EQ(thinned, (std::vector<ActivityEvent>{events[1], events[2], events[0]}));
}

}  // namespace VOSSA_FILE
}  // namespace
