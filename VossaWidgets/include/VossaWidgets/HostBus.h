#pragma once
// The widget host on the session bus: it owns the name "app.vossa.Vossa.Widgets" (one host per
// session), serves Add(kind, size) on /app/vossa/Vossa/Widgets (interface
// app.vossa.Vossa.Widgets), and listens to the application's reload signals
// (ReloadAllTimelines, ReloadAllControls on /app/vossa/Vossa/WidgetCenter), taking them only from
// the connection that owns "app.vossa.Vossa" at the time: a signal from any other sender is
// dropped.
//
// Add answers nothing on success; an unknown kind or size answers
// org.freedesktop.DBus.Error.InvalidArgs with the accepted values and changes nothing.
//
// Main thread only; the handlers are called on it. The connection must outlive the object.

#include <Platform/BusConnection.h>
#include <Platform/BusSlot.h>

#include <Foundation/Expected.h>

#include <VossaIdentity.h>

#include <functional>
#include <memory>
#include <string>

namespace vossa::widgets {

namespace host_bus {
inline constexpr const char* busName = identity::widgetsBundleID.data();
inline constexpr const char* objectPath = "/app/vossa/Vossa/Widgets";
inline constexpr const char* interfaceName = identity::widgetsBundleID.data();
}  // namespace host_bus

class HostBus {
 public:
  struct Handlers {
    std::function<Expected<void, std::string>(const std::string& kind, const std::string& size)> add;
    std::function<void()> reloadAllTimelines;
    std::function<void()> reloadAllControls;
  };

  enum class Claim { owned, ownedElsewhere };

  // Exports the object and asks for the name at once (not queued). Gives the object when the name
  // is this process's, none when another process owns it; why, when the bus refused.
  static Expected<std::unique_ptr<HostBus>, std::string> start(std::shared_ptr<platform::BusConnection> connection,
                                                                Handlers handlers);
  ~HostBus();
  HostBus(const HostBus&) = delete;
  HostBus& operator=(const HostBus&) = delete;

  // Hands `kind` and `size` to the host that owns the name (a blocking call, for a second start);
  // the host's refusal text when it refused, or why the call failed.
  static Expected<void, std::string> addToRunningHost(const std::string& kind, const std::string& size);

  // The unique name the reload signals are taken from (empty while nobody owns the application's
  // name).
  const std::string& applicationOwner() const { return owner_; }

 private:
  HostBus(std::shared_ptr<platform::BusConnection> connection, Handlers handlers);
  static int onAdd(sd_bus_message* m, void* data, sd_bus_error* error);
  static int onReload(sd_bus_message* m, void* data, sd_bus_error* error);
  static int onOwner(sd_bus_message* m, void* data, sd_bus_error* error);
  static int onOwnerChanged(sd_bus_message* m, void* data, sd_bus_error* error);

  std::shared_ptr<platform::BusConnection> connection_;
  Handlers handlers_;
  std::string owner_;
  platform::bus::Slot object_;
  platform::bus::Slot reloads_;
  platform::bus::Slot ownerChanges_;
  platform::bus::Slot ownerCall_;
};

}  // namespace vossa::widgets
