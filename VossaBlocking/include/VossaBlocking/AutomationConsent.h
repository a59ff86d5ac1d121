#pragma once
// Whether the application may script a browser, as the script host answers.

#include <Platform/ScriptHost.h>
#include <Platform/SettingsLink.h>

#include <cstdint>
#include <string>
#include <variant>

namespace vossa::blocking {

// Cases in order: unknown (any other answer, with its status code), granted, denied, notAsked,
// browserNotRunning.
class AutomationConsent {
 public:
  struct Unknown {
    std::int32_t status = 0;
    bool operator==(const Unknown&) const = default;
  };
  struct Granted {
    bool operator==(const Granted&) const = default;
  };
  struct Denied {
    bool operator==(const Denied&) const = default;
  };
  struct NotAsked {
    bool operator==(const NotAsked&) const = default;
  };
  struct BrowserNotRunning {
    bool operator==(const BrowserNotRunning&) const = default;
  };
  using Value = std::variant<Unknown, Granted, Denied, NotAsked, BrowserNotRunning>;

  AutomationConsent(Unknown u) : value_(u) {}
  AutomationConsent(Granted g) : value_(g) {}
  AutomationConsent(Denied d) : value_(d) {}
  AutomationConsent(NotAsked n) : value_(n) {}
  AutomationConsent(BrowserNotRunning b) : value_(b) {}
  static AutomationConsent unknown(std::int32_t status) { return Unknown{status}; }
  static AutomationConsent granted() { return Granted{}; }
  static AutomationConsent denied() { return Denied{}; }
  static AutomationConsent notAsked() { return NotAsked{}; }
  static AutomationConsent browserNotRunning() { return BrowserNotRunning{}; }

  const Value& value() const { return value_; }
  bool isGranted() const { return std::holds_alternative<Granted>(value_); }

  // Asks the script host, on the calling thread, whether the application may script the browser
  // with this bundle identifier. With `prompt` true the user may be asked first (the call then
  // waits for the answer) when they have not been asked yet. Without a host the answer is unknown
  // with the status -1.
  static AutomationConsent status(platform::ScriptHost* host, const std::string& bundleID, bool prompt);
  // The consent a host's status code stands for: 0 granted, -1743 denied, -1744 not asked,
  // -600 browser not running, any other unknown with that code.
  static AutomationConsent forStatus(std::int32_t status);

  // Where the user grants automation: the settings link for the automation topic (the Settings
  // window's browsers pane).
  static const platform::SettingsLink& settingsURL();

  bool operator==(const AutomationConsent&) const = default;

 private:
  Value value_;
};

}  // namespace vossa::blocking
