/*
 * Wraps the platform's updater and lets it start or check only when the run allows updates and the
 * key is present.
 */
#include "Updates.h"

#include <utility>

namespace vossa::app {

Updates::Updates(bool enabled, UserDefaults& defaults)
    : Updates(enabled, std::make_unique<platform::StandardUpdaterController>(defaults), InfoDictionary::main()) {}

Updates::Updates(bool enabled, std::unique_ptr<platform::UpdaterController> controller, const InfoDictionary& info)
    : controller_(std::move(controller)), isAvailable_(enabled && hasUpdateKey(info)) {
  if (isAvailable_) controller_->startUpdater();
  // Set whether or not the updater was started.
  controller_->setSendsSystemProfile(false);
}

bool Updates::hasUpdateKey(const InfoDictionary& info) {
  // A missing key and an empty string both count as none.
  auto key = info.string(publicKeyKey);
  return key && !key->empty();
}

void Updates::checkForUpdates() {
  if (isAvailable_) controller_->checkForUpdates();
}

}  // namespace vossa::app
