// Searching forward for the next date that matches a weekday and a time of day.
#include <Foundation/Calendar.h>
#include <Foundation/JSON.h>

#include <support/Calendars.h>

#include <gtest/gtest.h>

#include <limits>

namespace vossa {
namespace {
namespace VOSSA_FILE {

using testsupport::isoDate;
using testsupport::zonedCalendar;

std::string printed(std::optional<Date> d) {
  if (!d) return "none";
  return json::iso8601String(*d).value_or("unprintable");
}

// Sunday (weekday 1) at 18:00.
const DateComponents sundayEvening{.hour = 18, .minute = 0, .weekday = 1};

}  // namespace VOSSA_FILE
}  // namespace

TEST(CalendarNextDate, FindsTheNextMatchingInstantStrictlyAfterTheStart) {
  using namespace VOSSA_FILE;
  struct Case {
    const char* zone;
    const char* after;
    DateComponents matching;
    const char* expected;
  };
  const Case cases[] = {
      // Sunday 1 March 2026 in UTC.
      {"UTC", "2026-03-01T17:59:00Z", sundayEvening, "2026-03-01T18:00:00Z"},
      {"UTC", "2026-03-01T17:59:59Z", sundayEvening, "2026-03-01T18:00:00Z"},
      {"UTC", "2026-03-01T18:00:00Z", sundayEvening, "2026-03-08T18:00:00Z"},
      {"UTC", "2026-03-02T09:00:00Z", sundayEvening, "2026-03-08T18:00:00Z"},
      {"UTC", "2026-03-07T23:59:59Z", sundayEvening, "2026-03-08T18:00:00Z"},
      // Local wall time: 18:00 in Berlin is 17:00Z in winter, 16:00Z in summer.
      {"Europe/Berlin", "2026-01-05T12:00:00Z", sundayEvening, "2026-01-11T17:00:00Z"},
      {"Europe/Berlin", "2026-07-06T12:00:00Z", sundayEvening, "2026-07-12T16:00:00Z"},
      // The week of the spring jump (Sunday 29 March 2026): the answer is in summer time.
      {"Europe/Berlin", "2026-03-28T12:00:00Z", sundayEvening, "2026-03-29T16:00:00Z"},
      // Fields left out: below the largest given one they are zero, above it anything goes.
      {"UTC", "2026-03-02T09:10:00Z", {.hour = 18}, "2026-03-02T18:00:00Z"},
      {"UTC", "2026-03-02T09:10:00Z", {.minute = 5}, "2026-03-02T10:05:00Z"},
      {"UTC", "2026-03-02T09:10:00Z", {.second = 30}, "2026-03-02T09:10:30Z"},
      {"UTC", "2026-03-02T09:10:00Z", {.weekday = 2}, "2026-03-09T00:00:00Z"},
      {"UTC", "2026-03-02T23:59:59Z", {.minute = 0}, "2026-03-03T00:00:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " after " + c.after);
    Calendar calendar = zonedCalendar(c.zone);
    EXPECT_EQ(printed(calendar.nextDate(isoDate(c.after), c.matching)), c.expected);
  }
}

TEST(CalendarNextDate, SkippedTimesTakeTheNextValidInstantAndRepeatedOnesTheFirst) {
  using namespace VOSSA_FILE;
  Calendar berlin = zonedCalendar("Europe/Berlin");
  // 29 March 2026: 02:00 local jumps to 03:00 (01:00Z).
  const DateComponents halfPastTwo{.hour = 2, .minute = 30};
  EXPECT_EQ(printed(berlin.nextDate(isoDate("2026-03-28T23:00:00Z"), halfPastTwo)), "2026-03-29T01:00:00Z")
      << "02:30 does not exist that night: the first instant after the jump";
  EXPECT_EQ(printed(berlin.nextDate(isoDate("2026-03-29T01:00:00Z"), halfPastTwo)), "2026-03-30T00:30:00Z")
      << "already at that instant: the next day's 02:30";

  // 25 October 2026: 03:00 local falls back to 02:00, so 02:30 comes at 00:30Z and again at 01:30Z.
  EXPECT_EQ(printed(berlin.nextDate(isoDate("2026-10-24T23:00:00Z"), halfPastTwo)), "2026-10-25T00:30:00Z");
  EXPECT_EQ(printed(berlin.nextDate(isoDate("2026-10-25T00:30:00Z"), halfPastTwo)), "2026-10-26T01:30:00Z")
      << "the second showing of a repeated time is never a match";
}

TEST(CalendarNextDate, FieldsItCannotMatchAndDatesOutOfRangeGiveNone) {
  using namespace VOSSA_FILE;
  Calendar utc = zonedCalendar("UTC");
  Date start = isoDate("2026-03-02T09:00:00Z");
  const DateComponents refused[] = {
      {},
      {.weekday = 0},
      {.weekday = 8},
      {.hour = 24},
      {.hour = -1},
      {.minute = 60},
      {.second = 60},
      {.day = 3, .hour = 9},
      {.year = 2027},
  };
  for (const DateComponents& c : refused) {
    EXPECT_EQ(utc.nextDate(start, c), std::nullopt);
  }
  EXPECT_EQ(utc.nextDate(Date(std::numeric_limits<double>::quiet_NaN()), sundayEvening), std::nullopt);
  EXPECT_EQ(utc.nextDate(Date::distantFuture(), sundayEvening), std::nullopt);
  EXPECT_EQ(utc.nextDate(Date::distantFuture() - 3600, sundayEvening), std::nullopt)
      << "no Sunday evening before the end of representable time";
}

}  // namespace vossa
