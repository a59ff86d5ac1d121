#pragma once
// What the service manager's tests share: the application's services and a synchronous
// unregister.

#include <Platform/ServiceManager.h>

#include <optional>
#include <string>

namespace vossa::platform::testing {

inline const Service loginItemService{ServiceKind::loginItem, "app.vossa.Vossa.desktop"};
inline const Service agentService{ServiceKind::agent, "app.vossa.Vossa.keepalive.service"};
inline const Service daemonService{ServiceKind::daemon, "app.vossa.Vossa.helper.socket"};

// Unregisters and gives what the completion got ("not called" when it was not called).
inline std::optional<std::string> unregisterNow(ServiceManager& manager, const Service& service) {
  std::optional<std::string> result = "not called";
  manager.unregisterService(service, [&](std::optional<std::string> error) { result = std::move(error); });
  return result;
}

}  // namespace vossa::platform::testing
