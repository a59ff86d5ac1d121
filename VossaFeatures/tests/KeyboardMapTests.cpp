/*
 * Checks the table of keyboard shortcuts that KeyboardMap::groups builds from the two configurable
 * hot keys and a text style. The first case fixes the order of the groups and the size of each;
 * the second looks up single rows by group index and action and compares their key texts. The
 * lookups depend on that order, so a group added or moved in the map shifts the indices in both
 * cases.
 */
#include <VossaFeatures/KeyboardMap.h>
#include <VossaFeatures/KeyText.h>

#include <VossaBlocking/HotKey.h>
#include <VossaCopy/Copy.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using blocking::HotKey;
using KeyText::Style;
namespace Map = copy::Copy::KeyboardMap;

// The keys of the row of that action in the group at `index`; a missing row fails the test.
std::string keys(const std::vector<KeyboardMap::Group>& groups, std::size_t index, const std::string& action) {
  // The first row with the action wins. An index past the last group throws from at() instead of
  // returning an empty text.
  for (const KeyboardMap::Row& row : groups.at(index).rows)
    if (row.action == action) return row.keys;
  // This failure doesn't stop the test; the empty text returned next goes on to the caller's
  // comparison, which reports the case as well.
  ADD_FAILURE() << "no row " << action << " in group " << index;
  return {};
}

TEST(KeyboardMap, NineGroupsInOrder) {
  const auto groups = KeyboardMap::groups(HotKey::breatheNow(), HotKey::focusNow());
  std::vector<std::string> titles;
  std::vector<std::size_t> rows;
  for (const auto& group : groups) {
    titles.push_back(group.title);
    rows.push_back(group.rows.size());
  }
  EXPECT_EQ(titles, (std::vector<std::string>{Map::anywhere(), Map::mainWindow(), Map::textAndWindows(), Map::veil(),
                                              Map::checkIn(), Map::breatheWindow(), Map::popover(), Map::sheets(),
                                              Map::voiceOver()}));
  // One count per title above, in the same order: a row added to the veil's group changes the
  // fourth number, now 7.
  EXPECT_EQ(rows, (std::vector<std::size_t>{4, 8, 7, 7, 4, 5, 3, 3, 3}));
  EXPECT_EQ(groups[0].rows[2], (KeyboardMap::Row{Map::openPopover(), Map::clickTheOrb()}));
  EXPECT_EQ(groups[8].rows[0], (KeyboardMap::Row{Map::phasesSpoken(), Map::breatheInOut()}));
}

// An unset hot key reads "none", while a set one whose key has no name shows its modifiers alone,
// such as "Ctrl+Shift". The full screen action stands in groups 2 and 5, which is why a case gives
// the group as well as the action.
TEST(KeyboardMap, KeyTextsInBothStyles) {
  const HotKey functionKey{96, HotKey::commandKey | HotKey::shiftKey};  // F5: no name of its own
  const HotKey spaceBar{49, HotKey::optionKey | HotKey::commandKey};
  const std::optional<HotKey> none;
  const std::string breathe = Map::breatheNow(), focus = Map::focusNow(), fullScreen = Map::fullScreen();
  const struct {
    Style style;
    std::optional<HotKey> breatheKey, focusKey;
    std::size_t group;
    std::string action;
    std::string keys;
  } cases[] = {
      {Style::names, none, none, 0, breathe, "none"},
      {Style::names, none, none, 0, focus, "none"},
      {Style::names, HotKey::breatheNow(), HotKey::focusNow(), 0, breathe, "Ctrl+Alt+Super+B"},
      {Style::names, HotKey::breatheNow(), HotKey::focusNow(), 0, focus, "Ctrl+Alt+Super+F"},
      {Style::names, functionKey, none, 0, breathe, "Ctrl+Shift"},
      {Style::names, none, spaceBar, 0, focus, "Ctrl+Alt+Space"},
      {Style::names, none, none, 1, Map::views(), "Ctrl+1 \u2013 Ctrl+5"},
      {Style::names, none, none, 1, Map::editSelected(), "\u21A9 or Ctrl+E"},
      {Style::names, none, none, 1, Map::delete_(), "Ctrl+Backspace"},
      {Style::names, none, none, 1, Map::sidebar(), "Ctrl+Super+S"},
      {Style::names, none, none, 2, Map::smallerText(), "Ctrl+\u2212"},
      {Style::names, none, none, 2, fullScreen, "Ctrl+Super+F"},
      {Style::names, none, none, 5, fullScreen, "Ctrl+Super+F"},
      {Style::names, none, none, 3, Map::leave(), "Alt+Tab"},
      {Style::names, none, none, 3, Map::length(), "1 \u00B7 2 \u00B7 3"},
      {Style::names, none, none, 7, Map::cancel(), "esc or Ctrl+."},
      {Style::glyphs, HotKey::breatheNow(), none, 0, breathe, "\u2303\u2325\u2318B"},
      {Style::glyphs, functionKey, none, 0, breathe, "\u21E7\u2318"},
      {Style::glyphs, none, spaceBar, 0, focus, "\u2325\u2318Space"},
      {Style::glyphs, none, none, 1, Map::delete_(), "\u2318\u232B"},
      {Style::glyphs, none, none, 1, Map::newList(), "\u21E7\u2318N"},
      {Style::glyphs, none, none, 2, Map::smallerText(), "\u2318\u2212"},
      {Style::glyphs, none, none, 2, fullScreen, "fn F"},
      {Style::glyphs, none, none, 5, fullScreen, "fn F"},
      {Style::glyphs, none, none, 3, Map::leave(), "\u2318\u21E5"},
      {Style::glyphs, none, none, 7, Map::cancel(), "esc or \u2318."},
  };
  for (const auto& c : cases) {
    // The map is built anew for each case, because the hot keys and the style are fixed when the
    // groups are made.
    const auto groups = KeyboardMap::groups(c.breatheKey, c.focusKey, c.style);
    // The style is added to the message since the same action is looked up in both.
    EXPECT_EQ(keys(groups, c.group, c.action), c.keys)
        << c.action << (c.style == Style::names ? " in names" : " in glyphs");
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
