// Copy.Today.numbersSentence(breaths:minutes:stayedOff:): today's numbers spoken as one sentence
// of three parts, each part a text of its own with its own words for 0 and 1.

#include <VossaCopy/Catalogue.h>
#include <VossaCopy/Copy.h>

namespace vossa::copy::Copy::Today {
namespace {
namespace VOSSA_FILE {

std::string breathsPart(std::int64_t breaths) {
  // Just 1 and 0 have words of their own. A negative count falls through to the last text, so -1
  // reads "-1 breaths" in English; the other two parts work alike.
  if (breaths == 1) return lookupFormat("1 breath", "1 breath", {});
  if (breaths == 0) return lookupFormat("no breaths yet", "no breaths yet", {});
  return lookupFormat("%lld breaths", "%lld breaths", {Argument(breaths)});
}

std::string minutesPart(std::int64_t minutes) {
  if (minutes == 1) return lookupFormat("1 minute breathed", "1 minute breathed", {});
  if (minutes == 0) return lookupFormat("no minutes breathed yet", "no minutes breathed yet", {});
  return lookupFormat("%lld minutes breathed", "%lld minutes breathed", {Argument(minutes)});
}

std::string stayedOffPart(std::int64_t stayedOff) {
  if (stayedOff == 1) return lookupFormat("stayed off once", "stayed off once", {});
  if (stayedOff == 0) return lookupFormat("not stayed off yet", "not stayed off yet", {});
  return lookupFormat("stayed off %lld times", "stayed off %lld times", {Argument(stayedOff)});
}

}  // namespace VOSSA_FILE
}  // namespace

std::string numbersSentence(std::int64_t breaths, std::int64_t minutes, std::int64_t stayedOff) {
  using namespace VOSSA_FILE;
  // The parts need names because the Arguments below hold views of them, which must stay valid
  // until lookupFormat has built the sentence. In English, 1, 0 and 3 give "Today: 1 breath, no
  // minutes breathed yet, stayed off 3 times". A translation can reorder the parts with numbered
  // placeholders.
  const std::string b = breathsPart(breaths), m = minutesPart(minutes), s = stayedOffPart(stayedOff);
  return lookupFormat("Today: %@, %@, %@", "Today: %@, %@, %@",
                      {Argument(std::string_view(b)), Argument(std::string_view(m)), Argument(std::string_view(s))});
}

}  // namespace vossa::copy::Copy::Today
