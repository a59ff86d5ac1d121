#pragma once
// The application's update checks over the platform's updater.
//
// Updates are offered (isAvailable) only when the run may offer them (not a demonstration run)
// and the application's information dictionary carries a non-empty string under
// `VossaUpdatePublicKey`, the key that verifies what an update check fetches. The build adds that
// key only when configured with -DVOSSA_UPDATE_PUBLIC_KEY; without it the updater is never
// started and nothing checks. The system profile is never sent.
//
// Names: init(enabled:) is Updates(enabled, defaults); the menus' checkForUpdates: action is
// checkForUpdates() itself (see UpdatesControl.h).

#include <Foundation/InfoDictionary.h>
#include <Foundation/UserDefaults.h>
#include <Platform/UpdaterController.h>
#include <VossaFeatures/Settings/UpdatesControl.h>

#include <memory>
#include <string_view>

namespace vossa::app {

using features::UpdatesControl;

class Updates final : public UpdatesControl {
 public:
  // The information-dictionary key of the update-signing public key.
  static constexpr std::string_view publicKeyKey = "VossaUpdatePublicKey";

  // The start-up's: the running program's own information dictionary and the standard updater
  // over `defaults` (which must outlive this object).
  Updates(bool enabled, UserDefaults& defaults);
  // Any updater and dictionary, for tests.
  Updates(bool enabled, std::unique_ptr<platform::UpdaterController> controller, const InfoDictionary& info);
  Updates(const Updates&) = delete;
  Updates& operator=(const Updates&) = delete;

  // Whether `info` carries the update key: a string of at least one character.
  static bool hasUpdateKey(const InfoDictionary& info);

  bool isAvailable() const override { return isAvailable_; }
  bool automaticallyChecks() const override { return controller_->automaticallyChecksForUpdates(); }
  void setAutomaticallyChecks(bool on) override { controller_->setAutomaticallyChecksForUpdates(on); }
  std::optional<Date> lastCheck() const override { return controller_->lastUpdateCheckDate(); }
  bool canCheck() const override { return controller_->canCheckForUpdates(); }
  // Asks the updater for a check when updates are offered; otherwise nothing.
  void checkForUpdates() override;

 private:
  std::unique_ptr<platform::UpdaterController> controller_;
  bool isAvailable_;
};

}  // namespace vossa::app
