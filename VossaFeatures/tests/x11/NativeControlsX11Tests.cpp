// The native pop-up and menu button in a real top-level window on the private X server, used as a
// person would: found by their accessible names, opened and chosen from with the pointer, closed
// with Escape (xdotool).

#include <VossaFeatures/NativeControls.h>

#include <x11/X11Testing.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

using namespace vossa::features;

namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;

QAccessibleInterface* findIn(QWidget* widget, const QString& name) {
  return findByName(QAccessible::queryAccessibleInterface(widget), name);
}

// Moves the pointer to the centre of the element (of its part shown in `shownIn`, when given: an
// entry of a list may reach past the list's edge) and clicks there.
bool click(QAccessibleInterface* element, const QWidget* shownIn = nullptr) {
  QRect area = element->rect();
  if (shownIn) area &= QRect(shownIn->mapToGlobal(QPoint(0, 0)), shownIn->size());
  const QPoint centre = area.center();
  return xdotool({"mousemove", "--sync", std::to_string(centre.x()), std::to_string(centre.y())}) &&
         xdotool({"click", "1"});
}

TEST(NativeControlsX11, PopUpAndMenuButtonOpenOnAClickTakeAClickedEntryAndCloseOnEscapeWithoutWriting) {
  int voice = 1;
  int writes = 0;
  const Binding<int> selection([&voice] { return voice; }, [&](const int& v) {
    ++writes;
    voice = v;
  });
  int added = 0;

  QWidget window;
  window.setWindowTitle(QStringLiteral("Controls"));
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(40, 40, 40, 40);
  auto* popUp = new VossaPopUp<int>(
      {QStringLiteral("Voice"), selection,
       {{1, QStringLiteral("Ava")}, {2, QStringLiteral("Noah")}, {3, QStringLiteral("Mia")}}, std::nullopt},
      &window);
  column->addWidget(popUp);
  auto* menuButton = new VossaMenuButton(
      {QStringLiteral("Add to list"),
       {MenuButtonItem::command(QStringLiteral("Reading"), [] {}),
        MenuButtonItem::command(QStringLiteral("Work & Play"), [&added] { ++added; })}},
      &window);
  column->addWidget(menuButton);
  window.show();
  ASSERT_TRUE(xdotool({"windowactivate", "--sync", std::to_string(window.winId())}));
  ASSERT_TRUE(eventually([&] { return window.isActiveWindow(); }));

  auto* combo = dynamic_cast<QComboBox*>(popUp->formWidget());
  ASSERT_NE(combo, nullptr);
  // The label names the group that holds the combo box (which reads its chosen title as its name).
  QAccessibleInterface* group = findIn(&window, QStringLiteral("Voice"));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->role(), QAccessible::Grouping);
  ASSERT_EQ(group->childCount(), 1);
  QAccessibleInterface* control = group->child(0);
  EXPECT_EQ(control->role(), QAccessible::ComboBox);
  EXPECT_EQ(control->text(QAccessible::Value), QStringLiteral("Ava"));

  // A click opens the menu of entries; a click on one writes its value and closes the menu.
  ASSERT_TRUE(click(control));
  ASSERT_TRUE(eventually([&] { return combo->view()->isVisible(); }));
  QAccessibleInterface* noah = nullptr;
  ASSERT_TRUE(eventually([&] { return (noah = findIn(combo->view(), QStringLiteral("Noah"))) != nullptr; }));
  ASSERT_TRUE(click(noah, combo->view()->viewport()));
  ASSERT_TRUE(eventually([&] { return writes == 1 && !combo->view()->isVisible(); }));
  EXPECT_EQ(voice, 2);
  EXPECT_EQ(combo->currentText(), QStringLiteral("Noah"));

  // Opened again and closed with Escape: nothing is written.
  ASSERT_TRUE(click(control));
  ASSERT_TRUE(eventually([&] { return combo->view()->isVisible(); }));
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  ASSERT_TRUE(eventually([&] { return !combo->view()->isVisible(); }));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(combo->currentText(), QStringLiteral("Noah"));

  // The menu button opens its menu on a click and runs the clicked item once. The open menu runs
  // an event loop of its own, as a platform menu does, so the person's next click is made from
  // inside it once the menu shows.
  auto* tool = dynamic_cast<QToolButton*>(menuButton->formWidget());
  ASSERT_NE(tool, nullptr);
  QAccessibleInterface* button = findIn(&window, QStringLiteral("Add to list"));
  ASSERT_NE(button, nullptr);
  bool clickedItem = false;
  WhenShown choose(tool->menu(), [&] {
    QAccessibleInterface* item = findIn(tool->menu(), QStringLiteral("Work & Play"));
    clickedItem = item && click(item);
  });
  ASSERT_TRUE(click(button));
  ASSERT_TRUE(eventually([&] { return added == 1 && !tool->menu()->isVisible(); }));
  EXPECT_TRUE(clickedItem);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(added, 1);
}

}  // namespace VOSSA_FILE
}  // namespace
