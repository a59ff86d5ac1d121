#pragma once
// The applications that no Block, focus session or Focus filter ever covers: the application
// itself and the parts of the system a person needs to get around their own computer (the file
// manager, the settings, the process monitor, the password prompt, and on the Mac also the login
// window and the Dock). A list naming one of them, or a category holding one, never veils it.

#include <DomainModel/AppID.h>

#include <set>
#include <string_view>
#include <vector>

namespace vossa::appcore {

// The system's parts under the identifiers the Mac gives them.
const std::vector<std::string_view>& systemAlwaysOpenIdentifiers();
// The same roles on Linux desktops, GNOME and KDE, under their desktop-entry identities.
const std::vector<std::string_view>& desktopAlwaysOpenIdentifiers();

// The own identifier and both tables, each as an AppID.
std::set<domain::AppID> alwaysOpen(std::string_view ownBundleID);

}  // namespace vossa::appcore
