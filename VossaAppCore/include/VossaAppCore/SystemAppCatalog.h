#pragma once
// The catalogue of this computer. It knows two kinds of installed application:
//
// - application bundles: folders named "<name>.app" directly in "/Applications",
//   "/System/Applications" and "~/Applications", or in a folder directly within one of them,
//   identified by the "CFBundleIdentifier" of their "Contents/Info.json" and categorised by its
//   "LSApplicationCategoryType";
// - desktop entries, the applications the desktop's menus show, named by the same identity rule
//   that names running applications (ApplicationDirectory, the alias and category tables), so an
//   installed application and its running process share one identifier.
//
// A scan lists bundles first, then entries; of several applications with one identifier key the
// first stays. Shown names lose every ".app" in them. The scan and every lookup by identifier
// (through the workspace: an entry of that id, else a bundle of that identifier) are remembered,
// answers that an application is missing too, until any application launches or forget() is called:
// between two launches repeated questions read no file.
//
// Everything is only read, never executed. Main thread only.

#include <Foundation/Collation.h>
#include <Foundation/Locale.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>
#include <Platform/ApplicationDirectory.h>
#include <Platform/Workspace.h>
#include <VossaAppCore/AppCatalog.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vossa::appcore {

struct SystemAppCatalogOptions {
  // Every folder the catalogue reads is taken below this one ("/" on a live system; a fixture
  // folder in tests). Paths the workspace hands over are read as given.
  std::string root = "/";
  // The locale of the interface: entries' localised names and the order of names. The process's
  // messages locale when absent.
  std::optional<Locale> locale;
};

class SystemAppCatalog final : public AppCatalog {
 public:
  SystemAppCatalog(platform::Workspace& workspace, MainExecutor& executor, SystemAppCatalogOptions options = {});

  std::optional<InstalledApp> app(const domain::AppID& id) override;
  std::optional<AppIcon> icon(const domain::AppID& id) override;
  std::vector<InstalledApp> installedApps() override;
  std::optional<InstalledApp> appAt(const std::string& url) override;

  // Drops every remembered answer: the next questions read the computer again.
  void forget();

  // The folders searched for bundles and for desktop entries, in order (below the root).
  std::vector<std::string> bundleRoots() const;
  std::vector<std::string> entryFolders() const;

 private:
  platform::Workspace& workspace_;
  MainExecutor& executor_;
  std::string root_;
  std::string entryLocale_;
  NameCollator collator_;
  std::unordered_map<domain::AppID, std::optional<InstalledApp>> cache_;
  std::optional<std::vector<InstalledApp>> scanned_;
  std::optional<std::vector<InstalledApp>> bundles_;  // the bundle part of a scan, for lookups too
  Connection launchObserver_;

  std::string rooted(const std::string& path) const;
  const std::vector<InstalledApp>& bundles();
  // The application of an entry; `forMenus` leaves out entries that menus do not show.
  std::optional<InstalledApp> fromEntry(const platform::InstalledApplication& entry, bool forMenus) const;
  bool tryExecFound(const std::string& program) const;
};

}  // namespace vossa::appcore
