#include "WidgetHostLaunch.h"

#include "IntentsBus.h"

#include <Foundation/Bundle.h>
#include <Foundation/Files.h>
#include <Foundation/Logger.h>
#include <Platform/BusConnection.h>
#include <VossaIdentity.h>

#include <systemd/sd-bus.h>

#include <cstring>
#include <memory>

namespace vossa::app {

namespace {
namespace VOSSA_FILE {

const Logger& log() {
  static const Logger logger(std::string(identity::appBundleID), "Widgets");
  return logger;
}

// The bus answers StartServiceByName: 1 started, 2 already running.
int started(sd_bus_message* reply, void*, sd_bus_error*) {
  if (const sd_bus_error* error = sd_bus_message_get_error(reply)) {
    log().error("The widget host was not started: %{public}s", error->message ? error->message : error->name);
    return 1;
  }
  std::uint32_t answer = 0;
  if (sd_bus_message_read(reply, "u", &answer) >= 0)
    log().info(answer == 1 ? "The widget host was started" : "The widget host runs already");
  return 1;
}

}  // namespace VOSSA_FILE
}  // namespace

std::string widgetHostExecutable(const std::string& applicationExecutable) {
  return joinPath(bundlePlacesOf(applicationExecutable).bundle,
                  "Contents/PlugIns/VossaWidgets.appex/Contents/MacOS/VossaWidgets");
}

void startWidgetHost(MainExecutor& executor) {
  const std::string host = widgetHostExecutable(executablePath());
  auto written = writeBusServiceFile(host, applicationSupportDirectory(), identity::widgetsBundleID);
  if (!written) return VOSSA_FILE::log().error("%{public}s", written.error());
  auto connection = platform::BusConnection::shared(platform::BusConnection::Bus::session, executor);
  if (!connection) return VOSSA_FILE::log().error("The widget host was not started: %{public}s", connection.error());
  // A new or changed file is read before the start request: the bus handles one connection's
  // messages in order, and reloads its configuration (with the service files) while handling this one.
  if (*written)
    sd_bus_call_method_async((*connection)->bus(), nullptr, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus", "ReloadConfig", nullptr, nullptr, "");
  // A floating call: its slot ends with the reply, and the reply goes to the log.
  const int r = sd_bus_call_method_async((*connection)->bus(), nullptr, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                         "org.freedesktop.DBus", "StartServiceByName", VOSSA_FILE::started, nullptr,
                                         "su", identity::widgetsBundleID.data(), std::uint32_t(0));
  if (r < 0)
    return VOSSA_FILE::log().error("The widget host was not started: %{public}s", std::strerror(-r));
  (*connection)->flushSoon();
}

}  // namespace vossa::app
