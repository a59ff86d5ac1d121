#include <VossaDesign/Motion.h>

#include <cmath>

namespace vossa::design {

namespace motion_detail {
// One coordinate of the cubic from 0 to 1 with inner control values a and b, at parameter t.
double cubic(double a, double b, double t) {
  const double u = 1 - t;
  return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}
double cubicSlope(double a, double b, double t) {
  const double u = 1 - t;
  return 3 * u * u * a + 6 * u * t * (b - a) + 3 * t * t * (1 - b);
}
}  // namespace motion_detail

double UnitCurve::value(double x) const {
  using namespace motion_detail;
  if (!(x > 0)) return 0;  // also NaN
  if (x >= 1) return 1;
  const auto& b = bezier_;
  // Newton's method from t = x, then bisection if it did not settle (x(t) is monotonic since
  // both control x values lie in 0...1).
  double t = x;
  for (int i = 0; i < 8; ++i) {
    const double err = cubic(b.x1, b.x2, t) - x;
    if (std::fabs(err) < 1e-12) return cubic(b.y1, b.y2, t);
    const double slope = cubicSlope(b.x1, b.x2, t);
    if (std::fabs(slope) < 1e-9) break;
    t -= err / slope;
    if (t < 0 || t > 1) break;
  }
  double lo = 0, hi = 1;
  t = x;
  for (int i = 0; i < 100; ++i) {
    const double cx = cubic(b.x1, b.x2, t);
    if (std::fabs(cx - x) < 1e-12) break;
    if (cx < x)
      lo = t;
    else
      hi = t;
    t = (lo + hi) / 2;
  }
  return cubic(b.y1, b.y2, t);
}

QEasingCurve easingCurve(const Bezier& b) {
  if (b == Bezier::linear) return QEasingCurve(QEasingCurve::Linear);
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(b.x1, b.y1), QPointF(b.x2, b.y2), QPointF(1, 1));
  return curve;
}

QEasingCurve UnitCurve::easingCurve() const { return design::easingCurve(bezier_); }

double VossaMotion::easeBreath(double progress) { return breathCurve.value(progress); }

double VossaMotion::cueOpacity(double elapsed, double phaseDuration) {
  if (elapsed < 0.5) return fadeCurve.value(2 * std::max(elapsed, 0.0));
  const double left = phaseDuration - elapsed;
  if (left < 0.4) return fadeCurve.value(std::max(left, 0.0) / 0.4);
  return 1;
}

double VossaMotion::menuBarBreath(double at, bool reduceMotion) {
  if (reduceMotion) return 1;
  const double period = Tokens::Duration::macOrbBreathe;
  const double p = std::fmod(at, period) / period;  // NaN for a non-finite time: value() gives 0
  const double tri = p < 0.5 ? p : 1 - p;
  return breathCurve.value(2 * tri);
}

QEasingCurve Animation::easingCurve() const { return design::easingCurve(curve); }

int Animation::durationMilliseconds() const {
  const double ms = std::round(duration * 1000);
  if (!(ms > 0)) return 0;
  return ms > 1e9 ? 1000000000 : static_cast<int>(ms);
}

Animation Animation::easeBreath(double duration) { return {Tokens::Easing::easeBreath, duration}; }
Animation Animation::easeFade(double duration) { return {Tokens::Easing::easeFade, duration}; }
Animation Animation::vossaHover(bool isHovering) {
  return easeFade(isHovering ? Tokens::Duration::macHoverIn : 0.2);
}
Animation Animation::reducedCrossfade() { return {Bezier::linear, Tokens::Duration::rmCrossfade}; }
Animation Animation::veilIn(bool reduceMotion) {
  return reduceMotion ? reducedCrossfade() : easeBreath(Tokens::Duration::macVeilIn);
}
Animation Animation::veilLift(bool reduceMotion) { return veilIn(reduceMotion); }
Animation Animation::veilReturn(bool reduceMotion) {
  return reduceMotion ? reducedCrossfade() : easeBreath(Tokens::Duration::macVeilReturn);
}
Animation Animation::pauseCrossfade(bool reduceMotion) { return veilReturn(reduceMotion); }
Animation Animation::orbHandoff(bool reduceMotion) {
  return reduceMotion ? reducedCrossfade() : easeBreath(Tokens::Duration::orbHandoff);
}

Transition Transition::vossaToast(bool reduceMotion) {
  return reduceMotion ? Transition{0, 0, true} : Transition{0, -8, true};
}

}  // namespace vossa::design
