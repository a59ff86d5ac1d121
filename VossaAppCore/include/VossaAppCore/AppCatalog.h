#pragma once
// The installed-app catalogue: which applications are installed, what each is called, which
// category it declares, where it lies and what its icon is. SystemAppCatalog reads this computer,
// FakeAppCatalog serves a fixed array. Main thread only.
//
// Names: app(at:) is appAt, so a path can never be passed where an identifier is meant.

#include <DomainModel/AppID.h>
#include <DomainModel/AppList.h>
#include <VossaAppCore/InstalledApp.h>

#include <optional>
#include <string>
#include <vector>

namespace vossa::appcore {

// An application's icon as views resolve it into an image: an image file, or a name to look up
// in the desktop's icon theme.
struct AppIcon {
  enum class Kind { file, themeName };
  Kind kind = Kind::file;
  std::string value;

  bool operator==(const AppIcon&) const = default;
};

class AppCatalog {
 public:
  virtual ~AppCatalog() = default;

  // The installed application with this identifier (compared by key), or none.
  virtual std::optional<InstalledApp> app(const domain::AppID& id) = 0;
  // Whether app() finds the identifier.
  bool isInstalled(const domain::AppID& id) { return app(id).has_value(); }
  // The application's icon, or none.
  virtual std::optional<AppIcon> icon(const domain::AppID& id) = 0;
  // Every installed application found by a scan, sorted by name.
  virtual std::vector<InstalledApp> installedApps() = 0;
  // The application at a bundle or desktop-entry path (a dropped file), or none.
  virtual std::optional<InstalledApp> appAt(const std::string& url) = 0;

  // The installed applications the list covers: its named applications that are installed, in the
  // list's order (as installed, not with the list's stored names), then every other installed
  // application whose category one of the list's categories covers, in installedApps() order.
  std::vector<InstalledApp> installed(const domain::AppList& list);
};

}  // namespace vossa::appcore
