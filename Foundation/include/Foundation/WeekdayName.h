#pragma once
// The full name of a date's weekday as a locale writes it ("Friday", "viernes", "Freitag"), in a
// time zone: the ICU date pattern "EEEE" on the Gregorian calendar.

#include <Foundation/Date.h>
#include <Foundation/Locale.h>
#include <Foundation/TimeZone.h>

#include <string>

namespace vossa {

// The weekday of the date in the zone, named in the locale; empty for a date that is not finite.
std::string weekdayName(Date date, const Locale& locale, const TimeZone& timeZone);

}  // namespace vossa
