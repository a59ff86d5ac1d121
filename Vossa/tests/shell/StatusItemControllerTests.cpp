// The status item on a fake tray and virtual time, over the seeds' models: what it shows and says,
// its countdown and its breathing, the reasons to stand still, its clicks, menu and popover.

#include "PresenceController.h"
#include "StatusItemController.h"

#include <VossaAppCore/Seed.h>
#include <VossaAppCore/SeededEnvironment.h>
#include <VossaDesign/SystemSettings.h>

#include <Foundation/ManualExecutor.h>
#include <Platform/FakeWorkspace.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using appcore::AppModelTestAccess;
using appcore::Router;
using appcore::Seed;
using design::MenuBarOrbState;
using Kind = StatusItemController::Shown::Kind;

// Fixture for the status item. launch() builds a seeded model on the executor's virtual time and
// puts a controller on top of it; a test then acts through the fake tray, workspace and power
// state and reads the result from the controller or the tray item. The two counters add up over
// the whole test: a second launch() does not clear them.
class StatusItemTest : public ::testing::Test {
 public:
  // The system settings are shared by the whole process, so a test's reduce-motion change would
  // reach later tests if it were not undone. The controller goes first, so it does not see the
  // settings being put back.
  ~StatusItemTest() override {
    controller.reset();
    design::SystemSettings::setCurrent(savedSettings);
  }

  // The seed's model, started, on virtual time (its clocks follow the executor), with the
  // controller made and refreshed once.
  void launch(Seed seed) {
    // Tests that loop over seeds launch more than once. The old controller was built on the old
    // model, so it has to go before that model is replaced below.
    controller.reset();
    auto env = appcore::AppEnvironment::seeded(seed, std::nullopt, 1.0);
    // The model's clock starts at the seed's moment and takes its progress from the executor, so
    // exec.advance() moves timers and model time together.
    clocks = std::make_shared<appcore::PinnedClocks>(env.clocks->now(), 1.0, [this] { return exec.now(); });
    env.clocks = clocks;
    model = std::make_shared<appcore::AppModel>(std::move(env), exec);
    model->start(false);
    // Work queued by the start is finished before the controller first looks at the model.
    exec.runUntilIdle();
    router.openWindow = [this](const Router::Window& window) { opened.push_back(window); };
    // No virtual time passes between this line and the controller's creation, so this is also the
    // moment from which its breath is counted.
    launchedAt = clocks->now();
    controller = std::make_unique<StatusItemController>(
        *model, router, exec, host, &workspace, &power,
        [this](appcore::AppModel& m, Router& r) {
          ++contentsMade;
          return StatusItemController::placeholderContent()(m, r);
        },
        [this](const MenuBarOrbState& state) {
          // The key is the exact double the controller passes in. expectFramesDrawnOnce() looks it
          // up as i / 23.0, so a value worked out in another way could miss its entry.
          if (state.kind() == MenuBarOrbState::Kind::active) ++activeRenders[state.value()];
          return design::MenuBarOrbGlyph::image(state);
        });
    controller->refresh();
  }

  // Works on a copy and assigns it back as a whole, then refreshes, so a test can check the item
  // right after the call.
  template <class Change>
  void changeSettings(Change change) {
    auto settings = *model->settings;
    change(settings);
    AppModelTestAccess::assign(model->settings, settings);
    controller->refresh();
  }

  // Unlike changeSettings(), this does not refresh: the controller has to notice the changed
  // system setting by itself.
  void setReduceMotion(bool on) {
    auto settings = design::SystemSettings::current();
    settings.reduceMotion = on;
    design::SystemSettings::setCurrent(settings);
  }

  // Throws when there is no item, so the test fails with a message instead of following a null
  // pointer. Ask again after the item was hidden and shown, since the host then holds a new one.
  platform::FakeStatusBarHost::Item& item() {
    auto* current = host.item();
    if (!current) throw std::runtime_error("no status item");
    return *current;
  }
  Kind shownKind() const { return controller->currentShown().kind; }

  // Members are destroyed in reverse order: the executor and the fakes stand before the model and
  // the controller that use them, and so outlive both.
  ManualExecutor exec;
  platform::FakeStatusBarHost host;
  platform::FakeWorkspace workspace;
  platform::FakePowerState power;
  Router router;
  std::vector<Router::Window> opened;
  std::shared_ptr<appcore::PinnedClocks> clocks;
  std::shared_ptr<appcore::AppModel> model;
  std::unique_ptr<StatusItemController> controller;
  // How often the glyph was drawn for each breath value.
  std::map<double, int> activeRenders;
  // How often the popover's content was made.
  int contentsMade = 0;

  // Each of the 24 frames was drawn exactly once (the still full orb aside, with `stillOrbs`).
  void expectFramesDrawnOnce(int stillOrbs = 0) {
    // The size is checked before the loop, because operator[] adds an entry for each missing key
    // and would hide a wrong count. Frame 23 has the value 23 / 23.0 = 1.0, the same as the still
    // full orb, so still drawings are counted there: with stillOrbs = 4 it is expected 5 times.
    EXPECT_EQ(activeRenders.size(), 24u);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(activeRenders[i / 23.0], i == 23 ? 1 + stillOrbs : 1) << "frame " << i;
  }
  Date launchedAt;
  // Read when the fixture is built, before a test body can change the settings.
  design::SystemSettings savedSettings = design::SystemSettings::current();
};

TEST_F(StatusItemTest, TheItemExistsExactlyWhileTheSettingShowsIt) {
  launch(Seed::firm);
  ASSERT_NE(host.item(), nullptr);
  EXPECT_EQ(item().autosaveName, "VossaOrb");
  EXPECT_EQ(item().identifier, "menuBarOrb");
  EXPECT_TRUE(controller->isAnimating());

  changeSettings([](auto& s) { s.showInMenuBar = false; });
  EXPECT_EQ(host.item(), nullptr);
  EXPECT_FALSE(controller->isAnimating());
  EXPECT_FALSE(controller->isCountingDown());
  // Nearly three breaths of 11 s: a frame timer left running would have fired many times.
  exec.advance(30);
  EXPECT_FALSE(controller->isAnimating());

  changeSettings([](auto& s) { s.showInMenuBar = true; });
  ASSERT_NE(host.item(), nullptr);
  // Showing the item again makes a second one rather than bringing back the first, yet under the
  // same autosave name.
  EXPECT_EQ(host.itemsMade, 2);
  EXPECT_EQ(item().autosaveName, "VossaOrb");
  EXPECT_TRUE(controller->isAnimating());
}

TEST_F(StatusItemTest, WithoutATrayThereIsNoItemAndNoTimer) {
  for (const Seed seed : {Seed::firm, Seed::unlock, Seed::focus}) {
    // Set before launch(), which already refreshes the controller once.
    host.available = false;
    launch(seed);
    EXPECT_EQ(host.item(), nullptr) << domain::rawValue(seed);
    EXPECT_FALSE(controller->isAnimating()) << domain::rawValue(seed);
    EXPECT_FALSE(controller->isCountingDown()) << domain::rawValue(seed);
    // Clicks and menus need the item: nothing opens.
    controller->togglePopover();
    controller->showMenu();
    EXPECT_FALSE(controller->isPopoverShown());
    EXPECT_EQ(controller->menu(), nullptr);
    // Not even the images are prepared without a tray, though a launch of the firm seed draws all
    // 24 of them otherwise.
    EXPECT_TRUE(activeRenders.empty());
  }
}

TEST_F(StatusItemTest, AnUnlockShowsItsCountdownAndFollowsTheLiveClock) {
  launch(Seed::unlock);
  EXPECT_EQ(shownKind(), Kind::unlock);
  EXPECT_EQ(controller->shownGlyph(), MenuBarOrbState::unlock());
  // The title counts in seconds and the label in whole minutes: 8:42 left is announced as 9 m, not
  // cut down to 8.
  EXPECT_EQ(item().title, "8:42");
  EXPECT_EQ(item().label, "Vossa, open for 9 m");
  EXPECT_TRUE(controller->isCountingDown());
  EXPECT_FALSE(controller->isAnimating());

  const int iconsSet = item().iconsSet;
  exec.advance(1.0);
  EXPECT_EQ(item().title, "8:41");
  // The same glyph is not sent to the tray again.
  EXPECT_EQ(item().iconsSet, iconsSet);
}

TEST_F(StatusItemTest, AFocusShowsItsShareAndMinutes) {
  launch(Seed::focus);
  EXPECT_EQ(shownKind(), Kind::focus);
  ASSERT_TRUE(controller->shownGlyph());
  EXPECT_EQ(controller->shownGlyph()->kind(), MenuBarOrbState::Kind::focus);
  EXPECT_NEAR(controller->shownGlyph()->value(), 0.76, 0.005);
  EXPECT_EQ(item().title, "38m");
  EXPECT_EQ(item().label, "Vossa, Focus running");
  EXPECT_TRUE(controller->isCountingDown());
}

TEST_F(StatusItemTest, AFocusThatEndedEarlyFallsThroughOnceItsEndHasPassed) {
  launch(Seed::focus);
  // The first star reads the property, the second the optional session in it. The copy is changed
  // and assigned back.
  auto session = **model->focus;
  const Date now = model->now->wall;
  // Ten seconds ahead of the model's moment, so for now the focus still shows.
  session.endedEarlyAt = now + 10;
  AppModelTestAccess::assign(model->focus, session);
  EXPECT_EQ(shownKind(), Kind::focus);
  // Past its early end, with the plan not yet made again: the next rule.
  auto later = *model->now;
  // Only the model's moment moves, to one second past the early end (11 against 10). The session
  // is still in the model, so the end time alone must rule it out.
  AppModelTestAccess::assign(model->now, later.adding(11));
  EXPECT_NE(shownKind(), Kind::focus);
}

TEST_F(StatusItemTest, AFocusShorterThanASecondUsesOneSecondAsTheDenominator) {
  launch(Seed::focus);
  auto session = **model->focus;
  // Ended early half a second after it began; the model's moment and the clock a quarter second
  // before that end.
  session.endedEarlyAt = session.startedAt + 0.5;
  AppModelTestAccess::assign(model->focus, session);
  // Shifts the model's moment by the difference between the target and its wall time, which lands
  // exactly on a quarter second after the start. The clock gets the same treatment below, so that
  // both agree when the controller refreshes.
  AppModelTestAccess::assign(model->now, model->now->adding(session.startedAt + 0.25 - model->now->wall));
  clocks->moveWallClock(session.startedAt + 0.25 - clocks->now());
  controller->refresh();
  ASSERT_EQ(shownKind(), Kind::focus);
  // A quarter second over the real length of half a second would give 0.5; over the least
  // denominator of one second it gives 0.25.
  EXPECT_NEAR(controller->shownGlyph()->value(), 0.25, 1e-9);
}

TEST_F(StatusItemTest, LoginItemAndBrowserProblemsShowTheFixGlyphUnlessAnUnlockOrFocusShows) {
  using State = blocking::BrowserCoverage::State;
  // Without a browser state, a case leaves each browser covered, so that only its login item can
  // cause the fix glyph.
  struct Case {
    const char* name;
    blocking::LoginItemState login;
    std::optional<State> browser;
    bool keepAlive;
    bool fix;
  };
  const Case cases[] = {
      {"all well", blocking::LoginItemState::enabled, State::covered, true, false},
      {"login item waits for approval", blocking::LoginItemState::requiresApproval, std::nullopt, true, true},
      {"login item not registered", blocking::LoginItemState::notRegistered, std::nullopt, true, true},
      {"browser denied", blocking::LoginItemState::enabled, State::denied, true, true},
      {"browser needs permission", blocking::LoginItemState::enabled, State::needsPermission, true, true},
      {"browser not covered yet", blocking::LoginItemState::enabled, State::notCoveredYet, true, false},
      {"no keep-alive agent", blocking::LoginItemState::enabled, State::covered, false, false},
  };
  launch(Seed::running);
  // The starting health must have no problem of its own, or the cases that expect none would fail
  // for another reason. It also needs a browser to carry the case's state.
  const auto base = *model->health;
  ASSERT_TRUE(base.accessibility);
  ASSERT_FALSE(base.failure);
  ASSERT_FALSE(base.browsers.empty());
  for (const auto& c : cases) {
    auto health = base;
    health.loginItem = c.login;
    health.keepAliveRegistered = c.keepAlive;
    // Clears the seed's browser states first, so the front browser is the only one that can
    // differ.
    for (auto& browser : health.browsers) browser.state = State::covered;
    if (c.browser && !health.browsers.empty()) health.browsers.front().state = *c.browser;
    AppModelTestAccess::assign(model->health, health);
    controller->refresh();
    EXPECT_EQ(controller->needsFixing(), c.fix) << c.name;
    EXPECT_EQ(shownKind(), c.fix ? Kind::fix : Kind::active) << c.name;
    EXPECT_EQ(item().label, c.fix ? "Vossa, something needs fixing" : "Vossa, a Block is running") << c.name;
    if (c.fix) {
      EXPECT_EQ(controller->shownGlyph(), MenuBarOrbState::fix()) << c.name;
      EXPECT_FALSE(controller->isAnimating()) << c.name;
    }
  }

  // An unlock or a focus shows before a problem.
  for (const Seed seed : {Seed::unlock, Seed::focus}) {
    launch(seed);
    auto health = *model->health;
    health.loginItem = blocking::LoginItemState::requiresApproval;
    AppModelTestAccess::assign(model->health, health);
    controller->refresh();
    // The problem is still reported; only the choice of what to show puts the unlock or focus
    // first.
    EXPECT_TRUE(controller->needsFixing());
    EXPECT_EQ(shownKind(), seed == Seed::unlock ? Kind::unlock : Kind::focus);
  }
}

TEST_F(StatusItemTest, ABlockBreathesOneTimerPerFrameChangeWithTheFramesMadeOnce) {
  launch(Seed::firm);
  ASSERT_EQ(shownKind(), Kind::active);
  EXPECT_EQ(item().label, "Vossa, a Block is running");
  EXPECT_EQ(item().title, "");
  // The launch alone has drawn all 24 images, before any virtual time has passed.
  expectFramesDrawnOnce();
  const int iconsBefore = item().iconsSet;

  // Every firing of the frame timer changes the frame: 46 changes per 11 s breath.
  int frameChanges = 0;
  // 11,000 steps of 0.01 s make 110 s, ten breaths. The steps are short enough that two changes
  // within one step count as an error: the icon count would then be one ahead of frameChanges.
  for (int tick = 0; tick < 110 * 100; ++tick) {
    exec.advance(0.01);
    if (item().iconsSet != iconsBefore + frameChanges) {
      ++frameChanges;
      ASSERT_EQ(item().iconsSet, iconsBefore + frameChanges) << "two images in one hundredth";
    }
  }
  // 23 changes up and 23 down make 46 per breath, and ten breaths make 460.
  EXPECT_EQ(frameChanges, 460);
  // Still one drawing per frame after 460 changes: the breath reuses the images made at launch.
  expectFramesDrawnOnce();
}

TEST_F(StatusItemTest, EveryReasonToStandStillShowsTheFullOrbAndTheBreathResumesInPhase) {
  struct Reason {
    const char* name;
    std::function<void(StatusItemTest&, bool)> set;
  };
  // Each entry switches one reason on or off through its own source and calls no refresh, so the
  // controller must react to the setting, the power state or the signal by itself.
  const Reason reasons[] = {
      {"reduce motion", [](StatusItemTest& t, bool on) { t.setReduceMotion(on); }},
      {"low power", [](StatusItemTest& t, bool on) { t.power.setLowPower(on); }},
      {"displays asleep",
       [](StatusItemTest& t, bool on) { on ? t.workspace.screensDidSleep.emit() : t.workspace.screensDidWake.emit(); }},
      {"session away",
       [](StatusItemTest& t, bool on) {
         on ? t.workspace.sessionDidResignActive.emit() : t.workspace.sessionDidBecomeActive.emit();
       }},
  };
  // Starts from a known value, since the machine's own setting could keep the orb still from the
  // beginning.
  setReduceMotion(false);
  launch(Seed::firm);
  for (const auto& reason : reasons) {
    ASSERT_TRUE(controller->isAnimating()) << reason.name;
    reason.set(*this, true);
    EXPECT_FALSE(controller->isAnimating()) << reason.name;
    EXPECT_EQ(controller->shownGlyph(), MenuBarOrbState::active(1.0)) << reason.name;
    EXPECT_EQ(item().title, "") << reason.name;
    const int icons = item().iconsSet;
    exec.advance(20);
    EXPECT_FALSE(controller->isAnimating()) << reason.name;
    EXPECT_EQ(item().iconsSet, icons) << reason.name;

    // Resumed a third into a breath: the frame of the phase since the controller was made, not
    // the first frame.
    const double phase = std::fmod(clocks->now() - launchedAt, 11.0);
    // Moves on to 3.3 s into a breath, this one or the next. In the first round 20 s have passed,
    // so the phase is 9 and 14.3 - 9 = 5.3 leads to 25.3, which is 3.3 past 22. In the second,
    // 45.3 gives a phase of 1.3, and 2 s more are enough.
    exec.advance(phase <= 3.3 ? 3.3 - phase : 14.3 - phase);
    reason.set(*this, false);
    EXPECT_TRUE(controller->isAnimating()) << reason.name;
    const int frame = PresenceController::orbFrame(clocks->now() - launchedAt, 11.0);
    // Guards the next check: if the expected frame were 0, a breath that started over would pass
    // as well.
    EXPECT_GT(frame, 0) << reason.name;
    EXPECT_EQ(controller->shownGlyph(), MenuBarOrbState::active(frame / 23.0)) << reason.name;
  }
  // Each of the four reasons draws the still full orb once; the other frames come from the images
  // made at launch.
  expectFramesDrawnOnce(4);
}

TEST_F(StatusItemTest, ARightClickOrAControlClickOpensTheMenuWithTheSharedQuitRule) {
  launch(Seed::firm);
  item().click({true, false});
  ASSERT_NE(controller->menu(), nullptr);
  ASSERT_EQ(item().shownMenus.size(), 1u);
  std::vector<std::string> titles;
  for (QAction* action : controller->menu()->actions())
    titles.push_back(action->isSeparator() ? "-" : action->text().toStdString());
  EXPECT_EQ(titles, (std::vector<std::string>{"Breathe Now", "Focus Now…", "-", "Open Vossa", "Settings…", "-",
                                              "Quit Vossa\tCtrl+Q"}));
  QAction* quit = controller->menu()->actions().back();
  // The menu takes its rule from the model: the same text that refuses to quit disables the last
  // entry and becomes its tooltip.
  const auto refusal = model->quitRefusalText();
  ASSERT_TRUE(refusal);
  EXPECT_FALSE(quit->isEnabled());
  EXPECT_EQ(quit->toolTip().toStdString(), *refusal);
  EXPECT_FALSE(controller->isPopoverShown());

  item().click({false, true});
  EXPECT_EQ(item().shownMenus.size(), 2u);
  EXPECT_FALSE(controller->isPopoverShown());
}

TEST_F(StatusItemTest, TheMenuActionsGoToTheRouter) {
  launch(Seed::running);
  item().click({true, false});
  const auto actions = controller->menu()->actions();
  // Triggers the entries in menu order, leaving out the separators and Quit, which is only checked
  // for being enabled.
  for (QAction* action : actions)
    if (!action->isSeparator() && action != actions.back()) action->trigger();
  // Focus Now… and Open Vossa both ask for the main window, hence the two in a row; what sets the
  // focus entry apart is the sheet checked below.
  EXPECT_EQ(opened, (std::vector<Router::Window>{Router::Window::breathe(model->settings->session()),
                                                 Router::Window::main(), Router::Window::main(),
                                                 Router::Window::settings()}));
  EXPECT_EQ(*router.sheet, Router::Sheet::focus());
  EXPECT_EQ(*router.section, Router::Section::today);
  EXPECT_TRUE(actions.back()->isEnabled());  // nothing refuses to quit here
}

// The popover's content is made once, at its first opening, not with the item at start-up.
TEST_F(StatusItemTest, AClickTogglesThePopoverUnderTheItemAndTheRouterClosesIt) {
  launch(Seed::running);
  EXPECT_EQ(contentsMade, 0);
  // Connects the router back to the controller, as openVossa() closes the popover by way of the
  // router.
  router.closePopover = [this] { controller->closePopover(); };
  item().click();
  ASSERT_TRUE(controller->isPopoverShown());
  EXPECT_EQ(contentsMade, 1);
  EXPECT_NE(controller->popover().findChild<QPushButton*>(QStringLiteral("popover.openVossa")), nullptr);
  const QRect popover = controller->popover().frameGeometry();
  // QRect::bottom() is the last row inside the rectangle, so one more is the first row below the
  // item.
  EXPECT_EQ(popover.top(), host.itemGeometry->bottom() + 1);
  EXPECT_TRUE(controller->popover().windowFlags().testFlag(Qt::Popup));

  item().click();
  EXPECT_FALSE(controller->isPopoverShown());

  item().click();
  ASSERT_TRUE(controller->isPopoverShown());
  controller->openVossa();
  EXPECT_FALSE(controller->isPopoverShown());
  // Two openings, one making: the content is kept while the popover is closed.
  EXPECT_EQ(contentsMade, 1);
}

// A picture of the popover taken without opening it (the demonstration run's) has its content,
// and the opening that follows makes none again.
TEST_F(StatusItemTest, ThePopoverPicturedBeforeItOpensHasItsContentMadeOnce) {
  launch(Seed::running);
  controller->makePopoverContent();
  // The second call must find the content already there and make nothing.
  controller->makePopoverContent();
  EXPECT_EQ(contentsMade, 1);
  EXPECT_NE(controller->popover().findChild<QPushButton*>(QStringLiteral("popover.openVossa")), nullptr);
  item().click();
  ASSERT_TRUE(controller->isPopoverShown());
  EXPECT_EQ(contentsMade, 1);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
