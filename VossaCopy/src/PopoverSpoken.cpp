// Copy.Popover.spoken(_:): a time left told in words for the popover's spoken sentences, from the
// catalogue's minute and hour texts joined by the keyed "duration.hoursMinutes".

#include <VossaCopy/Catalogue.h>
#include <VossaCopy/Copy.h>

#include <cmath>

namespace vossa::copy::Copy::Popover {
namespace {
namespace VOSSA_FILE {

// Past this, whole minutes would still fit 64 bits but seconds would not; infinities end here too.
constexpr double kMaxSpokenSeconds = 9e18;

std::string minutesText(std::int64_t minutes) {
  if (minutes == 1) return lookupFormat("1 minute", "1 minute", {});
  return lookupFormat("%lld minutes", "%lld minutes", {Argument(minutes)});
}

std::string hoursText(std::int64_t hours) {
  if (hours == 1) return lookupFormat("1 hour", "1 hour", {});
  return lookupFormat("%lld hours", "%lld hours", {Argument(hours)});
}

}  // namespace VOSSA_FILE
}  // namespace

std::string spoken(double seconds) {
  using namespace VOSSA_FILE;
  // NaN and negative durations are under a minute as well.
  if (!(seconds >= 60)) return lookupFormat("under a minute", "under a minute", {});
  const double clamped = seconds > kMaxSpokenSeconds ? kMaxSpokenSeconds : seconds;
  const auto total = static_cast<std::int64_t>(std::ceil(clamped / 60));
  const std::int64_t hours = total / 60, minutes = total % 60;
  if (total < 60) return minutesText(minutes);
  if (minutes == 0) return hoursText(hours);
  return vossa::copy::Copy::hoursAndMinutes(hoursText(hours), minutesText(minutes));
}

}  // namespace vossa::copy::Copy::Popover
