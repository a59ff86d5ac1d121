#include <DomainModel/TimeOfDay.h>
#include <DomainModel/Weekday.h>

#include <Foundation/Calendar.h>
#include <Foundation/JSON.h>
#include <Foundation/TimeZone.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace vossa;
using namespace vossa::domain;
using json::DateStrategy;

namespace {
namespace VOSSA_FILE {

template <class T>
Expected<T, json::Error> readWeekdayTestValue(const std::string& text) {
  return json::decode<T>(text, DateStrategy::secondsSince2001);
}

Calendar calendarIn(const char* zone) { return Calendar(TimeZone::fromIdentifier(zone).value()); }

Date instant(const char* iso) { return json::parseISO8601(iso).value(); }

constexpr auto sun = Weekday::sunday, mon = Weekday::monday, tue = Weekday::tuesday, wed = Weekday::wednesday,
               thu = Weekday::thursday, fri = Weekday::friday, sat = Weekday::saturday;


// ---- Weekday ---------------------------------------------------------------------------------------

TEST(Weekday, NumbersOrdersAndSharedSets) {
  EXPECT_EQ(fromRawValue<Weekday>(1), sun);
  EXPECT_EQ(fromRawValue<Weekday>(7), sat);
  EXPECT_EQ(fromRawValue<Weekday>(0), std::nullopt);
  EXPECT_EQ(fromRawValue<Weekday>(8), std::nullopt);
  EXPECT_EQ(rawValue(wed), 4);
  EXPECT_LT(sun, mon);

  EXPECT_EQ(Weekdays::allCases.front(), sun);
  EXPECT_EQ(Weekdays::allCases.back(), sat);
  EXPECT_EQ((std::vector<Weekday>(Weekdays::displayOrder.begin(), Weekdays::displayOrder.end())),
            (std::vector<Weekday>{mon, tue, wed, thu, fri, sat, sun}));

  EXPECT_EQ(Weekdays::weekdays(), (WeekdaySet{mon, tue, wed, thu, fri}));
  EXPECT_EQ(Weekdays::weekend(), (WeekdaySet{sat, sun}));
  EXPECT_EQ(Weekdays::everyDay().size(), 7u);
  EXPECT_EQ(&Weekdays::weekdays(), &Weekdays::weekdays());  // made once
}

TEST(Weekday, JSONIsTheNumberOneToSeven) {
  EXPECT_EQ(readWeekdayTestValue<Weekday>("2").value(), mon);
  EXPECT_EQ(json::encode(sat, DateStrategy::secondsSince2001).value(), "7");
  for (const char* bad : {"0", "8", "-1", "2.5", "\"monday\"", "true", "null", "9223372036854775807"})
    EXPECT_FALSE(readWeekdayTestValue<Weekday>(bad).has_value()) << bad;
  // A bad number fails the whole set that holds it.
  EXPECT_FALSE(readWeekdayTestValue<WeekdaySet>("[2, 8]").has_value());
  EXPECT_EQ(readWeekdayTestValue<WeekdaySet>("[3, 2, 3]").value(), (WeekdaySet{mon, tue}));
}

TEST(Weekday, OfAnInstantFollowsTheCalendarsZone) {
  // Monday 5 January 2026, 00:30 UTC is still Sunday evening in New York and Monday in Berlin.
  Date t = instant("2026-01-05T00:30:00Z");
  EXPECT_EQ(Weekdays::of(t, calendarIn("UTC")), mon);
  EXPECT_EQ(Weekdays::of(t, calendarIn("America/New_York")), sun);
  EXPECT_EQ(Weekdays::of(t, calendarIn("Europe/Berlin")), mon);
  // The first day of the week does not change the numbering.
  Calendar mondayFirst = calendarIn("UTC");
  mondayFirst.setFirstWeekday(2);
  EXPECT_EQ(Weekdays::of(instant("2026-01-10T12:00:00Z"), mondayFirst), sat);
}

TEST(DaySetDescription, ClassifiesInOrderOfPrecedence) {
  using D = DaySetDescription;
  struct Case {
    WeekdaySet days;
    D::Value expected;
  };
  const std::vector<Case> cases{
      {{sat, sun}, D::Weekends{}},
      {{sat}, D::Single{sat}},
      {{mon, tue, wed, thu, fri}, D::Weekdays{}},
      {{mon, tue, wed, thu, fri, sat}, D::List{{mon, tue, wed, thu, fri, sat}}},
      {{sun, wed}, D::List{{wed, sun}}},
      {{sun, mon}, D::List{{mon, sun}}},
      {{}, D::None{}},
      {{sun, mon, tue, wed, thu, fri, sat}, D::EveryDay{}},
      {{sun}, D::Single{sun}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(D(c.days) == D(c.expected)) << "case index " << (&c - cases.data());
  }
  EXPECT_NE(D(D::List{{mon, sun}}), D(D::List{{sun, mon}}));
  EXPECT_TRUE(D(WeekdaySet{thu}).is<D::Single>());
}

// ---- TimeOfDay -----------------------------------------------------------------------------------

TEST(TimeOfDay, WrapsAnyMinuteCountIntoOneDay) {
  struct Case {
    std::int64_t minutes;
    std::int64_t hour, minute;
  };
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  for (auto [minutes, hour, minute] : std::vector<Case>{
           {-1, 23, 59},
           {1440, 0, 0},
           {1500, 1, 0},
           {-1440, 0, 0},
           {0, 0, 0},
           {1439, 23, 59},
           {-1441, 23, 59},
           {max, (max % 1440) / 60, (max % 1440) % 60},
           {min, ((min % 1440) + 1440) / 60, ((min % 1440) + 1440) % 60},
       }) {
    TimeOfDay t = TimeOfDay::fromMinutesSinceMidnight(minutes);
    EXPECT_EQ(t.hour, hour) << minutes;
    EXPECT_EQ(t.minute, minute) << minutes;
  }
}

TEST(TimeOfDay, OrdersByMinutesAndComparesFieldsForEquality) {
  EXPECT_LT(TimeOfDay(9, 0), TimeOfDay(9, 1));
  EXPECT_GT(TimeOfDay(9, 0), TimeOfDay(8, 59));
  EXPECT_LE(TimeOfDay::midnight, TimeOfDay(0, 0));
  for (std::int64_t m = 0; m < 1440; m += 97) EXPECT_LE(TimeOfDay::midnight, TimeOfDay::fromMinutesSinceMidnight(m));
  EXPECT_EQ(TimeOfDay(23, 59).minutesSinceMidnight(), 1439);

  // Unchecked stored fields: 00:60 sorts with 01:00 but is not equal to it.
  TimeOfDay odd;
  odd.minute = 60;
  EXPECT_FALSE(odd < TimeOfDay(1, 0));
  EXPECT_FALSE(odd > TimeOfDay(1, 0));
  EXPECT_NE(odd, TimeOfDay(1, 0));

  // The largest stored fields still compare exactly (no wrap-around to negative minutes).
  TimeOfDay huge, hugePlusOne;
  huge.hour = hugePlusOne.hour = std::numeric_limits<std::int64_t>::max();
  huge.minute = 5;
  hugePlusOne.minute = 6;
  EXPECT_LT(huge, hugePlusOne);
  EXPECT_GT(huge, TimeOfDay(23, 59));
  TimeOfDay veryNegative;
  veryNegative.hour = std::numeric_limits<std::int64_t>::min();
  veryNegative.minute = std::numeric_limits<std::int64_t>::min();
  EXPECT_LT(veryNegative, TimeOfDay::midnight);
}

TEST(TimeOfDay, JSONFormIsUnchecked) {
  auto t = readWeekdayTestValue<TimeOfDay>(R"({"hour": 25, "minute": 0})");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->hour, 25);
  EXPECT_EQ(readWeekdayTestValue<TimeOfDay>(R"({"hour": 9223372036854775807, "minute": -9223372036854775808})")->hour,
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(nlohmann::json::parse(json::encode(TimeOfDay(7, 30), DateStrategy::secondsSince2001).value()),
            nlohmann::json::parse(R"({"hour": 7, "minute": 30})"));
  for (const char* bad : {R"({"hour": 9})", R"({"minute": 0})", R"({"hour": 9.5, "minute": 0})",
                          R"({"hour": "9", "minute": 0})", R"({"hour": 9, "minute": null})",
                          R"({"hour": 9223372036854775808, "minute": 0})", "[9, 0]"})
    EXPECT_FALSE(readWeekdayTestValue<TimeOfDay>(bad).has_value()) << bad;
}

TEST(TimeOfDay, OnPlacesTheWallTimeAcrossDaylightSavingChanges) {
  struct Case {
    const char* zone;
    const char* day;  // any instant of the day
    TimeOfDay time;
    const char* expected;
  };
  for (const auto& c : std::vector<Case>{
           {"UTC", "2026-01-05T17:45:12Z", TimeOfDay(9, 30), "2026-01-05T09:30:00Z"},
           {"Europe/Berlin", "2026-01-05T12:00:00Z", TimeOfDay(0, 0), "2026-01-04T23:00:00Z"},
           // Berlin jumps from 02:00 to 03:00 on 29 March 2026: 02:30 resolves to 03:00 (01:00 UTC).
           {"Europe/Berlin", "2026-03-29T10:00:00Z", TimeOfDay(2, 30), "2026-03-29T01:00:00Z"},
           {"Europe/Berlin", "2026-03-29T10:00:00Z", TimeOfDay(3, 0), "2026-03-29T01:00:00Z"},
           // Berlin repeats 02:00-03:00 on 25 October 2026: the first 02:30 is still summer time.
           {"Europe/Berlin", "2026-10-25T10:00:00Z", TimeOfDay(2, 30), "2026-10-25T00:30:00Z"},
           // New York repeats 01:00-02:00 on 1 November 2026: the first 01:30 is EDT.
           {"America/New_York", "2026-11-01T15:00:00Z", TimeOfDay(1, 30), "2026-11-01T05:30:00Z"},
           {"America/New_York", "2026-03-08T15:00:00Z", TimeOfDay(2, 15), "2026-03-08T07:00:00Z"},
       }) {
    auto placed = c.time.on(instant(c.day), calendarIn(c.zone));
    ASSERT_TRUE(placed.has_value()) << c.zone << " " << c.day;
    EXPECT_EQ(*placed, instant(c.expected)) << c.zone << " " << c.day;
  }
}

TEST(TimeOfDay, OnWithFieldsOutOfRangeCountsMinutesFromTheStartOfDay) {
  Calendar utc = calendarIn("UTC");
  Date day = instant("2026-01-05T12:00:00Z");
  Date midnight = instant("2026-01-05T00:00:00Z");
  auto fields = [](std::int64_t h, std::int64_t m) {
    TimeOfDay t;
    t.hour = h;
    t.minute = m;
    return t;
  };
  EXPECT_EQ(fields(25, 0).on(day, utc), midnight + 25 * 3600.0);
  EXPECT_EQ(fields(9, 75).on(day, utc), midnight + (9 * 60 + 75) * 60.0);
  EXPECT_EQ(fields(-1, 0).on(day, utc), midnight - 3600.0);
  // 2^32 + 9 must not be cut to 9 on its way to the calendar.
  EXPECT_EQ(fields((std::int64_t(1) << 32) + 9, 0).on(day, utc), midnight + ((std::int64_t(1) << 32) + 9) * 3600.0);

  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  for (auto t : {fields(max, max), fields(min, min), fields(max, min), fields(0, max)}) {
    auto placed = t.on(day, utc);
    ASSERT_TRUE(placed.has_value());
    EXPECT_TRUE(placed->isFinite());
  }
  // A day the calendar cannot place gives nothing.
  EXPECT_EQ(TimeOfDay(9, 0).on(Date(std::numeric_limits<double>::quiet_NaN()), utc), std::nullopt);
  EXPECT_EQ(TimeOfDay(9, 0).on(Date::distantFuture(), utc), std::nullopt);
}

TEST(TimeOfDay, OfReadsTheWallClockAndDropsSeconds) {
  Date t = instant("2026-07-01T13:07:59Z");
  EXPECT_EQ(TimeOfDay::of(t, calendarIn("UTC")), TimeOfDay(13, 7));
  EXPECT_EQ(TimeOfDay::of(t, calendarIn("America/New_York")), TimeOfDay(9, 7));
  EXPECT_EQ(TimeOfDay::of(t, calendarIn("Europe/Berlin")), TimeOfDay(15, 7));
  EXPECT_EQ(TimeOfDay::of(Date(std::numeric_limits<double>::quiet_NaN()), calendarIn("UTC")), TimeOfDay::midnight);
}

}  // namespace VOSSA_FILE
}  // namespace
