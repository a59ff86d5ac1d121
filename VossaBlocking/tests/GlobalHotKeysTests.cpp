// The hot-key registry over the fake input: replacing, refusals that leave the id free, the
// system-shortcut rule and the press handler.

#include <Platform/FakeInput.h>
#include <VossaBlocking/GlobalHotKeys.h>

#include <gtest/gtest.h>

#include <memory>

namespace vossa::blocking {
namespace {
namespace VOSSA_FILE {

using platform::FakeInput;
using platform::HotKeyEvent;
using platform::HotKeyID;
using platform::SymbolicHotKey;
using Registration = GlobalHotKeys::Registration;

// Used with key code 0x0F as a combination that differs from breatheNow() and focusNow(), so a
// press shows which registration is live.
constexpr std::uint32_t kCommandShift = HotKey::commandKey | HotKey::shiftKey;

// The input is declared before the registry that refers to it. Members are destroyed in reverse
// order, so the registry can still give back its grabs to a living input.
class GlobalHotKeysTest : public ::testing::Test {
 protected:
  FakeInput input;
  GlobalHotKeys hotKeys{input};
  std::vector<std::string> ran;

  // The action writes into this fixture's list and so must not run after the fixture is gone. The
  // name is copied into it.
  std::function<void()> record(std::string name) {
    return [this, name] { ran.push_back(name); };
  }
};

TEST_F(GlobalHotKeysTest, registeringAnIDAgainReplacesItsOldKey) {
  EXPECT_EQ(hotKeys.registerHotKey(1, HotKey::breatheNow(), record("breathe")), Registration::registered());
  EXPECT_EQ(hotKeys.registerHotKey(2, HotKey::focusNow(), record("focus")), Registration::registered());
  EXPECT_EQ(hotKeys.registerHotKey(1, HotKey(0x0F, kCommandShift), record("breathe again")),
            Registration::registered());

  // The old combination was released when id 1 took a new one, so nobody answers this press.
  EXPECT_FALSE(input.press(HotKey::breatheNow().keyCode, HotKey::breatheNow().carbonModifiers));
  EXPECT_TRUE(input.press(0x0F, kCommandShift));
  EXPECT_TRUE(input.press(HotKey::focusNow().keyCode, HotKey::focusNow().carbonModifiers));
  EXPECT_EQ(ran, (std::vector<std::string>{"breathe again", "focus"}));
  // Three registrations but two ids. A third grab would mean that the replaced key was never given
  // back.
  EXPECT_EQ(input.grabs.size(), 2u);
}

TEST_F(GlobalHotKeysTest, refusalsLeaveTheIDWithoutAHotKey) {
  const HotKey breathe = HotKey::breatheNow();
  struct Case {
    const char* name;
    std::function<void(FakeInput&)> arrange;
    HotKey hotKey;
    Registration expected;
  };
  // Each entry changes the fresh input so that one particular refusal comes up. The last needs no
  // change, because its key code alone is refused.
  std::vector<Case> cases = {
      {"an enabled system shortcut",
       [&](FakeInput& in) { in.symbolic = std::vector<SymbolicHotKey>{{true, breathe.keyCode, breathe.carbonModifiers}}; },
       breathe, Registration::takenBySystem()},
      {"a system shortcut differing only outside the mask (caps lock)",
       [&](FakeInput& in) {
         in.symbolic = std::vector<SymbolicHotKey>{{true, breathe.keyCode, breathe.carbonModifiers | 0x400}};
       },
       breathe, Registration::takenBySystem()},
      {"keys another application holds", [&](FakeInput& in) { in.taken = {{breathe.keyCode, breathe.carbonModifiers}}; },
       breathe, Registration::takenByAnotherApp()},
      {"a key code without a keyboard position", [](FakeInput&) {}, HotKey(0x3F, HotKey::commandKey),
       Registration::failed(-50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeInput in;
    GlobalHotKeys keys(in);
    std::vector<std::string> log;
    // Registered before the refusal is arranged, so the id holds a working key at the moment the
    // new one is turned down.
    ASSERT_EQ(keys.registerHotKey(1, HotKey(0x0F, kCommandShift), [&] { log.push_back("old"); }),
              Registration::registered());
    c.arrange(in);
    EXPECT_EQ(keys.registerHotKey(1, c.hotKey, [&] { log.push_back("new"); }), c.expected);
    // The old key does not come back after a refusal: the id ends up empty, nothing stays grabbed
    // and neither action can run. A caller that wants the former key must register it again.
    EXPECT_TRUE(keys.registeredIDs().empty());
    EXPECT_TRUE(in.grabs.empty());
    EXPECT_FALSE(in.press(0x0F, kCommandShift));
    EXPECT_FALSE(in.press(c.hotKey.keyCode, c.hotKey.carbonModifiers));
    EXPECT_TRUE(log.empty());
  }
}

TEST_F(GlobalHotKeysTest, onlyEnabledSystemShortcutsWithTheSameKeyAndMaskedModifiersCount) {
  const HotKey breathe = HotKey::breatheNow();
  struct Case {
    SymbolicHotKey entry;
    bool counts;
  };
  // Extra bits outside the compared modifiers (0x10000, 0x400 and 0x80) do not matter. Taking
  // option away or adding shift makes another combination, and so does a different key code with
  // the same modifiers.
  for (Case c : {Case{{true, breathe.keyCode, breathe.carbonModifiers}, true},
                 Case{{false, breathe.keyCode, breathe.carbonModifiers}, false},
                 Case{{true, breathe.keyCode, breathe.carbonModifiers | 0x10000 | 0x400 | 0x80}, true},
                 Case{{true, breathe.keyCode, breathe.carbonModifiers & ~HotKey::optionKey}, false},
                 Case{{true, breathe.keyCode, breathe.carbonModifiers | HotKey::shiftKey}, false},
                 Case{{true, HotKey::focusNow().keyCode, breathe.carbonModifiers}, false}}) {
    EXPECT_EQ(GlobalHotKeys::isSystemShortcut(breathe, std::vector<SymbolicHotKey>{c.entry}), c.counts)
        << c.entry.enabled << " " << c.entry.keyCode << " " << c.entry.modifiers;
  }
  // Unreadable shortcuts never block; a disabled entry does not hide a later enabled one.
  EXPECT_FALSE(GlobalHotKeys::isSystemShortcut(breathe, std::nullopt));
  // The search has to go on past the disabled entry. Stopping at the first one with matching keys
  // would answer false here.
  EXPECT_TRUE(GlobalHotKeys::isSystemShortcut(
      breathe, std::vector<SymbolicHotKey>{{false, breathe.keyCode, breathe.carbonModifiers},
                                           {true, breathe.keyCode, breathe.carbonModifiers}}));

  // Through the registry: a disabled shortcut lets the registration go ahead.
  input.symbolic = std::vector<SymbolicHotKey>{{false, breathe.keyCode, breathe.carbonModifiers}};
  EXPECT_EQ(hotKeys.registerHotKey(1, breathe, record("breathe")), Registration::registered());
}

TEST_F(GlobalHotKeysTest, thePressHandlerAnswersForItsOwnSignatureOnly) {
  // The handler is installed with the first registration and not when the registry is made.
  ASSERT_FALSE(hotKeys.hasHandler());
  ASSERT_EQ(hotKeys.registerHotKey(1, HotKey::breatheNow(), record("breathe")), Registration::registered());
  ASSERT_TRUE(hotKeys.hasHandler());
  struct Case {
    std::optional<HotKeyEvent> event;
    std::int32_t answer;
    std::vector<std::string> ran;
  };
  // Any event with the registry's signature is answered with 0, even for an id that nobody
  // registered. Everything else gets -9874, including an event without an id and no event at all.
  std::vector<Case> cases = {
      {HotKeyEvent{HotKeyID{GlobalHotKeys::signature, 1}}, 0, {"breathe"}},
      {HotKeyEvent{HotKeyID{GlobalHotKeys::signature, 7}}, 0, {}},  // handled, nothing to run
      {HotKeyEvent{HotKeyID{platform::fourCharCode("ABCD"), 1}}, -9874, {}},
      {HotKeyEvent{std::nullopt}, -9874, {}},
      {std::nullopt, -9874, {}},
  };
  for (const Case& c : cases) {
    ran.clear();
    // A missing event is passed as a null pointer, which handle() must accept.
    EXPECT_EQ(hotKeys.handle(c.event ? &*c.event : nullptr), c.answer);
    EXPECT_EQ(ran, c.ran);
  }
  // Pins the number itself, because the cases above take the constant on both sides and would
  // hardly notice a new value.
  EXPECT_EQ(GlobalHotKeys::signature, 0x56535341u);
}

TEST_F(GlobalHotKeysTest, afterUnregisterAllOrTheRegistrysEndAPressRunsNothing) {
  ASSERT_TRUE(hotKeys.registerHotKey(1, HotKey::breatheNow(), record("breathe")).isRegistered());
  ASSERT_TRUE(hotKeys.registerHotKey(2, HotKey::focusNow(), record("focus")).isRegistered());
  hotKeys.unregisterAll();
  EXPECT_TRUE(input.grabs.empty());
  EXPECT_EQ(hotKeys.handle(nullptr), -9874);
  // Emitting directly goes round the grabs, which are already gone, and checks that the action was
  // dropped as well.
  input.hotKeyPressed.emit(HotKeyEvent{HotKeyID{GlobalHotKeys::signature, 1}});
  EXPECT_TRUE(ran.empty());

  // A registry that goes first takes its grabs and its handler with it.
  FakeInput longer;
  {
    GlobalHotKeys shortLived(longer);
    ASSERT_TRUE(shortLived.registerHotKey(1, HotKey::breatheNow(), record("short")).isRegistered());
  }
  EXPECT_TRUE(longer.grabs.empty());
  // The registry must disconnect when it ends. A slot left behind would let the next emit call
  // into a destroyed object.
  EXPECT_EQ(longer.hotKeyPressed.slotCount(), 0u);
  longer.hotKeyPressed.emit(HotKeyEvent{HotKeyID{GlobalHotKeys::signature, 1}});
  EXPECT_TRUE(ran.empty());
}

// The action removes its own entry while it is running, so the handler must not depend on that
// entry once the call has begun.
TEST_F(GlobalHotKeysTest, anActionMayUnregisterItsOwnID) {
  ASSERT_TRUE(hotKeys.registerHotKey(1, HotKey::breatheNow(), [&] {
                       ran.push_back("once");
                       hotKeys.unregister(1);
                     }).isRegistered());
  EXPECT_TRUE(input.press(HotKey::breatheNow().keyCode, HotKey::breatheNow().carbonModifiers));
  // The grab went away with the id during the first press, so this one is not taken.
  EXPECT_FALSE(input.press(HotKey::breatheNow().keyCode, HotKey::breatheNow().carbonModifiers));
  EXPECT_EQ(ran, std::vector<std::string>{"once"});
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::blocking
