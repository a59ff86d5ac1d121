#pragma once
// A global hot key as it is stored: a key code and Carbon modifier bits.
//
// Key codes are the product's stored virtual key codes (11 is B and 3 is F on the ANSI layout);
// the platform input layer maps them to the keyboard by position. Command is Ctrl here, Control
// is Super, Option is Alt.

#include <Foundation/JSON.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace vossa::blocking {

// Modifier flags as a key event carries them (the AppKit flag values); any other bits are kept
// in the value but have no Carbon counterpart.
enum class ModifierFlags : std::uint64_t {
  none = 0,
  shift = 0x20000,
  control = 0x40000,
  option = 0x80000,
  command = 0x100000,
};

constexpr ModifierFlags operator|(ModifierFlags a, ModifierFlags b) {
  return static_cast<ModifierFlags>(static_cast<std::uint64_t>(a) | static_cast<std::uint64_t>(b));
}
constexpr ModifierFlags operator&(ModifierFlags a, ModifierFlags b) {
  return static_cast<ModifierFlags>(static_cast<std::uint64_t>(a) & static_cast<std::uint64_t>(b));
}
// Whether `flags` holds every bit of `flag`.
constexpr bool contains(ModifierFlags flags, ModifierFlags flag) { return (flags & flag) == flag; }

// The glyphs of the modifiers held, always in the order "⌃" control, "⌥" option, "⇧" shift,
// "⌘" command: how every key combination is written for people.
std::string modifierGlyphs(ModifierFlags flags);

struct HotKey {
  // Carbon modifier bits.
  static constexpr std::uint32_t commandKey = 256;
  static constexpr std::uint32_t shiftKey = 512;
  static constexpr std::uint32_t optionKey = 2048;
  static constexpr std::uint32_t controlKey = 4096;

  std::uint32_t keyCode = 0;
  std::uint32_t carbonModifiers = 0;

  HotKey() = default;
  constexpr HotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers)
      : keyCode(keyCode), carbonModifiers(carbonModifiers) {}
  // From a key event: the Carbon bit of each of command, option, control and shift that the
  // flags hold; other flags are dropped.
  HotKey(std::uint32_t keyCode, ModifierFlags modifiers);

  // The four Carbon bits as modifier flags.
  ModifierFlags modifierFlags() const;

  // The text people read: "⌃", "⌥", "⇧", "⌘" for the modifiers held, always in this order, then
  // the key's name from keyNames() ("⌃⌥⌘B", "⇧⌘Space"); the glyphs alone for a key without a
  // name. Callable from any thread.
  std::string displayText() const;
  // Key code to name for the 26 letter keys, the 10 digit keys of the main keyboard and the space
  // bar (37 keys, "A" to "Z", "0" to "9", "Space"); built once, on first use.
  static const std::unordered_map<std::uint32_t, std::string>& keyNames();

  // Control-Option-Command-B and Control-Option-Command-F.
  static constexpr HotKey breatheNow() { return {11, controlKey | optionKey | commandKey}; }
  static constexpr HotKey focusNow() { return {3, controlKey | optionKey | commandKey}; }

  // {"carbonModifiers": ..., "keyCode": ...}, both unsigned 32-bit integers.
  static HotKey fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;

  bool operator==(const HotKey&) const = default;
};

}  // namespace vossa::blocking

template <>
struct std::hash<vossa::blocking::HotKey> {
  std::size_t operator()(const vossa::blocking::HotKey& k) const;
};
