#include <VossaCopy/Catalogue.h>
#include <VossaCopy/Format.h>

#include <Foundation/ICUDateFormat.h>

#include <unicode/datefmt.h>

#include <cmath>
#include <memory>

namespace vossa::copy::Format {
namespace {
namespace VOSSA_FILE {

// Past this, whole seconds would not fit a 64-bit integer; infinite durations end here too.
constexpr double kMaxSeconds = 9e18;

// Seconds as a duration: NaN and negative values are none, huge and infinite ones clamped.
double clampedSeconds(double seconds) {
  if (!(seconds > 0)) return 0;
  return seconds > kMaxSeconds ? kMaxSeconds : seconds;
}

std::int64_t minutesRoundedUp(double seconds) {
  return static_cast<std::int64_t>(std::ceil(clampedSeconds(seconds) / 60));
}

// "h h m m", shared by remaining and screenTime so both use one key.
std::string hoursAndMinutesText(std::int64_t hours, std::int64_t minutes) {
  return lookupFormat("%lld h %lld m", "%lld h %lld m", {Argument(hours), Argument(minutes)});
}

std::string minutesText(std::int64_t minutes) {
  return lookupFormat("%lld m", "%lld m", {Argument(minutes)});
}

}  // namespace VOSSA_FILE
}  // namespace

std::string time(vossa::Date date, const vossa::Locale& locale, const vossa::TimeZone& timeZone) {
  return vossa::formatDate(date, locale, timeZone, "short time", [](const icu::Locale& icuLocale) {
    return std::unique_ptr<icu::DateFormat>(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icuLocale));
  });
}

std::string remaining(double seconds) {
  if (std::isnan(seconds) || seconds < 60) return lookupFormat("under a minute", "under a minute", {});
  const std::int64_t m = VOSSA_FILE::minutesRoundedUp(seconds);
  if (m < 60) return VOSSA_FILE::minutesText(m);
  const std::int64_t h = m / 60, r = m % 60;
  if (r == 0) return lookupFormat("%lld h", "%lld h", {Argument(h)});
  return VOSSA_FILE::hoursAndMinutesText(h, r);
}

std::string countdown(double seconds) {
  // The fixed numeric form "%d:%02d", written without printf.
  const auto t = static_cast<std::int64_t>(std::ceil(VOSSA_FILE::clampedSeconds(seconds)));
  const std::int64_t s = t % 60;
  return std::to_string(t / 60) + ":" + static_cast<char>('0' + s / 10) + static_cast<char>('0' + s % 10);
}

std::string shortMinutes(double seconds) {
  return lookupFormat("%lldm", "%lldm", {Argument(VOSSA_FILE::minutesRoundedUp(seconds))});
}

std::string screenTime(double seconds) {
  const auto m = static_cast<std::int64_t>(std::round(VOSSA_FILE::clampedSeconds(seconds) / 60));
  if (m >= 60) return VOSSA_FILE::hoursAndMinutesText(m / 60, m % 60);
  return VOSSA_FILE::minutesText(m);
}

}  // namespace vossa::copy::Format
