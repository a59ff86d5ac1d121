// The members of Copy.Blocks that are built from several lookups.

#include <VossaCopy/Catalogue.h>
#include <VossaCopy/Generated/Copy.Blocks.h>

namespace vossa::copy::Copy::Blocks {

std::string hours(std::int64_t length) {
  // Below an hour the minutes stand alone, with no singular form. Lengths are 1 to 1440 minutes,
  // but any number gives a text: negative ones take the minutes form as well.
  if (length < 60) return lookupFormat("%lld minutes", "%lld minutes", {Argument(length)});
  const std::int64_t wholeHours = length / 60, restMinutes = length % 60;
  if (length == 60) return lookupFormat("1 hour", "1 hour", {});
  if (restMinutes == 0) return lookupFormat("%lld hours", "%lld hours", {Argument(wholeHours)});
  return lookupFormat("%lld h %lld min", "%lld h %lld min", {Argument(wholeHours), Argument(restMinutes)});
}

std::string blocksSummary(std::int64_t apps, std::int64_t websites, bool readyMade) {
  const std::string appsPart = apps == 1 ? lookupFormat("Blocks 1 app", "Blocks 1 app", {})
                                         : lookupFormat("Blocks %lld apps", "Blocks %lld apps", {Argument(apps)});
  const std::string websitesPart = Blocks::websites(websites);
  std::string sentence =
      lookupFormat("%@ and %@.", "%@ and %@.", {Argument(std::string_view(appsPart)), Argument(std::string_view(websitesPart))});
  if (!readyMade) return sentence;
  return lookupFormat("%@ Ready-made Lists add new apps you install.", "%@ Ready-made Lists add new apps you install.",
                      {Argument(std::string_view(sentence))});
}

}  // namespace vossa::copy::Copy::Blocks
