// The length tile picker in a real top-level window on the private X server, used as a person
// would: reached with Tab, moved with the arrow keys, a tile clicked with the pointer, and a digit
// it cannot act on passed to the window around it (xdotool).

#include <VossaDesign/LengthTile.h>

#include <support/OtherXClient.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "X11Testing.h"

#include <functional>
#include <string>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;

// The window around the picker: it records the keys that reach it.
class KeyWindow : public QWidget {
 public:
  QStringList keys;

 protected:
  void keyPressEvent(QKeyEvent* event) override { keys.append(event->text()); }
};

TEST(LengthTileX11, ArrowsMoveTheCallersSelectionAndADigitItCannotUsePassesOn) {
  std::vector<LengthOption> options;
  for (int i = 0; i < 3; ++i) {
    const int minutes = 1 + 2 * i;
    options.push_back({minutes, QString::number(minutes), QStringLiteral("min"), QString::number(i + 1),
                       QStringLiteral("%1 minutes").arg(minutes)});
  }
  std::vector<int> chosen;
  LengthTilePicker* picker = nullptr;
  // The caller takes every choice and redraws the picker with it.
  std::function<void(int)> onSelect = [&](int id) {
    chosen.push_back(id);
    picker->set({options, id, LengthTileSize::veil, QStringLiteral("Length"), onSelect});
  };

  KeyWindow window;
  window.setWindowTitle(QStringLiteral("Length tiles"));
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(40, 40, 40, 40);
  auto* back = new QPushButton(QStringLiteral("Back"), &window);
  column->addWidget(back);
  picker = new LengthTilePicker({options, 1, LengthTileSize::veil, QStringLiteral("Length"), onSelect}, &window);
  column->addWidget(picker);
  window.show();
  ASSERT_TRUE(xdotool({"windowactivate", "--sync", std::to_string(window.winId())}));
  ASSERT_TRUE(eventually([&] { return window.isActiveWindow() && back->hasFocus(); }));

  ASSERT_TRUE(xdotool({"key", "Tab"}));
  ASSERT_TRUE(eventually([&] { return picker->tiles()[0]->hasFocus(); }));
  ASSERT_TRUE(xdotool({"key", "Right"}));
  ASSERT_TRUE(eventually([&] { return !chosen.empty(); }));
  // Let any second delivery arrive before counting.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
  EXPECT_EQ(chosen, std::vector<int>{3});
  EXPECT_TRUE(picker->tiles()[1]->value().isSelected);
  EXPECT_TRUE(picker->tiles()[0]->hasFocus());

  ASSERT_TRUE(xdotool({"key", "4"}));
  ASSERT_TRUE(eventually([&] { return !window.keys.isEmpty(); }));
  EXPECT_EQ(window.keys, QStringList{QStringLiteral("4")});
  EXPECT_EQ(chosen, std::vector<int>{3});

  // The pointer: one click on the last tile, found by its accessible name.
  QAccessibleInterface* group = QAccessible::queryAccessibleInterface(picker);
  QAccessibleInterface* last = nullptr;
  for (int i = 0; i < group->childCount(); ++i)
    if (group->child(i)->text(QAccessible::Name) == QStringLiteral("5 minutes")) last = group->child(i);
  ASSERT_NE(last, nullptr);
  const QPoint centre = last->rect().center();
  ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(centre.x()), std::to_string(centre.y())}));
  ASSERT_TRUE(xdotool({"click", "1"}));
  ASSERT_TRUE(eventually([&] { return chosen.size() == 2; }));
  EXPECT_EQ(chosen.back(), 5);
  EXPECT_TRUE(last->state().selected);
}

}  // namespace VOSSA_FILE
}  // namespace
