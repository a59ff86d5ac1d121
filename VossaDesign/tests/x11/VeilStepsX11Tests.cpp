// Pickers in real frameless panels on the private X server, as veils show them over two windows:
// Return reaches the picker of the active panel only, and runs its primary action once (xdotool).

#include <VossaDesign/LengthTile.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/VeilScale.h>
#include <VossaDesign/VeilSteps.h>

#include "X11Testing.h"

#include <QApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;

// A frameless panel showing one picker.
struct Panel {
  int begins = 0;
  int cancels = 0;
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);

  explicit Panel(const QString& name, int x) {
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(new VeilPicker(
        {{QStringLiteral("Take a breath first"), name, OrbPose::rest},
         {{{1, QStringLiteral("1 min"), QStringLiteral("Breath"), QStringLiteral("1"), QStringLiteral("1 minute")}},
          1,
          LengthTileSize::veil,
          QStringLiteral("Length"),
          [](int) {}},
         {QStringLiteral("Begin"), QStringLiteral("↩︎"), QStringLiteral("Not now"), QStringLiteral("esc"), true,
          QStringLiteral("pause.begin"), std::nullopt, [this] { ++begins; }, [this] { ++cancels; }}}));
    window->setWindowTitle(name);
    window->move(x, 20);
    window->show();
  }

  bool activate() { return x11_testing::activate(*window); }
};

TEST(VeilStepsX11, ReturnRunsThePrimaryActionOfTheActivePanelsPickerOnly) {
  Panel first(QStringLiteral("Slack"), 0);
  Panel second(QStringLiteral("Mail"), 700);
  ASSERT_TRUE(eventually([&] { return first.window->isVisible() && second.window->isVisible(); }));

  ASSERT_TRUE(first.activate());
  ASSERT_TRUE(xdotool({"key", "Return"}));
  ASSERT_TRUE(eventually([&] { return first.begins > 0; }));
  eventually([] { return false; }, std::chrono::seconds(1));  // let any second delivery arrive
  EXPECT_EQ(first.begins, 1);
  EXPECT_EQ(second.begins, 0);

  ASSERT_TRUE(second.activate());
  ASSERT_TRUE(xdotool({"key", "Return"}));
  ASSERT_TRUE(eventually([&] { return second.begins > 0; }));
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  ASSERT_TRUE(eventually([&] { return second.cancels > 0; }));
  eventually([] { return false; }, std::chrono::seconds(1));
  EXPECT_EQ(second.begins, 1);
  EXPECT_EQ(second.cancels, 1);
  EXPECT_EQ(first.begins, 1);
  EXPECT_EQ(first.cancels, 0);
}

}  // namespace VOSSA_FILE
}  // namespace
