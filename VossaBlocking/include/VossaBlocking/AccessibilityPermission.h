#pragma once
// Whether this session lets the application list, follow and cover other applications' windows.
//
// On X11 it may once a window manager that follows the desktop conventions runs: the window
// system answers. In a Wayland session it never may, even when XWayland offers a display:
// native Wayland windows can be neither listed nor followed nor covered, so the blocking health
// reports accessibility as missing from the start. There is nothing to ask the user for.

#include <Platform/SettingsLink.h>
#include <Platform/WindowSystem.h>

#include <optional>
#include <string_view>

namespace vossa::blocking {

namespace AccessibilityPermission {

// The answer now: false in a Wayland session (XDG_SESSION_TYPE "wayland"), without a window system
// (no display) and when the window system does not trust this session (no window manager).
bool isGranted(platform::WindowSystem* system);
// Nothing can be asked for; callers read isGranted afterwards.
void prompt();
// Where the user reads about accessibility: the settings link for the accessibility topic (the
// Settings window's blocking pane).
const platform::SettingsLink& settingsURL();

// The rule itself: `sessionType` is XDG_SESSION_TYPE's value (none when unset).
bool grantedIn(std::optional<std::string_view> sessionType, bool windowSystemTrusted);

}  // namespace AccessibilityPermission

}  // namespace vossa::blocking
