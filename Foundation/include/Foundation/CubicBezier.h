#pragma once
// Cubic Bézier easing from (0, 0) to (1, 1), evaluated like CSS cubic-bezier(): for a progress x,
// the y of the curve point whose x equals it. The one solver every timing curve of the code base
// goes through (the breathing orb's pose, the design system's animation curves).

namespace vossa {

struct CubicBezier {
  // One inner control point of the curve.
  struct Point {
    double x = 0;
    double y = 0;
  };

  // The eased progress for a progress clamped to 0...1 (NaN counts as 0), with inner control
  // points p1 and p2 whose x values lie in 0...1. Exactly 0 and 1 at the ends.
  static double ease(double progress, Point p1, Point p2);
};

}  // namespace vossa
