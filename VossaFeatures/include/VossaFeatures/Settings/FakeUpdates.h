#pragma once
// Update checks for demonstration runs and tests: every answer is set by hand, and a check only
// counts itself.

#include <VossaFeatures/Settings/UpdatesControl.h>

namespace vossa::features {

class FakeUpdates final : public UpdatesControl {
 public:
  // Checking automatically, able to check, no check asked for yet.
  FakeUpdates(bool isAvailable, std::optional<Date> lastCheck);

  bool isAvailable() const override { return isAvailable_; }
  void setAvailable(bool on) { isAvailable_ = on; }
  bool automaticallyChecks() const override { return automaticallyChecks_; }
  void setAutomaticallyChecks(bool on) override { automaticallyChecks_ = on; }
  std::optional<Date> lastCheck() const override { return lastCheck_; }
  void setLastCheck(std::optional<Date> date) { lastCheck_ = date; }
  bool canCheck() const override { return canCheck_; }
  void setCanCheck(bool on) { canCheck_ = on; }
  // One more check asked for, and nothing else.
  void checkForUpdates() override;
  // How many checks were asked for.
  int checks() const { return checks_; }

 private:
  bool isAvailable_;
  bool automaticallyChecks_ = true;
  std::optional<Date> lastCheck_;
  bool canCheck_ = true;
  int checks_ = 0;
};

}  // namespace vossa::features
