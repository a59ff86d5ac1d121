// The popover's parts in a real top-level window on the private X server, used as a person would:
// a row reached with Tab and pressed with Return, the Breathe Now button clicked with the pointer
// (xdotool), each found by its accessible name.

#include <VossaDesign/Interaction.h>
#include <VossaDesign/Numbers.h>
#include <VossaDesign/Popover.h>

#include "X11Testing.h"

#include <QAccessible>
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;

// The popover as the tray's popup shows it: the Breathe Now button, numbers, two rows, a footer.
struct Popover {
  int breathes = 0;
  int opens = 0;
  int quits = 0;
  BreatheNowButton* breathe;
  PopoverRow* open;
  std::unique_ptr<PopoverContent> content;

  Popover() {
    breathe = new BreatheNowButton({QStringLiteral("Breathe now"), QStringLiteral("1 min"), QStringLiteral("⌃⌥⌘B"),
                                    BreatheNowPlacement::popover, [this] { ++breathes; }});
    open = new PopoverRow({QStringLiteral("Open Vossa"), QStringLiteral("⌘O"), [this] { ++opens; }});
    content = std::make_unique<PopoverContent>(std::vector<QWidget*>{
        breathe,
        new TodayNumbers({{{QStringLiteral("min"), QStringLiteral("4"), QStringLiteral("min breathed")}},
                          NumbersStyle::popover, QStringLiteral("4 minutes breathed")}),
        open,
        new PopoverRow({QStringLiteral("Quit"), QStringLiteral("⌘Q"), [this] { ++quits; }}),
        new PopoverFooter({QStringLiteral("Vossa keeps blocking while this is closed.")}),
    });
    content->setWindowTitle(QStringLiteral("Popover"));
    content->show();
  }

  bool activate() { return x11_testing::activate(*content); }
  QAccessibleInterface* element(const QString& name) {
    return findByName(QAccessible::queryAccessibleInterface(content.get()), name);
  }
};

TEST(PopoverX11, TabOntoARowThenReturnRunsItsActionOnce) {
  Popover popover;
  ASSERT_TRUE(popover.activate());
  QAccessibleInterface* row = popover.element(QStringLiteral("Open Vossa"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->role(), QAccessible::Button);

  // Tab moves through the popover in order; the row is reached within a few presses.
  for (int presses = 0; presses < 4 && !popover.open->hasFocus(); ++presses) {
    ASSERT_TRUE(xdotool({"key", "Tab"}));
    eventually([&] { return popover.open->hasFocus(); }, std::chrono::seconds(2));
  }
  ASSERT_TRUE(popover.open->hasFocus());
  EXPECT_TRUE(row->state().focused);
  EXPECT_EQ(popover.open->highlight()->state().look(), RowLook::hover);

  ASSERT_TRUE(xdotool({"key", "Return"}));
  ASSERT_TRUE(eventually([&] { return popover.opens > 0; }));
  eventually([] { return false; }, std::chrono::seconds(1));  // let any second press arrive
  EXPECT_EQ(popover.opens, 1);
  EXPECT_EQ(popover.quits, 0);
  EXPECT_EQ(popover.breathes, 0);
}

TEST(PopoverX11, ARealClickOnTheBreatheNowButtonRunsItsActionOnce) {
  Popover popover;
  ASSERT_TRUE(popover.activate());
  QAccessibleInterface* button = popover.element(QStringLiteral("Breathe now") + QChar(0x00A0) + QStringLiteral("1 min"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->role(), QAccessible::Button);

  const QPoint centre = button->rect().center();
  ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(centre.x()), std::to_string(centre.y())}));
  ASSERT_TRUE(xdotool({"click", "1"}));
  ASSERT_TRUE(eventually([&] { return popover.breathes > 0; }));
  eventually([] { return false; }, std::chrono::seconds(1));
  EXPECT_EQ(popover.breathes, 1);
  EXPECT_EQ(popover.opens, 0);
}

}  // namespace VOSSA_FILE
}  // namespace
