#include <Foundation/ICUDateFormat.h>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <vector>

namespace vossa {

namespace {
namespace VOSSA_FILE {

struct CachedFormat {
  std::string form, locale, zone;
  std::unique_ptr<icu::DateFormat> format;
};

}  // namespace VOSSA_FILE
}  // namespace

std::string formatDate(Date date, const Locale& locale, const TimeZone& timeZone, std::string_view form,
                       const ICUDateFormatMaker& make) {
  if (!date.isFinite()) return {};
  // A handful of forms at most: one slot each.
  thread_local std::vector<VOSSA_FILE::CachedFormat> cache;
  VOSSA_FILE::CachedFormat* slot = nullptr;
  for (auto& c : cache) {
    if (c.form == form) slot = &c;
  }
  if (!slot) slot = &cache.emplace_back(VOSSA_FILE::CachedFormat{std::string(form), {}, {}, nullptr});
  if (!slot->format || slot->locale != locale.identifier() || slot->zone != timeZone.identifier()) {
    icu::Locale icuLocale(locale.identifier().c_str());
    std::unique_ptr<icu::DateFormat> format = make(icuLocale);
    if (!format) return {};
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(icuLocale, status);
    if (U_SUCCESS(status)) format->adoptCalendar(calendar.release());
    format->adoptTimeZone(timeZone.makeICUZone());
    slot->locale = locale.identifier();
    slot->zone = timeZone.identifier();
    slot->format = std::move(format);
  }
  icu::UnicodeString text;
  slot->format->format(date.timeIntervalSince1970() * 1000.0, text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace vossa
