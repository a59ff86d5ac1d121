#pragma once
// Registering the application's own services with the system: the application as login item
// (an XDG autostart entry), the keep-alive agent (a systemd user unit) and the privileged
// helper's daemon (a systemd system socket, installed through pkexec).
//
// The live manager works where systemd runs the machine (/run/systemd/system exists). Elsewhere
// (containers, CI) a stand-in keeps the agent's and the daemon's registrations in a file of the
// user's state folder, and nothing starts the agent; the login item is always the autostart
// entry, which needs no service manager.
//
// A registration belongs to this bundle only while it names this bundle's path: an entry or a
// unit written by a copy of the bundle that stood elsewhere reads notRegistered, and register
// writes it again for the current path, keeping the user's own switch.

#include <Foundation/Expected.h>
#include <Foundation/MainExecutor.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::platform {

enum class ServiceKind { loginItem, agent, daemon };

// What the system reports of one service.
enum class ServiceStatus {
  enabled,           // registered and allowed to run
  requiresApproval,  // registered, but the user switched it off (or must allow it)
  notRegistered,
  notFound,  // the bundle does not carry the service's description
};

// One service: its kind and its name ("app.vossa.Vossa.keepalive.service").
struct Service {
  ServiceKind kind;
  std::string name;
  bool operator==(const Service&) const = default;
};

// Called once with the error's text, or none on success.
using ServiceCompletion = std::function<void(std::optional<std::string> error)>;

class ServiceManager {
 public:
  virtual ~ServiceManager() = default;
  virtual ServiceStatus status(const Service& service) = 0;
  // Fails with the reason; nothing is left half-written.
  virtual Expected<void, std::string> registerService(const Service& service) = 0;
  virtual void unregisterService(const Service& service, ServiceCompletion completion) = 0;
  // Opens the desktop's settings of login items.
  virtual void openSettings() = 0;
};

// Where the live manager finds things. Empty folders are taken from the environment
// ($XDG_CONFIG_HOME or ~/.config, $XDG_STATE_HOME or ~/.local/state).
struct ServiceSetup {
  std::string bundlePath;  // the application bundle, "/…/Vossa.app"
  std::string configHome;
  std::string stateHome;
  std::string pkexec = "/usr/bin/pkexec";
  // Whether systemd runs the machine; none: /run/systemd/system is a folder.
  std::optional<bool> systemdBooted;
  // Opens the login items' settings (the application passes its SettingsOpener).
  std::function<void()> openSettings;
};

// The live manager: systemd where it runs the machine, else the file-backed stand-in for the
// agent and the daemon. The bus calls run on `executor`'s connections.
std::unique_ptr<ServiceManager> makeServiceManager(ServiceSetup setup, MainExecutor& executor);

// The path of the autostart entry of the application: <configHome>/autostart/app.vossa.Vossa.desktop.
std::string autostartEntryPath(const std::string& configHome);

// The autostart entry's text for the bundle at `bundlePath`, keeping `previous`'s switches
// (Hidden, X-GNOME-Autostart-enabled) when given. Refused when the path cannot be written into
// an Exec line (a control character, invalid UTF-8).
Expected<std::string, std::string> autostartEntryText(const std::string& bundlePath,
                                                      const std::optional<std::string>& previous = std::nullopt);

// A manager for tests: answers the status set per service and records every request as
// "register <name>" / "unregister <name>" / "openSettings".
class FakeServiceManager : public ServiceManager {
 public:
  ServiceStatus status(const Service& service) override;
  Expected<void, std::string> registerService(const Service& service) override;
  void unregisterService(const Service& service, ServiceCompletion completion) override;
  void openSettings() override;

  void setStatus(const std::string& name, ServiceStatus status);
  // The next requests fail with this text (none: they succeed).
  std::optional<std::string> failure;
  std::vector<std::string> log;

 private:
  std::vector<std::pair<std::string, ServiceStatus>> statuses_;
};

}  // namespace vossa::platform
