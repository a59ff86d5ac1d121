/*
 * Converts rectangles between Quartz coordinates, measured down from the top of the main display,
 * and AppKit ones, measured up from its bottom, and picks the screen a rectangle lies on.
 */
#include <VossaBlocking/ScreenCoordinates.h>

namespace vossa::blocking::ScreenCoordinates {

double mainDisplayHeight(const platform::Screens* screens) {
  if (!screens) return 0;
  auto list = screens->screens();
  if (!list.empty()) return list.front().frame.height;
  auto bounds = screens->mainDisplayBounds();
  return bounds ? bounds->height : 0;
}

// With height 900, a rectangle at y 100 and 200 high has maxY 300 and lands at y 600; quartzRect()
// turns that back into 100.
AppKitRect appKitRect(const QuartzRect& quartz, double height) {
  return {quartz.x, height - quartz.maxY(), quartz.width, quartz.height};
}

QuartzRect quartzRect(const AppKitRect& appKit, double height) {
  return {appKit.x, height - appKit.maxY(), appKit.width, appKit.height};
}

AppKitRect appKitRect(const QuartzRect& quartz, const platform::Screens* screens) {
  return appKitRect(quartz, mainDisplayHeight(screens));
}

QuartzRect quartzRect(const AppKitRect& appKit, const platform::Screens* screens) {
  return quartzRect(appKit, mainDisplayHeight(screens));
}

std::optional<Screen> screenContaining(const AppKitRect& rect, const platform::Screens* screens) {
  if (!screens) return std::nullopt;
  auto list = screens->screens();
  if (list.empty()) return screens->mainScreen();
  std::size_t best = 0;
  // Ties keep the earlier screen, so a rectangle that touches none gets the first.
  for (std::size_t i = 1; i < list.size(); ++i)
    if (list[i].frame.intersectionArea(rect) > list[best].frame.intersectionArea(rect)) best = i;
  return list[best];
}

}  // namespace vossa::blocking::ScreenCoordinates
