#include <Foundation/CubicBezier.h>

#include <cmath>

namespace vossa {

double CubicBezier::ease(double x, Point p1, Point p2) {
  if (!(x > 0)) return 0;  // also NaN
  if (x >= 1) return 1;

  // The polynomial coefficients of both coordinates, evaluated in Horner form.
  const double cx = 3 * p1.x;
  const double bx = 3 * (p2.x - p1.x) - cx;
  const double ax = 1 - cx - bx;
  const double cy = 3 * p1.y;
  const double by = 3 * (p2.y - p1.y) - cy;
  const double ay = 1 - cy - by;
  const auto curveX = [&](double s) { return ((ax * s + bx) * s + cx) * s; };
  const auto slopeX = [&](double s) { return (3 * ax * s + 2 * bx) * s + cx; };
  const auto curveY = [&](double s) { return ((ay * s + by) * s + cy) * s; };

  // Newton's method from s = x settles in a few steps on every curve in use; a flat slope
  // (control points at the ends) hands over to bisection, which always converges since x(s)
  // rises monotonically on 0...1.
  double s = x;
  for (int i = 0; i < 8; ++i) {
    const double error = curveX(s) - x;
    if (std::fabs(error) < 1e-6) return curveY(s);
    const double slope = slopeX(s);
    if (std::fabs(slope) < 1e-6) break;
    s -= error / slope;
  }

  double lo = 0, hi = 1;
  s = x;
  for (int i = 0; i < 40; ++i) {
    const double at = curveX(s);
    if (std::fabs(at - x) < 1e-7) break;
    if (x > at)
      lo = s;
    else
      hi = s;
    s = (lo + hi) / 2;
  }
  return curveY(s);
}

}  // namespace vossa
