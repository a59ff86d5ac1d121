// The ending sheet on the private X server, presented over a plain window as the main window
// presents its sheets, with keys pressed by xdotool: a real Escape during an Ultra Hard source's
// breath ends the breath (recorded not completed) and leaves the sheet on the breath step; a
// completed end-early breath turns the dialog into the shorter question, where a real Return keeps
// going and ends nothing.

#include <VossaFeatures/Breathe/BreathPlayerModel.h>
#include <VossaFeatures/EndingSheet.h>
#include <VossaFeatures/SheetPresentation.h>

#include <support/EndingKit.h>
#include <x11/X11Testing.h>

#include <VossaAppCore/Router.h>
#include <VossaBreathing/BreathSession.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace vossa::features;

namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;
using vossa::appcore::Router;
using vossa::appcore::Seed;

std::unique_ptr<QWidget> plainWindow() {
  auto window = std::make_unique<QWidget>();
  window->setWindowTitle(QStringLiteral("Beneath"));
  auto* column = new QVBoxLayout(window.get());
  column->addWidget(new QLabel(QStringLiteral("A plain window"), window.get()));
  window->setGeometry(40, 60, 900, 700);
  window->show();
  return window;
}

// The sheet presented over `window`; `closed` counts its close action, which dismisses it.
SheetPresentation* present(QWidget& window, EndingSheet* sheet, QPointer<SheetPresentation>& holder) {
  auto* presentation = new SheetPresentation(sheet, &window, EndingSheet::width, std::nullopt, [] {});
  holder = presentation;
  presentation->present();
  return presentation;
}

TEST(EndingSheetX11, ARealEscapeEndsTheBreathAndNothingElse) {
  endingtest::EndingKit k(Seed::ultraHard);
  auto window = plainWindow();
  ASSERT_TRUE(eventually([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
  ASSERT_TRUE(activate(*window));

  int closed = 0;
  QPointer<SheetPresentation> presentation;
  EndingSheet* sheet = EndingSheet::make(Router::Sheet::emergencyExit(k.deepWork(), std::nullopt), k.model(), [&] {
    ++closed;
    if (presentation) presentation->dismiss();
  });
  present(*window, sheet, presentation);
  ASSERT_TRUE(eventually([&] { return presentation->windowHandle() && presentation->windowHandle()->isExposed(); }));
  ASSERT_TRUE(eventually([&] { return presentation->isActiveWindow(); }));
  ASSERT_EQ(sheet->shownVariant(), EndingSheet::Variant::breath);
  EXPECT_TRUE(sheet->player()->session().state().isRunning());
  k.advance(3);

  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_TRUE(eventually([&] { return closed == 1; }));
  EXPECT_EQ(k.breaths(), std::vector<bool>{false});
  EXPECT_EQ(sheet->step(), EndingSheet::Step::breath);
  EXPECT_FALSE(presentation->isVisible());
  EXPECT_TRUE(k.running());
  EXPECT_EQ(k.model().emergencyExitsLeft(), 2);
  delete presentation.data();
}

TEST(EndingSheetX11, TheDialogFollowsTheQuestionWhereReturnKeepsGoing) {
  endingtest::EndingKit k(Seed::firm);
  auto window = plainWindow();
  ASSERT_TRUE(eventually([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
  ASSERT_TRUE(activate(*window));

  int closed = 0;
  QPointer<SheetPresentation> presentation;
  EndingSheet* sheet = EndingSheet::make(Router::Sheet::endEarly(k.deepWork(), std::nullopt), k.model(), [&] {
    ++closed;
    if (presentation) presentation->dismiss();
  });
  present(*window, sheet, presentation);
  ASSERT_TRUE(eventually([&] { return presentation->windowHandle() && presentation->windowHandle()->isExposed(); }));
  const int breathHeight = presentation->height();
  k.advance(endingtest::EndingKit::breathDone);
  ASSERT_EQ(sheet->shownVariant(), EndingSheet::Variant::confirm);
  EXPECT_TRUE(eventually([&] { return presentation->height() < breathHeight; }));
  EXPECT_EQ(presentation->height(), sheet->heightForWidth(EndingSheet::width));
  EXPECT_EQ(presentation->width(), EndingSheet::width);

  ASSERT_TRUE(eventually([&] { return presentation->isActiveWindow(); }));
  ASSERT_TRUE(xdotool({"key", "Return"}));
  EXPECT_TRUE(eventually([&] { return closed == 1; }));
  EXPECT_TRUE(k.running());
  EXPECT_TRUE(k.events<vossa::domain::ActivityEvent::EndedEarly>().empty());
  delete presentation.data();
}

}  // namespace VOSSA_FILE
}  // namespace
