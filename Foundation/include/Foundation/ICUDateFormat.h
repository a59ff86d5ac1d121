#pragma once
// Dates written by an ICU formatter in a locale and a time zone, on the Gregorian calendar
// whatever calendar the locale prefers. Making a formatter loads locale data, so each thread keeps
// the last one made for each form and remakes it only when the locale or the zone changes.

#include <Foundation/Date.h>
#include <Foundation/Locale.h>
#include <Foundation/TimeZone.h>

#include <unicode/datefmt.h>
#include <unicode/locid.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vossa {

// Makes the formatter of one form for a locale; null when ICU cannot.
using ICUDateFormatMaker = std::function<std::unique_ptr<icu::DateFormat>(const icu::Locale&)>;

// The date as the form's formatter writes it; empty for a date that is not finite or a formatter
// that cannot be made. `form` names the formatter in the thread's cache.
std::string formatDate(Date date, const Locale& locale, const TimeZone& timeZone, std::string_view form,
                       const ICUDateFormatMaker& make);

}  // namespace vossa
