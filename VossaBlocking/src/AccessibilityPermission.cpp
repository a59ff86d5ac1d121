#include <VossaBlocking/AccessibilityPermission.h>

#include <Platform/WindowSystem.h>

#include <cstdlib>

namespace vossa::blocking::AccessibilityPermission {

namespace {

std::optional<bool>& overridden() {
  static std::optional<bool> value;
  return value;
}

}  // namespace

bool grantedIn(std::optional<std::string_view> sessionType, bool windowSystemTrusted) {
  if (sessionType && *sessionType == "wayland") return false;
  return windowSystemTrusted;
}

bool isGranted() {
  if (overridden()) return *overridden();
  const char* session = std::getenv("XDG_SESSION_TYPE");
  std::optional<std::string_view> sessionType;
  if (session) sessionType = session;
  // The session type alone decides first: no X request is made where none can help.
  if (!grantedIn(sessionType, true)) return false;
  auto system = platform::installedWindowSystem();
  return grantedIn(sessionType, system && system->isTrusted());
}

void prompt() {}

const platform::SettingsLink& settingsURL() {
  return platform::SettingsLink::forTopic(platform::SystemSettingsPane::accessibility);
}

void setOverride(std::optional<bool> granted) { overridden() = granted; }

}  // namespace vossa::blocking::AccessibilityPermission
