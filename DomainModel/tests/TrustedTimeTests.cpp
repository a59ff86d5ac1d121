/*
 * Tests a clock that keeps counting forward when the wall date is changed.
 * TrustedTimeline::advance takes the last checkpoint, a monotonic reading and the wall date, and
 * returns the new moment with a checkpoint of the same type as its input, so one step can build on
 * the one before. A PendingTurnOff is judged by the trusted half of such a moment. The JSON tests
 * pin the stored form of both records, with dates as seconds since 2001.
 */
#include <DomainModel/TrustedTime.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unordered_set>

using namespace vossa;
using namespace vossa::domain;
using json::DateStrategy;

namespace {
namespace VOSSA_FILE {

constexpr double trustedDay = 86400;

// The boot reading 1000 and the trusted 5000 differ, so code that mixed up the two clocks would
// miss the expected values.
const TrustedCheckpoint trustedPrevious{"boot-A", 1000, TrustedInstant{5000}, Date(789264000)};

template <class T>
Expected<T, json::Error> readStored(const std::string& text) {
  return json::decode<T>(text, DateStrategy::secondsSince2001);
}


TEST(TrustedInstant, Arithmetic) {
  TrustedInstant t{100};
  EXPECT_EQ(TrustedInstant::zero.elapsed, 0);
  EXPECT_EQ((t + 20).elapsed, 120);
  EXPECT_EQ((t - 20).elapsed, 80);
  EXPECT_EQ(TrustedInstant{130} - t, 30);
  EXPECT_LT(t, t + 1);
  EXPECT_GE(t, t);
  // 0.0 and -0.0 compare equal but differ in their bits, so a hash over the raw bits would
  // separate equal instants.
  EXPECT_EQ(std::hash<TrustedInstant>{}(TrustedInstant{0.0}), std::hash<TrustedInstant>{}(TrustedInstant{-0.0}));

  Moment m{Date(1000), TrustedInstant{50}};
  // The shift applies to both clocks, and the trusted one is not clamped at zero: 50 - 60 gives
  // -10.
  EXPECT_EQ(m.adding(-60), (Moment{Date(940), TrustedInstant{-10}}));
}

TEST(TrustedTimeline, FirstAdvanceStartsAtTheOrigin) {
  TrustedStep step = TrustedTimeline::advance(std::nullopt, {"boot-A", 42}, Date(789264000));
  EXPECT_EQ(step.now, (Moment{Date(789264000), TrustedInstant::zero}));
  EXPECT_EQ(step.lastLook, std::nullopt);
  EXPECT_FALSE(step.steady);
  // Trusted time starts at zero whatever the boot reading; the 42 is kept as the base from which
  // the next step measures.
  EXPECT_EQ(step.checkpoint, (TrustedCheckpoint{"boot-A", 42, TrustedInstant::zero, Date(789264000)}));
}

// Within one boot the growth is the difference of readings, 1120 - 1000 = 120, and the wall
// decides only `steady`: a gap of 60 s passes, 61 s does not. After a reboot, or with a reading
// below the checkpoint, that difference is meaningless, so the larger of the seconds since boot
// and the wall movement counts: max(300, 3600) = 3600, but max(300, -172800) = 300. Those steps
// are not steady.
TEST(TrustedTimeline, AdvanceFollowsTheMonotonicClockWithinABootAndTheLargerOfBothAcrossOne) {
  struct Case {
    const char* what;
    MonotonicReading reading;
    double wallMoved;
    double trustedGrowth;
    bool steady;
  } cases[] = {
      {"same boot, clocks together", {"boot-A", 1120}, 120, 120, true},
      {"same boot, wall 60 s ahead", {"boot-A", 1120}, 180, 120, true},
      {"same boot, wall 61 s ahead", {"boot-A", 1120}, 181, 120, false},
      {"same boot, wall 60 s behind", {"boot-A", 1120}, 60, 120, true},
      {"same boot, wall set back a trustedDay", {"boot-A", 1120}, 120 - trustedDay, 120, false},
      {"same boot, wall set forward a trustedDay", {"boot-A", 1120}, 120 + trustedDay, 120, false},
      {"same boot, no time passed", {"boot-A", 1000}, 0, 0, true},
      {"new boot, wall moved further", {"boot-B", 300}, 3600, 3600, false},
      {"new boot, wall set back two days", {"boot-B", 300}, -2 * trustedDay, 300, false},
      {"reading behind the checkpoint", {"boot-A", 10}, 50, 50, false},
      {"reading behind, wall set back", {"boot-A", 10}, -500, 10, false},
      {"new boot at zero, wall set back", {"boot-B", 0}, -500, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Date wall = trustedPrevious.wall + c.wallMoved;
    TrustedStep step = TrustedTimeline::advance(trustedPrevious, c.reading, wall);
    TrustedInstant expected = trustedPrevious.trusted + c.trustedGrowth;
    EXPECT_EQ(step.now, (Moment{wall, expected}));
    EXPECT_EQ(step.steady, c.steady);
    EXPECT_EQ(step.lastLook, trustedPrevious.trusted);
    EXPECT_EQ(step.checkpoint, (TrustedCheckpoint{c.reading.bootID, c.reading.sinceBoot, expected, wall}));
    // Trusted time must not run backwards, even in the rows where the wall does.
    EXPECT_GE(step.now.trusted, trustedPrevious.trusted);
  }
}

TEST(PendingTurnOff, InEffectFromItsTrustedInstantWhateverTheWallSays) {
  PendingTurnOff off{Date(789264000 + trustedDay), TrustedInstant{5000 + trustedDay}};
  EXPECT_TRUE(off.isEffective(Moment{Date(0), TrustedInstant{5000 + trustedDay}}));
  // The wall is nine days past the due date, yet one missing trusted second keeps the turn-off
  // pending. The line above shows that the due instant itself counts.
  EXPECT_FALSE(off.isEffective(Moment{Date(789264000 + 10 * trustedDay), TrustedInstant{5000 + trustedDay - 1}}));
  EXPECT_TRUE(off.isEffective(Moment{Date(0), TrustedInstant{5000 + 2 * trustedDay}}));
}

TEST(TrustedTimeJSON, CheckpointAndTurnOffRoundTripAndRequireEveryKey) {
  auto text = json::encode(trustedPrevious, DateStrategy::secondsSince2001);
  ASSERT_TRUE(text.has_value());
  // Comparing parsed values leaves key order and number formatting free.
  EXPECT_EQ(nlohmann::json::parse(*text),
            nlohmann::json::parse(R"({"bootID": "boot-A", "sinceBoot": 1000, "trusted": {"elapsed": 5000},
                                      "wall": 789264000})"));
  EXPECT_EQ(readStored<TrustedCheckpoint>(*text).value(), trustedPrevious);
  // Unknown keys are ignored at both levels, and fractional or negative numbers survive.
  auto extra = readStored<TrustedCheckpoint>(
      R"({"bootID": "b", "sinceBoot": 1.5, "trusted": {"elapsed": 2.25, "x": 1}, "wall": -3.5, "more": []})");
  ASSERT_TRUE(extra.has_value());
  EXPECT_EQ(*extra, (TrustedCheckpoint{"b", 1.5, TrustedInstant{2.25}, Date(-3.5)}));

  nlohmann::json good = nlohmann::json::parse(*text);
  for (const char* key : {"bootID", "sinceBoot", "trusted", "wall"}) {
    nlohmann::json missing = good;
    missing.erase(key);
    EXPECT_FALSE(readStored<TrustedCheckpoint>(missing.dump()).has_value()) << key;
  }
  // Wrong types are rejected, not converted; the last text has the `trusted` object but lacks its
  // inner key.
  for (const char* bad : {R"({"bootID": 1, "sinceBoot": 1, "trusted": {"elapsed": 1}, "wall": 1})",
                          R"({"bootID": "b", "sinceBoot": "1", "trusted": {"elapsed": 1}, "wall": 1})",
                          R"({"bootID": "b", "sinceBoot": 1, "trusted": 1, "wall": 1})",
                          R"({"bootID": "b", "sinceBoot": 1, "trusted": {}, "wall": 1})"})
    EXPECT_FALSE(readStored<TrustedCheckpoint>(bad).has_value()) << bad;

  PendingTurnOff off{Date(789350400), TrustedInstant{91400}};
  auto offText = json::encode(off, DateStrategy::secondsSince2001);
  ASSERT_TRUE(offText.has_value());
  EXPECT_EQ(nlohmann::json::parse(*offText),
            nlohmann::json::parse(R"({"effectiveAt": 789350400, "trustedEffectiveAt": {"elapsed": 91400}})"));
  EXPECT_EQ(readStored<PendingTurnOff>(*offText).value(), off);
  EXPECT_FALSE(readStored<PendingTurnOff>(R"({"effectiveAt": 789350400})").has_value());
  EXPECT_FALSE(readStored<PendingTurnOff>(R"({"trustedEffectiveAt": {"elapsed": 1}})").has_value());

  std::unordered_set<TrustedCheckpoint> checkpoints{trustedPrevious, trustedPrevious};
  EXPECT_EQ(checkpoints.size(), 1u);
  std::unordered_set<PendingTurnOff> offs{off, off};
  EXPECT_EQ(offs.size(), 1u);
}

}  // namespace VOSSA_FILE
}  // namespace
