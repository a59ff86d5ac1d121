#pragma once
// The settings panes the application sends the user to, and the address each one has on the
// system the application's settings texts were written for. On this desktop the panes open
// through the settings opener (the desktop's own panel, else a pane of the Settings window); the
// addresses are kept as data, for the texts and records that name them.

#include <Platform/SettingsLink.h>

#include <string>
#include <string_view>

namespace vossa::appcore {

using platform::SystemSettingsPane;
using platform::allSystemSettingsPanes;

// The pane's address; the notifications pane names the application by `bundleID`. An address
// that would not be a valid URL (the identifier holds a space or another character a URL cannot
// carry) gives the settings application's own file URL instead.
std::string url(SystemSettingsPane pane, std::string_view bundleID);

// What url() gives when the address is not a URL.
inline constexpr std::string_view systemSettingsAppURL = "file:///System/Applications/System%20Settings.app/";

}  // namespace vossa::appcore
