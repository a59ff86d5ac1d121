// The Insights texts that are built from several lookups: a number of minutes told in hours and
// minutes, and the first week's summary sentence around its breaths part.
#include <VossaCopy/Catalogue.h>
#include <VossaCopy/Copy.h>

namespace vossa::copy::Copy::Insights {
namespace {
namespace VOSSA_FILE {

std::string minutesPart(std::int64_t remainder) {
  if (remainder == 1) return lookupFormat("1 minute", "1 minute", {});
  return lookupFormat("%lld minutes", "%lld minutes", {Argument(remainder)});
}

std::string hoursPart(std::int64_t hours) {
  if (hours == 1) return lookupFormat("1 hour", "1 hour", {});
  return lookupFormat("%lld hours", "%lld hours", {Argument(hours)});
}

std::string breathsPart(std::int64_t breaths) {
  if (breaths == 1) return lookupFormat("1 breath", "1 breath", {});
  return lookupFormat("%lld breaths", "%lld breaths", {Argument(breaths)});
}

}  // namespace VOSSA_FILE
}  // namespace

std::string minutes(std::int64_t minutes) {
  using namespace VOSSA_FILE;
  // Minutes breathed are never negative; a negative count reads as none rather than losing its
  // hours in the split below.
  const std::int64_t n = minutes < 0 ? 0 : minutes;
  const std::int64_t hours = n / 60, remainder = n % 60;
  if (n < 60) return minutesPart(remainder);
  if (remainder == 0) return hoursPart(hours);
  return Copy::hoursAndMinutes(hoursPart(hours), minutesPart(remainder));
}

std::string soFar(std::int64_t breaths, std::int64_t stayedOff) {
  if (breaths == 0 && stayedOff == 0)
    return lookupText("Nothing yet. Your breaths and the times you stay off show up here.",
                      "Nothing yet. Your breaths and the times you stay off show up here.");
  const std::string part = VOSSA_FILE::breathsPart(breaths);
  const Argument breathsPart(std::string_view{part});
  if (stayedOff == 1)
    return lookupFormat("So far: %@, and you stayed off once.", "So far: %@, and you stayed off once.", {breathsPart});
  if (stayedOff == 0) return lookupFormat("So far: %@.", "So far: %@.", {breathsPart});
  return lookupFormat("So far: %@, and you stayed off %lld times.", "So far: %@, and you stayed off %lld times.",
                      {breathsPart, Argument(stayedOff)});
}

}  // namespace vossa::copy::Copy::Insights
