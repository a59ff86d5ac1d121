#include <DomainModel/UltraHardRuns.h>

#include <VossaDomainTestKit/Blocks.h>

#include <Foundation/Calendar.h>
#include <Foundation/TimeZone.h>

#include <gtest/gtest.h>

using namespace vossa;
using namespace vossa::domain;

namespace {
namespace VOSSA_FILE {

const UUID uhBlockA = *UUID::parse("00000000-0000-4000-8000-0000000002A0");
const UUID uhBlockB = *UUID::parse("00000000-0000-4000-8000-0000000002B0");
const UUID uhFocusID = *UUID::parse("00000000-0000-4000-8000-0000000002F0");
const UUID uhListID = *UUID::parse("00000000-0000-4000-8000-0000000002C0");
const UUID uhEmptyListID = *UUID::parse("00000000-0000-4000-8000-0000000002D0");

Calendar uhCalendar(const char* zone = "UTC") { return Calendar(TimeZone::fromIdentifier(zone).value()); }
Date uhAt(const char* iso) { return json::parseISO8601(iso).value(); }

Block uhBlock(UUID id, Schedule schedule, Mode mode = Mode::firm, bool ultraHard = true,
              std::vector<UUID> lists = {uhListID}) {
  return vossa::domain::domaintest::testBlock(
      {.id = id, .lists = std::move(lists), .schedule = std::move(schedule), .mode = mode, .ultraHard = ultraHard});
}

// A steady input with one list holding one app; the previous look lies 60 s back on the trusted clock.
BlockInput uhInput(std::vector<Block> blocks, TrustedInstant now) {
  BlockInput in;
  in.blocks = std::move(blocks);
  in.lists = {AppList(uhListID, "List", Look{}, std::nullopt, {AppRef{AppID("com.example.Chat"), "Chat"}}, {}, {},
                      Date(0)),
              AppList(uhEmptyListID, "Empty", Look{}, std::nullopt, {}, {}, {}, Date(0))};
  in.lastLook = now - 60;
  in.clockSteady = true;
  return in;
}

// Monday 5 January 2026 in UTC.
const Date monday0900 = uhAt("2026-01-05T09:00:00Z");
const Date monday1000 = uhAt("2026-01-05T10:00:00Z");
const TrustedInstant uhNow{500000};

Schedule nineToFive() { return Schedule::range(Weekdays::everyDay(), TimeOfDay(9, 0), TimeOfDay(17, 0)); }


TEST(UltraHardRuns, FirstLookCreditsTheServedWallTimeUnlessTheClockJumped) {
  using namespace VOSSA_FILE;
  const Moment m{monday1000, uhNow};
  BlockInput in = uhInput({uhBlock(uhBlockA, nineToFive())}, uhNow);

  auto runs = UltraHardRuns::update(in, m, uhCalendar());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], UltraHardRun(RunSource::block(uhBlockA, monday0900), uhNow - 3600, 28800, uhNow - 3600,
                                  monday0900));
  EXPECT_TRUE(runs[0].isActive(uhNow + 25199.9));
  EXPECT_FALSE(runs[0].isActive(uhNow + 25200));

  // Not steady, and only 60 trusted seconds since the last look: only those are credited.
  in.clockSteady = false;
  runs = UltraHardRuns::update(in, m, uhCalendar());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], UltraHardRun(RunSource::block(uhBlockA, monday0900), uhNow - 60, 28800, uhNow - 60,
                                  monday1000 - 60));

  // A later pass finds the run by its source and leaves it alone, whatever the wall clock says.
  in.runs = runs;
  in.lastLook = uhNow;
  EXPECT_EQ(UltraHardRuns::update(in, Moment{monday1000 + 3 * 3600, uhNow + 60}, uhCalendar()), runs);
}

TEST(UltraHardRuns, PruneKeepsActiveRunsAndRunsEndedAtMostFortyEightHoursAgo) {
  using namespace VOSSA_FILE;
  const RunSource other = RunSource::block(uhBlockB, Date(0));
  BlockInput in = uhInput({}, uhNow);
  in.runs = {
      UltraHardRun(other, uhNow - 172800 - 100, 100, uhNow - 172800 - 100, Date(0)),       // ended exactly 48 h ago
      UltraHardRun(other, uhNow - 172800 - 100, 99, uhNow - 172800 - 100, Date(0)),        // one second more
      UltraHardRun(other, uhNow - 1e7, 1e7 + 1, uhNow - 1e7, Date(0)),                     // old but active
      UltraHardRun(other, uhNow + 50, 10, uhNow + 50, Date(0)),                            // not begun
  };
  auto runs = UltraHardRuns::update(in, Moment{monday1000, uhNow}, uhCalendar());
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0], in.runs[0]);
  EXPECT_EQ(runs[1], in.runs[2]);
  EXPECT_EQ(runs[2], in.runs[3]);
}

TEST(UltraHardRuns, NoNewRunWithoutARunningUltraHardOccurrenceAndNoRunRemovedForIt) {
  using namespace VOSSA_FILE;
  const Moment m{monday1000, uhNow};
  Block disabled = uhBlock(uhBlockA, nineToFive());
  disabled.isEnabled = false;
  Block gentleFlagged = uhBlock(uhBlockA, nineToFive());
  gentleFlagged.mode = Mode::gentle;  // the flag stays set but never counts without firm mode
  Block turnedOff = uhBlock(uhBlockA, nineToFive());
  turnedOff.ultraHardOff = PendingTurnOff{monday1000 + 99999, uhNow};  // trusted instant reached
  Block ended = uhBlock(uhBlockA, nineToFive());
  Block evening = uhBlock(uhBlockA, Schedule::range(Weekdays::everyDay(), TimeOfDay(18, 0), TimeOfDay(20, 0)));

  struct Case {
    const char* name;
    Block block;
    bool endedEarly;
  } cases[] = {
      {"disabled", disabled, false},
      {"firm without Ultra Hard", uhBlock(uhBlockA, nineToFive(), Mode::firm, false), false},
      {"gentle with the flag", gentleFlagged, false},
      {"turn-off in effect", turnedOff, false},
      {"empty content", uhBlock(uhBlockA, nineToFive(), Mode::firm, true, {uhEmptyListID}), false},
      {"ended early", ended, true},
      {"no occurrence now", evening, false},
  };
  const UltraHardRun existing(RunSource::block(uhBlockA, monday0900 - 86400), uhNow - 90000, 28800, uhNow - 90000,
                              monday0900 - 86400);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BlockInput in = uhInput({c.block}, uhNow);
    in.runs = {existing};
    if (c.endedEarly) in.endedOccurrences = {EndedOccurrence{uhBlockA, monday0900 + 0.5, monday0900 + 600}};
    EXPECT_EQ(UltraHardRuns::update(in, m, uhCalendar()), in.runs);
  }

  // A turn-off whose trusted instant lies later still leaves the Block Ultra Hard; an ended
  // occurrence a full second away is another occurrence.
  Block pending = uhBlock(uhBlockA, nineToFive());
  pending.ultraHardOff = PendingTurnOff{monday1000, uhNow + 0.001};
  BlockInput in = uhInput({pending}, uhNow);
  in.endedOccurrences = {EndedOccurrence{uhBlockA, monday0900 + 1.0, monday0900 + 600}};
  EXPECT_EQ(UltraHardRuns::update(in, m, uhCalendar()).size(), 1u);
}

TEST(UltraHardRuns, FocusSessionGetsARunNamedByItsStart) {
  using namespace VOSSA_FILE;
  BlockInput in = uhInput({}, uhNow);
  in.focus = FocusSession(uhFocusID, monday1000 - 600, FocusSession::Duration::medium, {uhListID}, Mode::firm, true,
                          std::nullopt);
  auto runs = UltraHardRuns::update(in, Moment{monday1000, uhNow}, uhCalendar());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], UltraHardRun(RunSource::focus(uhFocusID, monday1000 - 600), uhNow - 600, 3000, uhNow - 600,
                                  monday1000 - 600));

  // Ended early, gentle, or without content: no run.
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    BlockInput other = in;
    if (variant == 0) other.focus->endedEarlyAt = monday1000 + 60;
    if (variant == 1) other.focus->mode = Mode::gentle;
    if (variant == 2) other.focus->listIDs = {uhEmptyListID};
    EXPECT_TRUE(UltraHardRuns::update(other, Moment{monday1000, uhNow}, uhCalendar()).empty());
  }
}

TEST(UltraHardRuns, BackToBackOccurrencesShareOneStretchOfAtMostADay) {
  using namespace VOSSA_FILE;
  const Calendar utc = uhCalendar();
  // Saturday 10 and Sunday 11 January 2026, an all-day Block on both.
  const Date saturdayNoon = uhAt("2026-01-10T12:00:00Z");
  BlockInput in = uhInput({uhBlock(uhBlockA, Schedule::allDay(Weekdays::weekend()))}, uhNow);
  auto saturday = UltraHardRuns::update(in, Moment{saturdayNoon, uhNow}, utc);
  ASSERT_EQ(saturday.size(), 1u);
  EXPECT_EQ(saturday[0].length, 86400);
  EXPECT_EQ(saturday[0].stretchStart, uhNow - 43200);

  in.runs = saturday;
  const TrustedInstant sundayNow = uhNow + 86400;
  in.lastLook = sundayNow - 60;
  auto sunday = UltraHardRuns::update(in, Moment{saturdayNoon + 86400, sundayNow}, utc);
  ASSERT_EQ(sunday.size(), 2u);
  EXPECT_EQ(sunday[1].source, RunSource::block(uhBlockA, uhAt("2026-01-11T00:00:00Z")));
  EXPECT_EQ(sunday[1].length, 0);
  EXPECT_FALSE(sunday[1].isActive(sundayNow));

  // Every day: the previous day's occurrence is always found, even with no stored run at all.
  BlockInput everyDay = uhInput({uhBlock(uhBlockA, Schedule::allDay(Weekdays::everyDay()))}, uhNow);
  auto runs = UltraHardRuns::update(everyDay, Moment{monday1000, uhNow}, utc);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].length, 0);
  EXPECT_EQ(runs[0].stretchStart, uhNow - 36000 - 86400);
}

TEST(UltraHardRuns, OverlappingOccurrencesJoinTheEarlierStretch) {
  using namespace VOSSA_FILE;
  const Date eleven = uhAt("2026-01-05T11:00:00Z");
  BlockInput in = uhInput({uhBlock(uhBlockB, Schedule::range(Weekdays::everyDay(), TimeOfDay(10, 0), TimeOfDay(14, 0))),
                           uhBlock(uhBlockA, Schedule::range(Weekdays::everyDay(), TimeOfDay(9, 0), TimeOfDay(12, 0)))},
                          uhNow);
  auto runs = UltraHardRuns::update(in, Moment{eleven, uhNow}, uhCalendar());
  ASSERT_EQ(runs.size(), 2u);
  // The earlier occurrence is made first, though its Block comes second.
  EXPECT_EQ(runs[0], UltraHardRun(RunSource::block(uhBlockA, monday0900), uhNow - 7200, 10800, uhNow - 7200,
                                  monday0900));
  EXPECT_EQ(runs[1], UltraHardRun(RunSource::block(uhBlockB, monday1000), uhNow - 3600, 14400, uhNow - 7200,
                                  monday1000));
}

TEST(UltraHardRuns, AnEndedRunIsReplacedOnlyWhenTheWallClockWentBackPastItsMargin) {
  using namespace VOSSA_FILE;
  const Moment m{monday1000, uhNow};
  const RunSource source = RunSource::block(uhBlockA, monday0900);
  const UltraHardRun unrelated(RunSource::block(uhBlockB, Date(0)), uhNow - 99999, 10, uhNow - 99999, Date(0));
  // Projected wall end = 10:00 + (trusted end - now); 29 s before 09:00 keeps it, 31 s replaces it.
  for (double before : {29.0, 31.0}) {
    SCOPED_TRACE(before);
    const double trustedEnd = uhNow.elapsed - 3600 - before;
    const UltraHardRun old(source, TrustedInstant{trustedEnd - 600}, 600, TrustedInstant{trustedEnd - 600},
                           monday0900 - 600 - before);
    BlockInput in = uhInput({uhBlock(uhBlockA, nineToFive())}, uhNow);
    in.runs = {unrelated, old};
    auto runs = UltraHardRuns::update(in, m, uhCalendar());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], unrelated);
    if (before == 29.0) {
      EXPECT_EQ(runs[1], old);
    } else {
      EXPECT_EQ(runs[1].source, source);
      EXPECT_EQ(runs[1].trustedStart, uhNow - 3600);
      EXPECT_EQ(runs[1].length, 28800);
    }
  }
}

TEST(UltraHardRuns, ALostTrustedCheckpointDropsRunsOfTheOldTimeBase) {
  using namespace VOSSA_FILE;
  // A 08:00-09:00 Block and a 09:00-17:00 Block, both Ultra Hard, back to back.
  std::vector<Block> blocks{uhBlock(uhBlockB, Schedule::range(Weekdays::everyDay(), TimeOfDay(8, 0), TimeOfDay(9, 0))),
                            uhBlock(uhBlockA, nineToFive())};
  const RunSource today = RunSource::block(uhBlockA, monday0900);
  // Runs stored on the old time base, which had reached 500000 by 10:00.
  const std::vector<UltraHardRun> stored{
      UltraHardRun(RunSource::block(uhBlockB, monday0900 - 3600), uhNow - 7200, 3600, uhNow - 7200,
                   monday0900 - 3600),
      UltraHardRun(today, uhNow - 3600, 28800, uhNow - 7200, monday0900),
  };

  // The normal path: the clock went on from its last look, the runs are kept and still hold.
  BlockInput kept = uhInput(blocks, uhNow + 60);
  kept.runs = stored;
  EXPECT_EQ(UltraHardRuns::update(kept, Moment{monday1000 + 60, uhNow + 60}, uhCalendar()), stored);

  // The checkpoint was lost: the trusted clock restarts at 0 with no previous look. Kept, the old
  // run of today's occurrence would look not yet begun and the Block would drop to firm.
  BlockInput lost = kept;
  lost.lastLook = std::nullopt;
  lost.clockSteady = false;
  const Moment restart{monday1000 + 60, TrustedInstant::zero};
  auto runs = UltraHardRuns::update(lost, restart, uhCalendar());
  ASSERT_EQ(runs.size(), 1u);
  // A fresh run credited from the wall clock; the walk-back still finds the 08:00 occurrence.
  EXPECT_EQ(runs[0], UltraHardRun(today, TrustedInstant{-3660}, 28800, TrustedInstant{-3660 - 3600}, monday0900));
  EXPECT_TRUE(runs[0].isActive(restart.trusted));
}

TEST(UltraHardRuns, CreditAndCapFollowRealSecondsAcrossDaylightSavingChanges) {
  using namespace VOSSA_FILE;
  // Berlin springs forward on Sunday 29 March 2026 at 02:00: 01:00-04:00 lasts two real hours.
  {
    const Calendar berlin = uhCalendar("Europe/Berlin");
    BlockInput in = uhInput({uhBlock(uhBlockA, Schedule::range(Weekdays::everyDay(), TimeOfDay(1, 0), TimeOfDay(4, 0)))},
                            uhNow);
    auto runs = UltraHardRuns::update(in, Moment{uhAt("2026-03-29T03:30:00+02:00"), uhNow}, berlin);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].source.occurrenceStart(), uhAt("2026-03-29T01:00:00+01:00"));
    EXPECT_EQ(runs[0].trustedStart, uhNow - 5400);
    EXPECT_EQ(runs[0].length, 7200);
  }
  // New York falls back on Sunday 1 November 2026: that all-day occurrence lasts 25 hours, and its
  // run is capped at 24 hours after its start.
  {
    const Calendar newYork = uhCalendar("America/New_York");
    BlockInput in = uhInput({uhBlock(uhBlockA, Schedule::allDay({Weekday::sunday}))}, uhNow);
    auto runs = UltraHardRuns::update(in, Moment{uhAt("2026-11-01T10:00:00-05:00"), uhNow}, newYork);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].source.occurrenceStart(), uhAt("2026-11-01T00:00:00-04:00"));
    EXPECT_EQ(runs[0].trustedStart, uhNow - 11 * 3600);
    EXPECT_EQ(runs[0].length, 86400);
  }
}

}  // namespace VOSSA_FILE
}  // namespace
