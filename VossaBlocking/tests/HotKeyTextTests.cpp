/*
 * Checks the text shown for a hot key, which is its modifier glyphs followed by the name of its
 * key, and the name table behind that text. A key code without a name contributes nothing, so the
 * glyphs may stand alone or the text may be empty. The table is reached by key code and hands out
 * one shared instance.
 */
#include <VossaBlocking/HotKey.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vossa::blocking {
namespace {
namespace VOSSA_FILE {

TEST(HotKeyText, ModifierGlyphsInTheirFixedOrderThenTheKeysName) {
  const struct {
    HotKey key;
    const char* text;
  } cases[] = {
      {HotKey::breatheNow(), "⌃⌥⌘B"},
      {HotKey::focusNow(), "⌃⌥⌘F"},
      {HotKey(49, ModifierFlags::command | ModifierFlags::shift), "⇧⌘Space"},  // shift before command
      {HotKey(49, HotKey::controlKey | HotKey::optionKey | HotKey::shiftKey | HotKey::commandKey), "⌃⌥⇧⌘Space"},
      {HotKey(26, 0), "7"},
      {HotKey(29, HotKey::commandKey), "⌘0"},
      {HotKey(31, HotKey::optionKey), "⌥O"},
      {HotKey(96, HotKey::controlKey | HotKey::commandKey), "⌃⌘"},  // F5: no name
      {HotKey(36, 0), ""},                                            // Return
      {HotKey(10, 0), ""},                                            // the ISO section key
  };
  for (const auto& c : cases) EXPECT_EQ(c.key.displayText(), c.text) << c.key.keyCode;
}

TEST(HotKeyText, TheNameTableHoldsTheLettersDigitsAndSpaceOnce) {
  const auto& names = HotKey::keyNames();
  // 26 letters, 10 digits and Space make 37. The set of distinct names must have the same size, so
  // no two key codes share a name.
  EXPECT_EQ(names.size(), 37u);
  std::set<std::string> distinct;
  for (const auto& [code, name] : names) distinct.insert(name);
  EXPECT_EQ(distinct.size(), 37u);
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_TRUE(distinct.count(std::string(1, c))) << c;
  for (char c = '0'; c <= '9'; ++c) EXPECT_TRUE(distinct.count(std::string(1, c))) << c;
  EXPECT_EQ(names.at(1), "S");
  EXPECT_EQ(names.at(25), "9");
  EXPECT_EQ(names.at(18), "1");
  // Compares addresses, not contents: a table rebuilt on each call would be equal but would fail
  // here.
  EXPECT_EQ(&HotKey::keyNames(), &names) << "built once";
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::blocking
