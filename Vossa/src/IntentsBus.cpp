#include "IntentsBus.h"

#include <VossaIntentsBus/AppIntentsOnBus.h>

#include <Foundation/Bundle.h>
#include <Foundation/Files.h>
#include <Foundation/Logger.h>
#include <Foundation/Text.h>
#include <Platform/BusConnection.h>
#include <VossaIdentity.h>

#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstring>

namespace vossa::app {

namespace {
namespace VOSSA_FILE {

const Logger& log() {
  static const Logger logger(std::string(identity::appBundleID), "Intents");
  return logger;
}

// The bus answers the name request: a refusal (another process owns it) is logged.
int nameRequested(sd_bus_message* reply, void*, sd_bus_error*) {
  if (const sd_bus_error* error = sd_bus_message_get_error(reply)) {
    log().error("The name %{public}s could not be owned: %{public}s", intentsbus::busName,
                error->message ? error->message : error->name);
    return 1;
  }
  // The bus's answer: 1 owner, 2 queued, 3 exists (not queued), 4 already the owner.
  std::uint32_t answer = 0;
  if (sd_bus_message_read(reply, "u", &answer) < 0) return 1;
  if (answer == 2)
    log().notice("The name %{public}s is still owned by another process; this one owns it once that one ends",
                 intentsbus::busName);
  else if (answer == 3)
    log().error("The name %{public}s is owned by another process", intentsbus::busName);
  return 1;
}

}  // namespace VOSSA_FILE
}  // namespace

std::string busServiceFileName(std::string_view name) { return std::string(name) + ".service"; }

Expected<std::string, std::string> busServiceFileText(const std::string& executable, std::string_view name) {
  if (!text::isValidUTF8(executable)) return unexpected(std::string("the program's path is not valid UTF-8"));
  for (unsigned char c : executable)
    if (c < 0x20 || c == 0x7f) return unexpected(std::string("the program's path holds a control character"));
  // The bus splits the line as a shell would: inside single quotes nothing is special, and a
  // quote itself closes, adds an escaped quote and opens again.
  std::string quoted = "'";
  for (char c : executable) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  // Before that, the file's reader takes "\\" for one backslash (and refuses a file with other
  // escapes it does not know), so every backslash is written twice.
  std::string line;
  for (char c : quoted) line += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return "[D-BUS Service]\nName=" + std::string(name) + "\nExec=" + line + "\n";
}

Expected<bool, std::string> writeBusServiceFile(const std::string& executable, const std::string& dataHome,
                                                std::string_view name) {
  auto text = busServiceFileText(executable, name);
  if (!text) return unexpected(text.error());
  const std::string folder = joinPath(dataHome, "dbus-1/services");
  const std::string path = joinPath(folder, busServiceFileName(name));
  if (readFile(path, 64 * 1024) == *text) return false;
  if (auto error = createDirectories(folder, 0700)) return unexpected("cannot make " + folder + ": " + error.message());
  if (auto error = writeFileAtomically(path, *text, 0644))
    return unexpected("cannot write " + path + ": " + error.message());
  return true;
}

std::unique_ptr<intentsbus::IntentsBusService> serveIntentsOnBus(MainExecutor& executor, AppDelegate& delegate) {
  if (auto written = writeBusServiceFile(executablePath(), applicationSupportDirectory()); !written)
    VOSSA_FILE::log().error("%{public}s", written.error());
  auto connection = platform::BusConnection::shared(platform::BusConnection::Bus::session, executor);
  if (!connection) {
    VOSSA_FILE::log().error("No intents on the bus: %{public}s", connection.error());
    return nullptr;
  }
  intentsbus::IntentsBusService::Context context{executor,
                                                 [&delegate] { return delegate.desktop.workspace; },
                                                 [&delegate](const std::string& url) { delegate.handOver({url}); },
                                                 {}};
  auto service = intentsbus::IntentsBusService::start(*connection, std::move(context));
  if (!service) {
    VOSSA_FILE::log().error("No intents on the bus: %{public}s", service.error());
    return nullptr;
  }
  (*service)->appIntents = intentsbus::appIntentPerforms();
  // The object is there before the name: a call the bus queued while it started this process
  // finds it.
  // Queued behind an owner that is still there: a copy that moved itself starts while the old
  // process still owns the name, and takes it over when that one exits.
  int r = sd_bus_request_name_async((*connection)->bus(), nullptr, intentsbus::busName, SD_BUS_NAME_QUEUE,
                                    VOSSA_FILE::nameRequested, nullptr);
  if (r < 0)
    VOSSA_FILE::log().error("The name %{public}s was not asked for: %{public}s", intentsbus::busName,
                            std::strerror(-r));
  (*connection)->flushSoon();
  return std::move(*service);
}

}  // namespace vossa::app
