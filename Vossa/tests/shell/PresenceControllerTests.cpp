// The activation policy the presence controller sets on the application object, and the menu-bar
// orb's frame timing.

#include "AppActivation.h"
#include "PresenceController.h"
#include "shell/ShellFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using platform::ActivationPolicy;

class PresenceControllerTest : public ::testing::Test, public shelltest::ShellFixture {
 protected:
  PresenceControllerTest() {
    // The application object outlives each test: start every test from a regular application.
    AppActivation::current().policy.set(ActivationPolicy::regular);
    changes = AppActivation::current().policy.changed.connect([this](ActivationPolicy) { ++changeCount; });
  }

  ActivationPolicy policy() const { return *AppActivation::current().policy; }

  bool visible = false;
  std::unique_ptr<PresenceController> presence =
      std::make_unique<PresenceController>(*model, [this] { return visible; });
  int changeCount = 0;
  Connection changes;
};

TEST_F(PresenceControllerTest, theMenuBarSettingAndVisibleWindowsDecideThePolicy) {
  struct Case {
    bool showInMenuBar;
    bool visible;
    ActivationPolicy expected;
  };
  const Case cases[] = {
      {true, false, ActivationPolicy::accessory},
      {true, true, ActivationPolicy::regular},
      {false, false, ActivationPolicy::regular},
      {false, true, ActivationPolicy::regular},
  };
  for (const auto& c : cases) {
    changeSettings([&](auto& s) { s.showInMenuBar = c.showInMenuBar; });
    visible = c.visible;
    presence->update();
    EXPECT_EQ(policy(), c.expected) << "showInMenuBar " << c.showInMenuBar << ", visible " << c.visible;
  }
}

TEST_F(PresenceControllerTest, thePolicyChangesOnlyWhenItDiffers) {
  presence->update();
  presence->update();
  EXPECT_EQ(policy(), ActivationPolicy::accessory);
  EXPECT_EQ(changeCount, 1);

  // Opening a window, then closing it again: two changes; the callback does the same as update().
  auto onVisibilityChange = presence->updateCallback();
  visible = true;
  onVisibilityChange();
  onVisibilityChange();
  visible = false;
  onVisibilityChange();
  EXPECT_EQ(changeCount, 3);

  // Once the controller is gone, its callback changes nothing.
  presence.reset();
  AppActivation::current().policy.set(ActivationPolicy::regular);
  onVisibilityChange();
  EXPECT_EQ(policy(), ActivationPolicy::regular);
}

TEST(OrbFrames, riseToTheMiddleOfTheBreathAndFallBack) {
  struct Case {
    double t;
    int frame;
  };
  const Case cases[] = {
      {0, 0},  {11, 0},  {22, 0},  {5.5, 23}, {-5.5, 23}, {16.5, 23}, {0.25, 0}, {0.6, 1},
      {1, 2},  {10, 2},  {2, 7},   {9, 7},    {-2, 7},    {-9, 7},    {4, 19},   {7, 19},
  };
  for (const auto& c : cases) EXPECT_EQ(PresenceController::orbFrame(c.t, 11), c.frame) << "t = " << c.t;

  // Frames climb one at a time during the first half and come down during the second.
  int previous = 0;
  for (double t = 0; t <= 11; t += 0.01) {
    const int frame = PresenceController::orbFrame(t, 11);
    EXPECT_LE(std::abs(frame - previous), 1) << "t = " << t;
    if (t < 5.5) { EXPECT_GE(frame, previous) << "t = " << t; }
    if (t > 5.5) { EXPECT_LE(frame, previous) << "t = " << t; }
    previous = frame;
  }
}

TEST(OrbFrames, nextChangeComesJustAfterTheFrameChanges) {
  EXPECT_NEAR(PresenceController::nextFrameChange(0, 11), 0.5191436, 1e-6);
  // On the top frame: the moment the value falls below 22.5.
  EXPECT_NEAR(PresenceController::nextFrameChange(5.5, 11), 0.5471039619282565 * 11 + 0.001, 1e-9);
  // On frame 0 of the falling half: the next cycle's first change.
  ASSERT_EQ(PresenceController::orbFrame(10.95, 11), 0);
  EXPECT_NEAR(PresenceController::nextFrameChange(10.95, 11), 11 + 0.5191436, 1e-6);

  // Over ten breaths: 23 changes up and 23 down per breath, each to the neighbouring frame, each
  // strictly later than the one before, and no change missed in between.
  int steps = 0;
  for (double t = 0; t < 110;) {
    const double next = PresenceController::nextFrameChange(t, 11);
    ASSERT_GT(next, t);
    const int before = PresenceController::orbFrame(t, 11);
    EXPECT_EQ(PresenceController::orbFrame(next - 0.002, 11), before) << "a change before " << next;
    EXPECT_EQ(std::abs(PresenceController::orbFrame(next, 11) - before), 1) << "at " << next;
    t = next;
    if (t < 110) ++steps;
  }
  EXPECT_EQ(steps, 460);
}

TEST(OrbFrames, refuseTimesAndPeriodsTheyCannotUse) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (auto [t, period] : {std::pair{nan, 11.0}, {inf, 11.0}, {1.0, 0.0}, {1.0, -11.0}, {1.0, nan}, {1.0, inf}}) {
    EXPECT_EQ(PresenceController::orbFrame(t, period), 0);
    if (std::isfinite(t)) { EXPECT_EQ(PresenceController::nextFrameChange(t, period), t + 0.001); }
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
