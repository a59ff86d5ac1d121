#pragma once
// Stored key codes and where they sit on a Linux keyboard.
//
// Hot keys are stored with the product's own virtual key codes, which name a physical key
// position (11 is the key right of V, labelled B on an ANSI keyboard), not a character. Here each
// known code is tied to the evdev scancode of the same position; an X keycode is the scancode
// plus 8. Codes outside the table (modifier keys, unassigned codes) have no position.
//
// Modifier bits are the stored ones: command 256, shift 512, option 2048, control 4096. On Linux
// command is Ctrl, control is Super, option is Alt, shift is Shift.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vossa::platform {

namespace key_modifiers {
inline constexpr std::uint32_t command = 256;
inline constexpr std::uint32_t shift = 512;
inline constexpr std::uint32_t option = 2048;
inline constexpr std::uint32_t control = 4096;
// The four bits together: what a shortcut comparison looks at.
inline constexpr std::uint32_t all = command | shift | option | control;
}  // namespace key_modifiers

// X keycodes are evdev scancodes moved up by 8.
inline constexpr std::uint32_t x11KeycodeOffset = 8;

// The evdev scancode at the position of a stored key code; none for a code the table lacks.
std::optional<std::uint32_t> scancodeForKeyCode(std::uint32_t keyCode);
// The stored key code of an evdev scancode's position; none for a key the table lacks.
std::optional<std::uint32_t> keyCodeForScancode(std::uint32_t scancode);
// The same through X keycodes (what a key event of the X server carries).
std::optional<std::uint32_t> x11KeycodeForKeyCode(std::uint32_t keyCode);
std::optional<std::uint32_t> keyCodeForX11Keycode(std::uint32_t x11Keycode);

// A desktop keybinding as the GNOME settings write it ("<Primary><Alt>t", "<Super>Left"): the
// key's symbol name and the stored modifier bits of its modifiers (Primary and Control give
// command, Super gives control, Alt gives option, Shift gives shift).
struct Accelerator {
  std::string keyName;
  std::uint32_t modifiers = 0;
  bool operator==(const Accelerator&) const = default;
};
// None for "", "disabled", an unterminated "<", a missing key name, or a modifier without a
// counterpart here (Hyper, Meta, Release...): such a binding can never equal one of our keys.
std::optional<Accelerator> parseAccelerator(std::string_view text);

}  // namespace vossa::platform
