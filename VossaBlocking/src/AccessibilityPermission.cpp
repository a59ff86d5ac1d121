#include <VossaBlocking/AccessibilityPermission.h>

#include <Platform/WindowSystem.h>

#include <cstdlib>

namespace vossa::blocking::AccessibilityPermission {

namespace {
namespace VOSSA_FILE {

std::optional<bool>& overridden() {
  static std::optional<bool> value;
  return value;
}

}  // namespace VOSSA_FILE
}  // namespace

bool grantedIn(std::optional<std::string_view> sessionType, bool windowSystemTrusted) {
  if (sessionType && *sessionType == "wayland") return false;
  return windowSystemTrusted;
}

bool isGranted() {
  if (VOSSA_FILE::overridden()) return *VOSSA_FILE::overridden();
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

void setOverride(std::optional<bool> granted) { VOSSA_FILE::overridden() = granted; }

}  // namespace vossa::blocking::AccessibilityPermission
