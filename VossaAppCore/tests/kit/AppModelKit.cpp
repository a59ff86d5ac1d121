/*
 * Builds what an AppModel under test runs on: an environment over the kit's services, a calendar
 * source for a named zone, and the environment of a seed.
 */
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <VossaAppCore/SeededEnvironment.h>

#include <Platform/Screens.h>

namespace vossa::appcore::modeltest {

AppEnvironment AppModelKit::environment() const {
  // The store, clocks, keyring and the kit's other members are shared, so a second model from the
  // same kit sees what the first one saved; the catalogue, calendar source and breathing factory
  // are new on each call.
  return AppEnvironment{.clocks = clocks,
                        .calendarSource = fixedCalendar(zone.c_str()),
                        .store = store,
                        .secure = secure,
                        .blocking = blocking,
                        .catalog = std::make_shared<FakeAppCatalog>(std::vector<InstalledApp>{}),
                        .notifier = notifier,
                        .breathing = std::make_shared<SilentBreathingFactory>(1.0),
                        .audioRoute = audioRoute,
                        .ownBundleID = "app.vossa.Vossa",
                        .setup = scripted};
}

std::shared_ptr<FixedCalendarSource> fixedCalendar(const char* zone) {
  return std::make_shared<FixedCalendarSource>(testsupport::zonedCalendar(zone), Locale("en_GB"));
}

AppEnvironment seededEnvironment(Seed seed) {
  return AppEnvironment::seeded(seed, std::nullopt, 1.0,
                                SeededPorts{.screens = std::make_shared<platform::FakeScreens>()});
}

}  // namespace vossa::appcore::modeltest
