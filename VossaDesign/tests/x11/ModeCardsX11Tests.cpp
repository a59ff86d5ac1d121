// The mode cards in a real top-level window on the private X server: the real pointer moved over
// the cards with xdotool, each card found by its accessible name.

#include <VossaDesign/Component.h>
#include <VossaDesign/ModeCards.h>
#include <VossaDesign/Palette.h>

#include "X11Testing.h"

#include <QAccessible>
#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

using namespace vossa::design;
using namespace vossa::design::mode_cards_detail;

namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;

// Moves the X pointer over two mode cards and checks the look each one reports as hover comes and
// goes. Targets are screen coordinates: accessible rects already are, while window points go
// through mapToGlobal first. Pointer events arrive some time after xdotool returns, so each move
// is followed by polling with eventually before any look is compared directly.
bool moveTo(const QPoint& global) {
  return xdotool({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())});
}

TEST(ModeCardsX11, TheRealPointerFillsTheUnselectedCardAndLeavesTheSelectedCardItsSurface) {
  QWidget window;
  window.setWindowTitle(QStringLiteral("Mode cards"));
  auto* column = new QVBoxLayout(&window);
  // The 40-pixel margin keeps the cards away from window point (5, 5), which the test uses as its
  // resting place for the pointer.
  column->setContentsMargins(40, 40, 40, 40);
  // Gentle is the selected choice, and the empty callback never changes it, so Gentle stays
  // selected throughout.
  auto* cards = new ModeCards({BlockModeChoice::gentle,
                               {QStringLiteral("Gentle"), QStringLiteral("A pause first.")},
                               {QStringLiteral("Firm"), QStringLiteral("Stays closed.")},
                               {QStringLiteral("Ultra Hard"), QStringLiteral("No way out."), Binding<bool>::constant(false)},
                               std::nullopt,
                               QStringLiteral("Mode"),
                               [](BlockModeChoice) {}},
                              &window);
  column->addWidget(cards);
  window.resize(640, 240);
  window.show();
  ASSERT_TRUE(xdotool({"windowactivate", "--sync", std::to_string(window.winId())}));
  ASSERT_TRUE(eventually([&] { return window.isActiveWindow(); }));

  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window);
  // The accessible name joins a card's title and its line of text with a comma and a space.
  QAccessibleInterface* firmButton = findByName(root, QStringLiteral("Firm, Stays closed."));
  QAccessibleInterface* gentleButton = findByName(root, QStringLiteral("Gentle, A pause first."));
  ASSERT_NE(firmButton, nullptr);
  ASSERT_NE(gentleButton, nullptr);
  ModeCard* firm = cards->firmCard();
  ModeCard* gentle = cards->gentleCard();
  const ModeCard::Look clear{false, std::nullopt};
  const ModeCard::Look filled{false, Palette::hoverFill};
  const ModeCard::Look surface{true, Palette::surface2};

  // Away from the cards first, then over the Firm card's texts, then off the window.
  ASSERT_TRUE(moveTo(window.mapToGlobal(QPoint(5, 5))));
  // The pointer may start anywhere, so a clear Firm card is confirmed first; the fill seen next
  // then comes from the move.
  ASSERT_TRUE(eventually([&] { return firm->currentLook() == clear; }));
  ASSERT_TRUE(moveTo(firmButton->rect().center()));
  ASSERT_TRUE(eventually([&] { return firm->currentLook() == filled; }));
  EXPECT_TRUE(firm->isHovering());
  EXPECT_EQ(gentle->currentLook(), surface);
  ASSERT_TRUE(moveTo(window.mapToGlobal(QPoint(5, 5))));
  ASSERT_TRUE(eventually([&] { return firm->currentLook() == clear; }));

  // Over the selected card: still its surface.
  ASSERT_TRUE(moveTo(gentleButton->rect().center()));
  // Waits on hovering, not on the look: the selected look is the same before and after, so polling
  // it would succeed before the pointer event arrived.
  ASSERT_TRUE(eventually([&] { return gentle->isHovering(); }));
  EXPECT_EQ(gentle->currentLook(), surface);
  EXPECT_EQ(firm->currentLook(), clear);
}

}  // namespace VOSSA_FILE
}  // namespace
