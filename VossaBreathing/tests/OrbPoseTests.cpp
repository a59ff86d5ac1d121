/*
 * Checks the orb's pose as a function of time, from the easing curve through the arithmetic on
 * poses to whole scripts. Each script is built from phase markers in time order and a total
 * length; a phase lasts until the next marker, or to the script's end for the last one. Expected
 * poses are mostly the named ones or blends of them, compared field by field with a small
 * tolerance. Times just before a marker show where a movement ends, and times on it where the next
 * one begins.
 */
#include <VossaBreathing/OrbPose.h>
#include <VossaBreathing/SessionScript.h>

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

using namespace vossa;
using namespace vossa::breathing;

namespace vossa::breathing {
// Has to stand in the namespace of OrbPose: GoogleTest finds it through the argument's type and
// then prints the four fields in failure messages.
void PrintTo(const OrbPose& p, std::ostream* os) {
  *os << "(" << p.scale << ", " << p.brightness << ", " << p.poolScale << ", " << p.poolOpacity << ")";
}
}  // namespace vossa::breathing

namespace {
namespace VOSSA_FILE {

// The scripts below pass their own lengths, from 4 to 60 s, so the key doesn't set their timing.
constexpr domain::SessionKey reset1{domain::BreathStyle::reset, domain::BreathLength::one};

::testing::AssertionResult near(const OrbPose& actual, const OrbPose& expected) {
  const double tolerance = 1e-9;
  // A NaN in a field makes its comparison false, so such a pose is reported as different.
  if (std::abs(actual.scale - expected.scale) < tolerance &&
      std::abs(actual.brightness - expected.brightness) < tolerance &&
      std::abs(actual.poolScale - expected.poolScale) < tolerance &&
      std::abs(actual.poolOpacity - expected.poolOpacity) < tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not "
                                       << ::testing::PrintToString(expected);
}

PhaseMarker phaseAt(double t, BreathPhase phase, bool natural = false) {
  PhaseMarker m{t, phase};
  m.isNatural = natural;
  return m;
}

OrbPose withBrightness(OrbPose pose, double brightness) {
  pose.brightness = brightness;
  return pose;
}


TEST(OrbPoseTests, EaseBreathFollowsItsCurveAndClamps) {
  EXPECT_EQ(EaseBreath::value(0), 0);
  EXPECT_EQ(EaseBreath::value(0.5), 0.5);
  EXPECT_EQ(EaseBreath::value(1), 1);
  // The curve is symmetric about its middle: this value and the one at 0.75 add up to 1.
  EXPECT_NEAR(EaseBreath::value(0.25), 0.144673, 1e-6);
  EXPECT_NEAR(EaseBreath::value(0.75), 0.855327, 1e-6);
  EXPECT_EQ(EaseBreath::value(-1), 0);
  EXPECT_EQ(EaseBreath::value(2), 1);
  // Comparisons with NaN are false, so range checks alone could let it through; the curve has to
  // answer 0.
  EXPECT_EQ(EaseBreath::value(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(OrbPoseTests, NamedPosesAndTheirArithmetic) {
  EXPECT_TRUE(near(OrbPose::halfway, {0.99, 0.95, 0.95, 0.775}));
  // Brightness stays at 1.08 while the scale goes from 1.04 and the pool's from 1.1 to 1.0.
  EXPECT_EQ(OrbPose::high.reducedMotion(), (OrbPose{1.0, 1.08, 1.0, 1.0}));
  EXPECT_EQ(OrbPose::paused.reducedMotion(), OrbPose::paused);
  // Not clamped: 1.5 overshoots by half the difference.
  EXPECT_TRUE(near(OrbPose::low.interpolated(OrbPose::high, 1.5), {1.09, 1.21, 1.25, 1.225}));
  EXPECT_TRUE(near(OrbPose::low.interpolated(OrbPose::high, -0.5), {0.89, 0.69, 0.65, 0.325}));
}

// Neighbouring phases have to meet without a jump. The hold from 16 to 20 dims from 1.08 through
// 1.06 to 1.04, which is why the exhale after it starts at 1.04, while one straight after an
// inhale starts at 1.08.
TEST(OrbPoseTests, MovementsEaseBetweenTheNamedPoses) {
  // 0 settle, 2 inhale, 6 exhale, 10 inhale, 14 topUp, 16 holdIn, 20 exhale, 24 holdOut; 28 s.
  const SessionScript script(reset1, 28,
                             {phaseAt(0, BreathPhase::settle), phaseAt(2, BreathPhase::inhale), phaseAt(6, BreathPhase::exhale),
                              phaseAt(10, BreathPhase::inhale), phaseAt(14, BreathPhase::topUp), phaseAt(16, BreathPhase::holdIn),
                              phaseAt(20, BreathPhase::exhale), phaseAt(24, BreathPhase::holdOut)},
                             {});
  // At most 5e-10 of a movement's span here, as the shortest lasts 2 s, so the pose is within the
  // tolerance of the movement's end.
  const double justBefore = 1e-9;
  struct Case {
    double t;
    OrbPose expected;
  } cases[] = {
      {1, OrbPose::low},                                       // settle
      {2, OrbPose::low},                                       // an inhale starts breathed out
      {4, OrbPose::halfway},                                   // and is half-way at half its span
      {6 - justBefore, OrbPose::high},                         // before an exhale it ends breathed in
      {6, OrbPose{1.04, 1.08, 1.1, 1.0}},                      // an exhale after an inhale starts at 1.08
      {8, OrbPose{1.04, 1.08, 1.1, 1.0}.interpolated(OrbPose::low, 0.5)},
      {14 - justBefore, OrbPose::resetFirst},                  // an inhale before a top-up stops short
      {14, OrbPose::resetFirst},                               // the top-up runs on from there
      {16 - justBefore, OrbPose::high},
      {16, OrbPose::high},                                     // the hold dims linearly
      {18, withBrightness(OrbPose::high, 1.06)},
      {20, OrbPose{1.04, 1.04, 1.1, 1.0}},                     // an exhale after a hold starts at 1.04
      {24, OrbPose::low},
      {26, withBrightness(OrbPose::low, 0.81)},
      {28, withBrightness(OrbPose::low, 0.80)},               // a hold-out at its end
      {99, withBrightness(OrbPose::low, 0.80)},
  };
  for (const auto& c : cases) EXPECT_TRUE(near(script.pose(c.t), c.expected)) << "t = " << c.t;
}

TEST(OrbPoseTests, NaturalBreathingMovesOnlyHalfWay) {
  const SessionScript script(reset1, 12,
                             {phaseAt(0, BreathPhase::inhale, true), phaseAt(4, BreathPhase::holdIn, true),
                              phaseAt(6, BreathPhase::exhale, true), phaseAt(8, BreathPhase::inhale)},
                             {});
  EXPECT_TRUE(near(script.pose(0), OrbPose::low));
  // Half of a half-way movement: the scale is 0.965, between 0.94 and 0.99.
  EXPECT_TRUE(near(script.pose(2), OrbPose::low.interpolated(OrbPose::halfway, 0.5)));
  EXPECT_TRUE(near(script.pose(4 - 1e-9), OrbPose::halfway));
  EXPECT_TRUE(near(script.pose(5), OrbPose::low));  // a natural hold shows low
  // The natural exhale starts from halfway, where the inhale ended, although the hold between them
  // shows low.
  EXPECT_TRUE(near(script.pose(6), OrbPose::halfway));
  EXPECT_TRUE(near(script.pose(8 - 1e-9), OrbPose::low));
  EXPECT_TRUE(near(script.pose(12), OrbPose::high));  // the plain inhale after it moves all the way

  // With no marker after it, the inhale runs to the script's end at 4 s and stops at halfway.
  const SessionScript naturalLast(reset1, 4, {phaseAt(0, BreathPhase::inhale, true)}, {});
  EXPECT_TRUE(near(naturalLast.pose(4), OrbPose::halfway));
}

TEST(OrbPoseTests, ScriptsWithoutMovementShowLow) {
  EXPECT_EQ(SessionScript(reset1, 60, {}, {}).pose(30), OrbPose::low);
  // A default script has no markers, so even a NaN time must give low.
  EXPECT_EQ(SessionScript().pose(std::numeric_limits<double>::quiet_NaN()), OrbPose::low);
}

}  // namespace VOSSA_FILE
}  // namespace
