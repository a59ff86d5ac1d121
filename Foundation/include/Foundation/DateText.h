#pragma once
// Dates, date ranges and weekday names as a locale writes them, in a given time zone, on the
// Gregorian calendar. The locale and the zone are always the caller's: the process's TZ and LANG
// never change a text. A locale ICU has no data for writes as the root locale does.
//
// Together with weekdayName (WeekdayName.h) and joinedList (ListFormat.h) these are the program's
// locale texts; views and phrasing call them rather than making formatters of their own. Their
// formatters live in the per-thread cache of ICUDateFormat.h.
//
// Names: a date format style with a template of fields is formatSkeleton(date, skeleton, ...); a
// date-interval formatter with a date template is formatInterval; a calendar's weekdaySymbols,
// shortWeekdaySymbols and veryShortWeekdaySymbols are weekdaySymbols(locale, WeekdayWidth::full),
// (locale, WeekdayWidth::abbreviated) and (locale, WeekdayWidth::veryShort).

#include <Foundation/Date.h>
#include <Foundation/Locale.h>
#include <Foundation/TimeZone.h>

#include <array>
#include <string>
#include <string_view>

namespace vossa {

// The date written from an ICU skeleton ("dMMMM" gives "1 November" in en_GB, "November 1" in
// en_US): the locale's best pattern for those fields, arranged and punctuated by the locale, with
// no capitalisation context. Empty for a date that is not finite or lies at or beyond
// Date::distantPast() or Date::distantFuture(), and for a skeleton that is empty, holds anything
// but ASCII letters or gives no pattern.
std::string formatSkeleton(Date date, std::string_view skeleton, const Locale& locale, const TimeZone& timeZone);

// The range from start to end with ICU's interval format for the skeleton, which names once what
// both ends share ("14–20 May" for "dMMMM" in en_GB). Empty as formatSkeleton is for either date or
// the skeleton, and when the end lies before the start.
std::string formatInterval(Date start, Date end, std::string_view skeleton, const Locale& locale,
                           const TimeZone& timeZone);

enum class WeekdayWidth {
  full,         // "Monday"
  abbreviated,  // "Mon"
  veryShort,    // "M"
};

// The names of the seven weekdays in the width, indexed by weekday - 1 (Sunday first), as dates
// write them. All empty should ICU have none.
std::array<std::string, 7> weekdaySymbols(const Locale& locale, WeekdayWidth width);

}  // namespace vossa
