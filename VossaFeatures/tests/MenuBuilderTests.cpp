#include <VossaFeatures/MenuBuilder.h>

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

std::size_t itemCount(const std::vector<MenuEntry>& entries) {
  std::size_t n = 0;
  for (const auto& e : entries) {
    if (e.as<MenuEntry::Item>()) ++n;
    if (auto* s = e.as<MenuEntry::Submenu>()) n += itemCount(s->entries);
  }
  return n;
}

TEST(MenuBuilder, BuildsTheBarAndHandsOverEveryItemOnce) {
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
  EXPECT_EQ(seen.size(), expected);
  EXPECT_EQ(actions.size(), expected);

  const auto menus = bar->actions();
  ASSERT_EQ(menus.size(), 7);
  EXPECT_EQ(menus[3]->text().toStdString(), menuSpecs[3].title);
  EXPECT_EQ(menus[3]->menu()->actions().size(), static_cast<int>(menuSpecs[3].entries.size()));

  EXPECT_EQ(actions.at(MenuCommand::show(Section::today))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
  EXPECT_EQ(actions.at(MenuCommand::show(Section::insights))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_5));
  EXPECT_EQ(actions.at(Case::breatheNow)->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::META | Qt::Key_B));
  EXPECT_TRUE(actions.at(Case::focusNow)->shortcut().isEmpty());
  EXPECT_EQ(actions.at(Case::delete_)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Backspace));
  EXPECT_EQ(actions.at(Case::toggleSidebar)->shortcut(), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_S));
  EXPECT_EQ(actions.at(Case::hideOthers)->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H));
  EXPECT_EQ(actions.at(Case::settings)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));

  // The Breathe menu: three submenus of three sessions each.
  int sessions = 0;
  for (QAction* a : menus[4]->menu()->actions())
    if (a->menu()) sessions += static_cast<int>(a->menu()->actions().size());
  EXPECT_EQ(sessions, 9);
}

TEST(MenuBuilder, SingleItemsAndSubmenus) {
  int calls = 0;
  auto count = [&](QAction&, const MenuCommand&) { ++calls; };
  auto shortcutItem = MenuBuilder::item(
      MenuEntry::item("Bigger", Case::biggerText, MenuKey{"=", blocking::ModifierFlags::command}), count);
  EXPECT_EQ(shortcutItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Equal));
  EXPECT_EQ(shortcutItem->text(), "Bigger");

  auto separator = MenuBuilder::item(MenuEntry::separator(), count);
  EXPECT_TRUE(separator->isSeparator());

  auto sub = MenuBuilder::item(
      MenuEntry::submenu("Calm", {MenuEntry::item("1 min", MenuCommand::breathe(domain::defaultSessionKey)),
                                  MenuEntry::separator(), MenuEntry::item("About", Case::about)}),
      count);
  ASSERT_NE(sub->menu(), nullptr);
  EXPECT_EQ(sub->menu()->actions().size(), 3);
  EXPECT_EQ(calls, 3);
  sub.reset();  // the submenu ends with its action
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
