// The Blocking settings pane on an app model on Friday 14 March 2025, 16:00 in Berlin: what the
// settings lock locks and what it leaves usable, the guard row over the helper's states, the guard
// sheet through the router, the websites link, and the emergency exits. Pictures in both
// appearances, and in German at a 1.4 text scale, go to review/settings-blocking-*.png.
#include "Settings/PanePictures.h"
#include "Settings/SettingsKit.h"

#include <VossaFeatures/EndingSheet.h>
#include <VossaFeatures/GuardSetupSheet.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/SheetPresentation.h>
#include <VossaFeatures/Settings/SettingsBlockingPane.h>
#include <VossaFeatures/Settings/SettingsPaneView.h>
#include <VossaFeatures/Settings/SettingsState.h>

#include <ComponentTesting.h>
#include <support/InterfaceLanguage.h>

#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaAppCore/Router.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Chips.h>
#include <VossaDesign/Settings.h>
#include <VossaDesign/Switch.h>

#include <DomainModel/EmergencyExit.h>

#include <QAbstractButton>
#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using appcore::AppModelTestAccess;
using domain::Mode;
using helper::HelperState;
using settingstest::daily;
using settingstest::SettingsKit;
using settingstest::testBlock;
namespace S = copy::Copy::Settings;
namespace Guard = copy::Copy::Guard;

// Blocks running now (from 15:00) until 20:25.
domain::Block study(Mode mode) {
  // The mode is the caller's choice, so one schedule serves both sides of the lock test: gentle
  // leaves the settings open, firm locks them. The end time, 20:25, is the one the banner has to
  // name.
  return testBlock({.name = "Study", .websites = {"a.example"}, .schedule = daily({15, 0}, {20, 25}), .mode = mode});
}
domain::Block sprint() {
  // Sets `ultraHard` and leaves the mode at what testBlock gives. The guard row cases use it to
  // get a running hold, under which the guard switch must be disabled.
  return testBlock({.name = "Sprint", .websites = {"c.example"}, .schedule = daily({15, 0}, {21, 5}), .ultraHard = true});
}

// The row that holds a control.
design::SettingsRow* rowOf(QWidget* control) {
  // The climb starts at the control itself and stops at the nearest enclosing row, so a row inside
  // another row would win over the outer one.
  for (QWidget* w = control; w; w = w->parentWidget())
    if (auto* row = dynamic_cast<design::SettingsRow*>(w)) return row;
  // Reached when no ancestor is a row, which also covers a null `control`.
  return nullptr;
}

// Members are destroyed in reverse order: the window goes first, while the router and the model
// that the pane was given still exist. Keep `kit` and `router` declared above `window`. The pane
// is handed the window at construction and is not deleted here.
struct BlockingPane {
  explicit BlockingPane(const std::vector<domain::Block>& blocks = {},
                        const std::function<void(appcore::FakeSystemSetup&)>& prepare = {})
      // The helper's answers are set before the model starts and first looks at them.
      : kit(blocks, [&](appcore::AppEnvironment&) {
          // Runs inside the constructor of `kit`, so it can only use what SettingsKit has already
          // built by then. The check is needed because calling an empty std::function throws, and
          // most tests pass none.
          if (prepare) prepare(*kit.kit.setup);
        }),
        window(design::testing_support::host()) {
    // Drains the work queued by the model's start, so the pane is built over settled answers and
    // not over a half-started model.
    kit.kit.exec.runUntilIdle();
    pane = new SettingsBlockingPane(*kit.model, router, window.get());
    pane->show();
    // Lets Qt deliver the events that showing the pane has queued before a test reads visibility
    // or enabled state.
    QApplication::processEvents();
  }
  // The switch wraps a form widget; the cast gives tests something they can click like a user. It
  // yields null if that widget is no button, so check the result first.
  QAbstractButton* guardToggle() const { return dynamic_cast<QAbstractButton*>(pane->guardSwitch()->formWidget()); }

  SettingsKit kit;
  appcore::Router router;
  std::unique_ptr<QWidget> window;
  SettingsBlockingPane* pane = nullptr;
};

TEST(SettingsBlockingPane, AFirmLockDisablesOnlyTheGroupUnderItsBanner) {
  const struct {
    const char* what;
    std::vector<domain::Block> blocks;
    bool locked;
  } cases[] = {
      {"nothing running", {}, false},
      {"a gentle Block", {study(Mode::gentle)}, false},
      {"a firm Block", {study(Mode::firm)}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BlockingPane k(c.blocks);
    SettingsBlockingPane& pane = *k.pane;
    // Qt's isVisible() is true only when every ancestor is visible too, so this depends on the
    // pane having been shown in its host window.
    EXPECT_EQ(pane.banner()->isVisible(), c.locked);
    if (c.locked) {
      // Each part comes from the Block: its title "Study", its mode Firm, and the end of its
      // schedule, 20:25.
      EXPECT_EQ(pane.banner()->value().text.toStdString(), "Study is Firm until 20:25. These settings are locked until then.");
      EXPECT_EQ(pane.banner()->value().symbol, "lock");
      EXPECT_FALSE(pane.banner()->value().fix.has_value());
    }
    // The lock has to show in three places at once: the row's own flag, the accessory dimmed to
    // 0.5, and the control refusing input. Checking one alone would miss a control that looks
    // locked but still works.
    for (QWidget* lockable : std::vector<QWidget*>{pane.modePicker(), pane.hideSwitch()}) {
      design::SettingsRow* row = rowOf(lockable);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->isLocked(), c.locked) << lockable->objectName().toStdString();
      EXPECT_EQ(row->accessoryOpacity(), c.locked ? 0.5 : 1.0);
      EXPECT_EQ(lockable->isEnabled(), !c.locked) << lockable->objectName().toStdString();
    }
    // The rest of the pane stays usable under the lock.
    for (QWidget* usable : std::vector<QWidget*>{pane.turnOnButton(), pane.websitesLink(), pane.whatItDoesLink(),
                                                 pane.setUpButton()}) {
      // A Qt widget counts as disabled when any ancestor is disabled, so this also fails if the
      // lock is put on the whole pane instead of its one group. Hidden buttons can be checked as
      // well, since enabled state does not depend on visibility.
      EXPECT_TRUE(usable->isEnabled()) << usable->objectName().toStdString();
      EXPECT_FALSE(rowOf(usable)->isLocked()) << usable->objectName().toStdString();
    }
  }
}

TEST(SettingsBlockingPane, TheGuardRowFollowsTheHelper) {
  const struct {
    const char* what;
    std::vector<domain::Block> blocks;
    std::string helper;  // FakeSystemSetup::pretendHelper's word; empty: not registered
    bool admin;
    bool switchedOff;
    std::string detail;
    bool notice;
    bool switchShown, switchEnabled, loginItems, setUp;
  } cases[] = {
      {"enabled, an administrator", {}, "on", true, false, Guard::rowOn(true), false, true, true, false, false},
      {"enabled, a standard user", {}, "on", false, false, Guard::rowOn(false), false, true, true, false, false},
      {"enabled during an Ultra Hard hold", {sprint()}, "on", true, false, Guard::rowOnWhileRunning(), false, true,
       false, false, false},
      {"switched off in the startup apps", {sprint()}, "on", true, true, Guard::rowSwitchedOff(), true, true, false,
       true, false},
      {"not registered", {}, "", true, false, Guard::rowOff(true), false, false, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The fake has to know the helper's state and the user's rights before the model starts. An
    // empty word skips pretendHelper, which leaves the helper unregistered.
    BlockingPane k(c.blocks, [&](appcore::FakeSystemSetup& setup) {
      if (!c.helper.empty()) setup.pretendHelper(c.helper);
      setup.setAdministrator(c.admin);
    });
    if (c.switchedOff) {
      // This happens after the start, so the model first sees the helper on and then has to notice
      // the change. Time is advanced for that, and the assertion stops the case if the model
      // missed it, before the row is blamed.
      k.kit.kit.setup->switchVossaOffInLoginItems();
      k.kit.kit.exec.advance(3);
      ASSERT_TRUE(k.kit.model->helperSwitchedOff());
    }
    SettingsBlockingPane& pane = *k.pane;
    EXPECT_EQ(pane.guardRow()->value().subtitle.value_or("").toStdString(), c.detail);
    EXPECT_EQ(pane.guardRow()->value().subtitleIsNotice, c.notice);
    EXPECT_EQ(pane.guardSwitch()->isVisible(), c.switchShown);
    EXPECT_EQ(pane.openLoginItemsButton()->isVisible(), c.loginItems);
    EXPECT_EQ(pane.setUpButton()->isVisible(), c.setUp);
    // The switch is read only where it is shown. In the switched-off case it still reads on but is
    // disabled, and the button for the login items is the way forward.
    if (c.switchShown) {
      EXPECT_TRUE(pane.guardSwitch()->value().isOn);
      EXPECT_EQ(pane.guardSwitch()->isEnabled(), c.switchEnabled);
    }
  }
}

TEST(SettingsBlockingPane, TheGuardSwitchTurnsTheHelperOffAndSetItUpShowsTheSheetUntilItCloses) {
  BlockingPane on({}, [](appcore::FakeSystemSetup& setup) { setup.pretendHelper("on"); });
  ASSERT_TRUE(on.guardToggle());
  // The click only starts the change: the executor must run before the model reads notRegistered,
  // and Qt's events before the row swaps its switch for the set-up button.
  on.guardToggle()->click();
  on.kit.kit.exec.runUntilIdle();
  EXPECT_EQ(*on.kit.model->helper, HelperState::notRegistered);
  QApplication::processEvents();
  EXPECT_TRUE(on.pane->setUpButton()->isVisible()) << "the row follows the helper";

  BlockingPane off;
  // Calls the button's action directly. The router's step is the state and the sheet follows it,
  // so both are checked: `explain` in the router, then a visible sheet.
  off.pane->setUpButton()->value().action();
  EXPECT_EQ(*off.router.guardSetup, appcore::GuardSetupStep::explain);
  ASSERT_NE(off.pane->guardSetup()->sheet(), nullptr);
  EXPECT_TRUE(off.pane->guardSetup()->sheet()->isVisible());
  // Closed by the window system: the step goes, so the sheet never comes back by itself.
  off.pane->guardSetup()->sheet()->close();
  QApplication::processEvents();
  EXPECT_EQ(*off.router.guardSetup, std::nullopt);
}

TEST(SettingsBlockingPane, TheLinksGoWhereTheySay) {
  BlockingPane k;
  std::vector<appcore::Router::Window> opened;
  // Records windows instead of opening them. Comparing the whole vector below proves that the link
  // opened exactly one, on the browsers pane.
  k.router.openWindow = [&](const appcore::Router::Window& window) { opened.push_back(window); };
  k.pane->websitesLink()->value().action();
  EXPECT_EQ(opened, std::vector{appcore::Router::Window::settings(appcore::Router::SettingsPane::browsers)});
  EXPECT_EQ(k.pane->websitesLink()->value().title.toStdString(), SettingsState(*k.kit.model).browsersCoveredLine());

  k.pane->whatItDoesLink()->value().action();
  // Only the last recorded call matters, so calls made during the start do not disturb the check.
  EXPECT_EQ(k.kit.kit.setup->calls.back(), appcore::FakeSystemSetup::Call::openURL(copy::Copy::website("faq#g-ultra")));

  // Without window access: the notice and Turn On…, which asks for access.
  EXPECT_FALSE(k.kit.model->health->accessibility);
  EXPECT_EQ(k.pane->followWindowsRow()->value().subtitle.value_or("").toStdString(), S::followWindowsOff());
  EXPECT_TRUE(k.pane->followWindowsRow()->value().subtitleIsNotice);
  EXPECT_FALSE(k.pane->followWindowsChip()->isVisible());
  // Copies the health and changes one field, so the rows react to accessibility alone.
  blocking::BlockingHealth health = *k.kit.model->health;
  health.accessibility = true;
  AppModelTestAccess::assign(k.kit.model->health, health);
  EXPECT_EQ(k.pane->followWindowsRow()->value().subtitle.value_or("").toStdString(), S::followWindowsDetail());
  EXPECT_TRUE(k.pane->followWindowsChip()->isVisible());
  EXPECT_FALSE(k.pane->turnOnButton()->isVisible());
}

TEST(SettingsBlockingPane, TheEmergencyExitsSayHowManyAreLeftOrWhenTheyRefill) {
  // The allowance is two a month: 0 used gives "2 left this month", 1 used gives "1 left this
  // month", and 2 used switches to the day of the refill.
  for (int used : {0, 1, 2}) {
    SCOPED_TRACE(used);
    BlockingPane k;
    domain::EmergencyExitLedger ledger;
    // Uses the model's own clock and calendar, so the exits fall in the month the model counts.
    for (int i = 0; i < used; ++i) ledger.use(k.kit.model->now->wall, k.kit.model->env().calendar());
    AppModelTestAccess::assign(k.kit.model->ledger, ledger);
    k.kit.model->refresh();
    const std::string expected = used == 2 ? "None left until " + emergencyExitsResetDay(*k.kit.model)
                                           : std::to_string(2 - used) + " left this month";
    EXPECT_EQ(k.pane->emergencyExitsValue()->value().text.toStdString(), expected);
  }
}

// Each picture gets a fresh kit with a firm Block running, so it shows the pane with its banner
// and locked group.
void picture(bool dark, double scale, const char* file) {
  SettingsKit kit({study(Mode::firm)});
  appcore::Router router;
  settingstest::reviewPane(appcore::Router::SettingsPane::blocking, *kit.model, router, dark, scale, file);
}

TEST(SettingsBlockingPane, Pictures) {
  picture(false, 1.0, "settings-blocking-light.png");
  picture(true, 1.0, "settings-blocking-dark.png");
  EXPECT_TRUE(testsupport::passInLanguage("de", "SettingsBlockingPaneInGerman.*"));
}

// The DISABLED_ prefix keeps GoogleTest from running this in an ordinary pass; the Pictures test
// above names it in its filter for the German one.
TEST(SettingsBlockingPaneInGerman, DISABLED_Pictures) { picture(false, 1.4, "settings-blocking-de.png"); }

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
