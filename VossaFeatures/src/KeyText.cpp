#include <VossaFeatures/KeyText.h>

#include <VossaCopy/Copy.h>

#include <array>
#include <optional>

namespace vossa::features::KeyText {

namespace {
namespace VOSSA_FILE {

using blocking::ModifierFlags;
namespace Keys = copy::Copy::Keys;

// The modifiers in the order their names are written, each with its name: Command is Ctrl here,
// Option is Alt and Control is Super.
struct ModifierName {
  ModifierFlags flag;
  const std::string& (*name)();
};
const std::array<ModifierName, 4> modifierNames{{
    {ModifierFlags::command, &Keys::ctrl},
    {ModifierFlags::option, &Keys::alt},
    {ModifierFlags::shift, &Keys::shift},
    {ModifierFlags::control, &Keys::super},
}};

// A key that prints a character, as written in both styles: "-" as the minus sign, a letter in
// upper case, anything else as typed.
std::string printed(std::string key) {
  if (key == "-") return "\u2212";
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

// A menu key's character as a person reads it; none for an empty key or a control character
// that names no key.
std::optional<std::string> menuKeyName(const std::string& key) {
  if (key.empty()) return std::nullopt;
  if (key == " ") return Keys::space();
  if (key == "\b") return Keys::backspace();
  if (key == "\t") return Keys::tab();
  if (key == "\r" || key == "\n") return Keys::enter();
  if (key == "\x1b") return Keys::esc();
  for (unsigned char c : key)
    if (c < 0x20 || c == 0x7f) return std::nullopt;
  return printed(key);
}

// The name of a hot key's key in the table, as the style writes it; none for a key code without
// a name, and for the space bar when it goes unnamed.
std::optional<std::string> hotKeyName(const blocking::HotKey& hotKey, Style style, SpaceBar spaceBar) {
  const auto& table = blocking::HotKey::keyNames();
  const auto it = table.find(hotKey.keyCode);
  if (it == table.end()) return std::nullopt;
  if (it->second == "Space") {
    switch (spaceBar) {
      case SpaceBar::unnamed:
        return std::nullopt;
      case SpaceBar::named:
        return style == Style::names ? Keys::space() : it->second;
    }
  }
  return it->second;
}

std::vector<std::string> keycaps(ModifierFlags modifiers, std::optional<std::string> key) {
  std::vector<std::string> out;
  for (const auto& [flag, name] : modifierNames)
    if (blocking::contains(modifiers, flag)) out.push_back(name());
  if (key) out.push_back(std::move(*key));
  return out;
}

std::string joined(const std::vector<std::string>& keycaps) {
  std::string text;
  for (const auto& keycap : keycaps) text += (text.empty() ? "" : "+") + keycap;
  return text;
}

}  // namespace VOSSA_FILE
}  // namespace

std::vector<std::string> keycaps(const MenuKey& key) {
  return VOSSA_FILE::keycaps(key.modifiers, VOSSA_FILE::menuKeyName(key.key));
}

std::vector<std::string> keycaps(const blocking::HotKey& hotKey, SpaceBar spaceBar) {
  return VOSSA_FILE::keycaps(hotKey.modifierFlags(), VOSSA_FILE::hotKeyName(hotKey, Style::names, spaceBar));
}

std::string names(const MenuKey& key) { return VOSSA_FILE::joined(keycaps(key)); }

std::string names(const blocking::HotKey& hotKey, SpaceBar spaceBar) {
  return VOSSA_FILE::joined(keycaps(hotKey, spaceBar));
}

std::string glyphs(const MenuKey& key) {
  std::string text;
  if (blocking::contains(key.modifiers, MenuKey::functionKey)) text += "fn ";
  text += blocking::modifierGlyphs(key.modifiers);
  if (key.key == "\b") return text + "\u232B";
  if (key.key == " ") return text + "Space";
  return text + VOSSA_FILE::printed(key.key);
}

std::string glyphs(const blocking::HotKey& hotKey, SpaceBar spaceBar) {
  return blocking::modifierGlyphs(hotKey.modifierFlags()) +
         VOSSA_FILE::hotKeyName(hotKey, Style::glyphs, spaceBar).value_or(std::string());
}

std::string text(const blocking::HotKey& hotKey, Style style, SpaceBar spaceBar) {
  return style == Style::names ? names(hotKey, spaceBar) : glyphs(hotKey, spaceBar);
}

}  // namespace vossa::features::KeyText
