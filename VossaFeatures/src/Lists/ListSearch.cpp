#include <VossaFeatures/Lists/ListSearch.h>

#include <DomainModel/ReadyMade.h>
#include <DomainModel/Websites.h>
#include <Foundation/Text.h>

#include <algorithm>

namespace vossa::features::ListSearch {

namespace {
namespace VOSSA_FILE {

// The first catalogue website that begins with the text.
std::optional<std::string> catalogueWebsite(std::string_view start) {
  for (const domain::ReadyMadeList& entry : domain::ReadyMadeCatalog::all()) {
    for (const std::string& website : entry.websites) {
      if (website.starts_with(start)) return website;
    }
  }
  return std::nullopt;
}

// The user's list made from the first catalogue entry that holds the domain exactly.
std::optional<UUID> listHolding(const std::string& website, const std::vector<domain::AppList>& lists) {
  for (const domain::ReadyMadeList& entry : domain::ReadyMadeCatalog::all()) {
    if (std::find(entry.websites.begin(), entry.websites.end(), website) == entry.websites.end()) continue;
    for (const domain::AppList& list : lists) {
      if (list.readyMade == entry.id) return list.id;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace VOSSA_FILE
}  // namespace

std::optional<Suggestion> suggestion(std::string_view text, const std::vector<domain::AppList>& lists) {
  const std::string typed = text::lowercased(text::trimmingWhitespaceAndNewlines(text));
  if (text::graphemeCount(typed) < 2) return std::nullopt;
  std::optional<std::string> website;
  if (typed.find('.') != std::string::npos) website = domain::Websites::clean(typed);
  // A text with a dot that is not a website still gets the prefix search.
  if (!website) website = VOSSA_FILE::catalogueWebsite(typed);
  if (!website) return std::nullopt;
  return Suggestion{*website, VOSSA_FILE::listHolding(*website, lists)};
}

}  // namespace vossa::features::ListSearch
