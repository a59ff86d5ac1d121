#pragma once
// How a running application is named: the one rule that turns what a process and its window show
// into the identifier, name and category the rest of the system uses. The workspace reads the
// evidence from X and /proc (and checks each value's type, format and length first); this rule
// only decides, so it is the same for every caller and testable without a display.
//
// The Linux id is the first of: the Flatpak app id; the window's _GTK_APPLICATION_ID,
// _KDE_NET_WM_DESKTOP_FILE or BAMF_DESKTOP_FILE_HINT; the entry whose StartupWMClass or file name
// matches WM_CLASS (class, then instance); the executable's base name. An empty value counts as
// absent. The identifier is that id through the alias table (AppAliases.h); the name is the
// entry's localised Name, else the identifier; the category comes from the entry's Categories.

#include <Platform/ApplicationDirectory.h>

#include <optional>
#include <string>

namespace vossa::platform {

struct AppEvidence {
  std::string flatpakAppID;         // from the process's Flatpak metadata
  std::string gtkApplicationID;     // _GTK_APPLICATION_ID
  std::string kdeDesktopFile;       // _KDE_NET_WM_DESKTOP_FILE (an id, with or without ".desktop")
  std::string bamfDesktopFileHint;  // BAMF_DESKTOP_FILE_HINT (the path of an entry)
  std::string windowClassInstance;  // WM_CLASS, first string
  std::string windowClassName;      // WM_CLASS, second string
  std::string executablePath;       // /proc/PID/exe
};

struct AppNaming {
  std::string bundleID;  // the identifier (aliased)
  std::string name;
  std::optional<std::string> category;
  std::optional<std::string> entryPath;  // the entry the name came from, when one is installed

  bool operator==(const AppNaming&) const = default;
};

// None when the evidence holds no id at all (such an application is never asked about).
std::optional<AppNaming> nameApplication(const AppEvidence& evidence, const ApplicationDirectory& directory);

}  // namespace vossa::platform
