#include <VossaBlocking/AccessibilityPermission.h>

#include <cstdlib>

namespace vossa::blocking::AccessibilityPermission {

bool grantedIn(std::optional<std::string_view> sessionType, bool windowSystemTrusted) {
  if (sessionType && *sessionType == "wayland") return false;
  return windowSystemTrusted;
}

bool isGranted(platform::WindowSystem* system) {
  const char* session = std::getenv("XDG_SESSION_TYPE");
  std::optional<std::string_view> sessionType;
  if (session) sessionType = session;
  // The session type alone decides first: no X request is made where none can help.
  if (!grantedIn(sessionType, true)) return false;
  return grantedIn(sessionType, system && system->isTrusted());
}

void prompt() {}

const platform::SettingsLink& settingsURL() {
  return platform::SettingsLink::forTopic(platform::SystemSettingsPane::accessibility);
}

}  // namespace vossa::blocking::AccessibilityPermission
