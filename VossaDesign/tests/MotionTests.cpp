/*
 * Pins the motion values to fixed numbers: the breath curve, two functions of elapsed time, and
 * the named animations and transitions with their reduced forms. The last test ties the numeric
 * curves to the QEasingCurve objects made from them, so that both move alike.
 */
#include <VossaDesign/Motion.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vossa::design;

TEST(MotionTests, BreathEasingClampsAndFollowsTheCurve) {
  EXPECT_NEAR(VossaMotion::easeBreath(0.25), 0.144673, 1e-6);
  EXPECT_NEAR(VossaMotion::easeBreath(0.5), 0.5, 1e-9);
  EXPECT_NEAR(VossaMotion::easeBreath(0.75), 1 - 0.144673, 1e-6);  // the curve is symmetric
  EXPECT_EQ(VossaMotion::easeBreath(-1), 0);
  EXPECT_EQ(VossaMotion::easeBreath(0), 0);
  EXPECT_EQ(VossaMotion::easeBreath(1), 1);
  EXPECT_EQ(VossaMotion::easeBreath(2), 1);
  EXPECT_EQ(VossaMotion::easeBreath(std::numeric_limits<double>::quiet_NaN()), 0);

  // Monotonic on a fine grid.
  double previous = 0;
  // GE lets flat stretches pass but fails on any step backwards.
  for (int i = 1; i <= 1000; ++i) {
    const double v = VossaMotion::breathCurve.value(i / 1000.0);
    EXPECT_GE(v, previous) << i;
    previous = v;
  }
}

TEST(MotionTests, CueOpacity) {
  // The curve's values at a half and a quarter of a fade. The table fits a fade-in of 0.5 and a
  // fade-out of 0.4 read from the end: at 3.8 of 4, 0.2 is left, half of 0.4; at 0.5 of 0.6, 0.1
  // is left, a quarter.
  const double fadeAtHalf = 0.7755613;
  const double fadeAtQuarter = 0.2365874;
  struct Case {
    double elapsed, phase, expected;
  } cases[] = {
      {0, 4, 0},
      {0.25, 4, fadeAtHalf},
      {2, 4, 1},
      {3.8, 4, fadeAtHalf},
      {4, 4, 0},
      {9, 4, 0},
      {0.5, 0.6, fadeAtQuarter},  // short phase: jumps onto the fade-out
      {-1, 4, 0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(VossaMotion::cueOpacity(c.elapsed, c.phase), c.expected, 1e-6) << c.elapsed << " of " << c.phase;
}

TEST(MotionTests, MenuBarBreath) {
  // A breath takes 11 and peaks at 5.5. 22 + 2.75 lies two whole breaths on and reads as 2.75,
  // while a negative time gives 0 instead of wrapping.
  struct Case {
    double at, expected;
  } cases[] = {{0, 0}, {5.5, 1}, {11, 0}, {2.75, 0.5}, {-3, 0}, {22 + 2.75, 0.5}, {8.25, 0.5}};
  for (const auto& c : cases) EXPECT_NEAR(VossaMotion::menuBarBreath(c.at, false), c.expected, 1e-9) << c.at;
  // With the flag set the result is a constant 1, whatever the finite time.
  for (double at : {0.0, 2.75, -3.0, 1e300}) EXPECT_EQ(VossaMotion::menuBarBreath(at, true), 1);
  EXPECT_EQ(VossaMotion::menuBarBreath(std::numeric_limits<double>::infinity(), false), 0);
  EXPECT_EQ(VossaMotion::menuBarBreath(std::numeric_limits<double>::quiet_NaN(), false), 0);
}

TEST(MotionTests, NamedAnimationsAndTheirReducedForms) {
  const Animation crossfade{Bezier::linear, 0.4};
  EXPECT_EQ(Animation::reducedCrossfade(), crossfade);
  EXPECT_EQ(Animation::veilIn(true), crossfade);
  EXPECT_EQ(Animation::veilLift(true), crossfade);
  EXPECT_EQ(Animation::veilReturn(true), crossfade);
  EXPECT_EQ(Animation::pauseCrossfade(true), crossfade);
  EXPECT_EQ(Animation::orbHandoff(true), crossfade);

  EXPECT_EQ(Animation::veilIn(false), (Animation{Tokens::Easing::easeBreath, 0.4}));
  EXPECT_EQ(Animation::veilLift(false), Animation::veilIn(false));
  EXPECT_EQ(Animation::veilReturn(false), (Animation{Tokens::Easing::easeBreath, 0.6}));
  EXPECT_EQ(Animation::pauseCrossfade(false), Animation::veilReturn(false));
  EXPECT_EQ(Animation::orbHandoff(false), (Animation{Tokens::Easing::easeBreath, 1.2}));

  // Here `true` picks the shorter time, not the crossfade as in the animations above.
  EXPECT_EQ(Animation::vossaHover(true), (Animation{Tokens::Easing::easeFade, 0.12}));
  EXPECT_EQ(Animation::vossaHover(false), (Animation{Tokens::Easing::easeFade, 0.2}));
  EXPECT_EQ(Animation::vossaHover(true).durationMilliseconds(), 120);
  EXPECT_EQ(Animation::easeFade(std::numeric_limits<double>::quiet_NaN()).durationMilliseconds(), 0);

  EXPECT_EQ(Transition::vossaToast(false), (Transition{0, -8, true}));
  EXPECT_EQ(Transition::vossaToast(true), (Transition{0, 0, true}));
  EXPECT_EQ(ToastTiming::visible, 3.0);
  EXPECT_EQ(ToastTiming::fade, 0.3);
}

TEST(MotionTests, QtEasingCurvesMatchTheNumericCurves) {
  // Qt evaluates its own curve, so the two agree within 2e-3, not exactly. The duration of 1 has
  // no part in it: valueForProgress takes a fraction.
  const QEasingCurve breath = VossaMotion::breathCurve.easingCurve();
  const QEasingCurve fade = Animation::easeFade(1).easingCurve();
  for (double x : {0.1, 0.25, 0.5, 0.75, 0.9}) {
    EXPECT_NEAR(breath.valueForProgress(x), VossaMotion::breathCurve.value(x), 2e-3) << x;
    EXPECT_NEAR(fade.valueForProgress(x), VossaMotion::fadeCurve.value(x), 2e-3) << x;
  }
  EXPECT_EQ(Animation::reducedCrossfade().easingCurve().type(), QEasingCurve::Linear);
}
