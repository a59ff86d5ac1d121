/*
 * Turns a hot key into keycaps, each pairing the text to draw with the text to speak. In the names
 * style both are the same name; otherwise the modifiers held come first, in the table's order,
 * followed by the key itself. spokenKeys then joins the spoken halves with spaces.
 */
#include <VossaFeatures/Keycaps.h>

#include <VossaCopy/Copy.h>

#include <array>
#include <string_view>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

using blocking::ModifierFlags;

struct ModifierCap {
  ModifierFlags flag;
  std::string_view glyph;
  std::string (*spoken)();
};

// The modifiers in the order they are always written.
const std::array<ModifierCap, 4> modifierCaps{{
    {ModifierFlags::control, "\u2303", [] { return copy::Copy::FirstRun::control(); }},
    {ModifierFlags::option, "\u2325", [] { return copy::Copy::FirstRun::option(); }},
    {ModifierFlags::shift, "\u21E7", [] { return copy::Copy::FirstRun::shift(); }},
    {ModifierFlags::command, "\u2318", [] { return copy::Copy::FirstRun::command(); }},
}};

// The display text without its leading modifier glyphs: the key's name.
std::string keyName(const std::string& displayText) {
  std::string_view rest = displayText;
  // Repeats until a whole pass strips nothing, so the glyphs may stand in an order other than the
  // table's. With "⇧⌃A" the first pass strips ⇧, the second strips ⌃, and the third finds nothing
  // and leaves "A".
  for (bool skipped = true; skipped;) {
    skipped = false;
    for (const ModifierCap& cap : modifierCaps) {
      if (rest.starts_with(cap.glyph)) {
        rest.remove_prefix(cap.glyph.size());
        skipped = true;
      }
    }
  }
  return std::string(rest);
}

}  // namespace VOSSA_FILE
}  // namespace

std::vector<Keycap> keycaps(const blocking::HotKey& hotKey, KeyText::Style style) {
  std::vector<Keycap> caps;
  if (style == KeyText::Style::names) {
    for (std::string& name : KeyText::keycaps(hotKey)) caps.push_back(Keycap{name, name});
    return caps;
  }
  const blocking::ModifierFlags flags = hotKey.modifierFlags();
  for (const VOSSA_FILE::ModifierCap& cap : VOSSA_FILE::modifierCaps)
    if (blocking::contains(flags, cap.flag)) caps.push_back(Keycap{std::string(cap.glyph), cap.spoken()});
  std::string name = VOSSA_FILE::keyName(hotKey.displayText());
  caps.push_back(Keycap{name, name});
  return caps;
}

std::string spokenKeys(const std::vector<Keycap>& caps) {
  std::string out;
  for (const Keycap& cap : caps) {
    if (!out.empty()) out += ' ';
    out += cap.spoken;
  }
  return out;
}

}  // namespace vossa::features
