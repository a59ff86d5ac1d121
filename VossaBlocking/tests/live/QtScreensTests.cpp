/*
 * Checks that Qt's top-down geometry and the bottom-up frames used for panels turn into each
 * other, and that display bounds come from the function QtScreens is made with, or are absent when
 * it is made without one.
 */
#include <VossaBlocking/QtScreens.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace vossa::blocking {
namespace {
namespace VOSSA_FILE {

TEST(QtScreensTest, ListsQtsScreensInTheApplicationSpaceAndPlacesPanelsBack) {
  const QtScreens qt;
  const QRect primary = QGuiApplication::primaryScreen()->geometry();
  auto screens = qt.screens();
  ASSERT_EQ(screens.size(), std::size_t(QGuiApplication::screens().size()));
  // The primary screen's bottom-left corner is the origin.
  EXPECT_EQ(screens[0].frame, (AppKitRect{double(primary.x()), -double(primary.y()), double(primary.width()),
                                          double(primary.height())}));
  EXPECT_EQ(ScreenCoordinates::mainDisplayHeight(&qt), primary.height());

  // A panel 20 points below the top edge, 10 from the left.
  QWidget panel;
  const double h = primary.height();
  // The panel's y is its bottom edge: h - 70 plus the height of 50 puts its top at h - 20, so Qt,
  // counting down from the top, must report y = 20.
  setPanelGeometry(panel, AppKitRect{10, h - 70, 100, 50}, &qt);
  EXPECT_EQ(panel.geometry(), QRect(10, 20, 100, 50));
  EXPECT_EQ(ScreenCoordinates::screenContaining({10, h - 70, 100, 50}, &qt), screens[0]);
}

TEST(QtScreensTest, WithoutScreensTheDisplayBoundsAnswer) {
  QtScreens screens([] { return std::optional<QuartzRect>(QuartzRect{0, 0, 1280, 1024}); });
  EXPECT_EQ(screens.mainDisplayBounds(), (QuartzRect{0, 0, 1280, 1024}));
  EXPECT_EQ(QtScreens().mainDisplayBounds(), std::nullopt);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::blocking
