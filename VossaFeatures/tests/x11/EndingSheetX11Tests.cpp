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

// An ending sheet made as the host makes it, presented over a plain window on the display; its
// close action counts and dismisses it.
struct Presented {
  Presented(Seed seed, bool emergency) : k(seed) {
    window->setWindowTitle(QStringLiteral("Beneath"));
    auto* column = new QVBoxLayout(window.get());
    column->addWidget(new QLabel(QStringLiteral("A plain window"), window.get()));
    window->setGeometry(40, 60, 900, 700);
    window->show();
    const Router::Sheet value = emergency ? Router::Sheet::emergencyExit(k.deepWork(), std::nullopt)
                                          : Router::Sheet::endEarly(k.deepWork(), std::nullopt);
    sheet = EndingSheet::make(value, k.model(), [this] {
      ++closed;
      if (presentation) presentation->dismiss();
    });
  }
  ~Presented() { delete presentation.data(); }

  // Whether the sheet came up over the active window.
  bool present() {
    if (!eventually([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }) ||
        !activate(*window))
      return false;
    presentation = new SheetPresentation(sheet, window.get(), EndingSheet::width, std::nullopt, [] {});
    presentation->present();
    return eventually([&] { return presentation->windowHandle() && presentation->windowHandle()->isExposed(); });
  }

  vossa::features::endingtest::EndingKit k;
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QPointer<SheetPresentation> presentation;
  EndingSheet* sheet = nullptr;
  int closed = 0;
};

TEST(EndingSheetX11, ARealEscapeEndsTheBreathAndNothingElse) {
  Presented p(Seed::ultraHard, true);
  ASSERT_TRUE(p.present());
  ASSERT_TRUE(eventually([&] { return p.presentation->isActiveWindow(); }));
  ASSERT_EQ(p.sheet->shownVariant(), EndingSheet::Variant::breath);
  EXPECT_TRUE(p.sheet->player()->session().state().isRunning());
  p.k.advance(3);

  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_TRUE(eventually([&] { return p.closed == 1; }));
  EXPECT_EQ(p.k.breaths(), std::vector<bool>{false});
  EXPECT_EQ(p.sheet->step(), EndingSheet::Step::breath);
  EXPECT_FALSE(p.presentation->isVisible());
  EXPECT_TRUE(p.k.running());
  EXPECT_EQ(p.k.model().emergencyExitsLeft(), 2);
}

TEST(EndingSheetX11, TheDialogFollowsTheQuestionWhereReturnKeepsGoing) {
  Presented p(Seed::firm, false);
  ASSERT_TRUE(p.present());
  const int breathHeight = p.presentation->height();
  p.k.advance(vossa::features::endingtest::EndingKit::breathDone);
  ASSERT_EQ(p.sheet->shownVariant(), EndingSheet::Variant::confirm);
  EXPECT_TRUE(eventually([&] { return p.presentation->height() < breathHeight; }));
  EXPECT_EQ(p.presentation->height(), p.sheet->heightForWidth(EndingSheet::width));
  EXPECT_EQ(p.presentation->width(), EndingSheet::width);

  ASSERT_TRUE(eventually([&] { return p.presentation->isActiveWindow(); }));
  ASSERT_TRUE(xdotool({"key", "Return"}));
  EXPECT_TRUE(eventually([&] { return p.closed == 1; }));
  EXPECT_TRUE(p.k.running());
  EXPECT_TRUE(p.k.events<vossa::domain::ActivityEvent::EndedEarly>().empty());
}

}  // namespace VOSSA_FILE
}  // namespace
