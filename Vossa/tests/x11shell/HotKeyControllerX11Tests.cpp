// The hot-key controller on a real X server: a breathe key another client holds, and a press
// sent by xdotool that opens the breathe window with the settings of that moment.

#include "HotKeyController.h"
#include "shell/ShellFixture.h"

#include <Platform/X11Input.h>

#include <support/OtherXClient.h>
#include <support/RunUntil.h>

#include <gtest/gtest.h>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using blocking::HotKey;
using Registration = blocking::GlobalHotKeys::Registration;
using appcore::Router;
using testsupport::OtherXClient;

// The B position's X keycode.
constexpr std::uint8_t keycodeB = 56;

class HotKeyControllerX11Test : public ::testing::Test, public shelltest::ShellFixture {
 protected:
  HotKeyControllerX11Test() {
    auto opened = platform::X11Connection::open(kit.exec);
    if (!opened) throw std::runtime_error(opened.error());
    x = std::move(*opened);
    input = std::make_unique<platform::X11Input>(*x, [] { return std::optional<std::vector<std::string>>{}; });
    controller = std::make_unique<HotKeyController>(*model, router, std::make_unique<blocking::GlobalHotKeys>(*input));
  }

  std::uint16_t ctrlAltSuper() {
    auto bits = input->modifierBits();
    return static_cast<std::uint16_t>(XCB_MOD_MASK_CONTROL | bits.alt | bits.super);
  }

  std::unique_ptr<platform::X11Connection> x;
  std::unique_ptr<platform::X11Input> input;
  std::unique_ptr<HotKeyController> controller;
};

TEST_F(HotKeyControllerX11Test, aBreatheKeyAnotherClientHoldsIsReportedAndTriedAgainOnlyWhenItChanges) {
  OtherXClient other;
  ASSERT_EQ(other.grabKey(keycodeB, ctrlAltSuper()), 0);
  controller->sync();
  EXPECT_EQ(model->shortcutRegistrations->breathe, Registration::takenByAnotherApp());
  EXPECT_EQ(model->shortcutRegistrations->focus, Registration::registered());

  // The other client lets go; the shortcut is the same, so nothing grabs it.
  other.ungrabAll();
  controller->sync();
  EXPECT_FALSE(other.isHeldElsewhere(keycodeB, ctrlAltSuper()));
  EXPECT_EQ(model->shortcutRegistrations->breathe, Registration::takenByAnotherApp());

  // A changed shortcut is tried, and so is the default again after that.
  changeSettings([](auto& s) { s.breatheShortcut = HotKey(11, HotKey::commandKey | HotKey::shiftKey); });
  controller->sync();
  EXPECT_EQ(model->shortcutRegistrations->breathe, Registration::registered());
  changeSettings([](auto& s) { s.breatheShortcut = HotKey::breatheNow(); });
  controller->sync();
  EXPECT_EQ(model->shortcutRegistrations->breathe, Registration::registered());
  EXPECT_TRUE(other.isHeldElsewhere(keycodeB, ctrlAltSuper()));
}

TEST_F(HotKeyControllerX11Test, theDefaultBreatheKeyOpensTheBreatheWindowWithTheStyleOfThePress) {
  controller->sync();
  ASSERT_EQ(model->shortcutRegistrations->breathe, Registration::registered());
  changeSettings([](auto& s) { s.style = domain::BreathStyle::reset; });

  ASSERT_TRUE(testsupport::xdotool({"key", "ctrl+alt+super+b"}));
  ASSERT_TRUE(testsupport::runUntil(kit.exec, [&] { return !router.opened.empty(); }));
  EXPECT_EQ(router.opened.front(),
            Router::Window::breathe(domain::SessionKey{domain::BreathStyle::reset, model->settings->length}));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
