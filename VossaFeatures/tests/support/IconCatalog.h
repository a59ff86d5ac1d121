#pragma once
// A catalogue of applications with the icon references a test or benchmark gives them (the sample
// catalogue has none), answering from hash tables as the live one answers from its memory; its
// installedApps are sorted by name in plain byte order.
//
//   IconCatalog catalog;
//   catalog.add("com.example.Paint", appcore::AppIcon{appcore::AppIcon::Kind::file, "/tmp/p.png"});
//   catalog.add("com.example.Bare");  // installed, no icon

#include <DomainModel/AppID.h>
#include <VossaAppCore/AppCatalog.h>
#include <VossaAppCore/InstalledApp.h>

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vossa::features::featuretest {

class IconCatalog final : public appcore::AppCatalog {
 public:
  // Catalogues an application with this identifier (its name too), and its icon when given one.
  void add(const std::string& identifier, std::optional<appcore::AppIcon> icon = std::nullopt) {
    const domain::AppID id(identifier);
    apps_[id] = appcore::InstalledApp{id, identifier, "/Applications/" + identifier + ".app", std::nullopt};
    if (icon) icons_[id] = *icon;
  }

  std::optional<appcore::InstalledApp> app(const domain::AppID& id) override {
    const auto found = apps_.find(id);
    return found == apps_.end() ? std::nullopt : std::optional(found->second);
  }
  std::optional<appcore::AppIcon> icon(const domain::AppID& id) override {
    const auto found = icons_.find(id);
    return found == icons_.end() ? std::nullopt : std::optional(found->second);
  }
  std::vector<appcore::InstalledApp> installedApps() override {
    std::vector<appcore::InstalledApp> out;
    for (const auto& [id, app] : apps_) out.push_back(app);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return out;
  }
  std::optional<appcore::InstalledApp> appAt(const std::string&) override { return std::nullopt; }

 private:
  std::unordered_map<domain::AppID, appcore::InstalledApp> apps_;
  std::unordered_map<domain::AppID, appcore::AppIcon> icons_;
};

}  // namespace vossa::features::featuretest
