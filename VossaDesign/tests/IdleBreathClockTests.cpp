// The idle breath's clock on virtual time: frames only when a follower's pose shows a change, the
// breath finished and rested while nobody is at the computer, and brought back by input.

#include <VossaDesign/IdleBreathClock.h>
#include <VossaDesign/Orb.h>

#include <Foundation/ManualExecutor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace vossa::design {
namespace {
namespace VOSSA_FILE {

constexpr double never = std::numeric_limits<double>::infinity();
constexpr TimeInterval frame = IdleBreathClock::frameInterval;

// Idle time and the screens as a test sets them.
struct FakePresence final : IdleBreathPresence {
  explicit FakePresence(ManualExecutor& e) : exec(e) {}
  TimeInterval secondsSinceInput() override {
    ++looks;
    return exec.now() - lastInput;
  }
  bool isAway() const override { return away; }
  void setAway(bool value) {
    away = value;
    awayChanged.emit();
  }

  ManualExecutor& exec;
  TimeInterval lastInput = 0;  // on the executor's clock
  bool away = false;
  int looks = 0;
};

struct Drawn {
  TimeInterval at;
  OrbPose pose;
};

// One clock over a fake presence; the wall clock is the executor's, from `origin`.
struct Breath {
  // A small origin keeps the dates' fractions exact enough to compare frame times exactly.
  explicit Breath(Date start = Date(11'000 + 1.3), bool withPresence = true)
      : origin(start),
        presence(withPresence ? std::make_shared<FakePresence>(exec) : nullptr),
        clock(IdleBreathClock::make(exec, [this] { return origin + exec.now(); }, presence)) {}

  IdleBreathClock::Follower follow(OrbPoseSteps steps, std::vector<Drawn>& into) {
    return clock->follow(steps, [this, &into](const OrbPose& pose) { into.push_back({exec.now(), pose}); });
  }
  // The input someone gives now.
  void touch() { presence->lastInput = exec.now(); }
  bool onlyTheLookIsArmed() const {
    const auto armed = exec.armedTimers();
    return armed.size() == 1 && armed.front().due - exec.now() <= IdleBreathClock::inputLookInterval + 1e-9;
  }

  ManualExecutor exec{0};
  Date origin;
  std::shared_ptr<FakePresence> presence;
  std::shared_ptr<IdleBreathClock> clock;
};

void expectPose(const OrbPose& actual, const OrbPose& expected, double within = 1e-9) {
  EXPECT_NEAR(actual.scale, expected.scale, within);
  EXPECT_NEAR(actual.brightness, expected.brightness, within);
  EXPECT_NEAR(actual.poolScale, expected.poolScale, within);
  EXPECT_NEAR(actual.poolOpacity, expected.poolOpacity, within);
}

TEST(OrbPoseSteps, HalfADevicePixelOfRadiusAndOneLevelOfColour) {
  struct Case {
    double size, ratio;
    bool pool;
    OrbPoseSteps steps;
  };
  const Case cases[] = {
      {112, 1, false, {1.0 / 112, 1.0 / 255, never, never}},
      {112, 2, true, {1.0 / 224, 1.0 / 255, 1.0 / (OrbDisc::poolRatio * 224), 1.0 / 255}},
      {12, 1.5, false, {1.0 / 18, 1.0 / 255, never, never}},
      {0, 1, true, {never, 1.0 / 255, never, 1.0 / 255}},
      {std::nan(""), 1, false, {never, 1.0 / 255, never, never}},
  };
  for (const Case& c : cases) {
    const OrbPoseSteps s = OrbPoseSteps::of(c.size, c.ratio, c.pool);
    EXPECT_DOUBLE_EQ(s.scale, c.steps.scale) << c.size << " " << c.ratio;
    EXPECT_DOUBLE_EQ(s.brightness, c.steps.brightness);
    EXPECT_DOUBLE_EQ(s.poolScale, c.steps.poolScale) << c.size << " " << c.ratio;
    EXPECT_DOUBLE_EQ(s.poolOpacity, c.steps.poolOpacity);
  }
  const OrbPoseSteps picker = OrbPoseSteps::of(112, 1, false);
  OrbPose moved = OrbPose::exhaled;
  moved.poolScale += 0.5;  // a pool the picker does not draw
  moved.brightness += 0.9 / 255;
  EXPECT_FALSE(picker.differVisibly(OrbPose::exhaled, moved));
  moved.scale += 1.01 / 112;
  EXPECT_TRUE(picker.differVisibly(OrbPose::exhaled, moved));
}

// Over one whole breath, each orb is drawn exactly when a plain 30-frame timeline that skips
// invisible changes would draw it, and the clock wakes for nothing else.
TEST(IdleBreathClock, WakesOnlyWhenAFollowersPoseShowsAChange) {
  struct Case {
    double size, ratio;
    bool pool;
  };
  for (const Case c : {Case{112, 1, false}, Case{120, 2, false}, Case{12, 1, false}, Case{140, 1, true}}) {
    SCOPED_TRACE(testing::Message() << c.size << " at " << c.ratio << (c.pool ? " with its pool" : ""));
    Breath b;
    const OrbPoseSteps steps = OrbPoseSteps::of(c.size, c.ratio, c.pool);
    std::vector<Drawn> drawn;
    auto follower = b.follow(steps, drawn);
    ASSERT_EQ(drawn.size(), 1u);  // at once
    const int wakes = b.exec.advance(11);

    std::vector<Drawn> plain{{0, OrbPose::idleBreath(b.origin)}};
    for (int k = 1; k * frame <= 11 + 1e-9; ++k) {
      const OrbPose pose = OrbPose::idleBreath(b.origin + k * frame);
      if (steps.differVisibly(pose, plain.back().pose)) plain.push_back({k * frame, pose});
    }
    ASSERT_EQ(drawn.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
      EXPECT_NEAR(drawn[i].at, plain[i].at, 1e-6) << i;
      expectPose(drawn[i].pose, plain[i].pose, 1e-6);
    }
    EXPECT_EQ(wakes, static_cast<int>(drawn.size()) - 1);
    EXPECT_LT(wakes, 11 * 30 * 3 / 4) << "a breath is many changes too small to show";
    std::printf("%g at %g%s: %d wakes a breath\n", c.size, c.ratio, c.pool ? " with its pool" : "", wakes);
  }
}

TEST(IdleBreathClock, FollowersShareOneTimerAndTheLastToGoLeavesNone) {
  Breath b;
  std::vector<Drawn> small, large;
  auto first = b.follow(OrbPoseSteps::of(12, 1, false), small);
  auto second = b.follow(OrbPoseSteps::of(196, 2, true), large);
  EXPECT_LE(b.exec.armedTimers().size(), 2u);  // one frame, one look at the input
  b.exec.advance(11);
  EXPECT_LE(b.exec.armedTimers().size(), 2u);
  EXPECT_GT(large.size(), small.size());  // the large orb shows finer changes
  // Both see the same breath at the same moments.
  for (const Drawn& d : small) expectPose(d.pose, OrbPose::idleBreath(b.origin + d.at), 1e-6);

  // A follower that ends another from its own draw.
  auto third = b.follow(OrbPoseSteps::of(112, 1, false), small);
  std::vector<Drawn> ended;
  IdleBreathClock::Follower fourth;
  fourth = b.clock->follow(OrbPoseSteps::of(112, 1, false), [&](const OrbPose&) {
    ended.push_back({});
    third.reset();
  });
  b.exec.advance(1);
  EXPECT_FALSE(third.isFollowing());

  const std::weak_ptr<IdleBreathClock> clock = b.clock;
  b.clock.reset();  // the followers hold it
  EXPECT_FALSE(clock.expired());
  first.reset();
  second.reset();
  fourth.reset();
  EXPECT_TRUE(clock.expired());
  EXPECT_TRUE(b.exec.armedTimers().empty());
  EXPECT_EQ(b.exec.advance(30), 0);
}

TEST(IdleBreathClock, NobodyAtTheComputerFinishesTheBreathRestsAndTheFirstInputBringsItBack) {
  Breath b;
  std::vector<Drawn> drawn;
  auto follower = b.follow(OrbPoseSteps::of(112, 1, false), drawn);

  // Someone types every second for two minutes: the idle time is looked at only when it could
  // reach a minute.
  for (int s = 0; s < 120; ++s) {
    b.touch();
    b.exec.advance(1);
  }
  EXPECT_TRUE(follower.isBreathing());
  EXPECT_LE(b.presence->looks, 3);

  // Then nobody: the breath under way at the first look past a minute is finished, exhaled.
  const TimeInterval left = b.exec.now();
  b.exec.advanceTo(left + IdleBreathClock::restAfterIdle - 0.1);
  EXPECT_TRUE(follower.isBreathing());
  b.exec.advanceTo(left + IdleBreathClock::restAfterIdle + IdleBreathClock::inputLookInterval + 11 + 2 * frame);
  EXPECT_FALSE(follower.isBreathing());
  // It rests where a breath ends, coming down to it without a jump.
  EXPECT_EQ(drawn.back().pose, OrbPose::exhaled);
  const double restedAt = (b.origin + drawn.back().at).timeIntervalSinceReferenceDate();
  EXPECT_NEAR(restedAt, std::round(restedAt / 11) * 11, frame + 1e-6);
  EXPECT_LT(std::fabs(drawn[drawn.size() - 2].pose.brightness - OrbPose::exhaled.brightness), 3.0 / 255);
  const std::size_t rested = drawn.size();
  EXPECT_TRUE(b.onlyTheLookIsArmed());
  const int looksBefore = b.presence->looks;
  EXPECT_EQ(b.exec.advance(60), 12);  // nothing but a look every 5 s
  EXPECT_EQ(b.presence->looks - looksBefore, 12);
  EXPECT_EQ(drawn.size(), rested);

  // The first input: within 5 s the breath comes back, eased in from exhaled.
  b.touch();
  b.exec.advance(IdleBreathClock::inputLookInterval);
  EXPECT_TRUE(follower.isBreathing());
  b.exec.advance(IdleBreathClock::returnDuration);
  ASSERT_GT(drawn.size(), rested);
  EXPECT_LT(std::fabs(drawn[rested].pose.brightness - OrbPose::exhaled.brightness), 2.0 / 255);
  EXPECT_LT(std::fabs(drawn[rested].pose.scale - OrbPose::exhaled.scale), 2.0 / 112);
  expectPose(b.clock->pose(), OrbPose::idleBreath(b.origin + b.exec.now()));
}

TEST(IdleBreathClock, ScreensAsleepOrALockedSessionRestAtOnceWithoutTimers) {
  Breath b;
  std::vector<Drawn> drawn;
  auto follower = b.follow(OrbPoseSteps::of(112, 1, false), drawn);
  b.exec.advance(3);
  b.presence->setAway(true);
  EXPECT_FALSE(follower.isBreathing());
  EXPECT_EQ(drawn.back().pose, OrbPose::exhaled);
  EXPECT_TRUE(b.exec.armedTimers().empty());
  const int looks = b.presence->looks;
  const std::size_t count = drawn.size();
  EXPECT_EQ(b.exec.advance(300), 0);
  EXPECT_EQ(b.presence->looks, looks);
  // An orb that comes while away rests too.
  std::vector<Drawn> late;
  auto another = b.follow(OrbPoseSteps::of(120, 1, false), late);
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(late.back().pose, OrbPose::exhaled);
  EXPECT_TRUE(b.exec.armedTimers().empty());

  // Back after five minutes with nobody touching anything: resting, looking every 5 s.
  b.presence->setAway(false);
  EXPECT_FALSE(follower.isBreathing());
  EXPECT_TRUE(b.onlyTheLookIsArmed());
  b.presence->setAway(true);
  // Unlocked by someone typing: the breath comes back at once.
  b.touch();
  b.presence->setAway(false);
  EXPECT_TRUE(follower.isBreathing());
  b.exec.advance(1);
  EXPECT_GT(drawn.size(), count);
}

TEST(IdleBreathClock, WithoutAPresenceItAlwaysBreathesAndAnOrbThatComesToAnIdleComputerRests) {
  {
    Breath b(Date(11'000), false);
    std::vector<Drawn> drawn;
    auto follower = b.follow(OrbPoseSteps::of(112, 1, false), drawn);
    b.exec.advance(600);
    EXPECT_TRUE(follower.isBreathing());
  }
  Breath b;
  b.exec.advance(200);  // nobody touched anything since 0
  std::vector<Drawn> drawn;
  auto follower = b.follow(OrbPoseSteps::of(112, 1, false), drawn);
  EXPECT_FALSE(follower.isBreathing());
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn.back().pose, OrbPose::exhaled);
  EXPECT_TRUE(b.onlyTheLookIsArmed());
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::design
