#include <VossaAppCore/Clocks.h>

#include <Foundation/Files.h>

#include <gtest/gtest.h>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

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
  const auto first = clocks.monotonic();
  const Date now = clocks.now();
  const auto second = clocks.monotonic();
  EXPECT_EQ(first.bootID, "pinned");
  EXPECT_GE(first.sinceBoot, 0);
  EXPECT_GE(now, start + first.sinceBoot);
  EXPECT_LE(now, start + second.sinceBoot);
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
  const Date before = Date::now();
  const Date now = clocks.now();
  EXPECT_LE(before, now);
  EXPECT_LE(now, Date::now());
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
