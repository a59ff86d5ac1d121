// The hot-key controller over the scripted input: what a sync registers, keeps and reports, the
// suspension while a shortcut is recorded, and what a press opens.

#include "HotKeyController.h"
#include "shell/ShellFixture.h"

#include <Platform/FakeInput.h>

#include <gtest/gtest.h>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using blocking::HotKey;
using Registration = blocking::GlobalHotKeys::Registration;
using appcore::Router;

// Joins the shell fixture's model and router to a scripted input, so a test drives the controller
// by sync(), by the router's suspend callback or by press(), then reads the effect in input.grabs,
// the model's outcomes or router.opened.
class HotKeyControllerTest : public ::testing::Test, public shelltest::ShellFixture {
 protected:
  // The body runs after the members are built, so the controller already exists when its callback
  // is handed to the router.
  HotKeyControllerTest() { router.setShortcutsSuspended = controller->suspendCallback(); }

  // The grab that holds an id now, if any.
  std::optional<std::pair<platform::Input::HotKeyRef, platform::FakeInput::Grab>> grabOf(std::uint32_t id) const {
    // The search goes by the registered id, not by the grab's ref. The ref is returned too, so a
    // test can tell a grab that was kept from one released and taken again.
    for (const auto& [ref, grab] : input.grabs)
      if (grab.id.id == id) return std::make_pair(ref, grab);
    return std::nullopt;
  }
  // True only when a held grab matches both key code and modifiers; false means the press reached
  // nobody.
  bool press(const HotKey& key) { return input.press(key.keyCode, key.carbonModifiers); }

  platform::FakeInput input;
  // Must stay below input: the controller's hot keys work on it, and members are destroyed in
  // reverse order, so the grabs are released while input still exists.
  std::unique_ptr<HotKeyController> controller = std::make_unique<HotKeyController>(
      *model, router, std::make_unique<blocking::GlobalHotKeys>(input));
};

TEST_F(HotKeyControllerTest, withoutShortcutsASyncRegistersNothingAndReportsBothAbsent) {
  changeSettings([](auto& s) {
    s.breatheShortcut.reset();
    s.focusShortcut.reset();
  });
  controller->sync();
  EXPECT_TRUE(input.grabs.empty());
  EXPECT_EQ(controller->registered(), HotKeyController::Shortcuts{});
  // A shortcut that is not set has no outcome at all, which differs from one that was tried and
  // refused.
  EXPECT_EQ(*model->shortcutRegistrations, appcore::ShortcutRegistrations{});
}

TEST_F(HotKeyControllerTest, changingOnlyTheFocusShortcutReRegistersIdTwoAlone) {
  controller->sync();
  auto breathe = grabOf(HotKeyController::breatheID);
  ASSERT_TRUE(breathe);
  ASSERT_TRUE(grabOf(HotKeyController::focusID));
  EXPECT_EQ(*model->shortcutRegistrations,
            (appcore::ShortcutRegistrations{Registration::registered(), Registration::registered()}));

  const HotKey focus(17, HotKey::commandKey | HotKey::shiftKey);
  changeSettings([&](auto& s) { s.focusShortcut = focus; });
  controller->sync();
  EXPECT_EQ(grabOf(HotKeyController::breatheID), breathe);  // the same grab, never released
  auto moved = grabOf(HotKeyController::focusID);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->second.keyCode, focus.keyCode);
  EXPECT_EQ(moved->second.modifiers, focus.carbonModifiers);
  // Two grabs in all: the old focus key was let go, not left beside the new one.
  EXPECT_EQ(input.grabs.size(), 2u);
  EXPECT_EQ(controller->registered().focus, focus);

  // Removing it leaves id 2 without a key and its outcome absent.
  changeSettings([](auto& s) { s.focusShortcut.reset(); });
  controller->sync();
  EXPECT_FALSE(grabOf(HotKeyController::focusID));
  EXPECT_EQ(model->shortcutRegistrations->focus, std::nullopt);
  EXPECT_EQ(model->shortcutRegistrations->breathe, Registration::registered());
}

TEST_F(HotKeyControllerTest, aShortcutTheDesktopUsesIsReportedAndNotTriedAgainUntilItChanges) {
  // Set before the first sync, because the outcome of that first attempt is what later syncs keep.
  input.symbolic = std::vector<platform::SymbolicHotKey>{{true, 11, HotKey::breatheNow().carbonModifiers}};
  controller->sync();
  EXPECT_EQ(model->shortcutRegistrations->breathe, Registration::takenBySystem());
  EXPECT_FALSE(press(HotKey::breatheNow()));
  EXPECT_TRUE(router.opened.empty());

  // The desktop lets go, but the shortcut did not change: no new attempt.
  input.symbolic = std::vector<platform::SymbolicHotKey>{};
  controller->sync();
  EXPECT_FALSE(grabOf(HotKeyController::breatheID));
  EXPECT_EQ(model->shortcutRegistrations->breathe, Registration::takenBySystem());
}

TEST_F(HotKeyControllerTest, suspendingTwiceIsOnceAndResumingRegistersBothAgain) {
  controller->sync();
  router.setShortcutsSuspended(true);
  router.setShortcutsSuspended(true);
  EXPECT_TRUE(controller->suspended());
  EXPECT_TRUE(input.grabs.empty());
  // registered() tells the keys held now, status() the last outcomes, so suspending empties the
  // first and leaves the second.
  EXPECT_EQ(controller->registered(), HotKeyController::Shortcuts{});
  EXPECT_EQ(controller->status().breathe, Registration::registered());  // outcomes are kept

  // A pass while recording registers nothing.
  controller->sync();
  EXPECT_TRUE(input.grabs.empty());
  EXPECT_FALSE(press(HotKey::breatheNow()));

  // Suspension is a flag, not a count: one false undoes two trues, and it registers both keys
  // without a further sync().
  router.setShortcutsSuspended(false);
  EXPECT_FALSE(controller->suspended());
  EXPECT_TRUE(grabOf(HotKeyController::breatheID));
  EXPECT_TRUE(grabOf(HotKeyController::focusID));
  EXPECT_EQ(controller->registered(), (HotKeyController::Shortcuts{HotKey::breatheNow(), HotKey::focusNow()}));
}

TEST_F(HotKeyControllerTest, pressesOpenWhatTheSettingsSayAtTheMomentOfThePress) {
  controller->sync();
  // Changed after the sync: no new sync needed for the press to see it.
  changeSettings([](auto& s) {
    s.style = domain::BreathStyle::reset;
    s.length = domain::BreathLength::five;
  });
  ASSERT_TRUE(press(HotKey::breatheNow()));
  ASSERT_TRUE(press(HotKey::focusNow()));
  // In press order: breathe carries the style and length just set, while focus opens the main
  // window and leaves its target in section and sheet.
  EXPECT_EQ(router.opened, (std::vector<Router::Window>{
                        Router::Window::breathe(domain::SessionKey{domain::BreathStyle::reset, domain::BreathLength::five}),
                        Router::Window::main()}));
  EXPECT_EQ(*router.section, Router::Section::today);
  EXPECT_EQ(*router.sheet, Router::Sheet::focus());
}

TEST_F(HotKeyControllerTest, aControllerGoneHoldsNoKeyAndIgnoresTheRoutersCallback) {
  controller->sync();
  controller.reset();
  EXPECT_TRUE(input.grabs.empty());
  // The router still holds the callback after the controller is gone. Resuming comes first because
  // it is the call that would register keys again.
  router.setShortcutsSuspended(false);
  router.setShortcutsSuspended(true);
  EXPECT_TRUE(input.grabs.empty());
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
