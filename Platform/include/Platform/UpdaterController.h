#pragma once
// The software updater the application offers its update checks through: created started or not,
// its automatic-check switch, the date of its last check, whether a check can start now, a check
// on demand, and the switch that sends the system profile with a check.
//
// StandardUpdaterController is this build's updater. It has no update feed: it keeps the
// automatic-check switch and the last check date in the user-defaults file (so both survive a
// restart and a later updater finds them), never checks, and says so. A controller that fetches
// a signed feed, verifies and installs is not part of this build.
//
// Main thread only.

#include <Foundation/Date.h>
#include <Foundation/UserDefaults.h>

#include <optional>

namespace vossa::platform {

class UpdaterController {
 public:
  virtual ~UpdaterController() = default;

  // Starts the updater: from then on it may check on its own schedule. Starting twice is the same
  // as once.
  virtual void startUpdater() = 0;
  virtual bool isStarted() const = 0;

  virtual bool automaticallyChecksForUpdates() const = 0;
  virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
  // When the last check happened; none before the first.
  virtual std::optional<Date> lastUpdateCheckDate() const = 0;
  // Whether a check can start now: the updater is started and no check is running.
  virtual bool canCheckForUpdates() const = 0;
  // A user-visible check; nothing when none can start.
  virtual void checkForUpdates() = 0;

  virtual bool sendsSystemProfile() const = 0;
  virtual void setSendsSystemProfile(bool on) = 0;
};

class StandardUpdaterController final : public UpdaterController {
 public:
  // The defaults' keys.
  static constexpr const char* automaticallyChecksKey = "vossa.updates.automaticallyChecks";
  // Whole seconds since 1 January 2001; a value that is not a whole number, or lies outside the
  // dates the application knows, reads as no check.
  static constexpr const char* lastCheckKey = "vossa.updates.lastCheck";

  // `defaults` must outlive the controller. The automatic-check switch is on until the user turns
  // it off; the system profile is not sent.
  explicit StandardUpdaterController(UserDefaults& defaults);

  void startUpdater() override { started_ = true; }
  bool isStarted() const override { return started_; }
  bool automaticallyChecksForUpdates() const override;
  void setAutomaticallyChecksForUpdates(bool on) override;
  std::optional<Date> lastUpdateCheckDate() const override;
  // Never: there is no feed to check.
  bool canCheckForUpdates() const override { return false; }
  // Logs that this build has no update feed (category "Updates") and does nothing else.
  void checkForUpdates() override;
  bool sendsSystemProfile() const override { return sendsProfile_; }
  void setSendsSystemProfile(bool on) override { sendsProfile_ = on; }

 private:
  UserDefaults& defaults_;
  bool started_ = false;
  bool sendsProfile_ = false;
};

}  // namespace vossa::platform
