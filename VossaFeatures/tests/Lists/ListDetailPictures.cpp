// The list page and the no-match page drawn in both appearances for a person to look at
// (review/list-detail.png).

#include <VossaFeatures/Lists/ListDetailView.h>

#include <VossaFeatures/MainWindowView.h>

#include <ComponentTesting.h>
#include <support/SeededModel.h>

#include <DomainModel/ReadyMade.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/Seed.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Surfaces.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

class ListDetailPictures : public design::testing_support::DesignTest {};

// The model, router and state are declared before the loop because the pages take them as
// arguments and both passes share them. Only the window is made anew for each appearance.
TEST_F(ListDetailPictures, ThePagesInBothAppearances) {
  featuretest::SeededModel seeded(appcore::Seed::running, "UTC", 10, 0);
  appcore::AppModel& model = *seeded.model;
  appcore::Router router;
  MainWindowState state;
  std::vector<QImage> pages;
  for (const bool dark : {false, true}) {
    auto root = std::make_unique<design::VossaBackground>();
    // The window goes through showing and layout without appearing on the desktop.
    root->setAttribute(Qt::WA_DontShowOnScreen);
    design::setColorScheme(root.get(), dark ? design::ColorScheme::dark : design::ColorScheme::light);
    // A fixed scale keeps the pictures independent of the text size set on the machine.
    design::setVossaSystemTextScale(root.get(), 1.0);
    auto* row = new QHBoxLayout(root.get());
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(24);
    auto* detail = new ListDetailView(model, router, seeded.list(domain::ReadyMadeListID::games), root.get());
    auto* own = new ListDetailView(model, router, seeded.list("Inbox"), root.get());
    auto* noMatch = new ListsNoMatchView(model, router, "news.example", state, root.get());
    for (QWidget* page : std::initializer_list<QWidget*>{detail, own, noMatch}) {
      page->setFixedWidth(420);
      row->addWidget(page, 0, Qt::AlignTop);
    }
    // The width is exact: three pages of 420, two gaps of 24 and two margins of 24 make 1260 + 48
    // + 48 = 1356. Another page or width needs a new sum.
    root->resize(1356, 640);
    root->show();
    // Layout work is posted as events and may post more, hence several rounds before the picture
    // is taken.
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    // The image outlives the window, which is destroyed at the end of each pass.
    pages.push_back(design::testing_support::picture(*root, 2));
  }
  EXPECT_TRUE(design::testing_support::saveReview(pages, QStringLiteral("list-detail.png")));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
