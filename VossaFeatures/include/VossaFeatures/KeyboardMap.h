#pragma once
// The keyboard map as data: every key the application answers to, in nine groups by where it
// works, with the user's two global hot keys as they are set now. The views (KeyboardMapView.h)
// show it; nothing here handles a key.
//
// A key text is KeyText's text of a fixed menu key in the chosen style, or a literal text printed
// alike on every keyboard ("↩", "⇥", "← →", "↑ ↓", "1 · 2 · 3"), or a catalogue text
// (Copy::KeyboardMap). In the names style two rows have no Command-to-Ctrl reading of their own:
// leaving for another app reads as the desktop's switcher, "Alt+Tab", and the full-screen rows
// read as the View menu's own full-screen key ("Ctrl+Super+F"), since PC keyboards have no fn key.
//
// Names: KeyboardMap.groups(breatheShortcut:focusShortcut:) takes the key style as a third
// argument.

#include <VossaBlocking/HotKey.h>
#include <VossaFeatures/KeyText.h>

#include <optional>
#include <string>
#include <vector>

namespace vossa::features::KeyboardMap {

struct Row {
  std::string action;  // what the key does
  std::string keys;    // the keys as shown
  bool operator==(const Row&) const = default;
};

// A group, identified by its title.
struct Group {
  std::string title;
  std::vector<Row> rows;
  bool operator==(const Group&) const = default;
};

// The nine groups, in order: anywhere, the main window, text and windows, the veil, the
// check-in, the breathe window, the popover, sheets and alerts, and spoken feedback. The first
// two rows show the breathe and focus hot keys: "none" without one, else the hot key's modifiers
// and key (the modifiers alone for a key outside the letters, digits and space bar). Reads
// nothing but its arguments and the catalogue.
std::vector<Group> groups(const std::optional<blocking::HotKey>& breatheShortcut,
                          const std::optional<blocking::HotKey>& focusShortcut,
                          KeyText::Style style = KeyText::Style::glyphs);

}  // namespace vossa::features::KeyboardMap
