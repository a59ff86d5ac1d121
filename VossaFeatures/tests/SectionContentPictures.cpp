// The detail column as the main window will hold it: a section's placeholder with the toast layer
// over it, a short toast and a long one in a narrow column, in the light and the dark appearance,
// written to review/section-content-toast.png for a person to look at.

#include <VossaFeatures/MainWindowView.h>

#include <support/ReviewPictures.h>
#include <ComponentTesting.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Surfaces.h>

#include <QGridLayout>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vossa;
using namespace vossa::features;
using Section = appcore::Router::Section;
namespace design = vossa::design;
namespace ts = vossa::design::testing_support;
namespace modeltest = vossa::appcore::modeltest;

namespace {
namespace VOSSA_FILE {

constexpr int scale = 2;

// One detail column: its own model, router and state, the section content and the toast layer
// over it at the same place.
struct Column {
  Column(Section section, const std::string& message) : model(kit.makeModel()) {
    router.section.set(section);
    model->toast.set(appcore::Toast(message));
  }
  QWidget* make(int width, int height) {
    auto* column = new QWidget;
    column->setFixedSize(width, height);
    auto* grid = new QGridLayout(column);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new SectionContent(*model, router, state, SectionViews::standard()), 0, 0);
    grid->addWidget(new ToastOverlay(*model), 0, 0);
    design::vossaHairline(column, 0, design::Palette::line);
    return column;
  }

  modeltest::AppModelKit kit;
  std::unique_ptr<appcore::AppModel> model;
  appcore::Router router;
  MainWindowState state;
};

TEST(SectionContentPictures, PlaceholdersWithAToastInBothAppearances) {
  std::vector<std::unique_ptr<Column>> columns;
  std::vector<QImage> pages;
  for (const bool dark : {false, true}) {
    auto [root, grid] = featuretest::reviewPage(dark, "wide", "narrow");
    columns.push_back(std::make_unique<Column>(Section::today, "“Evenings” saved"));
    grid->addWidget(columns.back()->make(520, 220), 1, 1);
    columns.push_back(std::make_unique<Column>(
        Section::insights, "“Reading, writing and the long list of news sites” can’t be deleted while a Block uses it"));
    grid->addWidget(columns.back()->make(300, 220), 1, 2);
    pages.push_back(featuretest::renderPage(*root, scale));
    // Both columns show their toast.
    EXPECT_EQ(ts::descendants<design::Toast>(*root).size(), 2);
  }
  EXPECT_TRUE(ts::saveReview(pages, QStringLiteral("section-content-toast.png")));
}

}  // namespace VOSSA_FILE
}  // namespace
