/*
 * Keeps the update settings in user defaults and answers a check for updates with a log line
 * alone. The last check date is only read here, never written.
 */
#include <Platform/UpdaterController.h>

#include <Foundation/Logger.h>

#include <VossaIdentity.h>

#include <string>

namespace vossa::platform {

StandardUpdaterController::StandardUpdaterController(UserDefaults& defaults) : defaults_(defaults) {}

bool StandardUpdaterController::automaticallyChecksForUpdates() const {
  // A missing key counts as on, so automatic checks run until the setting is stored as off.
  return !defaults_.contains(automaticallyChecksKey) || defaults_.boolean(automaticallyChecksKey);
}

void StandardUpdaterController::setAutomaticallyChecksForUpdates(bool on) {
  defaults_.set(automaticallyChecksKey, on);
}

std::optional<Date> StandardUpdaterController::lastUpdateCheckDate() const {
  auto seconds = defaults_.integer(lastCheckKey);
  if (!seconds) return std::nullopt;
  const Date date(static_cast<double>(*seconds));
  // Stored seconds outside Date's own limits are treated like a missing value.
  if (date < Date::distantPast() || date > Date::distantFuture()) return std::nullopt;
  return date;
}

void StandardUpdaterController::checkForUpdates() {
  static const Logger logger(std::string(identity::appBundleID), "Updates");
  logger.info("No update check: this build has no update feed");
}

}  // namespace vossa::platform
