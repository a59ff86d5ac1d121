#pragma once
// A hot key as a row of keycaps, each with what it shows and what assistive technologies say for
// it: the first run's done step shows the breathe shortcut this way, and the settings' shortcut
// recorder speaks a hot key from the same caps.
//
// Two styles:
// - glyphs (the default): one cap per modifier held, always in the order control "⌃", option
//   "⌥", shift "⇧", command "⌘", spoken by their names (Copy::FirstRun), then one cap for the key:
//   HotKey::displayText() without its leading modifier glyphs, shown and spoken alike. A key code
//   without a name gives that last cap with empty text.
// - names: one cap per name of KeyText's names style (the Linux keyboard's names, "Ctrl", "Alt",
//   "Shift", "Super", then the key), each spoken by the same name; a key without a name adds no
//   cap, as the names style writes none for it.
//
// Names: HotKey.keycaps is keycaps(hotKey, style). Callable from any thread.

#include <VossaBlocking/HotKey.h>
#include <VossaFeatures/KeyText.h>

#include <string>
#include <vector>

namespace vossa::features {

struct Keycap {
  std::string glyph;   // what the cap shows
  std::string spoken;  // what is said for it

  bool operator==(const Keycap&) const = default;
};

std::vector<Keycap> keycaps(const blocking::HotKey& hotKey, KeyText::Style style = KeyText::Style::glyphs);

// The spoken names of the caps joined by single spaces ("Shift Command S"): how the shortcut
// recorder speaks a hot key, and what the first run's keycap row says after "Press".
std::string spokenKeys(const std::vector<Keycap>& caps);

}  // namespace vossa::features
