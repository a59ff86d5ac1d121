// The delegate's start-up in the test process, on the live environment of temporary folders or a
// seeded one: its steps in order and once, what a seeded run leaves out, the relaunch flag, the
// first run against a later launch, breathe links once a model exists, a wake from sleep, and
// settings links that open the application's own pane.

#include "AppDelegate.h"
#include "LiveFolders.h"
#include "LivePlatform.h"
#include "VeilAppearance.h"

#include <Foundation/Logger.h>
#include <Foundation/ManualExecutor.h>
#include <Platform/FakeSessionEvents.h>
#include <Platform/QtExecutor.h>
#include <Platform/StatusBarHost.h>
#include <SharedState/VossaLink.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/SeededEnvironment.h>
#include <VossaBlocking/FakeBlockingService.h>
#include <VossaBlocking/LiveBlockingService.h>
#include <VossaDesign/SystemSettings.h>
#include <VossaIntents/VossaFocusFilter.h>

#include <QAction>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using appcore::Router;

// The start-up's step lines, as (number, text).
std::vector<std::pair<int, std::string>> steps(const LogCapture& log) {
  std::vector<std::pair<int, std::string>> out;
  for (const auto& record : log.records()) {
    if (record.category != "StartUp" || !record.message.starts_with("Step ")) continue;
    const auto colon = record.message.find(": ");
    out.emplace_back(std::stoi(record.message.substr(5, colon - 5)), record.message.substr(colon + 2));
  }
  return out;
}

std::string stepText(const LogCapture& log, int number) {
  for (const auto& [n, text] : steps(log))
    if (n == number) return text;
  return "(none)";
}

enum class Kind { live, seeded };

// One launch: its user defaults (with the launch's arguments), its delegate and the windows its
// router was asked for.
struct Launch {
  Launch(MainExecutor& executor, const std::string& defaultsPath, std::vector<std::string> arguments)
      : defaults(defaultsPath, std::move(arguments)), delegate(executor, defaults) {
    // No window coordinator: the router's window requests stay with the recorder.
    delegate.makeWindows = nullptr;
    delegate.router.openWindow = [this](const Router::Window& window) { windows.push_back(window); };
  }
  UserDefaults defaults;
  AppDelegate delegate;
  std::vector<Router::Window> windows;
};

class StartUpTest : public ::testing::Test {
 protected:
  // A launch whose start-up makes the environment of `kind`; the live one over the test's
  // platform, made on first use.
  std::unique_ptr<Launch> launch(Kind kind, std::vector<std::string> arguments = {}) {
    auto made = std::make_unique<Launch>(executor_, folders_.home / "config/app.vossa.Vossa/defaults.json",
                                         std::move(arguments));
    made->delegate.makeEnvironment = [this, kind](const LaunchOptions& options) {
      if (kind == Kind::seeded) return appcore::AppEnvironment::seeded(appcore::Seed::running, std::nullopt, 1.0);
      if (!platform_) platform_ = std::make_unique<LivePlatform>(executor_, platformDefaults_);
      return options.makeEnvironment(*platform_);
    };
    return made;
  }

  livetest::LiveFolders folders_;
  ManualExecutor executor_;
  UserDefaults platformDefaults_{folders_.home / "config/platform-defaults.json", {}};
  std::unique_ptr<LivePlatform> platform_;
};

TEST_F(StartUpTest, RunsItsStepsInOrderOnceAndLeavesOutWhatASeededRunMustNotDo) {
  const auto before = design::SystemSettings::current();
  auto settings = before;
  settings.reduceTransparency = true;  // so the fake veils' fill and blur visibly change
  design::SystemSettings::setCurrent(settings);
  for (Kind kind : {Kind::live, Kind::seeded}) {
    const bool seeded = kind == Kind::seeded;
    SCOPED_TRACE(seeded ? "seeded" : "live");
    LogCapture log;
    auto run = launch(kind);
    run->delegate.launchingFinished({});
    run->delegate.launchingFinished({});
    run->delegate.runStartUp();

    std::vector<int> numbers;
    for (const auto& [n, text] : steps(log)) numbers.push_back(n);
    std::vector<int> expected;
    for (int n = 1; n <= 22; ++n) expected.push_back(n);
    EXPECT_EQ(numbers, expected);

    const auto& model = run->delegate.model;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->env().isSeeded, seeded);
    EXPECT_TRUE(model->onRefresh);
    // The veils show the pause and resting views, live and seeded alike.
    EXPECT_TRUE(model->pauseContent);
    EXPECT_TRUE(model->restingContentFactory);
    EXPECT_EQ(stepText(log, 5), "model, with the veils' pause and resting views");
    // Only the live blocking service gets the tab-page controller, which installs its handlers.
    EXPECT_EQ(stepText(log, 6), seeded ? "tab pages skipped (no live blocking service)" : "tab pages");
    EXPECT_EQ(run->delegate.tabPages != nullptr, !seeded);
    if (auto* live = dynamic_cast<blocking::LiveBlockingService*>(model->env().blocking.get())) {
      EXPECT_TRUE(live->tabPageHTML && live->onTabPageEvent && live->tabPageResource);
    }
    EXPECT_EQ(run->delegate.updatesEnabled(), !seeded);
    EXPECT_EQ(stepText(log, 17), seeded ? "keep-alive check skipped (seeded)" : "keep-alive check");
    EXPECT_EQ(stepText(log, 4), seeded ? "fake veils" : "fake veils skipped (live blocking)");
    // The main menu is built, and its Quit item already follows the model.
    EXPECT_EQ(stepText(log, 11), "main menu");
    ASSERT_NE(run->delegate.mainMenu, nullptr);
    ASSERT_NE(run->delegate.mainMenu->quitItem(), nullptr);
    EXPECT_EQ(run->delegate.mainMenu->quitItem()->isEnabled(), !model->quitRefusalText());
    auto fake = std::dynamic_pointer_cast<blocking::FakeBlockingService>(model->env().blocking);
    EXPECT_EQ(fake != nullptr, seeded);
    if (fake) {
      EXPECT_EQ(fake->fill, VeilAppearance::fill());
      EXPECT_FALSE(fake->blurred);
    }
  }
  design::SystemSettings::setCurrent(before);
}

TEST_F(StartUpTest, TheRelaunchFlagReachesTheKeepAliveCheckAndTheModelsStart) {
  const struct {
    std::vector<std::string> arguments;
    bool relaunched;
  } cases[] = {{{"-vossaRelaunchedAfterQuit", "YES"}, true}, {{}, false}, {{"-vossaRelaunchedAfterQuit", "NO"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    LogCapture log;
    auto run = launch(Kind::live, c.arguments);
    run->delegate.launchingFinished({});
    EXPECT_EQ(run->delegate.launchOptions()->relaunchedAfterQuit, c.relaunched);
    EXPECT_EQ(stepText(log, 17), c.relaunched ? "keep-alive check, relaunched by the agent" : "keep-alive check");
    EXPECT_EQ(stepText(log, 18), c.relaunched ? "model start, relaunched after quit" : "model start");
    EXPECT_EQ(run->delegate.model->relaunchedAfterQuit.get(), c.relaunched);
  }
}

TEST_F(StartUpTest, AFirstLaunchAsksForTheFirstRunWindowAndALaterOneRunsTheMoveCheck) {
  int moveChecks = 0;
  {
    auto first = launch(Kind::live);
    first->delegate.moveToApplicationsIfNeeded = [&] { ++moveChecks; };
    first->delegate.launchingFinished({});
    EXPECT_EQ(first->windows, std::vector<Router::Window>{Router::Window::firstRun()});
    EXPECT_EQ(moveChecks, 0) << "no move is offered before the first run is completed";
    // The first run completes; the settings record keeps it in the store.
    first->delegate.model->update([](appcore::MacSettings& s) { s.firstRunCompleted = true; });
  }
  auto later = launch(Kind::live);
  later->delegate.moveToApplicationsIfNeeded = [&] { ++moveChecks; };
  later->delegate.launchingFinished({});
  EXPECT_TRUE(later->windows.empty());
  EXPECT_EQ(moveChecks, 1);
}

TEST_F(StartUpTest, ABreatheLinkTakesItsOwnValuesAndTheSettingsForWhatItLacks) {
  using domain::BreathLength;
  using domain::BreathStyle;
  using domain::SessionKey;
  auto run = launch(Kind::seeded);
  run->delegate.open(shared::VossaLink("vossa://breathe?style=reset&minutes=5"));
  EXPECT_EQ(run->windows, std::vector<Router::Window>{Router::Window::breathe(std::nullopt)}) << "no model yet: no session";
  run->delegate.launchingFinished({});
  run->delegate.model->update([](appcore::MacSettings& s) {
    s.style = BreathStyle::ground;
    s.length = BreathLength::three;
  });
  run->windows.clear();
  run->delegate.open(shared::VossaLink("vossa://breathe?style=reset&minutes=5"));
  run->delegate.open(shared::VossaLink("vossa://breathe?minutes=4"));
  // Before the intent services exist, a link takes the settings' session whatever it says.
  run->delegate.breatheSession = nullptr;
  run->delegate.open(shared::VossaLink("vossa://breathe?style=reset&minutes=5"));
  EXPECT_EQ(run->windows, (std::vector<Router::Window>{
                              Router::Window::breathe(SessionKey{BreathStyle::reset, BreathLength::five}),
                              Router::Window::breathe(SessionKey{BreathStyle::ground, BreathLength::three}),
                              Router::Window::breathe(SessionKey{BreathStyle::ground, BreathLength::three})}));
}

TEST_F(StartUpTest, SettingsThatOpenInTheApplicationGoToItsOwnPane) {
  testsupport::ScopedEnv desktop("XDG_CURRENT_DESKTOP", "");  // no desktop panel to run
  auto run = launch(Kind::live);
  run->delegate.launchingFinished({});
  platform_->showOwnSettingsPane = [&](const std::string& pane) { run->delegate.showSettingsPane(pane); };
  run->windows.clear();
  const auto& env = run->delegate.model->env();
  env.setup->open(appcore::SystemSettingsPane::accessibility);
  env.setup->open(appcore::SystemSettingsPane::notifications);
  platform_->services()->openSettings();  // the login items
  run->delegate.showSettingsPane("no such pane");
  EXPECT_EQ(run->windows, (std::vector<Router::Window>{Router::Window::settings(Router::SettingsPane::blocking),
                                                       Router::Window::settings(Router::SettingsPane::notifications),
                                                       Router::Window::settings(Router::SettingsPane::general),
                                                       Router::Window::settings()}));
}

// The Focus filter's stand-in file is read once the start-up has registered the intent services:
// a Focus with the filter that is on takes effect, a missing file clears the stored filter, and a
// seeded run never reads it.
TEST_F(StartUpTest, TheFocusFilterThatIsOnTakesEffectAtLaunchAndNoFileClearsIt) {
  const domain::AppList quiet(UUID(), "Quiet", domain::Look{}, std::nullopt, {}, {}, {"video.example"}, Date(0));
  {
    auto first = launch(Kind::live);
    first->delegate.launchingFinished({});
    first->delegate.model->save(quiet);
  }
  ASSERT_FALSE(FocusFilterFile::write({{UUID(), quiet.id}, FocusModeOption::firm}));
  {
    auto on = launch(Kind::live);
    on->delegate.launchingFinished({});
    executor_.runUntilIdle();
    const auto& filter = on->delegate.model->focusFilter.get();
    ASSERT_TRUE(filter.has_value());
    EXPECT_EQ(filter->listIDs, std::vector<UUID>{quiet.id});
    EXPECT_EQ(filter->mode, domain::Mode::firm);
  }
  {
    auto seeded = launch(Kind::seeded);
    seeded->delegate.launchingFinished({});
    executor_.runUntilIdle();
    EXPECT_FALSE(seeded->delegate.model->focusFilter->has_value()) << "a seeded run does not read the file";
  }
  ASSERT_FALSE(FocusFilterFile::remove());
  auto off = launch(Kind::live);
  off->delegate.launchingFinished({});
  ASSERT_TRUE(off->delegate.model->focusFilter->has_value()) << "loaded from the store before the file is read";
  executor_.runUntilIdle();
  EXPECT_FALSE(off->delegate.model->focusFilter->has_value());
}

// On Qt's executor: a timer that fell due while Qt's own timers slept runs as soon as the wake is
// reported, before the event loop turns, and the model makes one pass.
TEST(StartUpWake, AWakeRunsTheOverdueTimersAtOnceAndOneModelPass) {
  livetest::LiveFolders folders;
  platform::QtExecutor executor;
  UserDefaults defaults(folders.home / "config/defaults.json", {});
  AppDelegate delegate(executor, defaults);
  delegate.fireDueTimers = [&executor] { executor.fireDueTimers(); };
  delegate.makeEnvironment = [](const LaunchOptions&) {
    return appcore::AppEnvironment::seeded(appcore::Seed::running, std::nullopt, 1.0);
  };
  delegate.launchingFinished({});
  platform::FakeSessionEvents session;
  auto wake = session.didWake.connect([&delegate] { delegate.didWake(); });

  bool fired = false;
  TimerHandle overdue = executor.oneShot(0.05, 0, [&] { fired = true; });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the event loop does not run
  int passes = 0;
  auto counting = delegate.model->changed.connect([&] { ++passes; });
  session.wake();
  EXPECT_TRUE(fired);
  EXPECT_EQ(passes, 1);
}

TEST_F(StartUpTest, TheStatusItemIsMadeAtStepTenAndFollowsEveryPassOfTheModel) {
  LogCapture log;
  platform::FakeStatusBarHost tray;
  auto run = launch(Kind::seeded);
  run->delegate.desktop.statusBar = &tray;
  run->delegate.launchingFinished({});
  EXPECT_EQ(stepText(log, 10), "status item");
  ASSERT_NE(tray.item(), nullptr);
  EXPECT_EQ(tray.item()->label, "Vossa, a Block is running");

  // A settings change runs a pass; the item follows it, and the router closes its popover.
  run->delegate.model->update([](appcore::MacSettings& settings) { settings.showInMenuBar = false; });
  executor_.runUntilIdle();
  EXPECT_EQ(tray.item(), nullptr);
  run->delegate.model->update([](appcore::MacSettings& settings) { settings.showInMenuBar = true; });
  executor_.runUntilIdle();
  ASSERT_NE(tray.item(), nullptr);
  tray.item()->click();
  ASSERT_TRUE(run->delegate.statusItem->isPopoverShown());
  run->delegate.router.show(Router::Window::main());
  EXPECT_FALSE(run->delegate.statusItem->isPopoverShown());

  // Without a status bar the step is left out.
  LogCapture later;
  auto bare = launch(Kind::seeded);
  bare->delegate.launchingFinished({});
  EXPECT_EQ(stepText(later, 10), "status item skipped (no status bar)");
  EXPECT_EQ(bare->delegate.statusItem, nullptr);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
