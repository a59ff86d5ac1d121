// The fake input under the input contract, and the tables every input shares: key positions and
// the desktop's accelerator strings.

#include "InputContract.h"

#include <Platform/FakeInput.h>
#include <Platform/FakeSessionEvents.h>
#include <Platform/FakeWorkspace.h>
#include <Platform/WorkspaceSessionFeed.h>

namespace vossa::platform::testing {
namespace {
namespace VOSSA_FILE {

// Adapts FakeInput to the calls InputContract makes on its driver. waitFor checks its condition
// once and does not wait, which works only as long as the fake reports a press before press()
// returns.
struct FakeInputDriver {
  FakeInput fake;
  Input& input() { return fake; }
  void press(std::uint32_t keyCode, std::uint32_t modifiers) { fake.press(keyCode, modifiers); }
  // Replaces the whole list, so just the latest key counts as taken.
  void takeElsewhere(std::uint32_t keyCode, std::uint32_t modifiers) { fake.taken = {{keyCode, modifiers}}; }
  void releaseElsewhere() { fake.taken.clear(); }
  bool waitFor(const std::function<bool()>& done) { return done(); }
};

using FakeDrivers = ::testing::Types<FakeInputDriver>;
// Runs the contract's tests over the fake. Another input would join by instantiating the same
// suite with a driver of its own.
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, InputContract, FakeDrivers);

TEST(KeyPositions, storedKeyCodesMapByPositionAndBack) {
  struct Case {
    std::uint32_t keyCode, scancode;
  };
  // B, F, Q (A on a French keyboard), Return, Space, Escape, keypad 0, F1, Left, ISO extra key.
  for (Case c : {Case{11, 48}, Case{3, 33}, Case{12, 16}, Case{0x24, 28}, Case{0x31, 57}, Case{0x35, 1},
                 Case{0x52, 82}, Case{0x7A, 59}, Case{0x7B, 105}, Case{0x0A, 86}}) {
    EXPECT_EQ(scancodeForKeyCode(c.keyCode), c.scancode) << c.keyCode;
    EXPECT_EQ(keyCodeForScancode(c.scancode), c.keyCode) << c.keyCode;
    // An X11 keycode is the scancode plus 8: key code 11 has scancode 48 and so keycode 56.
    EXPECT_EQ(x11KeycodeForKeyCode(c.keyCode), c.scancode + 8) << c.keyCode;
    EXPECT_EQ(keyCodeForX11Keycode(c.scancode + 8), c.keyCode) << c.keyCode;
  }
  // Every known code comes back from its position: no two codes share a key.
  for (std::uint32_t code = 0; code < 256; ++code)
    if (auto scancode = scancodeForKeyCode(code)) {
      EXPECT_EQ(keyCodeForScancode(*scancode), code) << code;
    }
  // Modifier keys, unassigned codes and keys the table lacks have no position.
  for (std::uint32_t code : {0x34u, 0x36u, 0x37u, 0x38u, 0x3Bu, 0x3Fu, 0x80u, 0xFFFFFFFFu})
    EXPECT_EQ(scancodeForKeyCode(code), std::nullopt) << code;
  // 0 and 7 lie below the offset of 8, where taking it off an unsigned number would wrap round; 8
  // itself gives scancode 0, which has no key code.
  for (std::uint32_t keycode : {0u, 7u, 8u, 255u}) EXPECT_EQ(keyCodeForX11Keycode(keycode), std::nullopt) << keycode;
}

TEST(KeyPositions, acceleratorsGiveTheKeyNameAndStoredModifiers) {
  using namespace key_modifiers;
  struct Case {
    const char* text;
    std::optional<Accelerator> expected;
  };
  // Super and Mod4 are stored as control, Primary and Control as command, Alt and Mod1 as option.
  // Modifier names match in either case, and a repeated one counts once. Nothing comes back for an
  // empty text, the word disabled, modifiers without a key, an open bracket, an unknown modifier
  // or a key name with a space.
  for (const Case& c : std::vector<Case>{
           {"<Super>Left", Accelerator{"Left", control}},
           {"<Primary><Alt>t", Accelerator{"t", command | option}},
           {"<Control><Shift>KP_Delete", Accelerator{"KP_Delete", command | shift}},
           {"<ctrl><ALT>Delete", Accelerator{"Delete", command | option}},
           {"<Mod4><Mod1>F4", Accelerator{"F4", control | option}},
           {"F12", Accelerator{"F12", 0}},
           {"<Super><Super>a", Accelerator{"a", control}},
           {"", std::nullopt},
           {"disabled", std::nullopt},
           {"<Super>", std::nullopt},
           {"<Super", std::nullopt},
           {"<Hyper>a", std::nullopt},
           {"<Release>a", std::nullopt},
           {"<Super>a b", std::nullopt},
       })
    EXPECT_EQ(parseAccelerator(c.text), c.expected) << c.text;
}

TEST(WorkspaceSessionFeed, powerSessionAndScreenEventsReachTheWorkspace) {
  FakeWorkspace workspace;
  FakeSessionEvents session;
  FakeInput input;
  std::vector<std::string> seen;
  std::vector<Connection> connections;
  // name is captured by value because the parameter ends with the call. seen can be captured by
  // reference, as it is declared before the connections and so outlives them.
  auto note = [&](Signal<>& signal, const char* name) {
    connections.push_back(signal.connect([&seen, name] { seen.push_back(name); }));
  };
  note(workspace.willSleep, "willSleep");
  note(workspace.didWake, "didWake");
  note(workspace.willPowerOff, "willPowerOff");
  note(workspace.sessionDidResignActive, "resignActive");
  note(workspace.sessionDidBecomeActive, "becomeActive");
  note(workspace.screensDidSleep, "screensSleep");
  note(workspace.screensDidWake, "screensWake");
  {
    // The inner scope destroys the feed while the listeners stay connected, so silence afterwards
    // can be put down to the feed having let go of its sources.
    WorkspaceSessionFeed feed(workspace, session, &input);
    session.sleep();
    session.wake();
    session.startShutdown();
    session.setActive(false);
    session.setActive(true);
    input.sleepScreens();
    input.wakeScreens();
    session.lock();  // no workspace notification of its own
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"willSleep", "didWake", "willPowerOff", "resignActive", "becomeActive",
                                            "screensSleep", "screensWake"}));
  // Gone with the feed.
  session.sleep();
  input.sleepScreens();
  // Still the seven events from before; the two later sleep calls added none.
  EXPECT_EQ(seen.size(), 7u);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::platform::testing
