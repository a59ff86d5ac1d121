#include <VossaAppCore/AppEnvironment.h>

#include <VossaAppCore/AlwaysOpen.h>
#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaBlocking/FakeBlockingService.h>

#include <Foundation/InfoDictionary.h>
#include <VossaIdentity.h>

namespace vossa::appcore {

AppEnvironment::AppEnvironment(std::shared_ptr<Clocks> clocks, std::shared_ptr<const CalendarSource> calendarSource,
                               std::shared_ptr<data::VossaStore> store, std::shared_ptr<data::SecureStore> secure,
                               std::shared_ptr<blocking::BlockingService> blocking,
                               std::shared_ptr<AppCatalog> catalog, std::shared_ptr<Notifier> notifier,
                               std::shared_ptr<breathing::BreathingFactory> breathing,
                               std::shared_ptr<blocking::ActivitySampler> sampler, double breathSpeed,
                               bool isSeeded, std::string ownBundleID, std::shared_ptr<SystemSetup> setup,
                               std::shared_ptr<WidgetPublishing> widgets)
    : clocks(std::move(clocks)),
      calendarSource(std::move(calendarSource)),
      store(std::move(store)),
      secure(std::move(secure)),
      blocking(std::move(blocking)),
      catalog(std::move(catalog)),
      notifier(std::move(notifier)),
      breathing(std::move(breathing)),
      sampler(std::move(sampler)),
      breathSpeed(breathSpeed),
      isSeeded(isSeeded),
      ownBundleID(std::move(ownBundleID)),
      setup(std::move(setup)),
      widgets(std::move(widgets)) {
  if (!this->setup) {
    this->setup = std::make_shared<FakeSystemSetup>(
        std::dynamic_pointer_cast<blocking::FakeBlockingService>(this->blocking), /*accessibilityTrusted=*/true);
  }
  if (!this->widgets) this->widgets = std::make_shared<FakeWidgetPublisher>();
}

std::string AppEnvironment::mainBundleID() {
  auto identifier = InfoDictionary::main().string("CFBundleIdentifier");
  if (identifier && !identifier->empty()) return *identifier;
  return std::string(identity::appBundleID);
}

std::set<domain::AppID> AppEnvironment::alwaysOpen() const { return appcore::alwaysOpen(ownBundleID); }

}  // namespace vossa::appcore
