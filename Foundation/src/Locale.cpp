/*
 * Normalises locale identifiers through ICU and looks up a locale's first weekday.
 */
#include <Foundation/Locale.h>

#include <unicode/calendar.h>
#include <unicode/locid.h>

#include <memory>

namespace vossa {

Locale::Locale(std::string_view identifier) {
  icu::Locale locale(std::string(identifier).c_str());
  // An identifier ICU can't parse is kept as given.
  identifier_ = locale.isBogus() ? std::string(identifier) : std::string(locale.getName());
}

Locale Locale::current() { return Locale(icu::Locale::getDefault().getName()); }

// Days count as in ICU, from 1 for Sunday to 7 for Saturday; a failed lookup gives Sunday.
int Locale::firstWeekday() const {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu::Locale(identifier_.c_str()), status));
  if (U_FAILURE(status) || !calendar) return 1;
  int day = calendar->getFirstDayOfWeek(status);
  return U_SUCCESS(status) && day >= 1 && day <= 7 ? day : 1;
}

}  // namespace vossa
