#pragma once
// The application's own login item and the keep-alive agent, registered with the system's service
// manager. The blocking service reads both states for its health; the application's setup
// registers and unregisters them.

#include <VossaBlocking/BlockingHealth.h>

#include <Foundation/Expected.h>
#include <Platform/ServiceManager.h>

#include <optional>
#include <string>

namespace vossa::blocking {

// The service manager's status as a login item's state: enabled and requires approval as they
// are, everything else (not registered, not found) notRegistered.
LoginItemState loginItemState(platform::ServiceStatus status);

// The application as login item, so that it runs after the user logs in.
class LoginItem {
 public:
  explicit LoginItem(platform::ServiceManager& services) : services_(services) {}

  // The application's own item: the autostart entry named after its bundle identifier.
  static platform::Service service();

  LoginItemState state() const;
  // Registers the item whatever its state (writing it again for the bundle's current place);
  // fails with the manager's reason.
  Expected<void, std::string> registerService();
  // Unregisters the item whatever its state; `completion` gets the manager's error, if any.
  void unregisterService(platform::ServiceCompletion completion);
  // Opens the desktop's settings of login items.
  void openSettings();

 private:
  platform::ServiceManager& services_;
};

// The keep-alive agent, which starts the application again when it stops during a commitment.
class KeepAliveAgent {
 public:
  // `bundleID`: the application's bundle identifier; without one the built-in identifier is used.
  KeepAliveAgent(platform::ServiceManager& services, std::optional<std::string> bundleID);
  // The agent of the running application (its information dictionary's CFBundleIdentifier).
  explicit KeepAliveAgent(platform::ServiceManager& services);

  // The agent's unit: the bundle identifier followed by ".keepalive.service".
  platform::Service service() const;

  bool isRegistered() const { return state() == LoginItemState::enabled; }
  LoginItemState state() const;
  // Registers the agent unless it is enabled already; fails with the manager's reason.
  Expected<void, std::string> registerService();
  // Unregisters the agent unless the manager says it is not registered; `completion` gets the
  // manager's error, if any (none at once when there was nothing to do).
  void unregisterService(platform::ServiceCompletion completion);

 private:
  platform::ServiceManager& services_;
  std::string bundleID_;
};

}  // namespace vossa::blocking
