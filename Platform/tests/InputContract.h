#pragma once
// What every Input implementation promises about hot keys, run over each of them: a driver gives
// the input, presses keys as the user would, lets another application take keys, and waits for
// what the input reports. Absence is shown with a sentinel: the driver presses a second,
// registered key after the one under test and waits for it; presses arrive in order, so a press
// that had been delivered would come before it.

#include <Platform/Input.h>
#include <Platform/KeyPositions.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vossa::platform::testing {

namespace contract_keys {
inline constexpr std::uint32_t b = 11, f = 3, q = 12;
inline constexpr std::uint32_t ctrlAltSuper = key_modifiers::command | key_modifiers::option | key_modifiers::control;
inline constexpr std::uint32_t shiftCtrl = key_modifiers::shift | key_modifiers::command;
inline constexpr HotKeyID sentinelID{fourCharCode("TEST"), 99};
}  // namespace contract_keys

template <typename Driver>
class InputContract : public ::testing::Test {
 protected:
  InputContract() {
    connection_ = driver_.input().hotKeyPressed.connect([this](const HotKeyEvent& e) { pressed_.push_back(e); });
  }

  Input& input() { return driver_.input(); }
  // Presses the keys, then the sentinel (registered on first use), and waits for the sentinel;
  // gives the events that came before it.
  std::vector<HotKeyEvent> pressAndSettle(std::uint32_t keyCode, std::uint32_t modifiers) {
    using namespace contract_keys;
    if (!sentinel_) {
      auto r = input().registerHotKey(f, shiftCtrl, sentinelID);
      EXPECT_EQ(r.status, input_status::noError);
      sentinel_ = r.ref;
    }
    pressed_.clear();
    driver_.press(keyCode, modifiers);
    driver_.press(f, shiftCtrl);
    bool arrived = driver_.waitFor([&] { return !pressed_.empty() && pressed_.back().hotKeyID == sentinelID; });
    EXPECT_TRUE(arrived) << "the sentinel press never arrived";
    std::vector<HotKeyEvent> before = pressed_;
    if (!before.empty()) before.pop_back();
    return before;
  }

  Driver driver_;
  std::vector<HotKeyEvent> pressed_;
  Connection connection_;
  Input::HotKeyRef sentinel_ = 0;
};

TYPED_TEST_SUITE_P(InputContract);

TYPED_TEST_P(InputContract, aRegisteredKeyReportsItsIDUntilItIsUnregistered) {
  using namespace contract_keys;
  HotKeyID id{fourCharCode("VSSA"), 1};
  auto r = this->input().registerHotKey(b, ctrlAltSuper, id);
  ASSERT_EQ(r.status, input_status::noError);
  EXPECT_NE(r.ref, 0u);

  EXPECT_EQ(this->pressAndSettle(b, ctrlAltSuper), std::vector<HotKeyEvent>{HotKeyEvent{id}});
  // Other modifiers are other keys.
  EXPECT_TRUE(this->pressAndSettle(b, ctrlAltSuper | key_modifiers::shift).empty());

  this->input().unregisterHotKey(r.ref);
  EXPECT_TRUE(this->pressAndSettle(b, ctrlAltSuper).empty());
  // Unknown references are ignored.
  this->input().unregisterHotKey(r.ref);
  this->input().unregisterHotKey(12345);
}

TYPED_TEST_P(InputContract, keysWithoutAPositionOrWithUnknownModifiersAreRefused) {
  using namespace contract_keys;
  struct Case {
    std::uint32_t keyCode, modifiers;
  };
  for (Case c : {Case{0x36, key_modifiers::command}, Case{0x3F, ctrlAltSuper}, Case{0x80, 0}, Case{0xFFFFFFFF, 0},
                 Case{b, key_modifiers::command | 0x10000}}) {
    auto r = this->input().registerHotKey(c.keyCode, c.modifiers, HotKeyID{1, 1});
    EXPECT_EQ(r.status, input_status::badParameter) << c.keyCode << " " << c.modifiers;
    EXPECT_EQ(r.ref, 0u);
  }
}

TYPED_TEST_P(InputContract, keysHeldElsewhereAreRefusedAndLeaveNoGrab) {
  using namespace contract_keys;
  HotKeyID first{fourCharCode("VSSA"), 1}, second{fourCharCode("VSSA"), 2};
  // Our own keys, registered twice.
  auto r = this->input().registerHotKey(b, ctrlAltSuper, first);
  ASSERT_EQ(r.status, input_status::noError);
  EXPECT_EQ(this->input().registerHotKey(b, ctrlAltSuper, second).status, input_status::hotKeyExists);
  EXPECT_EQ(this->pressAndSettle(b, ctrlAltSuper), std::vector<HotKeyEvent>{HotKeyEvent{first}});

  // Keys another application holds.
  this->driver_.takeElsewhere(q, ctrlAltSuper);
  auto refused = this->input().registerHotKey(q, ctrlAltSuper, second);
  EXPECT_EQ(refused.status, input_status::hotKeyExists);
  EXPECT_EQ(refused.ref, 0u);
  this->driver_.releaseElsewhere();
  EXPECT_TRUE(this->pressAndSettle(q, ctrlAltSuper).empty());
  // Once free, they can be had.
  EXPECT_EQ(this->input().registerHotKey(q, ctrlAltSuper, second).status, input_status::noError);
  EXPECT_EQ(this->pressAndSettle(q, ctrlAltSuper), std::vector<HotKeyEvent>{HotKeyEvent{second}});
}

REGISTER_TYPED_TEST_SUITE_P(InputContract, aRegisteredKeyReportsItsIDUntilItIsUnregistered,
                            keysWithoutAPositionOrWithUnknownModifiersAreRefused,
                            keysHeldElsewhereAreRefusedAndLeaveNoGrab);

}  // namespace vossa::platform::testing
