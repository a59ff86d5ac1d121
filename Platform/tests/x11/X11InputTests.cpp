// X11Input against the test process's private Xvfb: the input contract with presses sent by
// xdotool and keys held by another client, then what only X has: idle time, the screen saver,
// layouts and the desktop's keybindings.

#include "../InputContract.h"

#include <Foundation/ManualExecutor.h>
#include <Platform/X11Input.h>
#include <support/OtherXClient.h>
#include <support/RunUntil.h>
#include <support/Scoped.h>
#include <Platform/XkbSanitizerSuppression.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace vossa::platform::testing {
namespace {
namespace VOSSA_FILE {

using testsupport::OtherXClient;
using testsupport::runProgram;
using testsupport::xdotool;

// Records a failure and returns null when the connection cannot be opened.
std::unique_ptr<X11Connection> openConnection(ManualExecutor& executor) {
  auto x = X11Connection::open(executor);
  if (!x) ADD_FAILURE() << x.error();
  return x ? std::move(*x) : nullptr;
}

// What xdotool calls the keys the contract presses.
std::string xdotoolKeys(std::uint32_t keyCode, std::uint32_t modifiers) {
  std::string keys;
  // The contract's modifiers follow Mac names: command is Ctrl here, option is Alt and control is
  // Super. Command and shift with Q gives "ctrl+shift+q".
  if (modifiers & key_modifiers::command) keys += "ctrl+";
  if (modifiers & key_modifiers::option) keys += "alt+";
  if (modifiers & key_modifiers::control) keys += "super+";
  if (modifiers & key_modifiers::shift) keys += "shift+";
  switch (keyCode) {
    case contract_keys::b: return keys + "b";
    case contract_keys::f: return keys + "f";
    case contract_keys::q: return keys + "q";
  }
  // Reached for a key the contract has added without a name here; the test fails, and the returned
  // string holds just the modifiers.
  ADD_FAILURE() << "no key name for " << keyCode;
  return keys;
}

// Member order matters: the connection is built on executor and live on *x, and destruction runs
// the other way round. The reader given to live returns nullopt, so the contract does not depend
// on the keybindings of the machine's desktop.
struct X11InputDriver {
  ManualExecutor executor;
  std::unique_ptr<X11Connection> x = openConnection(executor);
  X11Input live{*x, [] { return std::optional<std::vector<std::string>>{}; }};
  OtherXClient other;

  Input& input() { return live; }
  void press(std::uint32_t keyCode, std::uint32_t modifiers) {
    EXPECT_TRUE(xdotool({"key", xdotoolKeys(keyCode, modifiers)}));
  }
  // Takes the variant with Lock and NumLock, the last one a registration grabs, so the grabs
  // made before it must be undone.
  void takeElsewhere(std::uint32_t keyCode, std::uint32_t modifiers) {
    // Alt, Super and NumLock have no fixed bit in X, so theirs come from the live input, while
    // Control, Shift and Lock use the protocol's constants.
    auto bits = live.modifierBits();
    std::uint16_t mods = XCB_MOD_MASK_LOCK | bits.numLock;
    if (modifiers & key_modifiers::command) mods |= XCB_MOD_MASK_CONTROL;
    if (modifiers & key_modifiers::option) mods |= bits.alt;
    if (modifiers & key_modifiers::control) mods |= bits.super;
    if (modifiers & key_modifiers::shift) mods |= XCB_MOD_MASK_SHIFT;
    // The grab comes from a second client, as X refuses a grab only when another client holds the
    // same key and modifiers. A result of 0 means this one was granted.
    ASSERT_EQ(other.grabKey(static_cast<std::uint8_t>(*x11KeycodeForKeyCode(keyCode)), mods), 0);
  }
  void releaseElsewhere() { other.ungrabAll(); }
  bool waitFor(const std::function<bool()>& done) { return testsupport::runUntil(executor, done); }
};

using X11Drivers = ::testing::Types<X11InputDriver>;
INSTANTIATE_TYPED_TEST_SUITE_P(X11, InputContract, X11Drivers);

// Gives each test its own executor and connection; the executor is declared first because the
// connection is opened on it.
class X11InputTest : public ::testing::Test {
 protected:
  ManualExecutor executor;
  std::unique_ptr<X11Connection> x = openConnection(executor);
};

TEST_F(X11InputTest, idleTimeComesBackNearZeroWhenTheMouseMoves) {
  X11Input input(*x);
  ASSERT_TRUE(input.hasScreenSaver());
  // Reading the idle time needs no events, so real time is waited for here (generously).
  TimeInterval idle = 0;
  // Waits up to 30 seconds for 1.5 seconds without input. The last reading stays in idle for the
  // comparison below.
  testsupport::eventually([&] { return (idle = input.secondsSinceInput()) >= 1.5; }, 30);
  ASSERT_GE(idle, 1.5);
  // Two different targets make sure that the pointer really moves, even if it already stood at one
  // of them.
  ASSERT_TRUE(xdotool({"mousemove", "10", "20"}));
  ASSERT_TRUE(xdotool({"mousemove", "30", "40"}));
  TimeInterval after = input.secondsSinceInput();
  // Compared with the earlier reading instead of a fixed small limit, so a slow machine does not
  // fail the test.
  EXPECT_LT(after, idle);
  EXPECT_GE(after, 0);
}

TEST_F(X11InputTest, theScreenSaverTurningOnAndOffIsScreensSleepingAndWaking) {
  X11Input input(*x);
  std::vector<std::string> seen;
  auto asleep = input.screensDidSleep.connect([&] { seen.push_back("sleep"); });
  auto awake = input.screensDidWake.connect([&] { seen.push_back("wake"); });
  OtherXClient other;
  other.forceScreenSaver(true);
  // Waits for the sleep signal before turning the saver off, so the two changes cannot merge into
  // one. The executor has to turn for events to be delivered.
  ASSERT_TRUE(testsupport::runUntil(executor, [&] { return seen.size() == 1; }));
  other.forceScreenSaver(false);
  ASSERT_TRUE(testsupport::runUntil(executor, [&] { return seen.size() == 2; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"sleep", "wake"}));
}

TEST_F(X11InputTest, labelsAndGrabsFollowKeyPositionsInTheCurrentLayout) {
  X11Input input(*x);
  // The ANSI layout, then a French one: the Q position shows A there, and is still keycode 24.
  struct Label {
    std::uint32_t keyCode;
    std::optional<std::string> us, fr;
  };
  // Key codes name positions, and the two strings are what the US and French layouts print there.
  // Code 12 reads Q and then A, while B and the function, arrow and space keys stay the same.
  std::vector<Label> labels = {
      {12, "Q", "A"},           {11, "B", "B"},           {0x0D, "W", "Z"},      {0x12, "1", "&"},
      {0x7A, "F1", "F1"},       {0x7B, "Left", "Left"},   {0x31, "space", "space"},
      {0x36, std::nullopt, std::nullopt},  // a modifier key: no position
  };
  ASSERT_TRUE(runProgram({"setxkbmap", "us"}));
  for (const auto& l : labels) EXPECT_EQ(input.keyLabel(l.keyCode), l.us) << l.keyCode;
  ASSERT_TRUE(runProgram({"setxkbmap", "fr"}));
  // The executor is not run after the layout switch, so the labels must be right without waiting
  // for an event to be handled.
  for (const auto& l : labels) EXPECT_EQ(input.keyLabel(l.keyCode), l.fr) << l.keyCode;

  // Registered while the French layout is active, where this position prints A. The grab must
  // still be on X keycode 24 with Control, which shows that registration goes by position and not
  // by letter.
  auto r = input.registerHotKey(12, key_modifiers::command, HotKeyID{1, 12});
  ASSERT_EQ(r.status, input_status::noError);
  OtherXClient other;
  EXPECT_TRUE(other.isHeldElsewhere(24, XCB_MOD_MASK_CONTROL));
  input.unregisterHotKey(r.ref);
  // The second client finds the combination free again, so unregistering gave up the grab itself.
  EXPECT_FALSE(other.isHeldElsewhere(24, XCB_MOD_MASK_CONTROL));
}

TEST_F(X11InputTest, desktopKeybindingsBecomeKeyPositionsInTheCurrentLayout) {
  using namespace key_modifiers;
  // Seven entries give four results: "disabled", the Hyper modifier and the unknown key name are
  // left out, and the rest keep their order. <Primary> becomes command, <Alt> option and <Super>
  // control.
  std::vector<std::string> accelerators = {"<Super>Left", "<Primary><Alt>t", "disabled",      "<Hyper>x",
                                           "<Super>NoSuchKey", "<Shift><Super>A", "<Alt>F4"};
  X11Input input(*x, [&] { return std::optional(accelerators); });
  ASSERT_TRUE(runProgram({"setxkbmap", "us"}));
  EXPECT_EQ(input.symbolicHotKeys(), (std::vector<SymbolicHotKey>{{true, 0x7B, control},
                                                                  {true, 0x11, command | option},
                                                                  {true, 0x00, shift | control},
                                                                  {true, 0x76, option}}));
  // On a French keyboard A sits at the Q position.
  ASSERT_TRUE(runProgram({"setxkbmap", "fr"}));
  auto french = input.symbolicHotKeys();
  ASSERT_TRUE(french);
  // Index 2 is "<Shift><Super>A", the third entry that survives. Its key code moves from 0x00 on
  // the US layout to 12 on the French one.
  EXPECT_EQ(french->at(2), (SymbolicHotKey{true, 12, shift | control}));

  // A reader that returns nullopt must give nullopt, not an empty list, so that "could not read"
  // stays distinct from "no keybindings".
  X11Input unreadable(*x, [] { return std::optional<std::vector<std::string>>{}; });
  EXPECT_EQ(unreadable.symbolicHotKeys(), std::nullopt);
}

TEST_F(X11InputTest, theInstalledGnomeKeybindingsAreRead) {
  // The schemas' own defaults, without a settings daemon.
  testsupport::ScopedEnv backend("GSETTINGS_BACKEND", "memory");
  auto accelerators = readDesktopKeybindings();
  ASSERT_TRUE(accelerators) << "GNOME's keybinding schemas are not installed (gsettings-desktop-schemas)";
  EXPECT_NE(std::find(accelerators->begin(), accelerators->end(), "<Alt>F4"), accelerators->end());
  // Empty strings must not come through as accelerators.
  EXPECT_EQ(std::find(accelerators->begin(), accelerators->end(), ""), accelerators->end());

  ASSERT_TRUE(runProgram({"setxkbmap", "us"}));
  X11Input input(*x);
  auto symbolic = input.symbolicHotKeys();
  ASSERT_TRUE(symbolic);
  // The same <Alt>F4 checked above, now as a key position: 0x76 is F4 and option stands for Alt.
  // This takes the installed default through the whole path from schema to key code.
  SymbolicHotKey closeWindow{true, 0x76, key_modifiers::option};
  EXPECT_NE(std::find(symbolic->begin(), symbolic->end(), closeWindow), symbolic->end());
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::platform::testing
