// The guard sheet on the private X server: presented on its explain page over a plain window as
// every sheet is, a real click on "Not Now" closes it, its dismissal runs once and nothing was
// asked of the helper.

#include <VossaFeatures/GuardSetupSheet.h>
#include <VossaFeatures/SheetPresentation.h>
#include <VossaFeatures/SheetScaffold.h>

#include <VossaAppCoreTestKit/AppModelKit.h>
#include <x11/X11Testing.h>

#include <VossaCopy/Copy.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

using namespace vossa::features;

namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;

// Takes screen coordinates. With --sync, xdotool waits for the pointer to arrive before the click
// goes out, and a failed move skips the click. True means only that xdotool ran, so callers still
// wait for the effect.
bool clickAt(const QPoint& global) {
  return xdotool({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())}) &&
         xdotool({"click", "1"});
}

TEST(GuardSetupX11, ARealClickOnNotNowClosesTheExplainPageOnce) {
  vossa::appcore::modeltest::AppModelKit kit;
  auto model = kit.makeModel();

  auto window = std::make_unique<QWidget>();
  window->setWindowTitle(QStringLiteral("Beneath"));
  auto* column = new QVBoxLayout(window.get());
  column->addWidget(new QLabel(QStringLiteral("A plain window"), window.get()));
  window->setGeometry(40, 60, 700, 600);
  window->show();
  // The native window is null until Qt creates it, and show() returns before the X server has
  // exposed it, hence the null check first and the wait.
  ASSERT_TRUE(eventually([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
  ASSERT_TRUE(activate(*window));

  int dismissed = 0;
  // Declared ahead of the sheet because the sheet's close action captures it by reference; it
  // stays null until the next statements fill it, so that action must not run earlier.
  SheetPresentation* presentation = nullptr;
  auto* sheet = new GuardSetupSheet(GuardSetupModel::make(*model, std::nullopt, GuardSetupModel::livePollInterval),
                                    [&] { presentation->dismiss(); }, true);
  // The count rises in the presentation's own callback, not in the close action, so it shows that
  // the dismissal went through.
  presentation = new SheetPresentation(sheet, window.get(), 520, std::nullopt, [&] { ++dismissed; });
  presentation->present();
  ASSERT_TRUE(eventually([&] { return presentation->windowHandle() && presentation->windowHandle()->isExposed(); }));
  ASSERT_TRUE(eventually([&] { return presentation->isActiveWindow(); }));
  EXPECT_EQ(sheet->pageStep(), GuardSetupStep::explain);

  SheetCancelButton* notNow = sheet->page()->cancelButton();
  ASSERT_NE(notNow, nullptr);
  EXPECT_EQ(notNow->label(), QString::fromStdString(vossa::copy::Copy::Guard::notNow()));
  ASSERT_TRUE(clickAt(notNow->mapToGlobal(notNow->rect().center())));
  EXPECT_TRUE(eventually([&] { return dismissed == 1; }));
  // The condition is never true, so this waits the full 300 ms; a late second dismissal would make
  // the count 2.
  eventually([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(dismissed, 1);
  // Presentation and sheet are read through raw pointers here, so both must outlive the dismissal.
  EXPECT_FALSE(presentation->isVisible());
  EXPECT_TRUE(kit.setup->calls.empty());
  EXPECT_FALSE(sheet->setup().isPolling());
}

}  // namespace VOSSA_FILE
}  // namespace
