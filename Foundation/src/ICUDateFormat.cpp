#include <Foundation/ICUDateFormat.h>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>
#include <unicode/ures.h>

#include <algorithm>
#include <vector>

namespace vossa {

namespace {
namespace VOSSA_FILE {

enum class Kind { date, interval };

struct CachedFormat {
  Kind kind;
  std::string form, locale, zone;
  std::unique_ptr<icu::Format> format;
};

// Callers name a handful of forms; the bound only keeps one that invents names from growing the
// cache without end (the oldest form made goes first).
constexpr std::size_t maximumForms = 32;

thread_local std::vector<CachedFormat> cache;

// True when ICU has data for the locale or a parent of it short of the root; false when it would
// fall back to the process's default locale.
bool hasOwnData(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle* bundle = ures_open(nullptr, locale.getBaseName(), &status);
  ures_close(bundle);
  return U_SUCCESS(status) && status != U_USING_DEFAULT_WARNING;
}

icu::Locale formattingLocale(const Locale& locale) {
  icu::Locale icuLocale(locale.identifier().c_str());
  if (icuLocale.isBogus() || !hasOwnData(icuLocale)) icuLocale = icu::Locale::getRoot();
  UErrorCode status = U_ZERO_ERROR;
  icuLocale.setKeywordValue("calendar", "gregorian", status);
  return icuLocale;
}

// The thread's formatter of the kind and form for the locale and zone; `make` makes it (zone and
// calendar set) when there is none yet or the locale or zone changed. Null when it cannot be made.
template <typename Make>
icu::Format* cachedFormat(Kind kind, std::string_view form, const Locale& locale, const TimeZone& timeZone,
                          const Make& make) {
  auto slot = std::find_if(cache.begin(), cache.end(),
                           [&](const CachedFormat& c) { return c.kind == kind && c.form == form; });
  if (slot != cache.end() && slot->locale == locale.identifier() && slot->zone == timeZone.identifier())
    return slot->format.get();
  std::unique_ptr<icu::Format> format = make(formattingLocale(locale));
  if (!format) return nullptr;
  if (slot == cache.end()) {
    if (cache.size() >= maximumForms) cache.erase(cache.begin());
    slot = cache.insert(cache.end(), CachedFormat{kind, std::string(form), {}, {}, nullptr});
  }
  slot->locale = locale.identifier();
  slot->zone = timeZone.identifier();
  slot->format = std::move(format);
  return slot->format.get();
}

UDate milliseconds(Date date) { return date.timeIntervalSince1970() * 1000.0; }

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace VOSSA_FILE
}  // namespace

icu::DateFormat* cachedDateFormat(const Locale& locale, const TimeZone& timeZone, std::string_view form,
                                  const ICUDateFormatMaker& make) {
  using namespace VOSSA_FILE;
  icu::Format* format = cachedFormat(Kind::date, form, locale, timeZone, [&](const icu::Locale& icuLocale) {
    std::unique_ptr<icu::DateFormat> made = make(icuLocale);
    if (!made) return std::unique_ptr<icu::Format>();
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(icuLocale, status);
    if (U_SUCCESS(status)) made->adoptCalendar(calendar.release());
    made->adoptTimeZone(timeZone.makeICUZone());
    return std::unique_ptr<icu::Format>(std::move(made));
  });
  // Only date formats are kept under Kind::date.
  return static_cast<icu::DateFormat*>(format);
}

std::string formatDate(Date date, const Locale& locale, const TimeZone& timeZone, std::string_view form,
                       const ICUDateFormatMaker& make) {
  if (!date.isFinite()) return {};
  icu::DateFormat* format = cachedDateFormat(locale, timeZone, form, make);
  if (!format) return {};
  icu::UnicodeString text;
  format->format(VOSSA_FILE::milliseconds(date), text);
  return VOSSA_FILE::utf8(text);
}

std::string formatDateInterval(Date start, Date end, const Locale& locale, const TimeZone& timeZone,
                               std::string_view form, const ICUDateIntervalFormatMaker& make) {
  using namespace VOSSA_FILE;
  if (!start.isFinite() || !end.isFinite() || end < start) return {};
  icu::Format* format = cachedFormat(Kind::interval, form, locale, timeZone, [&](const icu::Locale& icuLocale) {
    std::unique_ptr<icu::DateIntervalFormat> made = make(icuLocale);
    if (!made) return std::unique_ptr<icu::Format>();
    made->adoptTimeZone(timeZone.makeICUZone());
    return std::unique_ptr<icu::Format>(std::move(made));
  });
  if (!format) return {};
  icu::DateInterval interval(milliseconds(start), milliseconds(end));
  icu::UnicodeString text;
  icu::FieldPosition position;
  UErrorCode status = U_ZERO_ERROR;
  static_cast<icu::DateIntervalFormat*>(format)->format(&interval, text, position, status);
  return U_SUCCESS(status) ? utf8(text) : std::string();
}

}  // namespace vossa
