// A sheet's keys on the private X server, pressed by xdotool: a scaffold with a recording cancel
// and default action, presented over a plain window as every sheet is, runs each action once for a
// real Escape and a real Return, and nothing for Return while its default button is disabled.

#include <VossaFeatures/SheetPresentation.h>
#include <VossaFeatures/SheetScaffold.h>

#include <x11/X11Testing.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace vossa::features;

namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;

TEST(SheetScaffoldX11, RealEscapeAndReturnRunTheirButtonsOnce) {
  auto window = std::make_unique<QWidget>();
  window->setWindowTitle(QStringLiteral("Beneath"));
  auto* column = new QVBoxLayout(window.get());
  column->addWidget(new QLabel(QStringLiteral("A plain window"), window.get()));
  window->setGeometry(40, 60, 700, 500);
  window->show();
  ASSERT_TRUE(eventually([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
  ASSERT_TRUE(activate(*window));

  int cancelled = 0, confirmed = 0, dismissed = 0;
  auto content = std::make_unique<QLabel>(QStringLiteral("What the sheet is about."));
  auto* scaffold = new SheetScaffold(
      QStringLiteral("Focus now"), QStringLiteral("One line under the title."), false, false, std::move(content),
      {new SheetFlexibleSpace, new SheetCancelButton(QStringLiteral("Cancel"), [&] { ++cancelled; }),
       new SheetDefaultButton(QStringLiteral("Start Focus"), [&] { ++confirmed; })});
  auto* sheet = new SheetPresentation(scaffold, window.get(), 520, std::nullopt, [&] { ++dismissed; });
  sheet->present();
  ASSERT_TRUE(eventually([&] { return sheet->windowHandle() && sheet->windowHandle()->isExposed(); }));
  ASSERT_TRUE(eventually([&] { return sheet->isActiveWindow(); }));

  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_TRUE(eventually([&] { return cancelled == 1; }));
  ASSERT_TRUE(xdotool({"key", "Return"}));
  EXPECT_TRUE(eventually([&] { return confirmed == 1; }));
  // Neither key did anything else: no second run, and the sheet is still there (Escape went to
  // the cancel button, not to the dialog's own close).
  eventually([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(dismissed, 0);
  EXPECT_TRUE(sheet->isVisible());

  scaffold->defaultButton()->setEnabled(false);
  ASSERT_TRUE(xdotool({"key", "Return"}));
  ASSERT_TRUE(xdotool({"key", "KP_Enter"}));
  eventually([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(dismissed, 0);

  sheet->dismiss();
  EXPECT_EQ(dismissed, 1);
}

}  // namespace VOSSA_FILE
}  // namespace
