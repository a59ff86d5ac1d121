/*
 * Assembles a complete AppEnvironment from a seed, built mainly of fakes and in-memory parts. The
 * calendar and the chosen moment come first, because the pinned clock and the SeedBuilder both
 * depend on them. The builder then supplies the store, the sample windows and the blocking health.
 * One fake blocking service is shared by the environment, the fake system setup and the veil-look
 * callback, so a change made through one is seen by the others.
 */
#include <VossaAppCore/SeededEnvironment.h>

#include <VossaAppCore/FakeAppCatalog.h>
#include <VossaAppCore/FakeNotifier.h>
#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaAppCore/SeedBuilder.h>
#include <VossaAppCore/SilentBreathingFactory.h>

#include <VossaBlocking/RecordingVeilPanel.h>
#include <VossaData/MemorySecureStore.h>

namespace vossa::appcore {
AppEnvironment AppEnvironment::seeded(Seed seed, std::optional<Date> now, double breathSpeed) {
  return seeded(seed, now, breathSpeed, SeededPorts{});
}

AppEnvironment AppEnvironment::seeded(Seed seed, std::optional<Date> now, double breathSpeed,
                                      const SeededPorts& ports) {
  const Calendar calendar = Seeds::calendar();
  // A caller's moment wins over the seed's default; the clock and the builder must get the same
  // one, or the sample data would not fit the time shown.
  const Date moment = now.value_or(Seeds::defaultNow(calendar));
  auto clocks = std::make_shared<PinnedClocks>(moment, 1.0);
  const SeedBuilder builder{seed, moment, calendar};

  std::shared_ptr<platform::Screens> screens =
      ports.screens ? ports.screens : std::make_shared<platform::FakeScreens>();
  std::optional<platform::Screen> primary;
  // The list may be empty; primary then stays unset and the sample windows are built without a
  // screen.
  if (auto list = screens->screens(); !list.empty()) primary = list.front();

  // Read once and used twice, so that the blocking service and the setup start from the same
  // state.
  const blocking::BlockingHealth health = builder.health();
  auto blockingService = std::make_shared<blocking::FakeBlockingService>(
      health, builder.sampleWindows(primary),
      blocking::FakeBlockingService::Ports{
          ports.panels ? ports.panels : std::make_shared<blocking::RecordingVeilPanelFactory>(),
          ports.standIns ? ports.standIns : std::make_shared<blocking::RecordingStandInWindows>(), screens,
          [clocks] { return clocks->now(); }});

  auto setup = std::make_shared<FakeSystemSetup>(blockingService, health.accessibility);
  setup->setKeepAliveAgentState(health.keepAliveRegistered ? blocking::LoginItemState::enabled
                                                           : blocking::LoginItemState::notRegistered);

  return AppEnvironment{.clocks = clocks,
                        .calendarSource = std::make_shared<FixedCalendarSource>(calendar, Seeds::locale()),
                        .store = builder.store(),
                        .secure = std::make_shared<data::MemorySecureStore>(),
                        .blocking = blockingService,
                        .catalog = std::make_shared<FakeAppCatalog>(FakeAppCatalog::standard()),
                        .notifier = std::make_shared<FakeNotifier>(
                            seed == Seed::fresh ? NotificationPermission::notAsked : NotificationPermission::allowed),
                        .breathing = std::make_shared<SilentBreathingFactory>(breathSpeed),
                        .breathSpeed = breathSpeed,
                        .isSeeded = true,
                        .ownBundleID = AppEnvironment::mainBundleID(),
                        .setup = setup,
                        .widgets = std::make_shared<FakeWidgetPublisher>(),
                        .usePretendVeilLook = [weak = std::weak_ptr<blocking::FakeBlockingService>(blockingService)](
                                                  RGBA fill, bool blurred) {
                          // The callback holds the service weakly: it does not prolong its life,
                          // and does nothing once the service is gone.
                          if (auto service = weak.lock()) {
                            service->fill = fill;
                            service->blurred = blurred;
                          }
                        }};
}

}  // namespace vossa::appcore
