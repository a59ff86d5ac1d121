// The main window's root view at its first size with the running seed, in the light and the dark
// appearance, written to review/main-window.png for a person to look at.

#include <VossaFeatures/MainWindowView.h>

#include <support/ReviewPictures.h>
#include <support/SeededModel.h>
#include <ComponentTesting.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/Seed.h>
#include <VossaDesign/Environment.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace vossa;
using namespace vossa::features;
namespace ts = vossa::design::testing_support;

namespace {
namespace VOSSA_FILE {

TEST(MainWindowViewPictures, TheRootWithTheRunningSeedInBothAppearances) {
  std::vector<QImage> pages;
  for (const bool dark : {false, true}) {
    featuretest::SeededModel seeded(appcore::Seed::running, "UTC", 10, 0);
    appcore::Router router;
    router.section.set(appcore::Router::Section::blocks);
    MainWindowView view(*seeded.model, router);
    design::setColorScheme(&view, dark ? design::ColorScheme::dark : design::ColorScheme::light);
    design::setVossaSystemTextScale(&view, 1.0);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(1100, 740);
    view.show();
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    pages.push_back(ts::picture(view, 1));
  }
  EXPECT_TRUE(ts::saveReview(pages, QStringLiteral("main-window.png")));
}

}  // namespace VOSSA_FILE
}  // namespace
