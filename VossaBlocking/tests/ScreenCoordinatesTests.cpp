/*
 * Checks the conversion between Quartz rectangles, measured from the top, and AppKit rectangles,
 * measured from the bottom, and the choice of the screen that holds a rectangle. The tests edit a
 * fake desktop's screen list, display bounds and main screen, then call the static functions with
 * a pointer to those screens.
 */
#include "WindowSystemTesting.h"

#include <VossaBlocking/ScreenCoordinates.h>

#include <gtest/gtest.h>

namespace vossa::blocking {
namespace {
namespace VOSSA_FILE {

// The second rectangle is 30 shorter than the first, so the two can be told apart.
Screen screen(double x, double y, double width, double height) {
  return {{x, y, width, height}, {x, y, width, height - 30}};
}

TEST(ScreenCoordinatesTest, FlipsOverThePrimaryScreenHeightBothWays) {
  testing::FakeDesktop fakes;
  const platform::Screens* screens = fakes.screens.get();
  fakes.screens->list = {screen(0, 0, 1440, 900), screen(1440, 0, 1920, 1200)};
  EXPECT_EQ(ScreenCoordinates::mainDisplayHeight(screens), 900);
  // The flip is height - y - rectangle height: 900 - 20 - 50 = 830. The second screen's 1200 plays
  // no part.
  EXPECT_EQ(ScreenCoordinates::appKitRect(QuartzRect{10, 20, 100, 50}, screens), (AppKitRect{10, 830, 100, 50}));
  EXPECT_EQ(ScreenCoordinates::quartzRect(AppKitRect{10, 830, 100, 50}, screens), (QuartzRect{10, 20, 100, 50}));
  // Off-screen and fractional values must survive the round trip. Here y becomes 900 - 1002.25 -
  // 0.5 = -102.75, and quarters are exact in binary, so plain equality works.
  const QuartzRect odd{-35.5, 1002.25, 7.75, 0.5};
  EXPECT_EQ(ScreenCoordinates::quartzRect(ScreenCoordinates::appKitRect(odd, screens), screens), odd);

  // A change of displays shows at the next call.
  fakes.screens->list = {screen(0, 0, 1920, 1080)};
  EXPECT_EQ(ScreenCoordinates::appKitRect(QuartzRect{10, 20, 100, 50}, screens), (AppKitRect{10, 1010, 100, 50}));
}

TEST(ScreenCoordinatesTest, PicksTheScreenHoldingTheLargestPart) {
  testing::FakeDesktop fakes;
  const platform::Screens* screens = fakes.screens.get();
  const Screen left = screen(0, 0, 1000, 800), right = screen(1000, 0, 1000, 800);
  fakes.screens->list = {left, right};
  struct Case {
    const char* what;
    AppKitRect rect;
    Screen expected;
  };
  // The rectangles are 300 wide and the screens meet at x = 1000. One starting at 900 has 100 on
  // the left and 200 on the right; one starting at 850 has 150 on each, and the first in the list
  // wins.
  const Case cases[] = {
      {"inside the second", {1200, 100, 300, 300}, right},
      {"across, mostly on the second", {900, 100, 300, 300}, right},
      {"across, mostly on the first", {800, 100, 300, 300}, left},
      {"across, equal parts", {850, 100, 300, 300}, left},
      {"on no screen", {5000, 5000, 10, 10}, left},
  };
  for (const auto& c : cases) EXPECT_EQ(ScreenCoordinates::screenContaining(c.rect, screens), c.expected) << c.what;

  fakes.screens->list = {right, left};  // the list's order breaks ties
  EXPECT_EQ(ScreenCoordinates::screenContaining({850, 100, 300, 300}, screens), right);
}

TEST(ScreenCoordinatesTest, WithoutScreensFallsBackToTheDisplayAndTheMainScreen) {
  EXPECT_EQ(ScreenCoordinates::mainDisplayHeight(nullptr), 0);  // no screens at all
  EXPECT_EQ(ScreenCoordinates::screenContaining({0, 0, 10, 10}, nullptr), std::nullopt);
  testing::FakeDesktop fakes;
  const platform::Screens* screens = fakes.screens.get();
  // With an empty screen list the height comes from the display bounds, so the flip below gives
  // 1024 - 0 - 24 = 1000.
  fakes.screens->displayBounds = QuartzRect{0, 0, 1280, 1024};
  EXPECT_EQ(ScreenCoordinates::mainDisplayHeight(screens), 1024);
  EXPECT_EQ(ScreenCoordinates::appKitRect(QuartzRect{0, 0, 10, 24}, screens), (AppKitRect{0, 1000, 10, 24}));
  EXPECT_EQ(ScreenCoordinates::screenContaining({0, 0, 10, 10}, screens), std::nullopt);
  // The main screen is the answer even for a rectangle that lies wholly outside it.
  fakes.screens->main = screen(0, 0, 640, 480);
  EXPECT_EQ(ScreenCoordinates::screenContaining({5000, 0, 10, 10}, screens), screen(0, 0, 640, 480));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::blocking
