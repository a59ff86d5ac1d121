#pragma once
// An updater for tests and demonstration runs: every request is written down in call order, and
// what it answers is set by hand. It starts out unstarted, checking automatically, never checked,
// able to check once started, and sending the system profile (so a test sees who turns it off).

#include <Platform/UpdaterController.h>

#include <string>
#include <vector>

namespace vossa::platform {

class FakeUpdaterController final : public UpdaterController {
 public:
  void startUpdater() override;
  bool isStarted() const override { return started; }
  bool automaticallyChecksForUpdates() const override { return automaticallyChecks; }
  void setAutomaticallyChecksForUpdates(bool on) override;
  std::optional<Date> lastUpdateCheckDate() const override { return lastCheck; }
  // Started, and `checkable`.
  bool canCheckForUpdates() const override { return started && checkable; }
  // Records "check" whether or not one can start; counts only those that could.
  void checkForUpdates() override;
  bool sendsSystemProfile() const override { return sendsProfile; }
  void setSendsSystemProfile(bool on) override;

  // ---- Scripting ----
  bool started = false;
  bool automaticallyChecks = true;
  std::optional<Date> lastCheck;
  bool checkable = true;
  bool sendsProfile = true;

  // ---- Records ----
  // "start", "automaticallyChecks=YES|NO", "check", "sendsSystemProfile=YES|NO", in call order.
  std::vector<std::string> calls;
  // Checks that could start.
  int checks = 0;
};

}  // namespace vossa::platform
