#pragma once
// The text of a key combination as a person reads it, for a menu key or a global hot key, in two
// styles:
//
// - names: how a PC keyboard prints the keys, in the interface's language (Copy.Keys): the
//   modifiers in the order Ctrl (Command), Alt (Option), Shift, Super (Control), each followed by
//   "+", then the key: a letter in upper case, a digit or punctuation as typed ("-" as the minus
//   sign U+2212), and Space, Backspace, Tab, Enter and Esc by name ("Ctrl+Alt+Super+B",
//   "Strg+Umschalt+N"). A key without a name gives the modifiers alone, with no "+" after the
//   last. Every key shown or spoken uses this style: menus, hints, tooltips, keycaps,
//   accessibility texts.
// - glyphs: the Mac form, exactly MenuKey::display() and HotKey::displayText() ("⌃⌥⌘B"), kept for
//   the texts that are defined by it; nothing on screen shows it.
//
// The function-key flag adds nothing to names (PC keyboards have no fn key to press with a
// shortcut); any other bit outside the four modifiers is ignored.
//
// A hot key's space bar is named in both styles, except where a caller asks for
// SpaceBar::unnamed: the hot-key texts of the main window's pages read as the modifiers alone
// for it.

#include <VossaBlocking/HotKey.h>
#include <VossaFeatures/MenuModel.h>

#include <string>
#include <vector>

namespace vossa::features::KeyText {

enum class Style { names, glyphs };
enum class SpaceBar { named, unnamed };

std::string names(const MenuKey& key);
std::string names(const blocking::HotKey& hotKey, SpaceBar spaceBar = SpaceBar::named);

// The names one by one (the modifiers in their order, then the key when it has a name), for
// keycaps and their spoken form: {"Ctrl", "Alt", "Super", "B"}.
std::vector<std::string> keycaps(const MenuKey& key);
std::vector<std::string> keycaps(const blocking::HotKey& hotKey, SpaceBar spaceBar = SpaceBar::named);

std::string glyphs(const MenuKey& key);
std::string glyphs(const blocking::HotKey& hotKey, SpaceBar spaceBar = SpaceBar::named);

// The hot key in the style.
std::string text(const blocking::HotKey& hotKey, Style style, SpaceBar spaceBar = SpaceBar::named);

}  // namespace vossa::features::KeyText
