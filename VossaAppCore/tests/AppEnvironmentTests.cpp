/*
 * Checks what an AppEnvironment holds when setup and widgets are left out and when they are given.
 * environment() fills the other services with in-memory or fake ones and leaves those two fields
 * to their defaults unless a test passes them. The tests then look at the concrete types behind
 * the pointers, at who keeps the blocking service alive, and at what a copy shares.
 */
#include <VossaAppCore/AppEnvironment.h>

#include <VossaAppCore/FakeAppCatalog.h>
#include <VossaAppCore/FakeNotifier.h>
#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaAppCore/SilentBreathingFactory.h>
#include <VossaBlocking/FakeBlockingService.h>
#include <VossaBlocking/RecordingVeilPanel.h>
#include <VossaData/InMemoryStore.h>
#include <VossaData/MemorySecureStore.h>

#include <Platform/Screens.h>
#include <support/Calendars.h>

#include <gtest/gtest.h>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using blocking::BlockingService;
using blocking::FakeBlockingService;

// A blocking service that is not the pretend one, as the live run has.
class OtherBlockingService final : public BlockingService {
 public:
  // The overrides do nothing, because what matters here is that the type is not
  // FakeBlockingService.
  void start() override {}
  void stop() override {}
  void refresh() override {}
  void finish(const blocking::Reach&, const blocking::PauseOutcome&) override {}
  void recheckHealth() override {}
};

// Has no applications, unknown health and a clock that stands at Date(0), so nothing in it depends
// on the machine or the time of the run.
std::shared_ptr<FakeBlockingService> fakeBlocking() {
  return std::make_shared<FakeBlockingService>(
      blocking::BlockingHealth::unknown(), std::vector<FakeBlockingService::FakeApp>{},
      FakeBlockingService::Ports{std::make_shared<blocking::RecordingVeilPanelFactory>(),
                                 std::make_shared<blocking::RecordingStandInWindows>(),
                                 std::make_shared<platform::FakeScreens>(), [] { return Date(0); }});
}

// Null for setup or widgets means "not given", so passing null cannot be used to test an
// environment that holds none.
AppEnvironment environment(std::shared_ptr<BlockingService> blocking, std::shared_ptr<SystemSetup> setup = nullptr,
                           std::shared_ptr<WidgetPublishing> widgets = nullptr) {
  AppEnvironment env{.clocks = std::make_shared<PinnedClocks>(Date(0), 1.0),
                     .calendarSource = std::make_shared<FixedCalendarSource>(
                         testsupport::zonedCalendar("Europe/Berlin"), Locale("de_DE")),
                     .store = std::make_shared<data::InMemoryStore>(),
                     .secure = std::make_shared<data::MemorySecureStore>(),
                     .blocking = std::move(blocking),
                     .catalog = std::make_shared<FakeAppCatalog>(std::vector<InstalledApp>{}),
                     .notifier = std::make_shared<FakeNotifier>(NotificationPermission::allowed),
                     .breathing = std::make_shared<SilentBreathingFactory>(4.0),
                     .breathSpeed = 4.0,
                     .isSeeded = true,
                     .ownBundleID = "app.vossa.Vossa"};
  // Assigned only when present, since writing a null pointer would wipe out the default the first
  // two tests look for.
  if (setup) env.setup = std::move(setup);
  if (widgets) env.widgets = std::move(widgets);
  return env;
}

TEST(AppEnvironment, WithoutSetupAndWidgetsGetsATrustingFakeSetupAndAnEmptyPublisher) {
  auto blocking = fakeBlocking();
  AppEnvironment env = environment(blocking);

  // The cast gives null for another type, so the assertion also proves which class the default is.
  auto setup = std::dynamic_pointer_cast<FakeSystemSetup>(env.setup);
  ASSERT_NE(setup, nullptr);
  EXPECT_TRUE(setup->isAccessibilityTrusted());
  EXPECT_EQ(setup->blocking.lock(), blocking) << "tied to the pretend blocking service";
  auto widgets = std::dynamic_pointer_cast<FakeWidgetPublisher>(env.widgets);
  ASSERT_NE(widgets, nullptr);
  EXPECT_TRUE(widgets->published.empty());

  // Weakly: the setup does not keep the service alive.
  env.blocking.reset();
  // The test and the environment each own the service, so both must let go before the weak pointer
  // can expire.
  blocking.reset();
  EXPECT_TRUE(setup->blocking.expired());
}

TEST(AppEnvironment, AFakeSetupOverAnotherBlockingServiceIsTiedToNone) {
  AppEnvironment env = environment(std::make_shared<OtherBlockingService>());
  auto setup = std::dynamic_pointer_cast<FakeSystemSetup>(env.setup);
  ASSERT_NE(setup, nullptr);
  // A weak pointer that was not tied to anything reports expired too, so this holds although the
  // blocking service itself is alive.
  EXPECT_TRUE(setup->blocking.expired());
}

TEST(AppEnvironment, GivenServicesAreKeptAndCopiesShareThem) {
  // Untrusted and tied to no service, unlike the default setup, so the given object differs in
  // state as well as in address.
  auto setup = std::make_shared<FakeSystemSetup>(std::weak_ptr<FakeBlockingService>(), false);
  auto widgets = std::make_shared<FakeWidgetPublisher>();
  AppEnvironment env = environment(fakeBlocking(), setup, widgets);
  EXPECT_EQ(env.setup, setup);
  EXPECT_EQ(env.widgets, widgets);

  // Copying the environment copies its shared pointers; the comparisons below are of addresses and
  // show that no service is duplicated.
  AppEnvironment copy = env;
  EXPECT_EQ(copy.store, env.store);
  EXPECT_EQ(copy.blocking, env.blocking);
  EXPECT_EQ(copy.calendar().timeZone().identifier(), "Europe/Berlin");
  // The application's own identifier, set as ownBundleID in environment(), must be among those
  // kept open.
  EXPECT_TRUE(copy.alwaysOpen().contains(domain::AppID("app.vossa.Vossa")));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
