#include <VossaBlocking/AutomationConsent.h>

#include <Platform/ScriptHost.h>

namespace vossa::blocking {

AutomationConsent AutomationConsent::status(const std::string& bundleID, bool prompt) {
  auto host = platform::installedScriptHost();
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
    default:
      return unknown(status);
  }
}

const platform::SettingsLink& AutomationConsent::settingsURL() {
  return platform::SettingsLink::forTopic(platform::SystemSettingsPane::automation);
}

}  // namespace vossa::blocking
