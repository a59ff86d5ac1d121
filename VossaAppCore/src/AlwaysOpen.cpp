#include <VossaAppCore/AlwaysOpen.h>

namespace vossa::appcore {

const std::vector<std::string_view>& systemAlwaysOpenIdentifiers() {
  static const std::vector<std::string_view> table{
      "com.apple.loginwindow",        // the login window
      "com.apple.finder",             // the Finder
      "com.apple.systempreferences",  // System Settings
      "com.apple.ActivityMonitor",    // Activity Monitor
      "com.apple.SecurityAgent",      // the password prompt
      "com.apple.dock",               // the Dock
  };
  return table;
}

const std::vector<std::string_view>& desktopAlwaysOpenIdentifiers() {
  static const std::vector<std::string_view> table{
      // File managers.
      "org.gnome.Nautilus",
      "org.kde.dolphin",
      // System settings.
      "org.gnome.Settings",
      "systemsettings",
      // Process monitors (GNOME's under its older id too).
      "org.gnome.SystemMonitor",
      "gnome-system-monitor",
      "org.kde.plasma-systemmonitor",
      // The polkit agents that ask for passwords.
      "polkit-gnome-authentication-agent-1",
      "org.kde.polkit-kde-authentication-agent-1",
  };
  return table;
}

std::set<domain::AppID> alwaysOpen(std::string_view ownBundleID) {
  std::set<domain::AppID> out{domain::AppID(ownBundleID)};
  for (auto id : systemAlwaysOpenIdentifiers()) out.emplace(id);
  for (auto id : desktopAlwaysOpenIdentifiers()) out.emplace(id);
  return out;
}

}  // namespace vossa::appcore
