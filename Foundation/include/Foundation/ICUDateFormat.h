#pragma once
// Dates written by an ICU formatter in a locale and a time zone, on the Gregorian calendar
// whatever calendar the locale prefers. Making a formatter loads locale data, so each thread keeps
// the last one made for each form and remakes it only when the locale or the zone changes.
//
// Makers are handed the locale with the Gregorian calendar asked for, or the root locale when ICU
// has no data for the one given: ICU would otherwise fall back to the process's default locale
// (LANG), and the text would depend on how the program was started.

#include <Foundation/Date.h>
#include <Foundation/Locale.h>
#include <Foundation/TimeZone.h>

#include <unicode/datefmt.h>
#include <unicode/dtitvfmt.h>
#include <unicode/locid.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vossa {

// Makes the formatter of one form for a locale; null when ICU cannot.
using ICUDateFormatMaker = std::function<std::unique_ptr<icu::DateFormat>(const icu::Locale&)>;
using ICUDateIntervalFormatMaker = std::function<std::unique_ptr<icu::DateIntervalFormat>(const icu::Locale&)>;

// The date as the form's formatter writes it; empty for a date that is not finite or a formatter
// that cannot be made. `form` names the formatter in the thread's cache.
std::string formatDate(Date date, const Locale& locale, const TimeZone& timeZone, std::string_view form,
                       const ICUDateFormatMaker& make);

// The thread's formatter of the form for the locale and zone, made first when the thread has none
// for them; null when it cannot be made. The cache owns it: use it before the next call here.
icu::DateFormat* cachedDateFormat(const Locale& locale, const TimeZone& timeZone, std::string_view form,
                                  const ICUDateFormatMaker& make);

// The interval from start to end as the form's interval formatter writes it; empty when either
// date is not finite, the end lies before the start or the formatter cannot be made. Interval
// forms live in the same cache as the others, apart from them even under the same name.
std::string formatDateInterval(Date start, Date end, const Locale& locale, const TimeZone& timeZone,
                               std::string_view form, const ICUDateIntervalFormatMaker& make);

}  // namespace vossa
