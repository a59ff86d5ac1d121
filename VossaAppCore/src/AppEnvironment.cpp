/*
 * Fills in parts of an environment: a scripted setup that reports window access as granted, the
 * bundle identifier, and the set of apps left open, built around ownBundleID.
 */
#include <VossaAppCore/AppEnvironment.h>

#include <VossaAppCore/AlwaysOpen.h>
#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaBlocking/FakeBlockingService.h>

#include <Foundation/InfoDictionary.h>
#include <VossaIdentity.h>

namespace vossa::appcore {

std::shared_ptr<SystemSetup> AppEnvironment::trustingFakeSetup(
    const std::shared_ptr<blocking::BlockingService>& blocking) {
  // The cast gives null when the service is not the fake one, and the setup is then made without
  // it.
  return std::make_shared<FakeSystemSetup>(std::dynamic_pointer_cast<blocking::FakeBlockingService>(blocking),
                                           /*accessibilityTrusted=*/true);
}

std::string AppEnvironment::mainBundleID() {
  auto identifier = InfoDictionary::main().string("CFBundleIdentifier");
  if (identifier && !identifier->empty()) return *identifier;
  return std::string(identity::appBundleID);
}

std::set<domain::AppID> AppEnvironment::alwaysOpen() const { return appcore::alwaysOpen(ownBundleID); }

}  // namespace vossa::appcore
