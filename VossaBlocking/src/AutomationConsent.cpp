/*
 * Turns the script host's numeric consent status for one browser into an AutomationConsent value,
 * and supplies the settings link for the automation pane.
 */
#include <VossaBlocking/AutomationConsent.h>

namespace vossa::blocking {

AutomationConsent AutomationConsent::status(platform::ScriptHost* host, const std::string& bundleID, bool prompt) {
  // With no host there is no status to map, so -1 is passed instead.
  if (!host) return unknown(-1);
  return forStatus(host->consentStatus(bundleID, prompt));
}

AutomationConsent AutomationConsent::forStatus(std::int32_t status) {
  using Host = platform::ScriptHost;
  switch (status) {
    case Host::consentGranted:
      return granted();
    case Host::consentDenied:
      return denied();
    case Host::consentNotAsked:
      return notAsked();
    case Host::processNotFound:
      return browserNotRunning();
    // The number is passed along, so an unlisted status is not lost.
    default:
      return unknown(status);
  }
}

const platform::SettingsLink& AutomationConsent::settingsURL() {
  return platform::SettingsLink::forTopic(platform::SystemSettingsPane::automation);
}

}  // namespace vossa::blocking
