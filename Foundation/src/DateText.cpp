/*
 * Turns dates and date spans into localized text from a skeleton of wanted fields, and supplies
 * weekday names. Each function hands a cache helper a form name and a factory that builds the ICU
 * formatter, returning null on failure. Dates out of range and malformed skeletons give an empty
 * string before any formatter is requested.
 */
#include <Foundation/DateText.h>

#include <Foundation/ICUDateFormat.h>

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace vossa {

namespace {
namespace VOSSA_FILE {

bool isBetweenDistantDates(Date date) {
  // False for NaN as well.
  return date > Date::distantPast() && date < Date::distantFuture();
}

// A skeleton names fields only: letters, no literal text, no quotes.
bool isSkeleton(std::string_view skeleton) {
  return !skeleton.empty() && std::all_of(skeleton.begin(), skeleton.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

// US_INV converts without a character set converter and suits only plain ASCII, so callers must
// run isSkeleton first.
icu::UnicodeString unicode(std::string_view ascii) {
  return icu::UnicodeString(ascii.data(), static_cast<int32_t>(ascii.size()), US_INV);
}

// The cache's name for a skeleton's formatter; the skeleton alone could clash with other forms.
std::string skeletonForm(std::string_view skeleton) { return "skeleton " + std::string(skeleton); }

}  // namespace VOSSA_FILE
}  // namespace

std::string formatSkeleton(Date date, std::string_view skeleton, const Locale& locale, const TimeZone& timeZone) {
  using namespace VOSSA_FILE;
  if (!isBetweenDistantDates(date) || !isSkeleton(skeleton)) return {};
  return formatDate(date, locale, timeZone, skeletonForm(skeleton), [&](const icu::Locale& icuLocale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status) || !generator) return std::unique_ptr<icu::DateFormat>();
    // The generator picks the order and punctuation of the locale: "yMMMd" becomes something like
    // "MMM d, y" in US English.
    icu::UnicodeString pattern = generator->getBestPattern(unicode(skeleton), status);
    if (U_FAILURE(status) || pattern.isEmpty()) return std::unique_ptr<icu::DateFormat>();
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, icuLocale, status);
    return U_FAILURE(status) ? nullptr : std::unique_ptr<icu::DateFormat>(std::move(format));
  });
}

std::string formatInterval(Date start, Date end, std::string_view skeleton, const Locale& locale,
                           const TimeZone& timeZone) {
  using namespace VOSSA_FILE;
  if (!isBetweenDistantDates(start) || !isBetweenDistantDates(end) || !isSkeleton(skeleton)) return {};
  return formatDateInterval(start, end, locale, timeZone, skeletonForm(skeleton), [&](const icu::Locale& icuLocale) {
    UErrorCode status = U_ZERO_ERROR;
    // Takes the skeleton itself, so no pattern generator is needed here.
    std::unique_ptr<icu::DateIntervalFormat> format(
        icu::DateIntervalFormat::createInstance(unicode(skeleton), icuLocale, status));
    return U_FAILURE(status) ? nullptr : std::move(format);
  });
}

// The result starts with Sunday whatever the locale's first weekday is. On failure all seven names
// are empty.
std::array<std::string, 7> weekdaySymbols(const Locale& locale, WeekdayWidth width) {
  std::array<std::string, 7> names;
  // The symbols come from the thread's cached formatter of the locale; any zone will do.
  icu::DateFormat* format = cachedDateFormat(locale, TimeZone::utc(), "weekday symbols", [](const icu::Locale& icuLocale) {
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"EEEE"), icuLocale, status);
    return U_FAILURE(status) ? nullptr : std::unique_ptr<icu::DateFormat>(std::move(made));
  });
  // Only SimpleDateFormat offers its symbols, so ICU's class ID is compared before the downcast.
  if (!format || format->getDynamicClassID() != icu::SimpleDateFormat::getStaticClassID()) return names;
  const icu::DateFormatSymbols* symbols = static_cast<icu::SimpleDateFormat*>(format)->getDateFormatSymbols();
  if (!symbols) return names;
  const auto icuWidth = width == WeekdayWidth::full          ? icu::DateFormatSymbols::WIDE
                        : width == WeekdayWidth::abbreviated ? icu::DateFormatSymbols::ABBREVIATED
                                                             : icu::DateFormatSymbols::NARROW;
  int32_t count = 0;
  // ICU's array is indexed by UCAL_SUNDAY (1) ... UCAL_SATURDAY (7); entry 0 is empty.
  const icu::UnicodeString* days = symbols->getWeekdays(count, icu::DateFormatSymbols::FORMAT, icuWidth);
  // Fewer than eight entries would make the loop read past the end of the array.
  if (!days || count < 8) return names;
  // Shifts ICU's numbering down by one: Sunday (1) goes to index 0 and Saturday (7) to index 6.
  // The names are copied because the array belongs to the formatter's symbols.
  for (int day = 1; day <= 7; ++day) days[day].toUTF8String(names[static_cast<std::size_t>(day - 1)]);
  return names;
}

}  // namespace vossa
