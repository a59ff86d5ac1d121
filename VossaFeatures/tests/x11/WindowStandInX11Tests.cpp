// The drawn main window in a real top-level window on the private X server with openbox, driven
// by xdotool: the root with native controls off over the running seed, whose toolbar's New Block
// opens the drawn sheet card on a real click and on its key, whose card's Cancel closes it again,
// and whose drawn section rows take clicks without acting. It also saves offscreen renders of the
// drawn window at the smallest and the usual window size in both appearances for review (at
// VOSSA_TEXT_SCALE's text scale, in VOSSA_LANGUAGE's language, when they are set).

#include <VossaFeatures/Blocks/BlockEditorSheet.h>
#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/SheetPresentation.h>
#include <VossaFeatures/SidebarView.h>
#include <VossaFeatures/WindowStandIn.h>

#include "../support/SeededModel.h"

#include <ComponentTesting.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/Seed.h>
#include <VossaDesign/Environment.h>

#include <x11/X11Testing.h>

#include <QApplication>
#include <QImage>
#include <QPoint>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using namespace design::x11_testing;
using Section = appcore::Router::Section;
using Sheet = appcore::Router::Sheet;
namespace ts = design::testing_support;

// The text scale of the pictures: 1, or VOSSA_TEXT_SCALE's (German at 1.4 shows what wraps).
double textScale() {
  const char* scale = std::getenv("VOSSA_TEXT_SCALE");
  return scale ? std::strtod(scale, nullptr) : 1.0;
}

bool clickAt(const QPoint& global) {
  return xdotool({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())}) &&
         xdotool({"click", "1"});
}

class WindowStandInX11 : public ::testing::Test {
 protected:
  // The root in a top-level window of w x h with native controls off; shown on the display or,
  // for a picture, kept off it.
  MainWindowView* make(int w, int h, bool onScreen, bool dark = false) {
    window = std::make_unique<QWidget>();
    if (!onScreen) window->setAttribute(Qt::WA_DontShowOnScreen);
    design::setVossaSystemTextScale(window.get(), onScreen ? 1.0 : textScale());
    design::setColorScheme(window.get(), dark ? design::ColorScheme::dark : design::ColorScheme::light);
    design::setVossaRendersNativeControls(window.get(), false);
    auto* view = new MainWindowView(*seeded.model, router);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
    window->resize(w, h);
    window->move(40, 40);
    window->show();
    QApplication::processEvents();
    return view;
  }

  featuretest::SeededModel seeded{appcore::Seed::running, "UTC", 10, 0};
  appcore::Router router;
  std::unique_ptr<QWidget> window;
};

TEST_F(WindowStandInX11, TheToolbarsNewBlockOpensTheDrawnSheetCardAndItsCancelClosesIt) {
  ASSERT_EQ(seeded.model->blocks->size(), 3u);
  router.section.set(Section::blocks);
  MainWindowView* view = make(820, 560, true);
  ASSERT_TRUE(eventually([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
  ASSERT_TRUE(activate(*window));
  WindowStandIn* drawn = view->standIn();
  ASSERT_NE(drawn, nullptr);
  ASSERT_EQ(view->splitter(), nullptr);
  ASSERT_EQ(view->size(), QSize(820, 560));

  // The drawn rows are pictures: a click on Today's row leaves the Blocks section.
  ASSERT_TRUE(clickAt(drawn->sectionRows()[0]->mapToGlobal(drawn->sectionRows()[0]->rect().center())));
  QToolButton* newBlock = drawn->toolbar()->newBlockButton();
  ASSERT_TRUE(newBlock->isVisible());
  ASSERT_TRUE(newBlock->isEnabled());
  EXPECT_EQ(router.section.get(), Section::blocks);

  // A real click on New Block: the sheet shows as the drawn card inside the window, no window of its own.
  ASSERT_TRUE(clickAt(newBlock->mapToGlobal(newBlock->rect().center())));
  ASSERT_TRUE(eventually([&] { return drawn->sheetCard() != nullptr; }));
  EXPECT_EQ(router.sheet.get(), std::optional<Sheet>(Sheet::newBlock()));
  EXPECT_TRUE(view->findChildren<SheetPresentation*>().isEmpty());
  QWidget* card = drawn->sheetCard();
  EXPECT_TRUE(card->isVisible());
  EXPECT_EQ(card->y(), 25);  // 560 - 58 - 510 is under 22: centred on the planned 510 pt
  EXPECT_TRUE(window->isActiveWindow());

  // Its Cancel, clicked, closes it; the window stays.
  auto* editor = drawn->sheetContent()->findChild<BlockEditorSheet*>();
  ASSERT_NE(editor, nullptr);
  QAbstractButton* cancel = editor->cancelButton();
  ASSERT_NE(cancel, nullptr);
  ASSERT_TRUE(clickAt(cancel->mapToGlobal(cancel->rect().center())));
  EXPECT_TRUE(eventually([&] { return !router.sheet.get() && drawn->sheetCard() == nullptr; }));
  EXPECT_TRUE(window->isVisible());

  // The toolbar's key opens it again.
  ASSERT_TRUE(activate(*window));
  ASSERT_TRUE(xdotool({"key", "ctrl+n"}));
  EXPECT_TRUE(eventually([&] { return drawn->sheetCard() != nullptr; }));
  EXPECT_EQ(router.sheet.get(), std::optional<Sheet>(Sheet::newBlock()));
}

TEST_F(WindowStandInX11, RendersOfTheDrawnWindowForReview) {
  // The seed's first Block (its name is in the interface language).
  const domain::Block deepWork = seeded.model->blocks->front();
  struct Case {
    int w, h;
    Section section;
    std::optional<Sheet> sheet;
    bool deleting;
    const char* file;
  };
  const Case cases[] = {
      {820, 560, Section::blocks, std::nullopt, true, "WindowStandIn-820x560.png"},
      {1100, 740, Section::lists, Sheet::newBlock(), false, "WindowStandIn-1100x740.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<QImage> pages;
    for (const bool dark : {false, true}) {
      router.section.set(c.section);
      router.sheet.set(c.sheet);
      MainWindowView* view = make(c.w, c.h, false, dark);
      ASSERT_NE(view->standIn(), nullptr);
      if (c.deleting) view->state().deletingBlock.set(deepWork.id);
      QApplication::processEvents();
      EXPECT_EQ(view->standIn()->alert() != nullptr, c.deleting);
      EXPECT_EQ(view->standIn()->sheetCard() != nullptr, c.sheet.has_value());
      pages.push_back(ts::picture(*view, 1));
      window.reset();
      QApplication::processEvents();
    }
    EXPECT_TRUE(ts::saveReview(pages, QString::fromUtf8(c.file)));
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
