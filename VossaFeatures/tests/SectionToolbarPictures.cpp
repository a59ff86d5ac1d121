// The section toolbar of every section, with native controls and drawn, in the light and the dark
// appearance, written to review/section-toolbar.png for a person to look at.

#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/SidebarView.h>

#include <support/ReviewPictures.h>
#include <ComponentTesting.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/FocusSession.h>
#include <DomainModel/TrustedTime.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Surfaces.h>

#include <QApplication>
#include <QGridLayout>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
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

// Passed to renderPage for both panels, so the light and the dark half of the picture have the
// same pixel size.
constexpr int scale = 2;

// A model with a few Blocks and lists, and one at both limits with a focus running.
struct Models {
  // Index 0 becomes the model with room left and index 1 the one at its limits. page() picks by
  // these positions, so the order of the two kits in the loop matters.
  Models() {
    for (modeltest::AppModelKit* kit : {&some, &full}) models.push_back(kit->makeModel());
    AppModelTestAccess::assign(models[0]->blocks, std::vector<domain::Block>(3, modeltest::testBlock({})));
    AppModelTestAccess::setLists(*models[0], std::vector<domain::AppList>(4, modeltest::testList({})));
    // Eight Blocks and twenty lists are the counts at which the captions read "8 of 8" and "20 of
    // 20".
    AppModelTestAccess::assign(models[1]->blocks, std::vector<domain::Block>(8, modeltest::testBlock({})));
    AppModelTestAccess::setLists(*models[1], std::vector<domain::AppList>(20, modeltest::testList({})));
    // The session starts at the kit's own current time and has no early end, so it is running when
    // the picture is taken.
    AppModelTestAccess::assign(models[1]->focus,
                               domain::FocusSession(UUID(), full.wall(), domain::FocusSession::Duration::medium, {},
                                                    domain::Mode::gentle, false, std::nullopt));
  }
  // The kits are declared before the models, so the models are destroyed first.
  modeltest::AppModelKit some;
  modeltest::AppModelKit full;
  std::vector<std::unique_ptr<appcore::AppModel>> models;
};

// What one cell needs besides the model.
struct Cell {
  appcore::Router router;
  MainWindowState state;
};

// One line of the picture. atLimits chooses the second model and also fills in a list search.
struct Row {
  const char* name;
  Section section;
  bool atLimits;
};

// Adds two cells per row to the caller's vector, one for each form. The toolbars in the returned
// page refer to those cells, so the cells must outlive the page.
std::unique_ptr<QWidget> page(bool dark, Models& models, std::vector<std::unique_ptr<Cell>>& cells) {
  auto [root, grid] = featuretest::reviewPage(dark, "native", "drawn");
  const std::vector<Row> rows{
      {"Today", Section::today, false},   {"Today, a focus running", Section::today, true},
      {"Blocks", Section::blocks, false}, {"Blocks, 8 of 8", Section::blocks, true},
      {"Lists", Section::lists, false},   {"Lists, 20 of 20", Section::lists, true},
      {"Breathe", Section::breathe, false}, {"Insights", Section::insights, false},
  };
  int r = 1;
  for (const Row& row : rows) {
    grid->addWidget(caption(row.name, design::Palette::textSecondary, dark, design::MacTypeRole::callout), r, 0, Qt::AlignVCenter);
    for (const bool native : {true, false}) {
      // Each cell is allocated on its own, because growing the vector would otherwise move the
      // router and state a toolbar already refers to.
      cells.push_back(std::make_unique<Cell>());
      Cell& cell = *cells.back();
      cell.router.section.set(row.section);
      // The search text differs between the rows, so the drawn search field on Lists is pictured
      // both empty and filled.
      cell.router.listSearch.set(row.atLimits ? "news" : "");
      auto* toolbar = new SectionToolbar(*models.models[row.atLimits ? 1 : 0], cell.router, cell.state);
      // Set on the single toolbar rather than on the page, so both forms can stand side by side in
      // one row.
      design::setVossaRendersNativeControls(toolbar, native);
      grid->addWidget(toolbar, r, native ? 1 : 2, Qt::AlignLeft | Qt::AlignVCenter);
    }
    ++r;
  }
  // The empty fourth column takes the spare width and keeps the toolbars close to their captions.
  grid->setColumnStretch(3, 1);
  // The name root comes from a structured binding, which is not moved implicitly on return, and a
  // unique_ptr cannot be copied.
  return std::move(root);
}

TEST(SectionToolbarPictures, EverySectionInBothFormsAndAppearances) {
  Models models;
  std::vector<QImage> panels;
  for (const bool dark : {false, true}) {
    std::vector<std::unique_ptr<Cell>> cells;
    auto root = page(dark, models, cells);
    panels.push_back(featuretest::renderPage(*root, scale));
    // The page goes before the cells its toolbars refer to. Declaring cells ahead of root gives
    // the same order if the scope is left early.
    root.reset();
  }
  EXPECT_TRUE(design::testing_support::saveReview(panels, QStringLiteral("section-toolbar.png")));
}

}  // namespace VOSSA_FILE
}  // namespace
