/*
 * Resolves an app list to installed applications: first the apps the list names, in its order,
 * then those that one of its categories covers.
 */
#include <Foundation/Hash.h>
#include <VossaAppCore/AppCatalog.h>

#include <algorithm>
#include <unordered_set>

namespace vossa::appcore {

std::vector<InstalledApp> AppCatalog::installed(const domain::AppList& list) {
  std::vector<InstalledApp> out;
  std::unordered_set<domain::AppID> named;
  for (const auto& ref : list.apps()) {
    if (auto found = app(ref.id)) {
      named.insert(found->id);
      out.push_back(std::move(*found));
    }
  }
  if (list.categories.empty()) return out;
  for (auto& candidate : installedApps()) {
    // An app without a category can only come in by name. Ids already found by name are skipped,
    // so an app both named and covered is not added again here.
    if (!candidate.category || named.contains(candidate.id)) continue;
    const auto& category = *candidate.category;
    const bool covered = std::any_of(list.categories.begin(), list.categories.end(),
                                     [&](const domain::AppCategory& c) { return c.covers(category); });
    if (covered) out.push_back(std::move(candidate));
  }
  return out;
}

}  // namespace vossa::appcore

std::size_t std::hash<vossa::appcore::InstalledApp>::operator()(const vossa::appcore::InstalledApp& app) const noexcept {
  return vossa::hashValues(app.id, app.name, app.url, app.category);
}
