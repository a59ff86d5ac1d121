/*
 * Gives the full weekday name of a date, using the ICU pattern "EEEE". formatDate receives a
 * function that builds the formatter and returns null if ICU reports an error.
 */
#include <Foundation/WeekdayName.h>

#include <Foundation/ICUDateFormat.h>

#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace vossa {

std::string weekdayName(Date date, const Locale& locale, const TimeZone& timeZone) {
  return formatDate(date, locale, timeZone, "EEEE", [](const icu::Locale& icuLocale) {
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"EEEE"), icuLocale, status);
    return U_FAILURE(status) ? nullptr : std::unique_ptr<icu::DateFormat>(std::move(format));
  });
}

}  // namespace vossa
