// A hot key as keycaps in both styles, and how the row of caps is spoken.
#include <VossaFeatures/Keycaps.h>

#include <VossaBlocking/HotKey.h>
#include <VossaCopy/Copy.h>
#include <VossaFeatures/KeyText.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using blocking::HotKey;
using Style = KeyText::Style;

// For a key without a name the styles differ: glyphs keep an empty last cap, so the spoken text
// ends in a space after "Command", while names leave that cap out. The order differs too: Shift
// comes before Command in glyphs, but after Ctrl in names.
TEST(Keycaps, OneCapPerModifierInTheirOrderThenTheKey) {
  const struct {
    const char* name;
    HotKey hotKey;
    Style style;
    std::vector<Keycap> caps;
    const char* spoken;
  } cases[] = {
      {"shift command S",
       {1, HotKey::shiftKey | HotKey::commandKey},
       Style::glyphs,
       {{"\u21E7", "Shift"}, {"\u2318", "Command"}, {"S", "S"}},
       "Press Shift Command S"},
      {"the same in Linux names",
       {1, 768},
       Style::names,
       {{"Ctrl", "Ctrl"}, {"Shift", "Shift"}, {"S", "S"}},
       "Press Ctrl Shift S"},
      {"the breathe shortcut",
       HotKey::breatheNow(),
       Style::glyphs,
       {{"\u2303", "Control"}, {"\u2325", "Option"}, {"\u2318", "Command"}, {"B", "B"}},
       "Press Control Option Command B"},
      {"no modifiers", {49, 0}, Style::glyphs, {{"Space", "Space"}}, "Press Space"},
      {"a key without a name",
       {122, HotKey::commandKey},
       Style::glyphs,
       {{"\u2318", "Command"}, {"", ""}},
       "Press Command "},
      {"a key without a name, Linux names", {122, HotKey::commandKey}, Style::names, {{"Ctrl", "Ctrl"}}, "Press Ctrl"},
  };
  // The spoken text is made from the caps just built, so a wrong cap shows up in both checks.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Keycap> caps = keycaps(c.hotKey, c.style);
    EXPECT_EQ(caps, c.caps);
    EXPECT_EQ(copy::Copy::FirstRun::keysSpoken(spokenKeys(caps)), c.spoken);
  }
  // The modifiers are translated, not copied: 768 (0x300) has two bits set and comes back as two
  // other bits, 0x120000.
  EXPECT_EQ(static_cast<std::uint64_t>(HotKey(1, 768).modifierFlags()), 0x120000u);
  // Without a style argument the caps are glyphs.
  EXPECT_EQ(keycaps(HotKey(1, 768)), keycaps(HotKey(1, 768), Style::glyphs));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
