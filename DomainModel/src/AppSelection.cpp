/*
 * Does set arithmetic and matching on a pair of sets, app ids and categories. Union, difference
 * and contains handle the two sets separately and by membership, whereas covers() combines them to
 * decide about a single app.
 */
#include <DomainModel/AppSelection.h>

#include <algorithm>
#include <iterator>

namespace vossa::domain {

const AppSelection& AppSelection::empty() {
  static const AppSelection selection;
  return selection;
}

AppSelection AppSelection::unionWith(const AppSelection& other) const {
  AppSelection out = *this;
  // insert keeps the member already held, so this selection's spelling wins.
  out.apps.insert(other.apps.begin(), other.apps.end());
  out.categories.insert(other.categories.begin(), other.categories.end());
  return out;
}

AppSelection AppSelection::subtracting(const AppSelection& other) const {
  AppSelection out;
  // The standard algorithm needs both ranges in the same order, which the sets provide. Inserting
  // at the end suits output that arrives sorted.
  std::set_difference(apps.begin(), apps.end(), other.apps.begin(), other.apps.end(),
                      std::inserter(out.apps, out.apps.end()));
  std::set_difference(categories.begin(), categories.end(), other.categories.begin(),
                      other.categories.end(), std::inserter(out.categories, out.categories.end()));
  return out;
}

// Compares members, not effect: a selection with games does not contain one that names a games
// subcategory. An empty `other` is contained in every selection.
bool AppSelection::contains(const AppSelection& other) const {
  return std::includes(apps.begin(), apps.end(), other.apps.begin(), other.apps.end()) &&
         std::includes(categories.begin(), categories.end(), other.categories.begin(),
                       other.categories.end());
}

// A directly named app is covered whatever its category. With no category known, nothing else can
// cover it.
bool AppSelection::covers(const AppID& app, const std::optional<AppCategory>& category) const {
  if (apps.contains(app)) return true;
  if (!category) return false;
  // Only a category itself or the games category can cover a category.
  if (categories.contains(*category)) return true;
  // With games selected, "public.app-category.puzzle-games" is covered although it is not a member
  // of the set.
  return categories.contains(AppCategory::games()) && AppCategory::games().covers(*category);
}

AppSelection AppSelection::fromJSON(const json::Decoder& d) {
  AppSelection s;
  s.apps = d.decode<std::set<AppID>>("apps");
  s.categories = d.decode<std::set<AppCategory>>("categories");
  return s;
}

void AppSelection::toJSON(json::Encoder& e) const {
  e.encode("apps", apps);
  e.encode("categories", categories);
}

}  // namespace vossa::domain
