// Rows on a card in a real top-level window on the private X server, used as a person would with
// the pointer (xdotool): a Block row shows its edit button while the pointer is over it, the
// button found by its accessible name runs the edit once, and a drop target still takes clicks.

#include <VossaDesign/Component.h>
#include <VossaDesign/NowCard.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Rows.h>

#include "X11Testing.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;

bool movePointer(const QPoint& global) {
  return xdotool({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())});
}

// Counts the presses that reach a widget itself.
struct PressCounter : QObject {
  int presses = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) ++presses;
    return false;
  }
};

TEST(RowsX11, ThePointerShowsTheEditButtonWhichRunsTheEditOnceAndADropTargetTakesClicks) {
  int edits = 0;
  bool isOn = true;
  BlockRow* blockRow = nullptr;
  ListRow* listRow = nullptr;
  QWidget window;
  window.setWindowTitle(QStringLiteral("Rows"));
  window.resize(620, 260);
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(40, 40, 40, 40);
  column->addWidget(new RowsCard([&] {
    blockRow = new BlockRow({"briefcase", IdentityTone::lavender, QStringLiteral("Deep Work"),
                             QStringLiteral("Weekdays 9:00–12:00"), QStringLiteral("On now"), QStringLiteral("Firm"),
                             Binding<bool>([&isOn] { return isOn; }, [&isOn](const bool& v) { isOn = v; }), false,
                             RowState{false, false}, std::nullopt, NowAction{QStringLiteral("Edit"), [&edits] { ++edits; }},
                             QStringLiteral("Deep Work, weekdays 9 to 12")});
    listRow = new ListRow({{AppIcon::notInstalled()}, std::nullopt, QStringLiteral("Social"), QStringLiteral("3 apps"),
                           RowState{false, true}, QStringLiteral("Add Slack")});
    return std::vector<QWidget*>{blockRow, listRow};
  }));
  column->addStretch();
  window.show();
  ASSERT_TRUE(xdotool({"windowactivate", "--sync", std::to_string(window.winId())}));
  ASSERT_TRUE(eventually([&] { return window.isActiveWindow() && blockRow->isVisible(); }));
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window);
  const auto editButton = [&] {
    QAccessibleInterface* found = findByName(root, QStringLiteral("Edit"));
    return found && !found->state().invisible ? found : nullptr;
  };

  // Away from the row first (the window's margin): no edit button.
  ASSERT_TRUE(movePointer(window.mapToGlobal(QPoint(10, 10))));
  QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
  EXPECT_EQ(editButton(), nullptr);

  // Onto the row's titles: the button appears.
  ASSERT_TRUE(movePointer(blockRow->mapToGlobal(QPoint(80, blockRow->height() / 2))));
  ASSERT_TRUE(eventually([&] { return editButton() != nullptr; }));
  EXPECT_TRUE(blockRow->isHovering());

  // Onto the button (still over the row) and one click.
  QAccessibleInterface* edit = editButton();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->role(), QAccessible::Button);
  ASSERT_TRUE(movePointer(edit->rect().center()));
  ASSERT_TRUE(xdotool({"click", "1"}));
  ASSERT_TRUE(eventually([&] { return edits > 0; }));
  eventually([&] { return edits > 1; }, std::chrono::seconds(1));
  EXPECT_EQ(edits, 1);
  EXPECT_TRUE(isOn);  // nothing else of the row was touched
  EXPECT_NE(editButton(), nullptr);

  // Away again: the button goes.
  ASSERT_TRUE(movePointer(window.mapToGlobal(QPoint(10, window.height() - 10))));
  ASSERT_TRUE(eventually([&] { return editButton() == nullptr; }));
  EXPECT_FALSE(blockRow->isHovering());

  // A click on the drop target, over its outline and between its items, reaches the row.
  PressCounter counter;
  listRow->installEventFilter(&counter);
  for (const QPoint& point : {QPoint(3, listRow->height() / 2), QPoint(listRow->width() / 2, 4)}) {
    ASSERT_TRUE(movePointer(listRow->mapToGlobal(point)));
    ASSERT_TRUE(xdotool({"click", "1"}));
  }
  ASSERT_TRUE(eventually([&] { return counter.presses == 2; }));
  listRow->removeEventFilter(&counter);
}

}  // namespace VOSSA_FILE
}  // namespace
