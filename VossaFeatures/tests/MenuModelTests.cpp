/*
 * Pins down the menu model before Qt widgets come into it: which menus and commands MenuLayout
 * produces, which key an item has, how a key reads as text, and how commands compare and hash.
 * Layouts are plain values, so the tests compare whole ones with == and expect equal hot keys to
 * give equal layouts. Small helpers flatten the nested entries first, which lets a test find an
 * item by its command wherever it sits.
 */
#include <VossaFeatures/MenuModel.h>

#include <VossaCopy/Copy.h>

#include <gtest/gtest.h>

#include <unordered_set>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using blocking::HotKey;
using blocking::ModifierFlags;
using Section = appcore::Router::Section;
using Case = MenuCommand::Case;

// The modifiers both default hot keys are expected to carry into their menu items.
const auto controlOptionCommand = ModifierFlags::control | ModifierFlags::option | ModifierFlags::command;

// Every item of the entries, submenus included, in order.
void collect(const std::vector<MenuEntry>& entries, std::vector<MenuEntry::Item>& out) {
  // Walks depth first, so the items of a submenu land in out at the place where the submenu
  // stands. A separator matches neither cast and leaves no trace.
  for (const auto& e : entries) {
    if (auto* i = e.as<MenuEntry::Item>()) out.push_back(*i);
    if (auto* s = e.as<MenuEntry::Submenu>()) collect(s->entries, out);
  }
}

// The items are copies, so the list stays valid after the specs it was read from are gone.
std::vector<MenuEntry::Item> items(const std::vector<MenuSpec>& menuSpecs) {
  std::vector<MenuEntry::Item> out;
  for (const auto& menuSpec : menuSpecs) collect(menuSpec.entries, out);
  return out;
}

// An item without a key and a command without an item both end in nullopt. The recorded failure
// tells them apart; without it, a check against nullopt would pass for a command that is in no
// menu. ADD_FAILURE fits here because gtest's fatal macros cannot be used in a function that
// returns a value.
std::optional<MenuKey> keyOf(const std::vector<MenuSpec>& menuSpecs, const MenuCommand& command) {
  for (const auto& item : items(menuSpecs))
    if (item.command == command) return item.key;
  ADD_FAILURE() << "no item for the command";
  return std::nullopt;
}

TEST(MenuLayout, TheSevenMenusInOrder) {
  namespace Menus = copy::Copy::Menus;
  auto menuSpecs = MenuLayout::menus(std::nullopt, std::nullopt);
  std::vector<std::string> titles;
  for (const auto& menuSpec : menuSpecs) titles.push_back(menuSpec.title);
  EXPECT_EQ(titles, (std::vector<std::string>{Menus::vossa(), Menus::file(), Menus::edit(), Menus::view(),
                                              Menus::breathe(), Menus::window(), Menus::help()}));
  // Every item stands for a command of its own: 41 commands, with nine sessions and five sections.
  std::unordered_set<MenuCommand> commands;
  for (const auto& item : items(menuSpecs)) commands.insert(item.command);
  // Two items with the same command would leave the set smaller than the list.
  EXPECT_EQ(items(menuSpecs).size(), commands.size());
  // Two cases carry a value, a session or a section, and so stand for several items. They are
  // taken out and replaced by their 9 sessions and 5 sections, while each remaining case gives one
  // item. A total of 41 therefore means a caseCount of 29.
  EXPECT_EQ(commands.size(), MenuCommand::caseCount - 2 + 9 + 5);
  // The hot key test below relies on this same equality to tell one layout from another.
  EXPECT_EQ(menuSpecs, MenuLayout::menus(std::nullopt, std::nullopt));
}

TEST(MenuLayout, TheBreatheMenuFollowsTheHotKeys) {
  auto none = MenuLayout::menus(std::nullopt, std::nullopt);
  EXPECT_EQ(keyOf(none, Case::breatheNow), std::nullopt);
  EXPECT_EQ(keyOf(none, Case::focusNow), std::nullopt);

  auto defaults = MenuLayout::menus(HotKey::breatheNow(), HotKey::focusNow());
  EXPECT_EQ(keyOf(defaults, Case::breatheNow), (MenuKey{"b", controlOptionCommand}));
  EXPECT_EQ(keyOf(defaults, Case::breatheNow)->display(), "⌃⌥⌘B");
  EXPECT_EQ(keyOf(defaults, Case::focusNow), (MenuKey{"f", controlOptionCommand}));
  EXPECT_EQ(defaults, MenuLayout::menus(HotKey::breatheNow(), HotKey::focusNow()));
  EXPECT_NE(defaults, none);

  // The styles' submenus: calm, reset, ground, each with one, three and five minutes.
  const auto& breathe = defaults[4];
  std::vector<MenuCommand> sessions;
  // The inner cast is dereferenced unchecked, so this holds as long as the submenus contain
  // nothing but items.
  for (const auto& e : breathe.entries)
    if (auto* s = e.as<MenuEntry::Submenu>())
      for (const auto& inner : s->entries) sessions.push_back(inner.as<MenuEntry::Item>()->command);
  ASSERT_EQ(sessions.size(), 9u);
  EXPECT_EQ(sessions[0], MenuCommand::breathe({domain::BreathStyle::calm, domain::BreathLength::one}));
  // The index is three times the style plus the length: 5 = 3 * 1 + 2 is reset at its third
  // length, and 6 = 3 * 2 + 0 opens ground.
  EXPECT_EQ(sessions[5], MenuCommand::breathe({domain::BreathStyle::reset, domain::BreathLength::five}));
  EXPECT_EQ(sessions[6], MenuCommand::breathe({domain::BreathStyle::ground, domain::BreathLength::one}));
  EXPECT_EQ(std::unordered_set<MenuCommand>(sessions.begin(), sessions.end()).size(), 9u);
}

TEST(MenuLayout, TheViewMenuAnswersCommandOneToFiveInSectionOrder) {
  const auto menuSpecs = MenuLayout::menus(std::nullopt, std::nullopt);
  const auto& view = menuSpecs[3];
  const Section order[] = {Section::today, Section::blocks, Section::lists, Section::breathe, Section::insights};
  // The sections have to be the first five entries with no separator among them. Entry i answers
  // to the digit i + 1, so insights, at index 4, has 5.
  for (int i = 0; i < 5; ++i) {
    auto* item = view.entries[i].as<MenuEntry::Item>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->command, MenuCommand::show(order[i]));
    EXPECT_EQ(item->title, MenuLayout::sectionTitle(order[i]));
    EXPECT_EQ(item->key->display(), "⌘" + std::to_string(i + 1));
  }
}

// MenuLayout::key receives a command but no hot keys, so a command whose key comes from a hot key
// answers nullopt, just like one that has no key.
TEST(MenuLayout, KeyOfACommandsItem) {
  EXPECT_EQ(MenuLayout::key(Case::edit), (MenuKey{"e", ModifierFlags::command}));
  EXPECT_EQ(MenuLayout::key(MenuCommand::show(Section::lists)), (MenuKey{"3", ModifierFlags::command}));
  EXPECT_EQ(MenuLayout::key(Case::floatingOrb), (MenuKey{"m", ModifierFlags::command | ModifierFlags::shift}));
  EXPECT_EQ(MenuLayout::key(Case::about), std::nullopt);
  EXPECT_EQ(MenuLayout::key(Case::breatheNow), std::nullopt);  // follows the hot key
  EXPECT_EQ(MenuLayout::key(MenuCommand::breathe(domain::defaultSessionKey)), std::nullopt);
}

// MenuKey::global turns a hot key's code into the character a menu key needs: 49 becomes a space
// and 26 the digit 7. A key without such a character gives nullopt even when its modifiers are
// valid.
TEST(MenuKey, KeysOfHotKeys) {
  const struct {
    HotKey hotKey;
    std::optional<MenuKey> key;
  } cases[] = {
      {HotKey::breatheNow(), MenuKey{"b", controlOptionCommand}},
      {HotKey(49, HotKey::controlKey | HotKey::optionKey), MenuKey{" ", ModifierFlags::control | ModifierFlags::option}},
      {HotKey(26, 0), MenuKey{"7", ModifierFlags::none}},
      {HotKey(96, HotKey::commandKey), std::nullopt},   // F5
      {HotKey(123, HotKey::commandKey), std::nullopt},  // an arrow key
  };
  // The key code is printed to show which row failed.
  for (const auto& c : cases) EXPECT_EQ(MenuKey::global(c.hotKey), c.key) << c.hotKey.keyCode;
  EXPECT_EQ(MenuKey::global(std::nullopt), std::nullopt);
  EXPECT_EQ(MenuKey::global(HotKey(49, HotKey::controlKey | HotKey::optionKey))->display(), "⌃⌥Space");
}

// Modifiers print in the fixed order control, option, shift, command, however they were combined:
// the z row names shift last and shows it first. Letters turn into capitals, a backspace into the
// delete sign and a hyphen into a real minus sign, and the function key stands in front as a word
// followed by a space.
TEST(MenuKey, DisplayTexts) {
  const auto all = ModifierFlags::control | ModifierFlags::option | ModifierFlags::shift | ModifierFlags::command;
  const struct {
    MenuKey key;
    const char* text;
  } cases[] = {
      {{"\b", ModifierFlags::command}, "⌘⌫"},
      {{"-", ModifierFlags::command}, "⌘−"},
      {{"0", ModifierFlags::command}, "⌘0"},
      {{",", ModifierFlags::command}, "⌘,"},
      {{"z", ModifierFlags::command | ModifierFlags::shift}, "⇧⌘Z"},
      {{"h", ModifierFlags::command | ModifierFlags::option}, "⌥⌘H"},
      {{"s", all}, "⌃⌥⇧⌘S"},
      {{"a", MenuKey::functionKey | ModifierFlags::command}, "fn ⌘A"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.key.display(), c.text);

  // Repeats three rows of the table through the real layout, which ties the texts to the
  // characters its items store.
  auto menuSpecs = MenuLayout::menus(std::nullopt, std::nullopt);
  EXPECT_EQ(keyOf(menuSpecs, Case::delete_)->display(), "⌘⌫");
  EXPECT_EQ(keyOf(menuSpecs, Case::smallerText)->display(), "⌘−");
  EXPECT_EQ(keyOf(menuSpecs, Case::actualSize)->display(), "⌘0");
}

// Both the case and its value decide equality. Equal commands must also hash alike, or the sets
// and maps keyed by MenuCommand would hold duplicates. Unequal hashes are not asked for, since
// collisions are allowed.
TEST(MenuCommand, EqualAndHashedByCaseAndValue) {
  const MenuCommand a = MenuCommand::show(Section::lists);
  EXPECT_EQ(a, MenuCommand::show(Section::lists));
  EXPECT_NE(a, MenuCommand::show(Section::blocks));
  EXPECT_EQ(std::hash<MenuCommand>{}(a), std::hash<MenuCommand>{}(MenuCommand::show(Section::lists)));
  EXPECT_NE(MenuCommand::breathe({domain::BreathStyle::calm, domain::BreathLength::three}),
            MenuCommand::breathe({domain::BreathStyle::ground, domain::BreathLength::three}));
  EXPECT_EQ(MenuCommand(Case::quit), MenuCommand(Case::quit));
  EXPECT_NE(MenuCommand(Case::quit), MenuCommand(Case::hide));
  EXPECT_EQ(a.section(), Section::lists);
  // Asking a command of another case for its session is allowed and answers nullopt.
  EXPECT_EQ(MenuCommand(Case::quit).session(), std::nullopt);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
