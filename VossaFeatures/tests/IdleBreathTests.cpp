// The idle orbs' one clock per model, and what it reads of the live run's activity sampler: the
// input's idle time, the screens' sleep, the session's lock and its seat.
#include <VossaFeatures/IdleBreath.h>

#include <VossaAppCoreTestKit/SamplerKit.h>
#include <VossaDesign/Orb.h>

#include <gtest/gtest.h>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using SampledModel = appcore::modeltest::SamplerKit;

TEST(IdleBreath, OneClockPerModelWhileAnOrbFollowsIt) {
  SampledModel s;
  auto model = s.kit.makeModel();
  auto other = s.kit.makeModel();
  design::Orb orb(112, design::OrbPose::rest, false);
  auto follower = followIdleBreath(*model, orb);
  EXPECT_EQ(idleBreathClock(*model), idleBreathClock(*model));
  EXPECT_NE(idleBreathClock(*model), idleBreathClock(*other));
  EXPECT_NE(orb.pose(), design::OrbPose::rest);  // drawn at once

  const std::weak_ptr<design::IdleBreathClock> clock = idleBreathClock(*model);
  follower.reset();
  EXPECT_TRUE(clock.expired());
  // A demonstration run has no sampler: its orbs breathe whatever the input.
  s.input.idleSeconds = 3600;
  follower = followIdleBreath(*model, orb);
  s.kit.exec.advance(90);
  EXPECT_TRUE(follower.isBreathing());
}

TEST(IdleBreath, TheLiveRunsOrbsRestWhileNobodyUsesTheComputer) {
  SampledModel s;
  auto model = s.makeModel();
  design::Orb orb(112, design::OrbPose::rest, false);
  auto follower = followIdleBreath(*model, orb);
  ASSERT_TRUE(follower.isBreathing());

  struct Away {
    const char* what;
    std::function<void()> go, back;
  };
  const Away aways[] = {
      {"screens asleep", [&] { s.workspace.screensDidSleep.emit(); }, [&] { s.workspace.screensDidWake.emit(); }},
      {"session locked", [&] { s.session.lock(); }, [&] { s.session.unlock(); }},
      {"seat given to another session", [&] { s.workspace.sessionDidResignActive.emit(); },
       [&] { s.workspace.sessionDidBecomeActive.emit(); }},
  };
  for (const Away& a : aways) {
    a.go();
    EXPECT_FALSE(follower.isBreathing()) << a.what;
    EXPECT_EQ(orb.pose(), design::OrbPose::exhaled) << a.what;
    a.back();
    EXPECT_TRUE(follower.isBreathing()) << a.what;
  }

  // Two minutes without input: the breath ends exhaled; the first input brings it back.
  s.input.idleSeconds = 120;
  s.kit.exec.advance(80);
  EXPECT_FALSE(follower.isBreathing());
  EXPECT_EQ(orb.pose(), design::OrbPose::exhaled);
  s.input.idleSeconds = 0.5;
  s.kit.exec.advance(5);
  EXPECT_TRUE(follower.isBreathing());
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
