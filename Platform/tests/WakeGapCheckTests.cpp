#include <Platform/SessionEvents.h>

#include <Foundation/ManualExecutor.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using vossa::ManualExecutor;
using vossa::TimeInterval;
using vossa::platform::SleepClockReading;
using vossa::platform::WakeGapCheck;

namespace {
namespace VOSSA_FILE {

// Clocks that move by a script: each reading takes the next gap (boottime - monotonic) of the
// list, with monotonic time following the executor.
struct ScriptedClocks {
  ManualExecutor& executor;
  std::vector<TimeInterval> gaps;
  int reads = 0;

  SleepClockReading read() {
    const TimeInterval gap = gaps.at(std::min<std::size_t>(static_cast<std::size_t>(reads), gaps.size() - 1));
    ++reads;
    return {1000 + executor.now() + gap, 1000 + executor.now()};
  }
};


TEST(WakeGapCheckTests, AWakeIsAGapThatGrewByMoreThanTwoSecondsSinceTheLastCheck) {
  struct Case {
    const char* name;
    std::vector<TimeInterval> gaps;  // at start, then at each check
    std::vector<int> wakesAfterEachCheck;
  };
  const std::vector<Case> cases = {
      {"a 30 s sleep", {4, 4, 34, 34}, {0, 1, 1}},
      {"1 s, no sleep", {4, 5, 5}, {0, 0}},
      {"drift of 1 s a check adds up to no sleep", {0, 1, 2, 3, 4}, {0, 0, 0, 0}},
      {"exactly 2 s is no sleep", {0, 2}, {0}},
      {"just over 2 s is", {0, 2.5}, {1}},
      {"two sleeps", {0, 0, 30, 30, 90}, {0, 1, 1, 2}},
      // A clock stepping back (boottime never does; a bad reading might) is no sleep, and the
      // next growth counts from there.
      {"a gap that shrinks", {10, 5, 9}, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManualExecutor executor;
    ScriptedClocks clocks{executor, c.gaps};
    int wakes = 0;
    WakeGapCheck check(executor, [&] { return clocks.read(); }, [&] { ++wakes; });
    ASSERT_EQ(executor.armedTimers().size(), 1u);
    EXPECT_EQ(executor.armedTimers()[0].interval, WakeGapCheck::period);
    std::vector<int> seen;
    for (std::size_t i = 0; i < c.wakesAfterEachCheck.size(); ++i) {
      executor.advance(WakeGapCheck::period);
      seen.push_back(wakes);
    }
    EXPECT_EQ(seen, c.wakesAfterEachCheck);
    // The clocks are read at the start and afresh at each check.
    EXPECT_EQ(clocks.reads, static_cast<int>(c.wakesAfterEachCheck.size()) + 1);
  }
}

TEST(WakeGapCheckTests, TheReceiverOfAWakeMayEndTheCheck) {
  ManualExecutor executor;
  ScriptedClocks clocks{executor, {0, 30, 60}};
  int wakes = 0;
  std::unique_ptr<WakeGapCheck> check;
  check = std::make_unique<WakeGapCheck>(executor, [&] { return clocks.read(); }, [&] {
    ++wakes;
    check.reset();
  });
  executor.advance(3 * WakeGapCheck::period);
  EXPECT_EQ(wakes, 1);
  EXPECT_TRUE(executor.armedTimers().empty());
}

}  // namespace VOSSA_FILE
}  // namespace
