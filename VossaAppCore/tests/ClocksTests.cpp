#include <VossaAppCore/Clocks.h>

#include <Foundation/Files.h>

#include <gtest/gtest.h>

#include <cmath>

namespace vossa::appcore {
namespace {

// A continuous clock the test moves by hand.
struct VirtualClock {
  TimeInterval seconds = 1000;
  PinnedClocks::ContinuousClock reader() {
    return [this] { return seconds; };
  }
};

const Date start(800000000);

TEST(PinnedClocks, RunAtTheirSpeedAndMoveByHand) {
  VirtualClock real;
  PinnedClocks clocks(start, 60, real.reader());
  EXPECT_EQ(clocks.now(), start);
  EXPECT_EQ(clocks.monotonic(), (domain::MonotonicReading{"pinned", 0}));

  real.seconds += 1;  // one second of the continuous clock is a minute on both readings
  EXPECT_EQ(clocks.now(), start + 60);
  EXPECT_EQ(clocks.monotonic().sinceBoot, 60);

  clocks.advance(3600);  // time passed: both jump
  EXPECT_EQ(clocks.now(), start + 3660);
  EXPECT_EQ(clocks.monotonic().sinceBoot, 3660);

  clocks.moveWallClock(-3600);  // the user wound the clock back: only the wall clock moves
  EXPECT_EQ(clocks.now(), start + 60);
  EXPECT_EQ(clocks.monotonic(), (domain::MonotonicReading{"pinned", 3660}));

  real.seconds += 0.5;  // the speed still applies after the moves
  EXPECT_EQ(clocks.now(), start + 90);
  EXPECT_EQ(clocks.monotonic().sinceBoot, 3690);
}

TEST(PinnedClocks, OnTheMachinesClockStartAtTheirDate) {
  PinnedClocks clocks(start, 1);
  EXPECT_GE(clocks.now(), start);
  EXPECT_LT(clocks.now(), start + 3600);
  EXPECT_EQ(clocks.monotonic().bootID, "pinned");
}

TEST(SystemClocks, ReadTheKernelsBootAndAClockThatNeverGoesBack) {
  auto bootID = readFile("/proc/sys/kernel/random/boot_id");
  ASSERT_TRUE(bootID);
  std::string expected = bootID->substr(0, bootID->find('\n'));

  SystemClocks clocks;
  auto first = clocks.monotonic();
  auto second = clocks.monotonic();
  EXPECT_EQ(first.bootID, expected);
  EXPECT_EQ(second.bootID, expected);
  EXPECT_GT(first.sinceBoot, 0);
  EXPECT_GE(second.sinceBoot, first.sinceBoot);
  EXPECT_LE(std::abs(clocks.now() - Date::now()), 60);
}

}  // namespace
}  // namespace vossa::appcore
