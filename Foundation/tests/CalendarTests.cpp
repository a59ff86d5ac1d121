/*
 * Pins down the results of TimeZone, Locale and Calendar, above all around clock changes and at
 * the edges of the date range. Most tests turn ISO text into a Date with at(), run one calendar
 * operation and compare the result as UTC text through text(), so a failure shows readable
 * instants. Expected values are therefore in UTC, while the rules under test work in local time.
 * One test changes the TZ variable of the whole process and puts it back before it ends.
 */
#include <Foundation/Calendar.h>
#include <Foundation/JSON.h>
#include <Foundation/Locale.h>
#include <Foundation/TimeZone.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

using namespace vossa;

namespace {
namespace VOSSA_FILE {

// Bad text records a failure and still returns a date, so the calling test goes on instead of
// reading an empty optional.
Date at(const char* iso) {
  auto d = json::parseISO8601(iso);
  if (!d) ADD_FAILURE() << "bad test date " << iso;
  return d.value_or(Date());
}

// A missing date becomes "none" and one that cannot be written "unprintable", so neither can equal
// an expected instant.
std::string text(std::optional<Date> d) {
  if (!d) return "none";
  return json::iso8601String(*d).value_or("unprintable");
}

// An unknown name fails the test but hands back UTC, which keeps the caller running.
TimeZone zone(const char* identifier) {
  auto z = TimeZone::fromIdentifier(identifier);
  if (!z) ADD_FAILURE() << "no zone " << identifier;
  return z.value_or(TimeZone::utc());
}

Calendar calendarIn(const char* identifier) { return Calendar(zone(identifier)); }

using C = Calendar::Component;


// ---- Time zones and locales ---------------------------------------------------------------------

TEST(TimeZone, UnknownIdentifiersGiveNoZone) {
  // Matching is exact: wrong case or a trailing newline is enough to be refused.
  for (const char* id : {"Mars/Olympus", "Etc/Unknown", "", "europe/berlin", "Europe/Berlin\n"})
    EXPECT_FALSE(TimeZone::fromIdentifier(id).has_value()) << id;
  EXPECT_EQ(zone("Europe/Berlin").identifier(), "Europe/Berlin");
  EXPECT_EQ(zone("UTC"), TimeZone::utc());
}

TEST(TimeZone, OffsetsFromGMT) {
  EXPECT_EQ(zone("Europe/Berlin").secondsFromGMT(at("2025-01-15T12:00:00Z")), 3600);
  EXPECT_EQ(zone("Europe/Berlin").secondsFromGMT(at("2025-07-15T12:00:00Z")), 7200);
  EXPECT_EQ(zone("America/New_York").secondsFromGMT(at("2025-01-15T12:00:00Z")), -18000);
  EXPECT_FALSE(TimeZone::utc().secondsFromGMT(Date(std::nan(""))).has_value());

  auto plusOne = TimeZone::fromSecondsFromGMT(3600);
  ASSERT_TRUE(plusOne);
  EXPECT_EQ(plusOne->identifier(), "GMT+0100");
  EXPECT_EQ(plusOne->secondsFromGMT(at("2025-07-15T12:00:00Z")), 3600);
  // -5 * 3600 - 1800 is -19800 seconds, five and a half hours west, hence "-0530".
  EXPECT_EQ(TimeZone::fromSecondsFromGMT(-5 * 3600 - 1800)->identifier(), "GMT-0530");
  EXPECT_EQ(TimeZone::fromSecondsFromGMT(0)->identifier(), "GMT");
  EXPECT_FALSE(TimeZone::fromSecondsFromGMT(18 * 3600 + 1));
  // The smallest int has no positive counterpart, so its size cannot be found by plain negation.
  EXPECT_FALSE(TimeZone::fromSecondsFromGMT(std::numeric_limits<int>::min()));

  // A fixed zone drives a calendar like a named one.
  Calendar calendar(*plusOne);
  // The offset stays one hour all year: 12:00Z is 13:00 local, and that day's midnight is 23:00Z
  // the day before.
  EXPECT_EQ(text(calendar.startOfDay(at("2025-03-30T12:00:00Z"))), "2025-03-29T23:00:00Z");
}

TEST(TimeZone, CurrentFollowsTheEnvironment) {
  const char* saved = std::getenv("TZ");
  // Copied at once, because setenv may invalidate the text that getenv pointed to.
  std::string savedValue = saved ? saved : "";
  setenv("TZ", "America/New_York", 1);
  // The checks between here and the restore use EXPECT, which does not leave the test; an ASSERT
  // that failed would let the changed TZ leak into later tests.
  EXPECT_EQ(TimeZone::current().identifier(), "America/New_York");
  setenv("TZ", "Nowhere/Atlantis", 1);
  EXPECT_FALSE(TimeZone::current().identifier().empty());  // some real zone, never a failure
  if (saved)
    setenv("TZ", savedValue.c_str(), 1);
  else
    unsetenv("TZ");
}

TEST(Locale, IdentifiersAndFirstWeekdays) {
  EXPECT_EQ(Locale("en_GB").identifier(), "en_GB");
  EXPECT_EQ(Locale("en-GB").identifier(), "en_GB");
  EXPECT_EQ(Locale("en_GB").firstWeekday(), 2);
  EXPECT_EQ(Locale("en_US").firstWeekday(), 1);
  EXPECT_FALSE(Locale::current().identifier().empty());
  // The machine's own locale is unknown here, so only the range 1 to 7 can be checked.
  auto current = Calendar::current();
  EXPECT_GE(current.firstWeekday(), 1);
  EXPECT_LE(current.firstWeekday(), 7);
}

// ---- Wall times --------------------------------------------------------------------------------

TEST(Calendar, WallTimeOnADayResolvesSkippedForwardAndRepeatedToTheFirst) {
  struct Case {
    const char* zone;
    const char* day;
    int hour, minute;
    const char* expected;
  };
  // In New York the clock jumps from 02:00 to 03:00 at 07:00Z on 8 March, so 02:30 and 03:00 give
  // the same instant. On 1 November 01:30 comes at 05:30Z and again at 06:30Z. The row asked from
  // 06:45Z, already in the second pass, must still give the first.
  const Case cases[] = {
      {"America/New_York", "2026-03-08T17:00:00Z", 2, 30, "2026-03-08T07:00:00Z"},  // skipped: first instant after
      {"America/New_York", "2026-03-08T17:00:00Z", 1, 59, "2026-03-08T06:59:00Z"},
      {"America/New_York", "2026-03-08T17:00:00Z", 3, 0, "2026-03-08T07:00:00Z"},
      {"America/New_York", "2026-11-01T17:00:00Z", 1, 30, "2026-11-01T05:30:00Z"},  // repeated: first occurrence
      {"America/New_York", "2026-11-01T06:45:00Z", 1, 30, "2026-11-01T05:30:00Z"},  // asked from the second one
      {"Europe/Berlin", "2025-03-30T10:00:00Z", 2, 15, "2025-03-30T01:00:00Z"},
      {"Europe/Berlin", "2025-10-26T10:00:00Z", 2, 15, "2025-10-26T00:15:00Z"},
      {"UTC", "2026-01-05T03:00:00Z", 23, 59, "2026-01-05T23:59:00Z"},
  };
  for (const auto& c : cases) {
    Calendar calendar = calendarIn(c.zone);
    EXPECT_EQ(text(calendar.dateBySettingHour(c.hour, c.minute, 0, at(c.day))), c.expected)
        << c.zone << " " << c.day << " " << c.hour << ":" << c.minute;
  }
  Calendar utc;
  // Out-of-range times are refused here, not rolled into the next day or hour; building a date
  // from components does roll over.
  EXPECT_FALSE(utc.dateBySettingHour(24, 0, 0, at("2026-01-05T03:00:00Z")));
  EXPECT_FALSE(utc.dateBySettingHour(-1, 0, 0, at("2026-01-05T03:00:00Z")));
  EXPECT_FALSE(utc.dateBySettingHour(0, 60, 0, at("2026-01-05T03:00:00Z")));
}

TEST(Calendar, HourMinuteAndWeekdayFollowTheZone) {
  Calendar newYork = calendarIn("America/New_York"), utc;
  Date d = at("2026-01-05T03:00:00Z");
  // Weekdays count from Sunday = 1, so the same instant is 1 in New York and 2 in UTC, where it is
  // already Monday.
  EXPECT_EQ(newYork.component(C::weekday, d), 1);  // Sunday 22:00 there
  EXPECT_EQ(utc.component(C::weekday, d), 2);
  newYork.setFirstWeekday(2);
  EXPECT_EQ(newYork.component(C::weekday, d), 1);  // the number does not follow the first weekday

  auto parts = newYork.dateComponents({C::hour, C::minute}, d);
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->hour, 22);
  EXPECT_EQ(parts->minute, 0);
  // Fields that were not asked for stay unset instead of becoming zero.
  EXPECT_FALSE(parts->year);

  auto all = calendarIn("Europe/Berlin")
                 .dateComponents({C::year, C::month, C::day, C::hour, C::minute, C::second, C::weekday},
                                 at("2025-03-12T10:20:30Z"));
  ASSERT_TRUE(all);
  EXPECT_EQ(*all, (DateComponents{.year = 2025, .month = 3, .day = 12, .hour = 11, .minute = 20, .second = 30,
                                  .weekday = 4}));
}

// ---- Days, weeks and months ---------------------------------------------------------------------

TEST(Calendar, StartOfDay) {
  struct Case {
    const char* zone;
    const char* date;
    const char* expected;
  };
  // In the first row 20:00Z is 22:00 summer time, but midnight was still in winter time, so the
  // start uses the offset of midnight and not that of the date given. The second row is the last
  // second of the day before, so its start lies 24 hours earlier.
  const Case cases[] = {
      {"Europe/Berlin", "2025-03-30T20:00:00Z", "2025-03-29T23:00:00Z"},  // a 23-hour day
      {"Europe/Berlin", "2025-03-29T22:59:59Z", "2025-03-28T23:00:00Z"},
      {"America/New_York", "2026-01-05T03:00:00Z", "2026-01-04T05:00:00Z"},
      {"UTC", "2026-01-05T00:00:00Z", "2026-01-05T00:00:00Z"},
      // A day whose midnight is skipped starts at 01:00 local.
      {"America/Sao_Paulo", "2018-11-04T15:00:00Z", "2018-11-04T03:00:00Z"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text(calendarIn(c.zone).startOfDay(at(c.date))), c.expected) << c.zone << " " << c.date;
}

TEST(Calendar, AddingDaysKeepsWallTimeAndAddingHoursKeepsElapsedTime) {
  Calendar berlin = calendarIn("Europe/Berlin");
  Date midnight = at("2025-03-29T23:00:00Z");  // 2025-03-30 00:00 local
  auto next = berlin.date(C::day, 1, midnight);
  ASSERT_TRUE(next);
  EXPECT_EQ(*next - midnight, 23 * 3600.0);
  EXPECT_EQ(text(berlin.date(C::day, 1, at("2025-10-25T22:00:00Z"))), "2025-10-26T23:00:00Z");  // 25 hours
  EXPECT_EQ(text(berlin.date(C::hour, 3, midnight)), "2025-03-30T02:00:00Z");  // 04:00 local, 3 hours later
  EXPECT_EQ(text(berlin.date(C::day, -60, at("2025-03-02T11:00:00Z"))), "2025-01-01T11:00:00Z");
  // Seven local days later is 6 April 00:00 summer time, which is 167 hours on, not 168.
  EXPECT_EQ(text(berlin.date(C::weekOfYear, 1, midnight)), "2025-04-05T22:00:00Z");
  EXPECT_EQ(text(berlin.date(C::month, 1, at("2025-01-31T11:00:00Z"))), "2025-02-28T11:00:00Z");  // pinned
  // A wall time that the target day skips (02:30) becomes the first instant after the jump.
  EXPECT_EQ(text(calendarIn("America/New_York").date(C::day, 1, at("2026-03-07T07:30:00Z"))),
            "2026-03-08T07:00:00Z");
}

TEST(Calendar, IntervalsOfDayWeekAndMonth) {
  struct Case {
    const char* zone;
    int firstWeekday;
    C component;
    const char* date;
    const char* start;
    const char* end;
  };
  // Each end is the first instant of the next period. The second row asks from the last second of
  // March in Berlin, and that month is an hour short. The two weeks around 12 March differ only in
  // the first weekday: set to 2 the week starts on Monday the 10th, set to 1 on Sunday the 9th. In
  // São Paulo 3 November ends at 03:00Z, where the skipped midnight would have been.
  const Case cases[] = {
      {"Europe/Berlin", 1, C::month, "2026-02-15T12:00:00Z", "2026-01-31T23:00:00Z", "2026-02-28T23:00:00Z"},
      {"Europe/Berlin", 1, C::month, "2025-03-31T21:59:59Z", "2025-02-28T23:00:00Z", "2025-03-31T22:00:00Z"},
      {"Europe/Berlin", 2, C::weekOfYear, "2025-03-12T12:00:00Z", "2025-03-09T23:00:00Z", "2025-03-16T23:00:00Z"},
      {"Europe/Berlin", 1, C::weekOfYear, "2025-03-12T12:00:00Z", "2025-03-08T23:00:00Z", "2025-03-15T23:00:00Z"},
      // Monday-first week holding a Sunday, across the spring change: 167 hours.
      {"Europe/Berlin", 2, C::weekOfYear, "2025-03-30T12:00:00Z", "2025-03-23T23:00:00Z", "2025-03-30T22:00:00Z"},
      {"America/New_York", 2, C::weekOfYear, "2025-12-31T12:00:00Z", "2025-12-29T05:00:00Z", "2026-01-05T05:00:00Z"},
      {"Europe/Berlin", 1, C::day, "2025-10-26T12:00:00Z", "2025-10-25T22:00:00Z", "2025-10-26T23:00:00Z"},
      {"UTC", 1, C::year, "2024-07-01T00:00:00Z", "2024-01-01T00:00:00Z", "2025-01-01T00:00:00Z"},
      {"America/Sao_Paulo", 1, C::day, "2018-11-03T15:00:00Z", "2018-11-03T03:00:00Z", "2018-11-04T03:00:00Z"},
  };
  for (const auto& c : cases) {
    Calendar calendar = calendarIn(c.zone);
    calendar.setFirstWeekday(c.firstWeekday);
    auto interval = calendar.dateInterval(c.component, at(c.date));
    ASSERT_TRUE(interval) << c.zone << " " << c.date;
    EXPECT_EQ(text(interval->start()), c.start) << c.zone << " " << c.date;
    EXPECT_EQ(text(interval->end()), c.end) << c.zone << " " << c.date;
  }
  // An hour is not a period that dateInterval offers, so it gives none even for a good date.
  EXPECT_FALSE(Calendar().dateInterval(C::hour, at("2025-03-12T12:00:00Z")));
}

TEST(Calendar, DayDifferencesSameDayAndDatesFromComponents) {
  Calendar berlin = calendarIn("Europe/Berlin");
  // The two midnights are 95 hours apart. Dividing by 24 would give 3 whole days, so the count
  // must go by calendar days.
  auto days = berlin.dateComponents({C::day}, at("2025-03-28T23:00:00Z"), at("2025-04-01T22:00:00Z"));
  ASSERT_TRUE(days);
  EXPECT_EQ(days->day, 4);  // start of day to start of day across the 23-hour day
  EXPECT_EQ(berlin.dateComponents({C::day}, at("2025-04-01T22:00:00Z"), at("2025-03-28T23:00:00Z"))->day, -4);
  // One second short of the next midnight is still 0 days, since only whole days count.
  EXPECT_EQ(berlin.dateComponents({C::day}, at("2025-03-28T23:00:00Z"), at("2025-03-29T22:59:59Z"))->day, 0);
  auto mixed = berlin.dateComponents({C::month, C::day, C::hour}, at("2025-01-15T10:00:00Z"),
                                     at("2025-03-17T12:30:00Z"));
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->month, 2);
  EXPECT_EQ(mixed->day, 2);
  EXPECT_EQ(mixed->hour, 2);  // 11:00 to 13:30 local: whole hours only

  Calendar newYork = calendarIn("America/New_York"), utc;
  // 03:00Z on the 5th is 22:00 on the 4th in New York, the same day as the other date there but
  // not in UTC.
  EXPECT_TRUE(newYork.isDate(at("2026-01-05T03:00:00Z"), at("2026-01-04T12:00:00Z")));
  EXPECT_FALSE(utc.isDate(at("2026-01-05T03:00:00Z"), at("2026-01-04T12:00:00Z")));
  // Even two identical unusable dates are not on the same day.
  EXPECT_FALSE(utc.isDate(Date(std::nan("")), Date(std::nan(""))));

  struct Case {
    DateComponents components;
    const char* expected;
  };
  // Without a time the date is local midnight. Surplus fields roll over: month 13 of 2025 is 1
  // January 2026, and 30 February 2024 is 1 March, each starting at 23:00Z the day before. Skipped
  // and repeated times follow the same rule as dateBySettingHour.
  const Case cases[] = {
      {{.year = 2025, .month = 3, .day = 30}, "2025-03-29T23:00:00Z"},
      {{.year = 2025, .month = 3, .day = 30, .hour = 2, .minute = 30}, "2025-03-30T01:00:00Z"},  // skipped
      {{.year = 2025, .month = 10, .day = 26, .hour = 2, .minute = 30}, "2025-10-26T00:30:00Z"},  // repeated
      {{.year = 2025, .month = 13, .day = 1}, "2025-12-31T23:00:00Z"},  // month 13 rolls into January
      {{.year = 2024, .month = 2, .day = 30}, "2024-02-29T23:00:00Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(berlin.date(c.components)), c.expected);
}

// ---- Totality -----------------------------------------------------------------------------------

TEST(Calendar, EveryOperationRefusesUnusableDates) {
  Calendar calendar = calendarIn("America/New_York");
  // The bounds themselves count as unusable, along with NaN, infinity and values far outside.
  const Date bad[] = {Date(std::nan("")),
                      Date(1e300),
                      Date(-1e300),
                      Date(std::numeric_limits<double>::infinity()),
                      Date::distantFuture(),
                      Date::distantPast(),
                      Date::distantFuture() + 86400 * 400.0};
  const Date good = at("2026-01-05T03:00:00Z");
  for (Date d : bad) {
    // The trace prints raw seconds, since such a date may have no ISO form.
    SCOPED_TRACE(d.timeIntervalSinceReferenceDate());
    EXPECT_FALSE(calendar.startOfDay(d));
    EXPECT_FALSE(calendar.date(C::day, 1, d));
    EXPECT_FALSE(calendar.date(C::hour, 1, d));
    EXPECT_FALSE(calendar.dateBySettingHour(9, 0, 0, d));
    EXPECT_FALSE(calendar.component(C::weekday, d));
    EXPECT_FALSE(calendar.dateComponents({C::hour, C::minute}, d));
    // The bad date is tried in both positions, because each end needs its own check.
    EXPECT_FALSE(calendar.dateComponents({C::day}, good, d));
    EXPECT_FALSE(calendar.dateComponents({C::day}, d, good));
    EXPECT_FALSE(calendar.dateInterval(C::month, d));
    EXPECT_FALSE(calendar.dateInterval(C::weekOfYear, d));
    EXPECT_FALSE(calendar.isDate(d, good));
  }
  // Results beyond the range, and amounts no calendar arithmetic can hold, give none as well.
  const Date late = at("4000-12-31T12:00:00Z");
  // The date itself is in range, but one day later, like the end of its month, falls in the year
  // 4001.
  EXPECT_FALSE(calendar.date(C::day, 1, late));
  EXPECT_FALSE(calendar.dateInterval(C::month, late));
  EXPECT_FALSE(calendar.date(C::year, 3000, good));
  // Amounts wider than 32 bits must be refused and not cut down, or a huge step could turn into a
  // small one with a plausible result.
  EXPECT_FALSE(calendar.date(C::day, std::numeric_limits<std::int64_t>::max(), good));
  EXPECT_FALSE(calendar.date(C::day, std::numeric_limits<std::int64_t>::min(), good));
  EXPECT_FALSE(calendar.date(C::month, std::numeric_limits<int>::max(), good));
  // This many minutes is over 4000 years, so the result is out of range. The same number of
  // seconds is about 68 years and works below: the result decides, not the size of the amount.
  EXPECT_FALSE(calendar.date(C::minute, std::numeric_limits<int>::max(), good));
  EXPECT_FALSE(calendar.date(C::second, std::numeric_limits<std::int64_t>::max(), good));
  EXPECT_EQ(text(calendar.date(C::second, std::numeric_limits<int>::max(), good)), "2094-01-23T06:14:07Z");
  EXPECT_FALSE(calendar.date(DateComponents{.year = std::numeric_limits<int>::max(), .month = 1, .day = 1}));
  EXPECT_FALSE(calendar.date(DateComponents{.year = 2025, .month = 1, .day = std::numeric_limits<int>::min()}));
  EXPECT_FALSE(calendar.date(DateComponents{.year = 5000, .month = 1, .day = 1}));
  // The dates are 3900 years apart, about 123 billion seconds, more than a 32-bit count can hold.
  EXPECT_FALSE(calendar.dateComponents({C::second}, at("0100-01-01T00:00:00Z"), at("4000-01-01T00:00:00Z")));
}

TEST(Calendar, CopiesAndThreadsShareNothingMutable) {
  Calendar berlin = calendarIn("Europe/Berlin");
  Calendar monday = berlin;
  monday.setFirstWeekday(2);
  EXPECT_EQ(berlin.firstWeekday(), 1);
  EXPECT_NE(berlin, monday);
  // Numbers outside 1 to 7 wrap round: 9 is two past 7 and becomes 2, and 0 is one before 1 and
  // becomes 7.
  monday.setFirstWeekday(9);
  EXPECT_EQ(monday.firstWeekday(), 2);
  monday.setFirstWeekday(0);
  EXPECT_EQ(monday.firstWeekday(), 7);

  // The same calendar used from several threads at once gives the same answers on each.
  const Date first = at("2025-01-01T00:00:00Z");
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, so the counts need no lock. They are read after the
  // joins, and the EXPECTs stay on the main thread.
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the threads run; berlin is captured
    // by reference, so that all four really share one calendar.
    threads.emplace_back([&, t] {
      Calendar utc;
      for (int i = 0; i < 400; ++i) {
        // A step of six hours and one second drifts through the times of day. 400 steps cover
        // about 100 days from 1 January and so cross Berlin's March clock change.
        Date d = first + i * 21601.0;
        auto start = berlin.startOfDay(d);
        auto again = berlin.dateBySettingHour(0, 0, 0, d);
        auto weekday = utc.component(C::weekday, d);
        // Two independent routes to midnight must agree, and the weekday is checked by arithmetic:
        // 1 January 1970, day 0, was a Thursday, and (0 + 4) mod 7 + 1 is 5.
        if (!start || !again || *start != *again || !weekday ||
            *weekday != static_cast<int>(std::fmod(std::floor((d.timeIntervalSince1970()) / 86400) + 4, 7)) + 1)
          ++mismatches[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

TEST(Calendar, OtherCalendarSystems) {
  Calendar iso(Calendar::Identifier::iso8601, TimeZone::utc());
  EXPECT_EQ(iso.firstWeekday(), 2);
  // 12 March 2025 is a Wednesday, so a week that begins on Monday starts on the 10th.
  EXPECT_EQ(text(iso.dateInterval(C::weekOfYear, at("2025-03-12T12:00:00Z"))->start()), "2025-03-10T00:00:00Z");

  // A Hebrew month runs from one new month to the next, not from the 1st of a Gregorian month.
  Calendar hebrew(Calendar::Identifier::hebrew, TimeZone::utc());
  Date d = at("2025-03-12T12:00:00Z");
  // The Hebrew calendar's day also starts at midnight in the zone, not at sunset.
  EXPECT_EQ(text(hebrew.startOfDay(d)), "2025-03-12T00:00:00Z");
  auto month = hebrew.dateInterval(C::month, d);
  ASSERT_TRUE(month);
  EXPECT_EQ(text(month->start()), "2025-03-01T00:00:00Z");  // 1 Adar 5785
  EXPECT_EQ(hebrew.component(C::day, month->start()), 1);
  EXPECT_EQ(hebrew.component(C::year, d), 5785);
}

}  // namespace VOSSA_FILE
}  // namespace
