// The Lists section in the main window for a person to look at: the running seed on a wide window
// (the table, the first list's page beside it and the search field in the toolbar) and on the
// first size, with one list selected and an application dragged over another; then the no-match
// page and the drawn controls (review/lists-wide.png, review/lists-narrow.png). In German at a
// text scale of 1.4 when VOSSA_LANGUAGE and VOSSA_TEXT_SCALE say so.

#include <VossaFeatures/Lists/ListsView.h>

#include <VossaFeatures/MainWindowView.h>

#include <ComponentTesting.h>
#include <support/SeededModel.h>

#include <DomainModel/ReadyMade.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/Seed.h>
#include <VossaDesign/Environment.h>

#include <QApplication>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace ts = design::testing_support;

double textScale() {
  const char* scale = std::getenv("VOSSA_TEXT_SCALE");
  return scale ? std::strtod(scale, nullptr) : 1.0;
}

// The main window on Lists at a size, in an appearance, after `arrange` set the scene up.
QImage window(int width, int height, bool dark, bool native,
              const std::function<void(featuretest::SeededModel&, appcore::Router&, MainWindowState&)>& arrange) {
  featuretest::SeededModel seeded(appcore::Seed::running, "UTC", 10, 0);
  appcore::Router router;
  router.section.set(appcore::Router::Section::lists);
  MainWindowView view(*seeded.model, router);
  design::setColorScheme(&view, dark ? design::ColorScheme::dark : design::ColorScheme::light);
  design::setVossaSystemTextScale(&view, textScale());
  if (!native) design::setVossaRendersNativeControls(&view, false);
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.resize(width, height);
  view.show();
  arrange(seeded, router, view.state());
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
  return ts::picture(view, 1);
}

TEST(ListsPictures, TheSectionWideAndNarrowInBothAppearances) {
  std::vector<QImage> wide, narrow, other;
  for (const bool dark : {false, true}) {
    wide.push_back(window(1280, 800, dark, true, [](auto&, auto&, auto&) {}));
    narrow.push_back(window(1100, 740, dark, true, [](featuretest::SeededModel& seeded, appcore::Router& router,
                                                      MainWindowState& state) {
      router.selectedList.set(seeded.list("Inbox").id);
      state.appDrop.target.set(seeded.list(domain::ReadyMadeListID::games).id);
      state.appDrop.name.set("Sketch Pad");
    }));
    other.push_back(window(1100, 500, dark, true, [](auto&, appcore::Router& router, auto&) {
      router.listSearch.set("zzz");
    }));
    other.push_back(window(1100, 500, dark, false, [](auto&, auto&, auto&) {}));
  }
  EXPECT_TRUE(ts::saveReview(wide, QStringLiteral("lists-wide.png")));
  EXPECT_TRUE(ts::saveReview(narrow, QStringLiteral("lists-narrow.png")));
  EXPECT_TRUE(ts::saveReview(other, QStringLiteral("lists-other.png")));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
