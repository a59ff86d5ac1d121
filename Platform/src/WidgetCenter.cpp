/*
 * Asks widgets to reload by broadcasting a signal without arguments on the session bus. Both
 * reload methods go through emitSignal(), which fetches the shared connection on first use and
 * keeps it in State for later calls. Failures are logged and not returned to the caller.
 */
#include <Platform/WidgetCenter.h>

#include <Platform/BusConnection.h>

#include <Foundation/Logger.h>

#include <VossaIdentity.h>

#include <systemd/sd-bus.h>

#include <cstring>
#include <string>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {
const Logger& log() {
  static const Logger logger(std::string(identity::identifierPrefix), "WidgetCenter");
  return logger;
}
}  // namespace VOSSA_FILE
}  // namespace

struct BusWidgetCenter::State {
  explicit State(MainExecutor& executor) : executor(executor) {}
  MainExecutor& executor;
  std::shared_ptr<BusConnection> connection;
  bool toldNoBus = false;
};

BusWidgetCenter::BusWidgetCenter(MainExecutor& executor) : state_(std::make_unique<State>(executor)) {}
BusWidgetCenter::~BusWidgetCenter() = default;

void BusWidgetCenter::reloadAllTimelines() { emitSignal(widget_center::reloadAllTimelinesSignal); }
void BusWidgetCenter::reloadAllControls() { emitSignal(widget_center::reloadAllControlsSignal); }

void BusWidgetCenter::emitSignal(const char* member) {
  auto& s = *state_;
  // A closed connection is let go first, so the step below asks for the shared one again.
  if (s.connection && !s.connection->isOpen()) s.connection.reset();
  if (!s.connection) {
    auto shared = BusConnection::shared(BusConnection::Bus::session, s.executor);
    if (!shared) {
      // Logged once for a row of failures; the next successful connection sets the flag back.
      if (!s.toldNoBus) VOSSA_FILE::log().info("No session bus, so widgets are not reloaded: %{public}s", shared.error());
      s.toldNoBus = true;
      return;
    }
    s.connection = std::move(*shared);
    s.toldNoBus = false;
  }
  const int r = sd_bus_emit_signal(s.connection->bus(), widget_center::objectPath, widget_center::interfaceName,
                                   member, nullptr);
  // sd-bus returns a negative errno value, hence the sign change for strerror.
  if (r < 0) {
    VOSSA_FILE::log().error("Cannot send %{public}s: %{public}s", member, std::strerror(-r));
    return;
  }
  s.connection->flushSoon();
}

}  // namespace vossa::platform
