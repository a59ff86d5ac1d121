// Pictures for a person to look at, in the light and the dark appearance: the Today cards of a few
// seeds (the now card, today's Blocks, screen time and where it went) as a column of the Today
// section's width (review/today-cards-<seed>-<light|dark>.png). Run with VOSSA_LANGUAGE=de and
// VOSSA_TEXT_SCALE=1.4 for the long German texts. Nothing is cut: each card is as tall as its width
// asks for.
#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/Today/TodayCards.h>
#include <VossaFeatures/Today/TodayContent.h>

#include "../support/SeededModel.h"

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/Seed.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Surfaces.h>

#include <ComponentTesting.h>

#include <QDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace ts = design::testing_support;
using featuretest::SeededModel;

TEST(TodayCardsPictures, TheCardsOfSomeSeeds) {
  ASSERT_TRUE(QDir().mkpath(QStringLiteral("review")));
  const std::vector<std::pair<appcore::Seed, const char*>> seeds{
      {appcore::Seed::running, "running"}, {appcore::Seed::ultraHard, "ultrahard"}, {appcore::Seed::unlock, "unlock"},
      {appcore::Seed::focus, "focus"},     {appcore::Seed::empty, "empty"}};
  for (const auto& [seed, name] : seeds) {
    SeededModel seeded(seed, "Europe/London", 10, 48);
    appcore::Router router;
    MainWindowState state;
    const TodayContent content(*seeded.model);
    for (const bool dark : {false, true}) {
      auto window = ts::host(dark);
      design::setEnvironmentEntry(window.get(), mainWindowState, &state);
      auto* root = new design::VossaBackground(design::Palette::bg, window.get());
      auto* column = new QVBoxLayout(root);
      column->setContentsMargins(24, 24, 24, 24);
      column->setSpacing(14);
      std::vector<QWidget*> cards{new TodayNowCard(*seeded.model, router, content.now),
                                  new DayTable(content.day), new ScreenTimeCard(*seeded.model, content),
                                  new TimeWentCard(*seeded.model, content.apps)};
      for (QWidget* card : cards) column->addWidget(card);
      ts::lay(*root, 520);
      for (QWidget* card : cards) {
        if (card->hasHeightForWidth()) {
          EXPECT_GE(card->height(), card->heightForWidth(card->width())) << name;
        }
      }
      const std::string file = std::string("review/today-cards-") + name + (dark ? "-dark.png" : "-light.png");
      EXPECT_TRUE(ts::picture(*root, 2).save(QString::fromStdString(file)));
    }
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
