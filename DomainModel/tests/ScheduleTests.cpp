/*
 * Exercises weekly schedules, each a set of weekdays plus a window that is either a time range or
 * all day. One group of tests turns schedules into concrete DateIntervals through a Calendar,
 * including days with a daylight saving change. Another compares two schedules with each other,
 * for coverage and for the first overlap, without any date. The rest fix equality, hashing and the
 * JSON form, and finally push stored out-of-range times through every operation. Most tests are
 * tables, so a new case is usually one more row.
 */
#include <DomainModel/Schedule.h>

#include <Foundation/Calendar.h>
#include <Foundation/JSON.h>
#include <Foundation/TimeZone.h>

#include <support/Calendars.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace vossa;
using namespace vossa::domain;
using json::DateStrategy;

namespace {
namespace VOSSA_FILE {

Calendar zoneCalendar(const char* zone) { return Calendar(TimeZone::fromIdentifier(zone).value()); }

// A reference to the shared ISO date helper, which gives it a short name without a wrapper
// function.
constexpr auto& at = testsupport::isoDate;

DateInterval between(const char* start, const char* end) { return DateInterval(at(start), at(end)); }

// Returns the Expected untouched, so that the refusal tests can look at the error's message and
// path as well as at success.
Expected<Schedule, json::Error> readSchedule(const std::string& text) {
  return json::decode<Schedule>(text, DateStrategy::secondsSince2001);
}

// Short names for the tables below. In JSON the days are numbers, with 1 for Sunday and 7 for
// Saturday, as the JSON tests show.
constexpr auto sun = Weekday::sunday, mon = Weekday::monday, tue = Weekday::tuesday, wed = Weekday::wednesday,
               thu = Weekday::thursday, fri = Weekday::friday, sat = Weekday::saturday;

TimeOfDay hm(std::int64_t h, std::int64_t m = 0) { return TimeOfDay(h, m); }


TEST(Schedule, DerivedValues) {
  struct Case {
    Schedule schedule;
    std::int64_t nominal;
    bool overnight;
  };
  // An end that is not after the start belongs to the next day: 22:00 to 07:00 is 420 − 1320 +
  // 1440 = 540 minutes. Equal times therefore mean a full 1440 minutes and count as overnight,
  // while all day has the same length but does not.
  for (const auto& [s, nominal, overnight] : std::vector<Case>{
           {Schedule::range({mon}, hm(9), hm(17)), 480, false},
           {Schedule::range({mon}, hm(22), hm(7)), 540, true},
           {Schedule::range({mon}, hm(9), hm(9)), 1440, true},
           {Schedule::range({mon}, hm(0), hm(23, 59)), 1439, false},
           {Schedule::allDay({mon}), 1440, false},
       }) {
    EXPECT_EQ(s.nominalMinutes(), nominal);
    EXPECT_EQ(s.isOvernight(), overnight);
  }
  EXPECT_EQ(Schedule::range({mon}, hm(22), hm(7)).startTime(), hm(22));
  EXPECT_EQ(Schedule::range({mon}, hm(22), hm(7)).endTime(), hm(7));
  // All day has no times of its own and reports midnight for both, so these two values alone
  // cannot tell it from a range of 00:00 to 00:00.
  EXPECT_EQ(Schedule::allDay({mon}).startTime(), TimeOfDay::midnight);
  EXPECT_EQ(Schedule::allDay({mon}).endTime(), TimeOfDay::midnight);
  // An empty set of days can be built and is reported as a problem, not refused.
  EXPECT_EQ(Schedule::allDay({}).problems(), std::vector<ScheduleProblem>{ScheduleProblem::noDays});
  EXPECT_TRUE(Schedule::allDay({sat}).problems().empty());
}

TEST(Schedule, OccurrenceContainingInUTC) {
  Calendar utc = zoneCalendar("UTC");
  struct Case {
    Schedule schedule;
    const char* t;
    std::optional<DateInterval> expected;
  };
  const auto overnight = Schedule::range({mon}, hm(22), hm(7));
  // Each window lasts exactly 24 hours, so Monday's occurrence ends at the instant Tuesday's
  // begins. This tests the boundary: the start belongs to an occurrence, the end does not.
  const auto fullDays = Schedule::range({mon, tue}, hm(9), hm(9));
  // Two days in a row stay two occurrences split at midnight, not one of 48 hours.
  const auto weekend = Schedule::allDay({sat, sun});
  const std::vector<Case> cases{
      // Monday 22:00 to Tuesday 07:00 runs into Tuesday even though Tuesday is not in the set.
      {overnight, "2026-01-06T06:59:00Z", between("2026-01-05T22:00:00Z", "2026-01-06T07:00:00Z")},
      {overnight, "2026-01-05T22:00:00Z", between("2026-01-05T22:00:00Z", "2026-01-06T07:00:00Z")},
      {overnight, "2026-01-06T07:00:00Z", std::nullopt},
      {overnight, "2026-01-05T21:59:00Z", std::nullopt},
      {overnight, "2026-01-06T22:30:00Z", std::nullopt},  // Tuesday starts no occurrence
      // At the instant one occurrence ends and the next begins, the one that begins.
      {fullDays, "2026-01-06T09:00:00Z", between("2026-01-06T09:00:00Z", "2026-01-07T09:00:00Z")},
      {fullDays, "2026-01-06T08:59:59Z", between("2026-01-05T09:00:00Z", "2026-01-06T09:00:00Z")},
      {fullDays, "2026-01-07T08:59:00Z", between("2026-01-06T09:00:00Z", "2026-01-07T09:00:00Z")},
      {fullDays, "2026-01-07T09:00:00Z", std::nullopt},
      {weekend, "2026-01-11T23:59:00Z", between("2026-01-11T00:00:00Z", "2026-01-12T00:00:00Z")},
      {weekend, "2026-01-12T00:00:00Z", std::nullopt},
      {weekend, "2026-01-10T00:00:00Z", between("2026-01-10T00:00:00Z", "2026-01-11T00:00:00Z")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.schedule.occurrenceContaining(at(c.t), utc), c.expected) << c.t;
    // isActive has to agree with occurrenceContaining in each row, at the boundary instants too.
    EXPECT_EQ(c.schedule.isActive(at(c.t), utc), c.expected.has_value()) << c.t;
  }
}

TEST(Schedule, OccurrencesFollowTheWallClockAcrossDaylightSavingChanges) {
  Calendar newYork = zoneCalendar("America/New_York");
  Calendar berlin = zoneCalendar("Europe/Berlin");

  // New York skips 02:00-03:00 on Sunday 8 March 2026: 01:00-03:00 lasts one hour.
  auto early = Schedule::range({sun}, hm(1), hm(3));
  // 01:00 is still standard time, five hours behind UTC, and 03:00 is already summer time, four
  // hours behind. The ends fall on 06:00Z and 07:00Z.
  EXPECT_EQ(early.occurrenceContaining(at("2026-03-08T06:30:00Z"), newYork),
            between("2026-03-08T06:00:00Z", "2026-03-08T07:00:00Z"));
  EXPECT_EQ(early.occurrenceContaining(at("2026-03-08T07:00:00Z"), newYork), std::nullopt);

  // All day lasts 23 hours on the spring day and 25 hours on the autumn day.
  auto sundays = Schedule::allDay({sun});
  auto spring = sundays.occurrenceContaining(at("2026-03-08T12:00:00Z"), newYork);
  ASSERT_TRUE(spring.has_value());
  EXPECT_EQ(spring->duration(), 23 * 3600.0);
  auto autumn = sundays.occurrenceContaining(at("2026-11-01T12:00:00Z"), newYork);
  ASSERT_TRUE(autumn.has_value());
  // Local midnight is 04:00Z on 1 November and 05:00Z a day later, so the day has 25 hours, or
  // 90000 seconds.
  EXPECT_EQ(*autumn, between("2026-11-01T04:00:00Z", "2026-11-02T05:00:00Z"));
  EXPECT_EQ(autumn->duration(), 90000.0);
  auto berlinSpring = sundays.occurrenceStartingOn(at("2026-03-29T12:00:00Z"), berlin);
  ASSERT_TRUE(berlinSpring.has_value());
  EXPECT_EQ(berlinSpring->duration(), 23 * 3600.0);

  // Berlin skips 02:00-03:00 on 29 March 2026: 02:15-02:45 is empty and contains nothing.
  auto skipped = Schedule::range({sun}, hm(2, 15), hm(2, 45));
  // Neither 02:15 nor 02:45 exists on that day, and both resolve to the same instant. The result
  // is an occurrence of zero length, not an absent one, so callers must expect empty intervals.
  auto empty = skipped.occurrenceStartingOn(at("2026-03-29T12:00:00Z"), berlin);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->duration(), 0.0);
  // 01:00Z is the instant at which Berlin jumps from 02:00 to 03:00. An empty interval does not
  // contain even its own start.
  EXPECT_EQ(skipped.occurrenceContaining(at("2026-03-29T01:00:00Z"), berlin), std::nullopt);

  // An overnight window across the autumn change keeps its wall-clock ends (one hour longer).
  auto night = Schedule::range({sat}, hm(22), hm(6));
  // 22:00 is two hours ahead of UTC and 06:00 only one, giving 20:00Z to 05:00Z: nine hours
  // instead of the nominal eight.
  EXPECT_EQ(night.occurrenceContaining(at("2026-10-25T03:00:00Z"), berlin),
            between("2026-10-24T20:00:00Z", "2026-10-25T05:00:00Z"));

  // A 24-hour window on the autumn day, where the end's day comes from adding a calendar day.
  auto fullDay = Schedule::range({sun}, hm(9), hm(9));
  // The change happens at 02:00, before the window opens, so both ends are five hours behind UTC
  // and the window lasts a plain 24 hours.
  EXPECT_EQ(fullDay.occurrenceStartingOn(at("2026-11-01T12:00:00Z"), newYork),
            between("2026-11-01T14:00:00Z", "2026-11-02T14:00:00Z"));
}

TEST(Schedule, OccurrenceStartingOnIgnoresTheDays) {
  Calendar utc = zoneCalendar("UTC");
  auto s = Schedule::range({mon}, hm(22), hm(7));
  // The date only selects the calendar day. At 03:00 on Thursday the answer is Thursday's window
  // from 22:00, although the schedule names Monday only and the window has not begun.
  EXPECT_EQ(s.occurrenceStartingOn(at("2026-01-08T03:00:00Z"), utc),  // a Thursday
            between("2026-01-08T22:00:00Z", "2026-01-09T07:00:00Z"));
  // A date that is not a number lies on no day, so the answer is absent.
  EXPECT_EQ(s.occurrenceStartingOn(Date(std::numeric_limits<double>::quiet_NaN()), utc), std::nullopt);
}

TEST(Schedule, NextOccurrenceAfter) {
  Calendar utc = zoneCalendar("UTC");
  auto morning = Schedule::range({mon}, hm(9), hm(12));
  struct Case {
    const char* t;
    std::optional<DateInterval> expected;
  };
  // Strictly after: asked at 09:00, the very start of Monday's occurrence, the answer is the one a
  // week later. An occurrence already running at 10:00 is passed over in the same way.
  for (const auto& c : std::vector<Case>{
           {"2026-01-05T10:00:00Z", between("2026-01-12T09:00:00Z", "2026-01-12T12:00:00Z")},
           {"2026-01-05T08:00:00Z", between("2026-01-05T09:00:00Z", "2026-01-05T12:00:00Z")},
           {"2026-01-05T09:00:00Z", between("2026-01-12T09:00:00Z", "2026-01-12T12:00:00Z")},
           {"2026-01-08T09:00:00Z", between("2026-01-12T09:00:00Z", "2026-01-12T12:00:00Z")},
       })
    EXPECT_EQ(morning.nextOccurrenceAfter(at(c.t), utc), c.expected) << c.t;

  // In New York the next Sunday all-day occurrence after Saturday noon starts at local midnight.
  EXPECT_EQ(Schedule::allDay({sun}).nextOccurrenceAfter(at("2026-03-07T17:00:00Z"), zoneCalendar("America/New_York")),
            between("2026-03-08T05:00:00Z", "2026-03-09T04:00:00Z"));
}

TEST(Schedule, NoDaysMeansNoOccurrencesAndNoOverlap) {
  Calendar utc = zoneCalendar("UTC");
  auto none = Schedule::range({}, hm(9), hm(12));
  Date t = at("2026-01-05T10:00:00Z");
  EXPECT_EQ(none.occurrenceContaining(t, utc), std::nullopt);
  EXPECT_EQ(none.nextOccurrenceAfter(t, utc), std::nullopt);
  EXPECT_FALSE(none.isActive(t, utc));
  EXPECT_FALSE(none.startsOnDay(t, utc));
  // Checked in both directions, since an empty set of days may stand on either side.
  EXPECT_EQ(none.overlap(Schedule::allDay(Weekdays::everyDay())), std::nullopt);
  EXPECT_EQ(Schedule::allDay(Weekdays::everyDay()).overlap(none), std::nullopt);
  // Still has a value, because this call does not look at the days. Code that needs to respect
  // them must check startsOnDay itself or use one of the other lookups.
  EXPECT_TRUE(none.occurrenceStartingOn(t, utc).has_value());
}

TEST(Schedule, StartsOnDayLooksOnlyAtTheWeekdayInTheCalendar) {
  auto mondays = Schedule::range({mon}, hm(22), hm(7));
  Date t = at("2026-01-06T03:00:00Z");  // Tuesday in UTC, Monday evening in New York
  // Only the weekday counts, not the window. In New York it is Monday 22:00 and in UTC already
  // Tuesday 03:00, where Monday's window is still running but no new one starts.
  EXPECT_FALSE(mondays.startsOnDay(t, zoneCalendar("UTC")));
  EXPECT_TRUE(mondays.startsOnDay(t, zoneCalendar("America/New_York")));
}

TEST(Schedule, Coverage) {
  const WeekdaySet weekdays = Weekdays::weekdays();
  auto a = Schedule::range(weekdays, hm(9), hm(12));
  struct Case {
    Schedule receiver;
    Schedule other;
    bool covered;
  };
  // Reads as "receiver is covered by other", so the order matters: Saturday is covered by the
  // weekend, but not the reverse. Both the days and the times have to fit. Thus 23:00 to 08:00
  // fails against 22:00 to 07:00 by one hour, and dropping Friday from the other side fails
  // although its hours are wider. All day is not covered by a range of 00:00 to 00:00, even with
  // equal length.
  for (const auto& [receiver, other, covered] : std::vector<Case>{
           {a, Schedule::range(weekdays, hm(8), hm(17)), true},
           {a, Schedule::allDay(Weekdays::everyDay()), true},
           {a, Schedule::range(weekdays, hm(22), hm(13)), true},
           {a, a, true},
           {a, Schedule::range({mon, tue, wed, thu}, hm(8), hm(17)), false},
           {a, Schedule::range(weekdays, hm(10), hm(17)), false},
           {a, Schedule::range(weekdays, hm(8), hm(11, 59)), false},
           // An overnight window that began the day before covers an early one.
           {Schedule::range({mon}, hm(1), hm(5)), Schedule::range({mon}, hm(22), hm(7)), true},
           {Schedule::range({mon}, hm(23), hm(6)), Schedule::range({mon}, hm(22), hm(7)), true},
           {Schedule::range({mon}, hm(23), hm(8)), Schedule::range({mon}, hm(22), hm(7)), false},
           {Schedule::range({mon}, hm(9), hm(9)), Schedule::range({mon}, hm(0), hm(0)), false},
           {Schedule::range({mon}, hm(0), hm(0)), Schedule::range({mon}, hm(0), hm(0)), true},
           {Schedule::allDay({sat}), Schedule::allDay(Weekdays::weekend()), true},
           {Schedule::allDay({sat}), Schedule::range({sat}, hm(0), hm(0)), false},
           {Schedule::allDay(Weekdays::weekend()), Schedule::allDay({sat}), false},
           {Schedule::range({}, hm(9), hm(10)), Schedule::range({}, hm(9), hm(10)), true},
       })
    EXPECT_EQ(receiver.isCovered(other), covered)
        << receiver.startTime().hour << " by " << other.startTime().hour << "-" << other.endTime().hour;
}

TEST(Schedule, FirstOverlapInTheReferenceWeek) {
  struct Case {
    Schedule a, b;
    std::optional<ScheduleOverlap> expected;
  };
  // The result gives only times of day, not the weekday. Windows that merely touch, like 09:00 to
  // 12:00 and 12:00 to 14:00, do not overlap. An end of 00:00 means the end of the day, so two
  // all-day windows share 00:00 to 00:00. In the Wednesday row there are two common parts, 08:00
  // to 10:00 from Tuesday's night window and 18:00 to 20:00 from Wednesday's, and the first one is
  // returned.
  for (const auto& [a, b, expected] : std::vector<Case>{
           {Schedule::range({mon}, hm(9), hm(12)), Schedule::range({mon}, hm(11), hm(14)),
            ScheduleOverlap{hm(11), hm(12)}},
           {Schedule::range({mon}, hm(9), hm(12)), Schedule::range({mon}, hm(12), hm(14)), std::nullopt},
           {Schedule::range({mon}, hm(22), hm(2)), Schedule::range({tue}, hm(1), hm(3)),
            ScheduleOverlap{hm(1), hm(2)}},
           {Schedule::range({tue}, hm(1), hm(3)), Schedule::range({mon}, hm(22), hm(2)),
            ScheduleOverlap{hm(1), hm(2)}},
           {Schedule::allDay({sat, sun}), Schedule::allDay({sun}), ScheduleOverlap{hm(0), hm(0)}},
           {Schedule::range({mon}, hm(9), hm(12)), Schedule::range({tue}, hm(9), hm(12)), std::nullopt},
           // Sunday night runs into the Monday of the following week, the last day looked at.
           {Schedule::range({sun}, hm(22), hm(6)), Schedule::range({mon}, hm(5), hm(8)),
            ScheduleOverlap{hm(5), hm(6)}},
           // On the first day they meet, the common part that starts earliest wins.
           {Schedule::range({wed}, hm(8), hm(20)),
            Schedule::range({tue, wed}, hm(18), hm(10)), ScheduleOverlap{hm(8), hm(10)}},
           // The first day of the week (Monday first) decides over an earlier time later in the week.
           {Schedule::range({mon, fri}, hm(10), hm(23)), Schedule::range({mon, thu}, hm(22), hm(12)),
            ScheduleOverlap{hm(22), hm(23)}},
           {Schedule::range({fri}, hm(10), hm(11)), Schedule::allDay(Weekdays::everyDay()),
            ScheduleOverlap{hm(10), hm(11)}},
       })
    EXPECT_EQ(a.overlap(b), expected);
}

TEST(Schedule, EqualityAndHashIgnoreDayOrder) {
  auto a = Schedule::range({mon, fri}, hm(9), hm(12));
  auto b = Schedule::range({fri, mon}, hm(9), hm(12));
  EXPECT_EQ(a, b);
  // Equal schedules must have equal hashes, or unordered containers would keep both. The order in
  // which days were given must therefore not reach the hash.
  EXPECT_EQ(std::hash<Schedule>{}(a), std::hash<Schedule>{}(b));
  EXPECT_NE(a, Schedule::range({mon, fri}, hm(9), hm(13)));
  // Both windows report midnight twice and last 1440 minutes, yet they are different values. The
  // kind of window has to take part in equality, and in the hash as well.
  EXPECT_NE(Schedule::Window::allDay(), Schedule::Window::range(hm(0), hm(0)));
  EXPECT_NE(std::hash<Schedule::Window>{}(Schedule::Window::allDay()),
            std::hash<Schedule::Window>{}(Schedule::Window::range(hm(0), hm(0))));
  EXPECT_EQ((ScheduleOverlap{hm(1), hm(2)}), (ScheduleOverlap{hm(1), hm(2)}));
}

TEST(Schedule, JSONForm) {
  auto s = Schedule::range({fri, mon}, hm(22), hm(7, 30));
  auto text = json::encode(s, DateStrategy::secondsSince2001).value();
  auto written = nlohmann::json::parse(text);
  // Compares parsed JSON, not text, so the order of members and the spacing may change freely. The
  // names and the nesting may not, or schedules stored earlier would no longer be readable.
  EXPECT_EQ(written["window"], nlohmann::json::parse(
                                   R"({"range": {"start": {"hour": 22, "minute": 0}, "end": {"hour": 7, "minute": 30}}})"));
  // Only the number of days is checked, which leaves their order in the array open. Reading the
  // text back below confirms which days they are.
  EXPECT_EQ(written["days"].size(), 2u);
  EXPECT_EQ(readSchedule(text).value(), s);

  auto allDay = Schedule::allDay({sat, sun});
  EXPECT_EQ(nlohmann::json::parse(json::encode(allDay, DateStrategy::secondsSince2001).value())["window"],
            nlohmann::json::parse(R"({"allDay": {}})"));

  // Repeated days collapse; the members of allDay and any other window member are ignored.
  EXPECT_EQ(readSchedule(R"({"days": [7, 1, 7], "window": {"allDay": {"x": 1}, "other": 3}})").value(), allDay);
}

TEST(Schedule, JSONRefusals) {
  // The window must have exactly one member that is a known kind. An unknown name alone counts as
  // none, and a null allDay beside a range still counts as a second one, so presence decides here,
  // not the value.
  for (const char* bad : {
           R"({"days": [1], "window": {}})",
           R"({"days": [1], "window": {"other": {}}})",
           R"({"days": [1], "window": {"allDay": {}, "range": {"start": {"hour": 1, "minute": 0}, "end": {"hour": 2, "minute": 0}}}})",
           R"({"days": [1], "window": {"allDay": null, "range": {"start": {"hour": 1, "minute": 0}, "end": {"hour": 2, "minute": 0}}}})",
       }) {
    auto r = readSchedule(bad);
    ASSERT_FALSE(r.has_value()) << bad;
    // Message and path are part of the contract: the path names the window member, not the whole
    // schedule.
    EXPECT_EQ(r.error().message, "Invalid number of keys found, expected one.") << bad;
    EXPECT_EQ(r.error().path, "window") << bad;
  }
  // These have a single known kind, or fail outside the window, so only the refusal itself is
  // checked. The value of allDay must be an object: true, an array and null are refused. Day
  // numbers run from 1 to 7, so 0 and 8 fail, and one bad day refuses the whole schedule.
  for (const char* bad : {
           R"({"days": [1], "window": {"allDay": true}})",
           R"({"days": [1], "window": {"allDay": []}})",
           R"({"days": [1], "window": {"allDay": null}})",
           R"({"days": [0], "window": {"allDay": {}}})",
           R"({"days": [1, 8], "window": {"allDay": {}}})",
           R"({"days": [1]})",
           R"({"window": {"allDay": {}}})",
           R"({"days": 1, "window": {"allDay": {}}})",
           R"({"days": [1], "window": {"range": {"start": {"hour": 1, "minute": 0}}}})",
           R"({"days": [1], "window": "allDay"})",
       })
    EXPECT_FALSE(readSchedule(bad).has_value()) << bad;
}

TEST(Schedule, ExtremeStoredFieldsGoThroughEveryOperation) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  // Reading accepts an hour far outside the day, here the largest 64-bit value. Every operation
  // must therefore cope with such times, since they can arrive from stored data.
  auto stored = readSchedule(
      R"({"days": [1,2,3,4,5,6,7], "window": {"range": {"start": {"hour": 9223372036854775807, "minute": 0}, "end": {"hour": 7, "minute": 0}}}})");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->startTime().hour, max);

  // Assigns the members directly, so the odd values are stored exactly as given.
  auto fields = [](std::int64_t h, std::int64_t m) {
    TimeOfDay t;
    t.hour = h;
    t.minute = m;
    return t;
  };
  // With the four starts and four ends below, this makes 1 + 4 × 4 = 17 schedules, covering both
  // 64-bit limits, an hour of 25, and negative or oversized minutes.
  std::vector<Schedule> extremes{*stored};
  for (auto start : {fields(max, max), fields(min, min), fields(25, 0), fields(0, -1)})
    for (auto end : {fields(max, max), fields(min, min), fields(7, 0), fields(-3, 200)})
      extremes.push_back(Schedule{Weekdays::everyDay(), Schedule::Window::range(start, end)});

  const std::vector<Schedule> others{Schedule::allDay(Weekdays::everyDay()),
                                     Schedule::range(Weekdays::everyDay(), hm(22), hm(7)), *stored};
  // Most results in these loops are discarded on purpose. What matters is that each call returns
  // for each mix of schedule, zone and date, including a date that is not a number.
  for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York"}) {
    Calendar calendar = zoneCalendar(zone);
    for (const auto& s : extremes) {
      for (Date t : {at("2026-03-08T06:30:00Z"), at("2026-10-25T01:30:00Z"), Date::distantFuture(),
                     Date(std::numeric_limits<double>::quiet_NaN())}) {
        (void)s.occurrenceContaining(t, calendar);
        (void)s.nextOccurrenceAfter(t, calendar);
        (void)s.isActive(t, calendar);
        (void)s.startsOnDay(t, calendar);
        // An occurrence may be absent for such input, but one that is returned must not end before
        // it starts.
        if (auto o = s.occurrenceStartingOn(t, calendar)) {
          EXPECT_LE(o->start(), o->end());
        }
      }
      (void)s.nominalMinutes();
      (void)s.isOvernight();
      (void)s.problems();
      // Run in both directions, because the extreme schedule can be the receiver or the argument,
      // and the two are not treated alike in coverage.
      for (const auto& other : others) {
        (void)s.isCovered(other);
        (void)other.isCovered(s);
        (void)s.overlap(other);
        (void)other.overlap(s);
      }
      (void)std::hash<Schedule>{}(s);
    }
  }
  // A start far beyond any day never gets cut back into the day: nothing runs at 09:00.
  EXPECT_FALSE(stored->isActive(at("2026-01-05T09:00:00Z"), zoneCalendar("UTC")));
  // Exact minute arithmetic: (max × 60) is far above a day, so the window is not overnight-shaped
  // by wrap-around, and its length is end − start + 1440 without overflow.
  EXPECT_TRUE(stored->isOvernight());
  // The expected value is worked out in TimeOfDay::Minutes because max × 60 does not fit in 64
  // bits; each operand is converted before multiplying. The result, 420 − max × 60 + 1440, is
  // hugely negative, so the nominal length of a stored schedule cannot be assumed to lie between 0
  // and 1440.
  EXPECT_EQ(stored->nominalMinutes(),
            TimeOfDay::Minutes(7 * 60) - TimeOfDay::Minutes(max) * 60 + 1440);
}

}  // namespace VOSSA_FILE
}  // namespace
