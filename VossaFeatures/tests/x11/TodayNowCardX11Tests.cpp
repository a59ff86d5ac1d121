// The Today now card of the Ultra Hard seed in a real top-level window on the private X server: its
// picture is saved for a person to look at (review/today-now-ultrahard-x11.png), and a real click on
// "Emergency?" presents the emergency-exit sheet for the running Block, once.

#include <VossaFeatures/Today/TodayCards.h>
#include <VossaFeatures/Today/TodayContent.h>

#include <support/SeededModel.h>
#include <x11/X11Testing.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/Seed.h>
#include <VossaCopy/Copy.h>
#include <Foundation/Signal.h>

#include <QAbstractButton>
#include <QDir>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

using namespace vossa::features;

namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;
using vossa::appcore::Router;

bool clickAt(QPoint global) {
  return xdotool({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())}) &&
         xdotool({"click", "1"});
}

TEST(TodayNowCardX11, ARealClickOnEmergencyPresentsTheEmergencyExitOnce) {
  featuretest::SeededModel seeded(vossa::appcore::Seed::ultraHard, "Europe/London", 10, 48);
  Router router;
  int presented = 0;
  const vossa::Connection counting = router.sheet.changed.connect([&](const auto& sheet) {
    if (sheet && sheet->template as<Router::Sheet::EmergencyExit>()) ++presented;
  });
  const TodayContent content(*seeded.model);
  const auto* blocks = content.now.as<TodayContent::Now::Blocks>();
  ASSERT_NE(blocks, nullptr) << "the seed runs an Ultra Hard Block";

  QWidget window;
  window.setWindowTitle(QStringLiteral("Today"));
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(24, 24, 24, 24);
  auto* card = new TodayNowCard(*seeded.model, router, content.now, &window);
  column->addWidget(card);
  window.resize(620, window.heightForWidth(620) > 0 ? window.heightForWidth(620) : 260);
  window.show();
  ASSERT_TRUE(activate(window));

  auto* button = card->findChild<QAbstractButton*>(QStringLiteral("today.now.action"));
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(eventually([&] { return button->isVisible(); }));
  EXPECT_EQ(button->accessibleName().toStdString(), vossa::copy::Copy::Today::emergency());
  ASSERT_TRUE(QDir().mkpath(QStringLiteral("review")));
  EXPECT_TRUE(window.grab().save(QStringLiteral("review/today-now-ultrahard-x11.png")));

  ASSERT_TRUE(clickAt(button->mapToGlobal(button->rect().center())));
  ASSERT_TRUE(eventually([&] { return router.sheet->has_value(); }));
  EXPECT_EQ(*router.sheet, Router::Sheet::emergencyExit(blocks->blockID, std::nullopt));
  EXPECT_EQ(presented, 1);
}

}  // namespace VOSSA_FILE
}  // namespace
