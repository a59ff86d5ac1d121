#pragma once
// A catalogue over a fixed array, for tests and demonstration runs. Lookups take the first element
// of `apps` with the identifier's key (or the url); installedApps sorts by name in plain code-point
// order, not the live catalogue's order for people; there are no icons.

#include <VossaAppCore/AppCatalog.h>

#include <vector>

namespace vossa::appcore {

class FakeAppCatalog final : public AppCatalog {
 public:
  explicit FakeAppCatalog(std::vector<InstalledApp> apps) : apps(std::move(apps)) {}

  // The sample apps of demonstration runs, each in "/Applications/<name>.app": Slack, Discord,
  // WhatsApp, Messages, Notes, Mail, News, TV, Steam (games), Chess (board games), Safari,
  // Google Chrome, Firefox. Made once.
  static const std::vector<InstalledApp>& standard();

  std::optional<InstalledApp> app(const domain::AppID& id) override;
  std::optional<AppIcon> icon(const domain::AppID&) override { return std::nullopt; }
  std::vector<InstalledApp> installedApps() override;
  std::optional<InstalledApp> appAt(const std::string& url) override;

  std::vector<InstalledApp> apps;
};

}  // namespace vossa::appcore
