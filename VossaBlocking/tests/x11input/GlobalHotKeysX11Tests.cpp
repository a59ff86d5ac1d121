// The hot-key registry on a real X server: the default breathe key grabbed on the root window in
// every lock-key state, presses sent by xdotool, keys another client holds first.

#include <Foundation/ManualExecutor.h>
#include <Platform/X11Input.h>
#include <VossaBlocking/GlobalHotKeys.h>
#include <support/OtherXClient.h>
#include <support/RunUntil.h>

#include <gtest/gtest.h>

namespace vossa::blocking {
namespace {
namespace VOSSA_FILE {

using testsupport::OtherXClient;
using testsupport::xdotool;
using Registration = GlobalHotKeys::Registration;

class GlobalHotKeysX11Test : public ::testing::Test {
 protected:
  GlobalHotKeysX11Test() {
    auto opened = platform::X11Connection::open(executor);
    if (!opened) throw std::runtime_error(opened.error());
    x = std::move(*opened);
    input = std::make_unique<platform::X11Input>(*x, [] { return std::optional<std::vector<std::string>>{}; });
    hotKeys = std::make_unique<GlobalHotKeys>(*input);
  }

  // Presses the keys, then focus-now (registered as id 2) as a marker, and waits for the marker:
  // what the first press ran arrived before it.
  void pressAndSettle(const std::string& keys) {
    if (!marker) {
      ASSERT_TRUE(hotKeys->registerHotKey(2, HotKey::focusNow(), [this] { ++focus; }).isRegistered());
      marker = true;
    }
    int before = focus;
    ASSERT_TRUE(xdotool({"key", keys}));
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+super+f"}));
    ASSERT_TRUE(testsupport::runUntil(executor, [&] { return focus > before; }));
  }

  // Control, Alt and Super as this server's modifier map has them (Mod1 and Mod4 on Xvfb).
  std::uint16_t ctrlAltSuper() {
    auto bits = input->modifierBits();
    return XCB_MOD_MASK_CONTROL | bits.alt | bits.super;
  }

  ManualExecutor executor;
  std::unique_ptr<platform::X11Connection> x;
  std::unique_ptr<platform::X11Input> input;
  std::unique_ptr<GlobalHotKeys> hotKeys;
  int breathe = 0, focus = 0;
  bool marker = false;
};

TEST_F(GlobalHotKeysX11Test, breatheNowIsGrabbedInEveryLockStateAndRunsOncePerPress) {
  ASSERT_EQ(hotKeys->registerHotKey(1, HotKey::breatheNow(), [this] { ++breathe; }), Registration::registered());

  // Keycode 56 (the B position) with Control, Alt and Super, with and without Lock and NumLock.
  const std::uint16_t mods = ctrlAltSuper();
  ASSERT_EQ(mods, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
  const std::uint16_t numLock = input->modifierBits().numLock;
  ASSERT_NE(numLock, 0);
  OtherXClient other;
  for (int extra : std::initializer_list<int>{0, XCB_MOD_MASK_LOCK, numLock, XCB_MOD_MASK_LOCK | numLock})
    EXPECT_TRUE(other.isHeldElsewhere(56, static_cast<std::uint16_t>(mods | extra))) << extra;
  EXPECT_FALSE(other.isHeldElsewhere(56, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));

  pressAndSettle("ctrl+alt+super+b");
  EXPECT_EQ(breathe, 1);
  // With NumLock on.
  ASSERT_TRUE(xdotool({"key", "Num_Lock"}));
  pressAndSettle("ctrl+alt+super+b");
  ASSERT_TRUE(xdotool({"key", "Num_Lock"}));
  EXPECT_EQ(breathe, 2);
  // Without Super it is another key.
  pressAndSettle("ctrl+alt+b");
  EXPECT_EQ(breathe, 2);

  // After unregisterAll nothing runs, and the keys are free for others.
  hotKeys->unregisterAll();
  marker = false;
  pressAndSettle("ctrl+alt+super+b");
  EXPECT_EQ(breathe, 2);
  hotKeys->unregister(2);
  EXPECT_FALSE(other.isHeldElsewhere(56, mods));
}

TEST_F(GlobalHotKeysX11Test, keysAnotherClientHoldsAreTakenByAnotherAppAndLeaveNoGrab) {
  OtherXClient other;
  ASSERT_EQ(other.grabKey(56, ctrlAltSuper()), 0);
  EXPECT_EQ(hotKeys->registerHotKey(1, HotKey::breatheNow(), [this] { ++breathe; }),
            Registration::takenByAnotherApp());
  EXPECT_TRUE(hotKeys->registeredIDs().empty());

  // Once the other client lets go, no grab of ours is left in any lock state.
  other.ungrabAll();
  const std::uint16_t numLock = input->modifierBits().numLock;
  for (int extra : std::initializer_list<int>{0, XCB_MOD_MASK_LOCK, numLock, XCB_MOD_MASK_LOCK | numLock})
    EXPECT_FALSE(other.isHeldElsewhere(56, static_cast<std::uint16_t>(ctrlAltSuper() | extra))) << extra;
  pressAndSettle("ctrl+alt+super+b");
  EXPECT_EQ(breathe, 0);
}

TEST_F(GlobalHotKeysX11Test, aRegistryDestroyedEarlyReleasesItsKeys) {
  ASSERT_TRUE(hotKeys->registerHotKey(1, HotKey::breatheNow(), [this] { ++breathe; }).isRegistered());
  hotKeys.reset();
  OtherXClient other;
  EXPECT_FALSE(other.isHeldElsewhere(56, ctrlAltSuper()));
  EXPECT_EQ(input->hotKeyPressed.slotCount(), 0u);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::blocking
