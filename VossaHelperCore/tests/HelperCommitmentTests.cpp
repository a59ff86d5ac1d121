#include <VossaHelperCore/HelperCommitment.h>

#include <Foundation/JSON.h>

#include <gtest/gtest.h>

#include <unordered_set>

using namespace vossa;
using namespace vossa::helper;

namespace {
namespace VOSSA_FILE {

const Date start = Date::fromTimeIntervalSince1970(1767225600);  // 2026-01-01T00:00:00Z

// Committed for an hour; the checkpoint is the start, 1000 s into boot session "A".
HelperCommitment hourFromStart() {
  return HelperCommitment("/Applications/Vossa.app", 501, start, 3600, HelperCommitment::maximum,
                          ClockReading("A", 1000, start), false);
}

ClockReading at(std::string boot, double sinceBoot, double wallOffset) {
  return ClockReading(std::move(boot), sinceBoot, start + wallOffset);
}


TEST(HelperCommitmentTests, ElapsedCountsTheMonotonicClockInOneBootAndTheWallClockAcrossARestart) {
  struct Case {
    const char* what;
    ClockReading reading;
    double elapsed;
  };
  const Case cases[] = {
      {"the checkpoint itself", at("A", 1000, 0), 0},
      {"same boot, wall clock set back a day", at("A", 1120, 120 - 86400), 120},
      {"same boot, wall clock set forward", at("A", 1120, 5000), 120},
      {"restart, wall clock 2 h on", at("B", 300, 7200), 7200},
      {"restart, wall clock an hour behind", at("B", 300, -3600), 300},
      {"restart, more time since boot than on the wall clock", at("B", 900, 600), 900},
      {"same boot id but the monotonic clock went back", at("A", 10, 500), 500},
      {"restart, both clocks behind", at("B", 0, -10), 0},
  };
  auto c = hourFromStart();
  for (const auto& k : cases) EXPECT_EQ(c.elapsed(k.reading), k.elapsed) << k.what;
}

TEST(HelperCommitmentTests, TimeLeftIsTheSmallerBudgetAndTheWallCeilingAppliesOnlyAcrossARestart) {
  auto c = hourFromStart();
  EXPECT_EQ(c.timeLeft(c.checkpoint), 3600);

  // Within the boot session the wall clock has no say in the time left, only in the end shown.
  auto setBack = at("A", 1120, 120 - 86400);
  EXPECT_EQ(c.timeLeft(setBack), 3480);
  EXPECT_EQ(c.ends(setBack), c.ends(c.checkpoint) - 86400);
  auto setForward = at("A", 1120, 2 * 86400);
  EXPECT_EQ(c.timeLeft(setForward), 3480);

  // After a restart a wall clock more than 24 h past the start ends it, whatever remains.
  auto generous = c;
  generous.remaining = 1e6;
  generous.capRemaining = 1e6;
  auto late = at("B", 60, 86400 + 30);
  EXPECT_LT(generous.timeLeft(late), 0);
  EXPECT_FALSE(generous.isLive(late));

  // The cap is the smaller budget here.
  auto capped = c;
  capped.remaining = 50000;
  capped.capRemaining = 40000;
  EXPECT_EQ(capped.timeLeft(at("A", 2000, 1000)), 39000);

  // A lower monotonic clock with the same boot id counts as a restart: the ceiling applies.
  EXPECT_EQ(generous.timeLeft(at("A", 10, 86000)), 400);

  // "unknown" on both sides is one boot session while the monotonic clock has not gone back.
  auto unknown = c;
  unknown.checkpoint = at("unknown", 1000, 0);
  EXPECT_EQ(unknown.elapsed(at("unknown", 1500, 99999)), 500);
  EXPECT_EQ(unknown.timeLeft(at("unknown", 1500, 99999)), 3100);
}

TEST(HelperCommitmentTests, NoTimeLeftIsNotLiveAndEndsAtTheReadingsWallClock) {
  auto c = hourFromStart();
  auto edge = at("A", 4600, 3600);
  EXPECT_EQ(c.timeLeft(edge), 0);
  EXPECT_FALSE(c.isLive(edge));
  EXPECT_EQ(c.ends(edge), edge.wall);
  EXPECT_TRUE(c.isLive(at("A", 4599.5, 3599.5)));
  auto past = at("A", 4700, 3700);
  EXPECT_EQ(c.ends(past), start + 3600);  // in the past, seen from the reading
}

TEST(HelperCommitmentTests, RebasingMovesTheCheckpointAndKeepsTheTimeLeft) {
  auto c = hourFromStart();
  c.remaining = 80000;
  c.locked = true;

  // Same boot session: both budgets run down by the elapsed time; no wall ceiling.
  auto sameBoot = at("A", 1500, -86400);
  auto r1 = c.rebased(sameBoot);
  EXPECT_EQ(r1.remaining, 79500);
  EXPECT_EQ(r1.capRemaining, 85900);
  EXPECT_EQ(r1.checkpoint, sameBoot);
  EXPECT_EQ(r1.appPath, c.appPath);
  EXPECT_EQ(r1.uid, c.uid);
  EXPECT_EQ(r1.startedWall, c.startedWall);
  EXPECT_TRUE(r1.locked);
  EXPECT_EQ(r1.timeLeft(sameBoot), c.timeLeft(sameBoot));

  // Across a restart only capRemaining is cut to the wall ceiling.
  auto restart = at("B", 100, 10000);
  auto r2 = c.rebased(restart);
  EXPECT_EQ(r2.remaining, 70000);
  EXPECT_EQ(r2.capRemaining, 76400);
  EXPECT_EQ(r2.timeLeft(restart), c.timeLeft(restart));

  // A wall clock that ran ahead within the old boot session: the ceiling cuts deeper than the
  // elapsed time after the restart.
  auto ahead = c;
  ahead.startedWall = start - 50000;
  ahead.capRemaining = 46400;
  auto afterRestart = at("B", 50, 100);
  auto r3 = ahead.rebased(afterRestart);
  EXPECT_EQ(r3.remaining, 79900);
  EXPECT_EQ(r3.capRemaining, 36300);
  EXPECT_EQ(r3.timeLeft(afterRestart), ahead.timeLeft(afterRestart));
  EXPECT_EQ(r3.timeLeft(afterRestart), 36300);

  // Nothing is clamped at zero.
  auto over = c.rebased(at("A", 200000, 199000));
  EXPECT_LT(over.remaining, 0);
  EXPECT_LT(over.capRemaining, 0);
}

TEST(HelperCommitmentTests, EqualityAndHashCoverEveryField) {
  auto a = hourFromStart();
  std::unordered_set<HelperCommitment> set{a};
  EXPECT_TRUE(set.count(a));
  auto b = a;
  b.checkpoint.bootID = "B";
  EXPECT_NE(a, b);
  b = a;
  b.locked = true;
  EXPECT_NE(a, b);
  EXPECT_EQ(std::hash<ClockReading>{}(ClockReading("x", 0.0, start)), std::hash<ClockReading>{}(ClockReading("x", -0.0, start)));
}

TEST(HelperCommitmentTests, JSONUsesSecondsSince1970AndRoundTrips) {
  auto c = hourFromStart();
  c.checkpoint.sinceBoot = 1000.25;
  auto text = json::encode(c, json::DateStrategy::secondsSince1970, json::Formatting::pretty);
  ASSERT_TRUE(text) << text.error().description();
  EXPECT_NE(text->find("\"startedWall\": 1767225600"), std::string::npos) << *text;
  auto back = json::decode<HelperCommitment>(*text, json::DateStrategy::secondsSince1970);
  ASSERT_TRUE(back) << back.error().description();
  EXPECT_EQ(*back, c);
}

}  // namespace VOSSA_FILE
}  // namespace
