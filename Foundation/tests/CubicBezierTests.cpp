#include <Foundation/CubicBezier.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vossa::CubicBezier;

namespace {
namespace VOSSA_FILE {

// The curve's y where its x equals x, found by plain bisection on the Bernstein form.
double reference(double x, CubicBezier::Point p1, CubicBezier::Point p2) {
  const auto bernstein = [](double a, double b, double s) {
    const double u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
  };
  double lo = 0, hi = 1;
  for (int i = 0; i < 200; ++i) {
    const double mid = (lo + hi) / 2;
    (bernstein(p1.x, p2.x, mid) < x ? lo : hi) = mid;
  }
  return bernstein(p1.y, p2.y, (lo + hi) / 2);
}


TEST(CubicBezierTests, EndsAreExactAndOutsideProgressIsClamped) {
  const CubicBezier::Point p1{0.4, 0}, p2{0.2, 1};
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x, expected;
  } cases[] = {{0, 0}, {1, 1}, {-0.5, 0}, {1.5, 1}, {nan, 0}, {inf, 1}, {-inf, 0}};
  for (const auto& c : cases) EXPECT_EQ(CubicBezier::ease(c.x, p1, p2), c.expected) << c.x;
  EXPECT_EQ(CubicBezier::ease(0.5, {0.37, 0}, {0.63, 1}), 0.5);  // symmetric: exactly half-way
}

TEST(CubicBezierTests, FollowsTheCurveIncludingFlatEnds) {
  // Control points at the ends give a slope of 0 there, where Newton's method hands over to
  // bisection.
  const CubicBezier::Point curves[][2] = {
      {{0.37, 0}, {0.63, 1}}, {{0.4, 0}, {0.2, 1}}, {{0.25, 0.1}, {0.25, 1}}, {{0, 0}, {1, 1}}, {{0.9, 0.2}, {1, 0.1}}};
  for (const auto& c : curves)
    for (double x : {1e-7, 0.001, 0.1, 0.25, 0.5, 0.75, 0.9, 0.999})
      EXPECT_NEAR(CubicBezier::ease(x, c[0], c[1]), reference(x, c[0], c[1]), 1e-5)
          << "(" << c[0].x << ", " << c[0].y << ") (" << c[1].x << ", " << c[1].y << ") at " << x;
}

}  // namespace VOSSA_FILE
}  // namespace
