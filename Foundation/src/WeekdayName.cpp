#include <Foundation/WeekdayName.h>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace vossa {

namespace {
namespace VOSSA_FILE {

// The formatter for the last locale and zone asked on this thread: making one loads locale data.
struct WeekdayFormatter {
  std::string locale, zone;
  std::unique_ptr<icu::SimpleDateFormat> format;
};

}  // namespace VOSSA_FILE
}  // namespace

std::string weekdayName(Date date, const Locale& locale, const TimeZone& timeZone) {
  if (!date.isFinite()) return {};
  thread_local VOSSA_FILE::WeekdayFormatter cached;
  if (!cached.format || cached.locale != locale.identifier() || cached.zone != timeZone.identifier()) {
    icu::Locale icuLocale(locale.identifier().c_str());
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"EEEE"), icuLocale, status);
    if (U_FAILURE(status)) return {};
    // The weekday is the Gregorian one whatever calendar the locale prefers.
    auto calendar = std::make_unique<icu::GregorianCalendar>(icuLocale, status);
    if (U_FAILURE(status)) return {};
    format->adoptCalendar(calendar.release());
    format->adoptTimeZone(timeZone.makeICUZone());
    cached = {locale.identifier(), timeZone.identifier(), std::move(format)};
  }
  icu::UnicodeString text;
  cached.format->format(date.timeIntervalSince1970() * 1000.0, text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace vossa
