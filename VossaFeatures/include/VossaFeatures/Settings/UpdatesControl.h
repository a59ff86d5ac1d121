#pragma once
// What the rest of the application sees of update checks: whether updates are offered in this
// run, the automatic-check switch, the last check, whether a check can start now, and a check on
// demand. The program's `Updates` is the live side, `FakeUpdates` the one of demonstration runs and
// tests.
//
// Every caller, the main menu's check-for-updates item included, goes through checkForUpdates(),
// which does nothing while updates are not offered: with no key to verify what a check would
// fetch, nothing is fetched. Menus disable their item while isAvailable() is false.
//
// Main thread only.

#include <Foundation/Date.h>

#include <optional>

namespace vossa::features {

class UpdatesControl {
 public:
  virtual ~UpdatesControl() = default;

  virtual bool isAvailable() const = 0;
  virtual bool automaticallyChecks() const = 0;
  virtual void setAutomaticallyChecks(bool on) = 0;
  virtual std::optional<Date> lastCheck() const = 0;
  virtual bool canCheck() const = 0;
  virtual void checkForUpdates() = 0;
};

}  // namespace vossa::features
