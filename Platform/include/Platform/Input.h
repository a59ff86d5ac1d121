#pragma once
// The keyboard and mouse as the whole desktop sees them: how long the user has been idle, global
// hot keys (grabbed for the whole session, whichever application is in front), the desktop's own
// shortcuts, key labels in the current layout, and the screens going to sleep and waking.
//
// Hot keys are given as stored key codes and modifier bits (KeyPositions.h). Registering one
// hands back a reference and a status in the numbering the hot-key layer above answers with;
// each press of a registered key arrives as a HotKeyEvent carrying the id given at registration.
//
// Main thread only. The X11 implementation lives in VossaPlatformX11 (X11Input); FakeInput scripts
// all of it for tests.

#include <Foundation/Date.h>
#include <Foundation/Signal.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vossa::platform {

// Statuses of hot-key registration and handling.
namespace input_status {
inline constexpr std::int32_t noError = 0;
// A key code without a position, or modifiers outside the four known bits.
inline constexpr std::int32_t badParameter = -50;
// A press this handler does not know.
inline constexpr std::int32_t eventNotHandled = -9874;
// The keys are held by another application.
inline constexpr std::int32_t hotKeyExists = -9878;
// The desktop refused the grab for another reason, or is gone.
inline constexpr std::int32_t internalError = -9868;
}  // namespace input_status

// A hot key's identity: a four-character signature and a number chosen by the registrant.
struct HotKeyID {
  std::uint32_t signature = 0;
  std::uint32_t id = 0;
  bool operator==(const HotKeyID&) const = default;
};

// The four characters of a signature as one big-endian number ("VSSA").
constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
  return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
         (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

// One hot-key press; the id is absent when the event carries none.
struct HotKeyEvent {
  std::optional<HotKeyID> hotKeyID;
  bool operator==(const HotKeyEvent&) const = default;
};

// One of the desktop's own shortcuts, as a stored key code and modifier bits.
struct SymbolicHotKey {
  bool enabled = true;
  std::uint32_t keyCode = 0;
  std::uint32_t modifiers = 0;
  bool operator==(const SymbolicHotKey&) const = default;
};

class Input {
 public:
  virtual ~Input() = default;

  // A registered hot key; 0 is none.
  using HotKeyRef = std::uint64_t;
  struct Registration {
    std::int32_t status = input_status::noError;
    HotKeyRef ref = 0;
  };

  // Seconds since the last keyboard or mouse input of any kind.
  virtual TimeInterval secondsSinceInput() = 0;

  // Grabs the keys for the session. On success status 0 and a reference; on failure no grab is
  // left behind: badParameter for a key code without a position, hotKeyExists when another
  // application holds the keys, internalError otherwise.
  virtual Registration registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) = 0;
  // Releases a registered hot key; nothing for an unknown reference.
  virtual void unregisterHotKey(HotKeyRef ref) = 0;

  // The desktop's own shortcuts, in its order; none when they cannot be read.
  virtual std::optional<std::vector<SymbolicHotKey>> symbolicHotKeys() = 0;
  // What the key at a stored key code's position shows in the current layout ("A", "F5",
  // "Left"); none for a code without a position or a key the layout leaves empty.
  virtual std::optional<std::string> keyLabel(std::uint32_t keyCode) = 0;

  // Each press of a registered hot key.
  Signal<HotKeyEvent> hotKeyPressed;
  // The screens went dark (the screen saver or power saving took over) / came back.
  Signal<> screensDidSleep;
  Signal<> screensDidWake;
};

}  // namespace vossa::platform
