#pragma once
// The applications that the system's own tables name (the known browsers, the ready-made app lists,
// the seeds) carry the identifiers they have on every platform ("org.chromium.Chromium"); on Linux
// the same application shows itself under a desktop-entry or executable name ("chromium",
// "chromium-browser"). This table maps one onto the other, so those tables stay as they are.
//
// Identifiers compare ignoring letter case, as application ids do: a Flatpak id that equals a
// table identifier but for case ("com.valvesoftware.Steam") needs no row and passes as it is.

#include <string>
#include <string_view>
#include <vector>

namespace vossa::platform {

struct AppAlias {
  std::string_view identifier;             // as the system's tables write it
  std::vector<std::string_view> linuxIDs;  // desktop-entry ids without ".desktop", most usual first
};

// Every row, in a fixed order.
const std::vector<AppAlias>& appAliases();

// The identifier an application of this Linux id goes by: the row's identifier when a row lists
// the id (ignoring case), else the id as given.
std::string appIdentifierForLinuxID(std::string_view linuxID);

// The Linux ids to look for when asked for an identifier: the row's ids (ignoring case), then the
// identifier itself (for Flatpak ids, and for any identifier that has no row).
std::vector<std::string> linuxIDsForAppIdentifier(std::string_view identifier);

}  // namespace vossa::platform
