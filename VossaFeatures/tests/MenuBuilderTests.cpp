/*
 * Checks that MenuBuilder turns the entries MenuLayout describes into live Qt menus, where an item
 * becomes a QAction with its key written after a tab in the text and held again in the shortcut.
 * The callback handed to menuBar or item is how a caller learns which action belongs to which
 * command, so the tests record those calls and look actions up by command. Expected item counts
 * are taken from the specs themselves, so a new menu item changes both sides of the comparison
 * together.
 */
#include <VossaFeatures/MenuBuilder.h>

#include <VossaCopy/Copy.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <unordered_map>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using Section = appcore::Router::Section;
using Case = MenuCommand::Case;

// Recurses because the items inside a submenu count while the submenu itself does not. A separator
// matches neither cast and adds nothing, so one item, one separator and a submenu of two items
// give 3.
std::size_t itemCount(const std::vector<MenuEntry>& entries) {
  std::size_t n = 0;
  for (const auto& e : entries) {
    if (e.as<MenuEntry::Item>()) ++n;
    if (auto* s = e.as<MenuEntry::Submenu>()) n += itemCount(s->entries);
  }
  return n;
}

TEST(MenuBuilder, BuildsTheBarAndHandsOverEveryItemOnce) {
  // The breathe key is given and the second hot key is left out, so one layout offers both an item
  // with a global key and, in focusNow, an item with no key at all.
  auto menuSpecs = MenuLayout::menus(blocking::HotKey::breatheNow(), std::nullopt);
  std::size_t expected = 0;
  for (const auto& menuSpec : menuSpecs) expected += itemCount(menuSpec.entries);

  std::vector<MenuCommand> seen;
  std::unordered_map<MenuCommand, QAction*> actions;
  auto bar = MenuBuilder::menuBar(menuSpecs, [&](QAction& action, const MenuCommand& command) {
    EXPECT_FALSE(action.text().isEmpty()) << "the title is set before the callback";
    seen.push_back(command);
    actions[command] = &action;
  });
  // Both counts are needed. A callback repeated for one item makes seen too long, while two items
  // sharing a command make actions too short, because the later one overwrites the earlier.
  EXPECT_EQ(seen.size(), expected);
  EXPECT_EQ(actions.size(), expected);

  const auto menus = bar->actions();
  // Fatal, because menus[3] and menus[4] are indexed further down.
  ASSERT_EQ(menus.size(), 7);
  EXPECT_EQ(menus[3]->text().toStdString(), menuSpecs[3].title);
  EXPECT_EQ(menus[3]->menu()->actions().size(), static_cast<int>(menuSpecs[3].entries.size()));

  EXPECT_EQ(actions.at(MenuCommand::show(Section::today))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
  EXPECT_EQ(actions.at(MenuCommand::show(Section::insights))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_5));
  // The model's command key becomes Qt's CTRL, option becomes ALT and control becomes META, which
  // the item text calls Super.
  EXPECT_EQ(actions.at(Case::breatheNow)->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::META | Qt::Key_B));
  EXPECT_TRUE(actions.at(Case::focusNow)->shortcut().isEmpty());
  EXPECT_EQ(actions.at(Case::delete_)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Backspace));
  EXPECT_EQ(actions.at(Case::toggleSidebar)->shortcut(), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_S));
  EXPECT_EQ(actions.at(Case::hideOthers)->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H));
  EXPECT_EQ(actions.at(Case::settings)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));

  // Each item shows its key in names after a tab, never Qt's "Meta" or a Mac glyph.
  EXPECT_EQ(actions.at(MenuCommand::show(Section::today))->text().toStdString(),
            MenuLayout::sectionTitle(Section::today) + "\tCtrl+1");
  EXPECT_EQ(actions.at(Case::breatheNow)->text().toStdString(), copy::Copy::Menus::breatheNow() + "\tCtrl+Alt+Super+B");
  EXPECT_EQ(actions.at(Case::focusNow)->text().toStdString(), copy::Copy::Menus::focusNow());
  EXPECT_EQ(actions.at(Case::delete_)->text().toStdString(), copy::Copy::Menus::delete_() + "\tCtrl+Backspace");
  for (const auto& [command, action] : actions) {
    const QString text = action->text();
    EXPECT_EQ(text.contains(u'\t'), !action->shortcut().isEmpty()) << text.toStdString();
    // The escapes are the command, control, option, shift and delete signs, which MenuKey::display
    // uses and a built menu must not.
    for (const QString unwanted : {"Meta", "\u2318", "\u2303", "\u2325", "\u21E7", "\u232B"})
      EXPECT_FALSE(text.contains(unwanted)) << text.toStdString();
  }

  // The Breathe menu: three submenus of three sessions each.
  int sessions = 0;
  for (QAction* a : menus[4]->menu()->actions())
    if (a->menu()) sessions += static_cast<int>(a->menu()->actions().size());
  EXPECT_EQ(sessions, 9);
}

// One action is reused for all the calls, so setItem has to replace both the text and the shortcut
// left by the call before, and title has to give back the part in front of the tab.
TEST(MenuBuilder, SetItemKeepsTheKeyAndItsTextTogether) {
  QAction action;
  const MenuKey edit{"e", blocking::ModifierFlags::command};
  MenuBuilder::setItem(action, "Edit List", edit);
  EXPECT_EQ(action.text(), "Edit List\tCtrl+E");
  EXPECT_EQ(action.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
  EXPECT_EQ(MenuBuilder::title(action), "Edit List");

  MenuBuilder::setItem(action, "Breathe Now", MenuKey{" ", blocking::ModifierFlags::control});
  EXPECT_EQ(action.text(), "Breathe Now\tSuper+Space");
  EXPECT_EQ(action.shortcut(), QKeySequence(Qt::META | Qt::Key_Space));

  // No key, or one Qt cannot name: the title alone and no shortcut.
  for (const std::optional<MenuKey>& key : {std::optional<MenuKey>(), std::optional<MenuKey>(MenuKey{"\x01", {}})}) {
    // On the first pass the action still carries Super+Space from above, so the empty shortcut
    // shows that setItem clears an old key and does not merely skip setting a new one.
    MenuBuilder::setItem(action, "Breathe Now", key);
    EXPECT_EQ(action.text(), "Breathe Now");
    EXPECT_TRUE(action.shortcut().isEmpty());
    EXPECT_EQ(MenuBuilder::title(action), "Breathe Now");
  }
}

TEST(MenuBuilder, SingleItemsAndSubmenus) {
  int calls = 0;
  auto count = [&](QAction&, const MenuCommand&) { ++calls; };
  auto shortcutItem = MenuBuilder::item(
      MenuEntry::item("Bigger", Case::biggerText, MenuKey{"=", blocking::ModifierFlags::command}), count);
  EXPECT_EQ(shortcutItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Equal));
  EXPECT_EQ(shortcutItem->text(), "Bigger\tCtrl+=");

  auto separator = MenuBuilder::item(MenuEntry::separator(), count);
  EXPECT_TRUE(separator->isSeparator());

  auto sub = MenuBuilder::item(
      MenuEntry::submenu("Calm", {MenuEntry::item("1 min", MenuCommand::breathe(domain::defaultSessionKey)),
                                  MenuEntry::separator(), MenuEntry::item("About", Case::about)}),
      count);
  // Fatal, since the next line dereferences the menu. The separator between the two items is an
  // action as well, hence 3.
  ASSERT_NE(sub->menu(), nullptr);
  EXPECT_EQ(sub->menu()->actions().size(), 3);
  // One call for Bigger, none for the separator, and two for the items inside Calm. The submenu's
  // own action is not reported.
  EXPECT_EQ(calls, 3);
  sub.reset();  // the submenu ends with its action
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
