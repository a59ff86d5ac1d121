#pragma once
// Rectangles in points in the two screen spaces that meet in the veils, kept apart by type:
//
// - QuartzRect: the window server's space (the X root window's): origin at the top-left corner of
//   the main display, y growing downwards. Window frames are read and remembered in this space.
// - AppKitRect: the application's window space: origin at the bottom-left corner of the main
//   display, y growing upwards. Screens and the application's own panels are placed in it.
//
// Only ScreenCoordinates converts between them (it knows the main display's height).

#include <Foundation/Hash.h>

#include <algorithm>
#include <cstddef>
#include <functional>

namespace vossa::platform {

struct QuartzSpace;
struct AppKitSpace;

template <class Space>
struct RectIn {
  double x = 0, y = 0, width = 0, height = 0;

  double minX() const { return x; }
  double minY() const { return y; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }

  // The area both rectangles cover; 0 when they do not overlap.
  double intersectionArea(const RectIn& other) const {
    const double w = std::min(maxX(), other.maxX()) - std::max(minX(), other.minX());
    const double h = std::min(maxY(), other.maxY()) - std::max(minY(), other.minY());
    return w > 0 && h > 0 ? w * h : 0;
  }

  bool operator==(const RectIn&) const = default;
};

using QuartzRect = RectIn<QuartzSpace>;
using AppKitRect = RectIn<AppKitSpace>;

}  // namespace vossa::platform

template <class Space>
struct std::hash<vossa::platform::RectIn<Space>> {
  std::size_t operator()(const vossa::platform::RectIn<Space>& r) const {
    return vossa::hashValues(r.x, r.y, r.width, r.height);
  }
};
