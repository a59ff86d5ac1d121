/*
 * Checks how a key combination is written out, as words joined by "+" or as glyphs run together.
 * Tables of cases go through names and glyphs for two kinds of key: a MenuKey, given by its
 * character, and a HotKey, given by a number. The caps from keycaps are the same words as separate
 * strings. German has its own suite, started from the last case, since a process keeps one
 * interface language.
 */
#include <VossaFeatures/KeyText.h>

#include <support/InterfaceLanguage.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using blocking::HotKey;
using blocking::ModifierFlags;

constexpr auto command = ModifierFlags::command;
constexpr auto shift = ModifierFlags::shift;
constexpr auto option = ModifierFlags::option;
constexpr auto control = ModifierFlags::control;

// The two styles order the modifiers differently: option and shift with the space bar give
// "Alt+Shift+Space" and ⌥⇧, but command with shift gives "Ctrl+Shift+N" and ⇧⌘N, command first in
// words and last in glyphs. In words, command is Ctrl and control is Super.
TEST(KeyText, MenuKeysInNamesAndGlyphs) {
  const struct {
    MenuKey key;
    const char* names;
    const char* glyphs;  // null where the case is about names alone
  } cases[] = {
      {{"1", command}, "Ctrl+1", "\u23181"},
      {{"b", control | option | command}, "Ctrl+Alt+Super+B", "\u2303\u2325\u2318B"},
      {{"n", shift | command}, "Ctrl+Shift+N", "\u21E7\u2318N"},
      {{"\b", command}, "Ctrl+Backspace", "\u2318\u232B"},
      {{"-", command}, "Ctrl+\u2212", "\u2318\u2212"},
      {{"f", control | command}, "Ctrl+Super+F", "\u2303\u2318F"},
      {{"f", MenuKey::functionKey}, "F", "fn F"},
      {{",", command}, "Ctrl+,", nullptr},
      {{" ", option | shift}, "Alt+Shift+Space", "\u2325\u21E7Space"},
      {{"\t", ModifierFlags::none}, "Tab", nullptr},
      {{"\r", shift}, "Shift+Enter", nullptr},
      {{"\x1b", ModifierFlags::none}, "Esc", nullptr},
      // Nothing to name: the modifiers alone, never a dangling "+".
      {{"", command | shift}, "Ctrl+Shift", nullptr},
      {{"\x01", command}, "Ctrl", nullptr},
      {{"", ModifierFlags::none}, "", nullptr},
      // Bits beside the four modifiers are left out.
      {{"a", static_cast<ModifierFlags>(0x1000001) | command}, "Ctrl+A", nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyText::names(c.key), c.names) << c.names;
    // A null entry is no string to compare with, so it must not reach the check.
    if (c.glyphs) {
      EXPECT_EQ(KeyText::glyphs(c.key), c.glyphs) << c.names;
    }
  }
  EXPECT_EQ(KeyText::keycaps(MenuKey{"b", control | option | command}),
            (std::vector<std::string>{"Ctrl", "Alt", "Super", "B"}));
}

// Key code 0 is a real key, A, so zero can't stand for "no key".
TEST(KeyText, HotKeysInNamesAndGlyphs) {
  const struct {
    HotKey key;
    const char* names;
    const char* glyphs;
  } cases[] = {
      {HotKey::breatheNow(), "Ctrl+Alt+Super+B", "\u2303\u2325\u2318B"},
      {HotKey(49, HotKey::shiftKey | HotKey::commandKey), "Ctrl+Shift+Space", "\u21E7\u2318Space"},
      {HotKey(26, 0), "7", "7"},
      {HotKey(200, HotKey::shiftKey), "Shift", "\u21E7"},  // a key code without a name
      {HotKey(96, 0), "", ""},
      {HotKey(0, 0xFF000000u | HotKey::optionKey), "Alt+A", "\u2325A"},  // stray bits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyText::names(c.key), c.names) << c.names;
    EXPECT_EQ(KeyText::glyphs(c.key), c.glyphs) << c.names;
  }
  // The nameless key adds no cap, not an empty one, and Super comes after Shift.
  EXPECT_EQ(KeyText::keycaps(HotKey(200, HotKey::shiftKey | HotKey::controlKey)),
            (std::vector<std::string>{"Shift", "Super"}));
}

// The interface language is chosen once per process: this case runs in a child process under
// VOSSA_LANGUAGE=de (see below).
TEST(KeyTextInGerman, DISABLED_namesTheKeysAsAGermanKeyboardPrintsThem) {
  EXPECT_EQ(KeyText::names(MenuKey{"1", command}), "Strg+1");
  EXPECT_EQ(KeyText::names(MenuKey{"n", shift | command}), "Strg+Umschalt+N");
  EXPECT_EQ(KeyText::names(HotKey(49, HotKey::controlKey)), "Super+Leertaste");
}

TEST(KeyText, NamesFollowTheInterfaceLanguage) {
  // The pattern names the suite above, so renaming one means changing the other.
  EXPECT_TRUE(testsupport::passInLanguage("de", "KeyTextInGerman.*"));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
