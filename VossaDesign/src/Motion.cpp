/*
 * Turns the design's easing curves and durations into values for two kinds of caller. UnitCurve
 * and VossaMotion compute a number for a given moment, while Animation pairs a curve with seconds
 * and converts both for Qt. The animations that take reduceMotion fall back to one linear
 * crossfade.
 */
#include <VossaDesign/Motion.h>

#include <Foundation/CubicBezier.h>

#include <cmath>

namespace vossa::design {

double UnitCurve::value(double x) const {
  return CubicBezier::ease(x, {bezier_.x1, bezier_.y1}, {bezier_.x2, bezier_.y2});
}

QEasingCurve easingCurve(const Bezier& b) {
  if (b == Bezier::linear) return QEasingCurve(QEasingCurve::Linear);
  QEasingCurve curve(QEasingCurve::BezierSpline);
  // Qt needs a spline easing curve to end at (1, 1), so the last point is fixed.
  curve.addCubicBezierSegment(QPointF(b.x1, b.y1), QPointF(b.x2, b.y2), QPointF(1, 1));
  return curve;
}

// The qualifier is needed: a bare easingCurve here would find this member, not the free function.
QEasingCurve UnitCurve::easingCurve() const { return design::easingCurve(bezier_); }

double VossaMotion::easeBreath(double progress) { return breathCurve.value(progress); }

double VossaMotion::cueOpacity(double elapsed, double phaseDuration) {
  if (elapsed < 0.5) return fadeCurve.value(2 * std::max(elapsed, 0.0));
  const double left = phaseDuration - elapsed;
  // With a phase of 4 and 3.8 elapsed, 0.2 is left and the curve is read at 0.5.
  if (left < 0.4) return fadeCurve.value(std::max(left, 0.0) / 0.4);
  return 1;
}

double VossaMotion::menuBarBreath(double at, bool reduceMotion) {
  if (reduceMotion) return 1;
  const double period = Tokens::Duration::macOrbBreathe;
  const double p = std::fmod(at, period) / period;  // NaN for a non-finite time: value() gives 0
  // Folds the period into a rise and a fall: p of 0.25 and 0.75 both read the curve at 0.5.
  const double tri = p < 0.5 ? p : 1 - p;
  return breathCurve.value(2 * tri);
}

QEasingCurve Animation::easingCurve() const { return design::easingCurve(curve); }

int Animation::durationMilliseconds() const {
  const double ms = std::round(duration * 1000);
  // Written as a negation so that NaN also gives 0; the cap below keeps the cast within int.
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
