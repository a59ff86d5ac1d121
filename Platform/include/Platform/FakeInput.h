#pragma once
// Input scripted by a test or a demonstration run: idle time and the desktop's shortcuts are set,
// keys can be marked as taken by another application, and presses are sent by hand. Grabs are
// recorded and follow the same rules as the desktop's (a key code without a position is refused).

#include <Platform/Input.h>

#include <map>
#include <set>
#include <utility>

namespace vossa::platform {

class FakeInput final : public Input {
 public:
  TimeInterval secondsSinceInput() override { return idleSeconds; }
  Registration registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) override;
  void unregisterHotKey(HotKeyRef ref) override;
  std::optional<std::vector<SymbolicHotKey>> symbolicHotKeys() override { return symbolic; }
  std::optional<std::string> keyLabel(std::uint32_t keyCode) override;

  // ---- Scripting ----
  TimeInterval idleSeconds = 0;
  std::optional<std::vector<SymbolicHotKey>> symbolic = std::vector<SymbolicHotKey>{};
  // Keys another application holds: (key code, modifiers).
  std::set<std::pair<std::uint32_t, std::uint32_t>> taken;
  // What keyLabel answers, by key code; none for any other code.
  std::map<std::uint32_t, std::string> labels;
  // The user presses these keys: sends hotKeyPressed with the id of the grab that holds them;
  // false (and nothing sent) when nothing holds them.
  bool press(std::uint32_t keyCode, std::uint32_t modifiers);
  void sleepScreens() { screensDidSleep.emit(); }
  void wakeScreens() { screensDidWake.emit(); }

  // ---- Records ----
  struct Grab {
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;
    HotKeyID id;
    bool operator==(const Grab&) const = default;
  };
  // The grabs held now, by reference.
  std::map<HotKeyRef, Grab> grabs;

 private:
  HotKeyRef next_ = 1;
};

}  // namespace vossa::platform
