// The sidebar with and without a setup problem, at the column's ideal and narrowest widths, and
// the phone card resting and under the pointer, in the light and the dark appearance, written to
// review/sidebar.png for a person to look at.

#include <VossaFeatures/PhonePromo.h>
#include <VossaFeatures/SidebarView.h>

#include <support/ReviewPictures.h>
#include <ComponentTesting.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Typography.h>

#include <QApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vossa;
using namespace vossa::features;
using appcore::AppModelTestAccess;
using Section = appcore::Router::Section;
namespace design = vossa::design;
namespace modeltest = vossa::appcore::modeltest;

namespace {
namespace VOSSA_FILE {

using featuretest::caption;

// Builds two models that differ only in the accessibility flag of their health, sets three
// sidebars and a lone phone card side by side in a grid, and renders that page once for each
// appearance. Within a pass the page is filled, shown and laid out before the pointer event goes
// in, and the picture is taken last. The models live for the whole test, while routers and widgets
// belong to a single pass.
constexpr int scale = 2;

// `problem` picks which of the two models the sidebar is built over, and `section` is the row its
// router selects.
struct Column {
  const char* name;
  int width;
  bool problem;
  Section section;
};

TEST(SidebarPictures, WithAndWithoutAProblemAtTwoWidthsInBothAppearances) {
  modeltest::AppModelKit fineKit, brokenKit;
  std::unique_ptr<appcore::AppModel> fine = fineKit.makeModel();
  std::unique_ptr<appcore::AppModel> broken = brokenKit.makeModel();
  AppModelTestAccess::assign(fine->health, blocking::BlockingHealth{.accessibility = true,
                                                                     .loginItem = blocking::LoginItemState::enabled});
  AppModelTestAccess::assign(broken->health, blocking::BlockingHealth{.accessibility = false,
                                                                       .loginItem = blocking::LoginItemState::enabled});
  const std::vector<Column> columns{{"220 pt, no problem", 220, false, Section::today},
                                    {"220 pt, a problem", 220, true, Section::lists},
                                    {"180 pt, a problem, card hovered", 180, true, Section::insights}};

  std::vector<QImage> pages;
  for (const bool dark : {false, true}) {
    // Locals are destroyed in reverse order, so standing ahead of `root` is what makes the routers
    // go last. Holding them by pointer keeps each router's address fixed while the vector grows.
    std::vector<std::unique_ptr<appcore::Router>> routers;  // outlive the page's sidebars
    auto [root, grid] = featuretest::reviewPage(dark, "", "");
    std::vector<PhonePromo*> hovered;
    int c = 0;
    for (const Column& column : columns) {
      routers.push_back(std::make_unique<appcore::Router>());
      routers.back()->section.set(column.section);
      auto* sidebar = new SidebarView(column.problem ? *broken : *fine, *routers.back());
      sidebar->setFixedSize(column.width, 420);
      grid->addWidget(caption(column.name, design::Palette::textSecondary, dark, design::MacTypeRole::callout), 1, c);
      grid->addWidget(sidebar, 2, c, Qt::AlignTop | Qt::AlignLeft);
      // Index 2 is the entry captioned "card hovered", so reordering `columns` would part the
      // caption from the effect.
      if (c == 2) hovered.push_back(sidebar->phone());
      ++c;
    }
    // The card alone in a narrow width, where the link line wraps with its arrow.
    grid->addWidget(caption("The card, 120 pt", design::Palette::textSecondary, dark, design::MacTypeRole::callout), 1, c);
    auto* narrow = new PhonePromo(*fine);
    narrow->setFixedWidth(120);
    // The loop has left `c` at 3, which puts the lone card in the fourth grid column.
    grid->addWidget(narrow, 2, c, Qt::AlignTop | Qt::AlignLeft);
    root->show();
    QApplication::processEvents();
    for (PhonePromo* card : hovered) {
      QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
      // sendEvent returns only after the card has handled the event, so the hover is in place
      // before the page is rendered.
      QApplication::sendEvent(card, &enter);
    }
    pages.push_back(featuretest::renderPage(*root, scale));
  }
  // `pages` holds the light page first and the dark one second, and both go into the one file.
  EXPECT_TRUE(design::testing_support::saveReview(pages, QStringLiteral("sidebar.png")));
}

}  // namespace VOSSA_FILE
}  // namespace
