/*
 * Checks how BlockPlanner turns an input and a moment into a plan: which Blocks, focus session and
 * filter become sources, in what order, how strict and for what span. A Moment holds a wall time
 * and a trusted instant; schedules go by the first, Ultra Hard runs by the second, and some tests
 * move one without the other to tell them apart. pInput supplies a steady input, and each planning
 * test changes what it is about. Later tests cover nextWallChange, days when clocks change, and
 * the shared occurrence lookup, which is compared with Schedule itself.
 */
#include <DomainModel/BlockPlanner.h>

#include <VossaDomainTestKit/Blocks.h>

#include <Foundation/Calendar.h>
#include <Foundation/TimeZone.h>

#include <gtest/gtest.h>

#include <random>

#include "../src/OccurrenceLookup.h"

using namespace vossa;
using namespace vossa::domain;

namespace {
namespace VOSSA_FILE {

const UUID pBlockA = *UUID::parse("00000000-0000-4000-8000-0000000003A0");
const UUID pBlockB = *UUID::parse("00000000-0000-4000-8000-0000000003B0");
const UUID pBlockC = *UUID::parse("00000000-0000-4000-8000-0000000003C0");
const UUID pFocusID = *UUID::parse("00000000-0000-4000-8000-0000000003F0");
const UUID pListID = *UUID::parse("00000000-0000-4000-8000-0000000003D0");
// Names a list that exists and has no members, which is different from an id without a list. A
// Block, session or filter that uses it alone has nothing to block.
const UUID pEmptyListID = *UUID::parse("00000000-0000-4000-8000-0000000003E0");

// Built once on the first call and shared afterwards. UTC has no clock changes, so monday(9) +
// 86400 is 09:00 on Tuesday.
const Calendar& pCalendar() {
  static const Calendar utc(TimeZone::fromIdentifier("UTC").value());
  return utc;
}
Date pAt(const char* iso) { return json::parseISO8601(iso).value(); }
// Monday 5 January 2026 in UTC, at hh:mm.
Date monday(int hour, int minute = 0) { return pAt("2026-01-05T00:00:00Z") + hour * 3600.0 + minute * 60.0; }

using vossa::domain::domaintest::daily;

// The default list holds something to block. With an empty one the Block would yield no source,
// whatever its schedule says.
Block pBlock(UUID id, const char* name, Schedule schedule, Mode mode = Mode::firm, bool ultraHard = false,
             std::vector<UUID> lists = {pListID}) {
  return vossa::domain::domaintest::testBlock({.id = id,
                                               .name = name,
                                               .lists = std::move(lists),
                                               .schedule = std::move(schedule),
                                               .mode = mode,
                                               .ultraHard = ultraHard});
}

// Seconds on the trusted clock, which has no fixed relation to the wall time. Runs are written
// relative to it: one that starts at pNow - 3600 began an hour ago.
const TrustedInstant pNow{100000};

// A steady input whose list holds one app and one website; the previous look lies 60 s back.
BlockInput pInput(std::vector<Block> blocks, TrustedInstant now = pNow) {
  BlockInput in;
  in.blocks = std::move(blocks);
  in.lists = {AppList(pListID, "List", Look{}, std::nullopt, {AppRef{AppID("com.example.Chat"), "Chat"}}, {},
                      {"chat.com"}, Date(0)),
              AppList(pEmptyListID, "Empty", Look{}, std::nullopt, {}, {}, {}, Date(0))};
  // The last look should lie before the trusted instant the test plans at. A test that uses
  // another instant can pass now or set lastLook itself, as the focus session test does with
  // after.trusted - 60.
  in.lastLook = now - 60;
  in.clockSteady = true;
  in.focusName = "Focus";
  in.focusFilterName = "Focus filter";
  return in;
}

// A medium session lasts 3000 seconds, so one started at 10:00 ends at 10:50.
FocusSession pFocus(Date start, Mode mode, bool ultraHard, std::vector<UUID> lists = {pListID}) {
  return FocusSession(pFocusID, start, FocusSession::Duration::medium, std::move(lists), mode, ultraHard, std::nullopt);
}

// The trusted start is passed twice: as the start of the run, from which length counts, and as the
// instant from which the cap of 86400 seconds counts. To set them apart a test builds UltraHardRun
// directly, as the one about the Ultra Hard figures does.
UltraHardRun pRun(UUID block, Date occurrenceStart, double trustedStart, double length) {
  return UltraHardRun(RunSource::block(block, occurrenceStart), TrustedInstant{trustedStart}, length,
                      TrustedInstant{trustedStart}, occurrenceStart);
}

std::vector<std::string> sourceNames(const BlockPlan& plan) {
  std::vector<std::string> out;
  for (const auto& s : plan.sources()) out.push_back(s.name);
  return out;
}


TEST(BlockPlanner, FirstEverPassInsideAnUltraHardBlockHoldsOnTheTrustedClock) {
  using namespace VOSSA_FILE;
  BlockInput in = pInput({pBlock(pBlockA, "Work", daily(9, 17), Mode::firm, true)});
  in.lastLook = std::nullopt;
  in.clockSteady = false;
  // The trusted clock reads 0 and no run is stored, so the planner makes one from the wall clock.
  // The occurrence began 3600 seconds ago, which puts the run's start at -3600. It lasts 28800
  // seconds, from 09:00 to 17:00, so 28800 - 3600 = 25200 are left.
  const Moment m{monday(10), TrustedInstant::zero};

  BlockPlan plan = BlockPlanner::plan(in, m, pCalendar());
  ASSERT_EQ(plan.runs().size(), 1u);
  EXPECT_EQ(plan.runs()[0], UltraHardRun(RunSource::block(pBlockA, monday(9)), TrustedInstant{-3600}, 28800,
                                       TrustedInstant{-3600}, monday(9)));
  ASSERT_EQ(plan.sources().size(), 1u);
  const ActiveSource& s = plan.sources()[0];
  EXPECT_EQ(s.strictness, Strictness::ultraHard);
  EXPECT_EQ(s.interval, DateInterval(monday(9), monday(17)));
  EXPECT_EQ(s.occurrenceStart, monday(9));
  EXPECT_EQ(s.ultraHardUntil, monday(17));
  // The cap lies 86400 seconds after trusted -3600, which is 82800 seconds from now. Counted from
  // 10:00 that is 09:00 on the next day.
  EXPECT_EQ(plan.ultraHardCapAt(), monday(9) + 86400);
  EXPECT_EQ(plan.ultraHardEndsIn(), 25200);
  EXPECT_TRUE(plan.isUltraHardRunning());
  EXPECT_FALSE(plan.isOpen(AppID("com.example.chat"), std::nullopt));

  // Losing the checkpoint later (runs of the old time base stored, trusted clock back at 0) keeps
  // the Block Ultra Hard instead of letting it drop to firm.
  BlockInput lost = in;
  // The stored run starts at 900000 on a clock that now reads 0, so its numbers cannot be set
  // against the present instant. The end is still expected at 17:00, where the occurrence ends on
  // the wall clock.
  lost.runs = {UltraHardRun(RunSource::block(pBlockA, monday(9)), TrustedInstant{900000}, 28800,
                            TrustedInstant{900000}, monday(9))};
  BlockPlan after = BlockPlanner::plan(lost, Moment{monday(11), TrustedInstant::zero}, pCalendar());
  ASSERT_EQ(after.sources().size(), 1u);
  EXPECT_EQ(after.sources()[0].strictness, Strictness::ultraHard);
  EXPECT_EQ(after.sources()[0].ultraHardUntil, monday(17));
}

TEST(BlockPlanner, SourcesGoStrictestFirstThenTheFilterLastThenTheLaterEnd) {
  using namespace VOSSA_FILE;
  BlockInput in = pInput({pBlock(pBlockA, "To 17", daily(9, 17)), pBlock(pBlockB, "Ultra", daily(9, 12), Mode::firm, true),
                          pBlock(pBlockC, "To 18", daily(9, 18))});
  // The session runs from 09:50 to 10:40, so it is active at 10:00, but it is gentle and
  // strictness puts it last.
  in.focus = pFocus(monday(9, 50), Mode::gentle, false);
  in.focusFilter = FocusFilter{{pListID}, Mode::firm, monday(8)};
  BlockPlan plan = BlockPlanner::plan(in, Moment{monday(10), pNow}, pCalendar());
  // Ultra has the earliest end and still leads, since strictness is compared before the end. Among
  // the firm sources the two Blocks go by the later end, and the filter follows them although its
  // end in the distant future would put it in front.
  EXPECT_EQ(sourceNames(plan), (std::vector<std::string>{"Ultra", "To 18", "To 17", "Focus filter", "Focus"}));
  EXPECT_EQ(plan.sources()[3].interval, DateInterval(monday(8), Date::distantFuture()));
  EXPECT_TRUE(plan.sources()[3].isOpenEnded());
}

TEST(BlockPlanner, PlainBlockSources) {
  using namespace VOSSA_FILE;
  const Moment ten{monday(10), pNow};
  BlockPlan plan = BlockPlanner::plan(pInput({pBlock(pBlockA, "Work", daily(9, 12))}), ten, pCalendar());
  ASSERT_EQ(plan.sources().size(), 1u);
  EXPECT_EQ(plan.sources()[0], ActiveSource(ActiveSource::Kind::block(pBlockA), "Work",
                                          DateInterval(monday(9), monday(12)), Strictness::firm,
                                          BlockContent{AppSelection{{AppID("com.example.Chat")}, {}}, {"chat.com"}},
                                          monday(9), std::nullopt));
  EXPECT_TRUE(plan.runs().empty());
  EXPECT_EQ(plan.ultraHardCapAt(), std::nullopt);
  EXPECT_EQ(plan.ultraHardEndsIn(), std::nullopt);

  // Half-open: at 12:00 the occurrence is over.
  EXPECT_TRUE(BlockPlanner::plan(pInput({pBlock(pBlockA, "Work", daily(9, 12))}), Moment{monday(12), pNow}, pCalendar())
                  .sources().empty());

  Block disabled = pBlock(pBlockA, "Work", daily(9, 12));
  disabled.isEnabled = false;
  struct Case {
    const char* name;
    Block block;
    std::optional<Strictness> strictness;
  } cases[] = {
      {"gentle", pBlock(pBlockA, "Work", daily(9, 12), Mode::gentle), Strictness::gentle},
      {"Ultra Hard without a run counts as firm", pBlock(pBlockA, "Work", daily(9, 12), Mode::firm, true),
       Strictness::firm},
      {"disabled", disabled, std::nullopt},
      {"nothing to block", pBlock(pBlockA, "Work", daily(9, 12), Mode::firm, false, {pEmptyListID}), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The zero-length run is there because the planner makes a run of its own when an Ultra Hard
    // occurrence has none. With it in place no new run takes over, and the Block falls back to
    // firm.
    BlockInput in = pInput({c.block});
    // A length-0 run (its stretch already held a day) never holds.
    in.runs = {pRun(pBlockA, monday(9), pNow.elapsed - 3600, 0)};
    in.lastLook = pNow - 60;
    BlockPlan p = BlockPlanner::plan(in, ten, pCalendar());
    // A disabled Block and one with nothing to block leave no source at all, rather than a source
    // that covers nothing.
    if (!c.strictness) {
      EXPECT_TRUE(p.sources().empty());
      continue;
    }
    ASSERT_EQ(p.sources().size(), 1u);
    EXPECT_EQ(p.sources()[0].strictness, *c.strictness);
  }
}

TEST(BlockPlanner, EndedOccurrencesUseTheOneSecondRule) {
  using namespace VOSSA_FILE;
  const Moment ten{monday(10), pNow};
  for (bool ultraHard : {false, true}) {
    // Half a second before or after the 09:00 start still means this occurrence, so no source is
    // left. At exactly 1.0 the entry does not match and the Block carries on.
    for (double offset : {0.5, -0.5, 1.0}) {
      SCOPED_TRACE(testing::Message() << "ultraHard " << ultraHard << " offset " << offset);
      BlockInput in = pInput({pBlock(pBlockA, "Work", daily(9, 12), Mode::firm, ultraHard)});
      in.endedOccurrences = {EndedOccurrence{pBlockA, monday(9) + offset, monday(9, 30)}};
      // An Ultra Hard run already made for the occurrence: ending it early makes the run count for nothing.
      if (ultraHard) in.runs = {pRun(pBlockA, monday(9), pNow.elapsed - 3600, 10800)};
      BlockPlan plan = BlockPlanner::plan(in, ten, pCalendar());
      if (offset == 1.0) {
        ASSERT_EQ(plan.sources().size(), 1u);
        EXPECT_EQ(plan.sources()[0].strictness, ultraHard ? Strictness::ultraHard : Strictness::firm);
      } else {
        EXPECT_TRUE(plan.sources().empty());
      }
    }
  }
}

TEST(BlockPlanner, UltraHardSourcesFollowTheirRunOnTheTrustedClock) {
  using namespace VOSSA_FILE;
  Block work = pBlock(pBlockA, "Work", daily(9, 12), Mode::firm, true);

  // A run that outlasts the occurrence (made when the wall clock was behind) stretches the span.
  BlockInput in = pInput({work});
  // The run has 14400 - 3600 = 10800 seconds left, which from 10:00 reaches 13:00, an hour past
  // the scheduled end. The interval takes the later of the two ends.
  in.runs = {pRun(pBlockA, monday(9), pNow.elapsed - 3600, 4 * 3600)};
  BlockPlan plan = BlockPlanner::plan(in, Moment{monday(10), pNow}, pCalendar());
  ASSERT_EQ(plan.sources().size(), 1u);
  EXPECT_EQ(plan.sources()[0].interval, DateInterval(monday(9), monday(13)));
  EXPECT_EQ(plan.sources()[0].ultraHardUntil, monday(13));
  EXPECT_EQ(plan.runs(), in.runs);

  // The wall clock set ahead past the occurrence: the source stays, spanning the run through the moment.
  plan = BlockPlanner::plan(in, Moment{monday(20), pNow}, pCalendar());
  ASSERT_EQ(plan.sources().size(), 1u);
  EXPECT_EQ(plan.sources()[0].strictness, Strictness::ultraHard);
  // The run is laid around the wall time that was asked about: 3600 seconds back gives 19:00 and
  // 10800 ahead gives 23:00. occurrenceStart stays at 09:00, so the source can still be tied to
  // the occurrence it came from.
  EXPECT_EQ(plan.sources()[0].interval, DateInterval(monday(19), monday(23)));
  EXPECT_EQ(plan.sources()[0].occurrenceStart, monday(9));

  // Two active runs: the later trusted end holds; with equal ends the first in the list.
  in.runs = {pRun(pBlockA, monday(9), pNow.elapsed - 100, 5100), pRun(pBlockA, monday(9) + 0.25, pNow.elapsed - 100, 7100)};
  plan = BlockPlanner::plan(in, Moment{monday(10), pNow}, pCalendar());
  ASSERT_EQ(plan.sources().size(), 1u);
  // Both runs began 100 seconds ago, which leaves 5000 and 7000 seconds. The second one holds, so
  // the end and the occurrence start both come from it.
  EXPECT_EQ(plan.sources()[0].ultraHardUntil, monday(10) + 7000);
  EXPECT_EQ(plan.sources()[0].occurrenceStart, monday(9) + 0.25);
  in.runs[1] = pRun(pBlockA, monday(9) + 0.25, pNow.elapsed - 100, 5100);
  plan = BlockPlanner::plan(in, Moment{monday(10), pNow}, pCalendar());
  EXPECT_EQ(plan.sources()[0].occurrenceStart, monday(9));

  // A turn-off in effect at the moment's trusted instant: the run is ignored, firm within the occurrence.
  work.ultraHardOff = PendingTurnOff{monday(10), pNow};
  // The turn-off takes effect at trusted pNow and the moment is pNow itself, so the boundary
  // already counts. The runs are still in the input, but without an Ultra Hard source the interval
  // is the schedule's again and there is no cap.
  in.blocks = {work};
  plan = BlockPlanner::plan(in, Moment{monday(10), pNow}, pCalendar());
  ASSERT_EQ(plan.sources().size(), 1u);
  EXPECT_EQ(plan.sources()[0].strictness, Strictness::firm);
  EXPECT_EQ(plan.sources()[0].interval, DateInterval(monday(9), monday(12)));
  EXPECT_EQ(plan.ultraHardCapAt(), std::nullopt);

  // Held, but the lists resolve to nothing: no source.
  in.blocks = {pBlock(pBlockA, "Work", daily(9, 12), Mode::firm, true, {pEmptyListID})};
  EXPECT_TRUE(BlockPlanner::plan(in, Moment{monday(10), pNow}, pCalendar()).sources().empty());
}

TEST(BlockPlanner, FocusSessionSources) {
  using namespace VOSSA_FILE;
  const Date start = monday(10);
  // The two moments lie 600 and 3600 seconds after the start, one inside the session of 3000
  // seconds and one past it. Both clocks advance by the same 3000 seconds between them.
  const Moment during{start + 600, pNow};
  const Moment after{start + 3600, pNow + 3000};

  BlockInput in = pInput({});
  in.focus = pFocus(start, Mode::firm, false);
  BlockPlan plan = BlockPlanner::plan(in, during, pCalendar());
  ASSERT_EQ(plan.sources().size(), 1u);
  EXPECT_EQ(plan.sources()[0].kind, ActiveSource::Kind::focus(pFocusID));
  EXPECT_EQ(plan.sources()[0].name, "Focus");
  EXPECT_EQ(plan.sources()[0].strictness, Strictness::firm);
  EXPECT_EQ(plan.sources()[0].interval, DateInterval(start, start + 3000));
  EXPECT_TRUE(BlockPlanner::plan(in, after, pCalendar()).sources().empty());

  // Ultra Hard with a run of its exact start: held past the wall end until the run ends.
  in.focus = pFocus(start, Mode::firm, true);
  // The run ends at pNow - 600 + 4000 = pNow + 3400. The later moment stands at pNow + 3000, so
  // 400 seconds are left although the session ended on the wall clock ten minutes before.
  const UltraHardRun run(RunSource::focus(pFocusID, start), pNow - 600, 4000, pNow - 600, start);
  in.runs = {run};
  in.lastLook = after.trusted - 60;
  plan = BlockPlanner::plan(in, after, pCalendar());
  ASSERT_EQ(plan.sources().size(), 1u);
  EXPECT_EQ(plan.sources()[0].strictness, Strictness::ultraHard);
  EXPECT_EQ(plan.sources()[0].ultraHardUntil, after.wall + 400);
  EXPECT_EQ(plan.sources()[0].interval, DateInterval(after.wall - 3600, after.wall + 400));
  EXPECT_EQ(plan.ultraHardEndsIn(), 400);

  // Ended early: the run is not used, and the session is firm until its early end.
  in.focus->endedEarlyAt = start + 900;
  // The plan is now asked for an earlier moment, so the last look moves back with it. Left where
  // it was, it would lie after the moment, as if the trusted clock had run backwards.
  in.lastLook = during.trusted - 60;
  plan = BlockPlanner::plan(in, during, pCalendar());
  ASSERT_EQ(plan.sources().size(), 1u);
  EXPECT_EQ(plan.sources()[0].strictness, Strictness::firm);
  // The early end at 900 seconds still lies ahead of the moment at 600, so a source remains, with
  // its interval cut to that end.
  EXPECT_EQ(plan.sources()[0].interval, DateInterval(start, start + 900));

  // A run whose start is 0.5 s off is not the session's: past the session's wall end nothing holds.
  in.focus = pFocus(start, Mode::firm, true);
  // Half a second would pass the one-second rule used for ended Block occurrences, but a session's
  // run has to carry its exact start. The run is ignored, and with 3600 of 3000 seconds gone
  // nothing else keeps the session.
  in.runs = {UltraHardRun(RunSource::focus(pFocusID, start + 0.5), pNow - 600, 4000, pNow - 600, start)};
  plan = BlockPlanner::plan(in, after, pCalendar());
  EXPECT_TRUE(plan.sources().empty());
}

TEST(BlockPlanner, FocusFilterSources) {
  using namespace VOSSA_FILE;
  BlockInput in = pInput({});
  in.focusFilter = FocusFilter{{pListID}, Mode::gentle, monday(11)};  // starts after now: pulled back
  BlockPlan plan = BlockPlanner::plan(in, Moment{monday(10), pNow}, pCalendar());
  ASSERT_EQ(plan.sources().size(), 1u);
  EXPECT_EQ(plan.sources()[0].strictness, Strictness::gentle);
  EXPECT_EQ(plan.sources()[0].interval, DateInterval(monday(10), Date::distantFuture()));
  // The occurrence start moves back from 11:00 together with the interval, so the source does not
  // begin after the moment it is planned for.
  EXPECT_EQ(plan.sources()[0].occurrenceStart, monday(10));
  EXPECT_EQ(plan.sources()[0].name, "Focus filter");

  in.focusFilter->listIDs = {};
  // Choosing no list and choosing a list without members come to the same: no source, even though
  // the filter is set.
  EXPECT_TRUE(BlockPlanner::plan(in, Moment{monday(10), pNow}, pCalendar()).sources().empty());
  in.focusFilter->listIDs = {pEmptyListID};
  EXPECT_TRUE(BlockPlanner::plan(in, Moment{monday(10), pNow}, pCalendar()).sources().empty());
}

TEST(BlockPlanner, GrantsGivenBeforeAFirmSourceBeganAreDropped) {
  using namespace VOSSA_FILE;
  const UnlockGrant grant(*UUID::parse("00000000-0000-4000-8000-000000000301"), UnlockTarget::website("chat.com"),
                          std::nullopt, std::nullopt, monday(14), UnlockWindow::ten);
  // The grant of 14:00 lasts to 14:10 and the Block begins at 14:05, so at 14:06 both are in force
  // and the mode decides. Under a firm Block the older grant is dropped. One given at 14:06 is
  // younger than the source and stays.
  const Schedule from1405 = Schedule::range(Weekdays::everyDay(), TimeOfDay(14, 5), TimeOfDay(16, 0));
  struct Case {
    const char* name;
    Mode mode;
    Date grantStart;
    Date at;
    bool kept;
  } cases[] = {
      {"firm source began after the grant", Mode::firm, monday(14), monday(14, 6), false},
      {"gentle sources never cancel", Mode::gentle, monday(14), monday(14, 6), true},
      {"gentle, window over", Mode::gentle, monday(14), monday(14, 10), false},
      {"granted inside the firm source", Mode::firm, monday(14, 6), monday(14, 7), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BlockInput in = pInput({pBlock(pBlockA, "Work", from1405, c.mode)});
    in.grants = {grant};
    in.grants[0].start = c.grantStart;
    BlockPlan plan = BlockPlanner::plan(in, Moment{c.at, pNow}, pCalendar());
    EXPECT_EQ(plan.unlocks().size(), c.kept ? 1u : 0u);
    EXPECT_EQ(plan.isOpen("www.chat.com"), c.kept);
  }
}

TEST(BlockPlanner, UltraHardFiguresComeFromTheHoldingRuns) {
  using namespace VOSSA_FILE;
  BlockInput in = pInput({pBlock(pBlockA, "A", daily(9, 17), Mode::firm, true),
                          pBlock(pBlockB, "B", daily(9, 17), Mode::firm, true)});
  // The runs leave 4600 - 1000 = 3600 and 1600 - 1000 = 600 seconds, and ultraHardEndsIn gives the
  // smaller. The cap counts from the earlier of pNow - 5000 and pNow - 2000, which leaves 86400 -
  // 5000 = 81400 seconds. The two figures therefore come from different runs.
  in.runs = {UltraHardRun(RunSource::block(pBlockA, monday(9)), pNow - 1000, 4600, pNow - 5000, monday(9)),
             UltraHardRun(RunSource::block(pBlockB, monday(9)), pNow - 1000, 1600, pNow - 2000, monday(9))};
  BlockPlan plan = BlockPlanner::plan(in, Moment{monday(10), pNow}, pCalendar());
  ASSERT_EQ(plan.sources().size(), 2u);
  EXPECT_EQ(plan.ultraHardEndsIn(), 600);
  EXPECT_EQ(plan.ultraHardCapAt(), monday(10) + (-5000 + 86400));
}

TEST(BlockPlanner, NextWallChange) {
  using namespace VOSSA_FILE;
  const UnlockGrant grant(*UUID::parse("00000000-0000-4000-8000-000000000302"), UnlockTarget::website("chat.com"),
                          std::nullopt, std::nullopt, monday(10), UnlockWindow::five);
  BlockInput in = pInput({pBlock(pBlockA, "Work", daily(9, 12))});
  in.grants = {grant};
  // At 10:00 two changes lie ahead, the grant's end at 10:05 and the Block's at 12:00, and the
  // nearer one is returned.
  EXPECT_EQ(BlockPlanner::nextWallChange(in, monday(10), pCalendar()), monday(10, 5));
  // At 12:00 the occurrence has just ended and the grant is long over, so the next change is the
  // start at 09:00 on the following day.
  EXPECT_EQ(BlockPlanner::nextWallChange(in, monday(12), pCalendar()), monday(9) + 86400);
  // A grant ending exactly now is not active and gives nothing.
  EXPECT_EQ(BlockPlanner::nextWallChange(in, monday(10, 5), pCalendar()), monday(12));

  // A disabled Block gives nothing; nothing at all gives no date.
  in.blocks[0].isEnabled = false;
  EXPECT_EQ(BlockPlanner::nextWallChange(in, monday(10, 5), pCalendar()), std::nullopt);

  // A pending turn-off and the running focus session.
  Block uh = pBlock(pBlockB, "Ultra", daily(9, 12), Mode::firm, true);
  // At 09:10 three changes wait: the turn-off at 09:30, the session's end at 09:50 and the Block's
  // end at 12:00. At 09:40 the first has passed and the session's end comes next. The turn-off
  // counts with its wall time here, since nextWallChange is given no trusted instant.
  uh.ultraHardOff = PendingTurnOff{monday(9, 30), pNow + 5};
  in.blocks = {uh};
  in.focus = pFocus(monday(9), Mode::firm, false);
  EXPECT_EQ(BlockPlanner::nextWallChange(in, monday(9, 10), pCalendar()), monday(9, 30));
  EXPECT_EQ(BlockPlanner::nextWallChange(in, monday(9, 40), pCalendar()), monday(9, 50));
}

TEST(BlockPlanner, DaylightSavingDaysKeepWallTimesAndRealSeconds) {
  using namespace VOSSA_FILE;
  // New York falls back on Sunday 1 November 2026: the all-day occurrence lasts 25 hours, its
  // Ultra Hard run only 24, so the run ends at 23:00 while the source spans the whole day.
  const Calendar newYork(TimeZone::fromIdentifier("America/New_York").value());
  BlockInput in = pInput({pBlock(pBlockA, "Sunday", Schedule::allDay({Weekday::sunday}), Mode::firm, true)});
  // From midnight to 10:00 eleven real hours pass on this day, because one hour occurs twice. That
  // leaves 13 of the run's 24 hours and 14 of the day's 25.
  const Date ten = pAt("2026-11-01T10:00:00-05:00");
  BlockPlan plan = BlockPlanner::plan(in, Moment{ten, pNow}, newYork);
  ASSERT_EQ(plan.sources().size(), 1u);
  EXPECT_EQ(plan.sources()[0].interval,
            DateInterval(pAt("2026-11-01T00:00:00-04:00"), pAt("2026-11-02T00:00:00-05:00")));
  EXPECT_EQ(plan.sources()[0].ultraHardUntil, pAt("2026-11-01T23:00:00-05:00"));
  EXPECT_EQ(plan.ultraHardEndsIn(), 13 * 3600);
  // The answer is the end of the day's occurrence and not the run's end at 23:00. That end is a
  // length on the trusted clock, and ultraHardEndsIn reports it.
  EXPECT_EQ(BlockPlanner::nextWallChange(in, ten, newYork), pAt("2026-11-02T00:00:00-05:00"));

  // Berlin springs forward on Sunday 29 March 2026: a daily 09:00 start the day before is followed
  // by the next one 23 real hours later.
  const Calendar berlin(TimeZone::fromIdentifier("Europe/Berlin").value());
  // From 12:00 at +01:00 to 09:00 at +02:00 is 20 real hours, not 21. Adding 86400 seconds to
  // Saturday's start would land on 10:00.
  BlockInput daily9 = pInput({pBlock(pBlockA, "Work", daily(9, 12))});
  EXPECT_EQ(BlockPlanner::nextWallChange(daily9, pAt("2026-03-28T12:00:00+01:00"), berlin),
            pAt("2026-03-29T09:00:00+02:00"));
}


TEST(BlockPlanner, SharedOccurrenceLookupsAnswerAsTheScheduleDoes) {
  // Many schedules asked at many dates, around the spring and autumn changes, through one lookup so
  // that its remembered days and occurrences are reused.
  const Calendar berlin(TimeZone::fromIdentifier("Europe/Berlin").value());
  std::mt19937 rng(7);
  std::vector<Schedule> schedules;
  // Every sixth schedule is all-day. The others take start and end on quarter hours drawn
  // separately, so an end can lie at or before its start, and a set of days can come out empty.
  for (int i = 0; i < 24; ++i) {
    WeekdaySet days;
    for (int d = 1; d <= 7; ++d)
      if (rng() % 2) days.insert(static_cast<Weekday>(d));
    if (i % 6 == 0) {
      schedules.push_back(Schedule::allDay(days));
      continue;
    }
    const TimeOfDay from(rng() % 24, rng() % 4 * 15), to(rng() % 24, rng() % 4 * 15);
    schedules.push_back(Schedule::range(days, from, to));
  }
  // Berlin's clocks go from 02:00 straight to 03:00 on 29 March 2026, so a start at 02:30 does not
  // exist on that day.
  schedules.push_back(Schedule::range(Weekdays::everyDay(), TimeOfDay(2, 30), TimeOfDay(3, 0)));  // a skipped hour
  for (const char* around : {"2026-03-29T01:00:00Z", "2026-10-25T00:30:00Z", "2026-01-05T10:00:00Z"}) {
    // One lookup serves the 300 questions around a base date, so later answers can come from what
    // earlier ones left in it. An entry kept under the wrong day or schedule would show up as a
    // difference from the schedule's own answer.
    occurrencelookup_detail::OccurrenceLookup lookup(berlin);
    const Date base = json::parseISO8601(around).value();
    // The dates reach from 200 quarter hours before the base to 199 after it, about two days
    // either way. The cast to int has to come before the subtraction, since an unsigned 100 - 200
    // would wrap to a huge number. About one date in three moves back a second, to just before a
    // possible edge.
    for (int q = 0; q < 300; ++q) {
      // Whole quarter hours repeat often, odd seconds land on edges.
      const Date date = base + (static_cast<int>(rng() % 400) - 200) * 900.0 + (rng() % 3 == 0 ? -1.0 : 0.0);
      const Schedule& s = schedules[rng() % schedules.size()];
      SCOPED_TRACE(testing::Message() << around << " +" << (date - base));
      EXPECT_EQ(lookup.containing(s, date), s.occurrenceContaining(date, berlin));
      EXPECT_EQ(lookup.nextAfter(s, date), s.nextOccurrenceAfter(date, berlin));
    }
  }
}

TEST(BlockPlanner, SourceContentIsWhatTheBlockSessionAndFilterResolve) {
  using namespace VOSSA_FILE;
  const UUID second = *UUID::parse("00000000-0000-4000-8000-0000000003D1");
  BlockInput in = pInput({});
  // A later list of the same id is not the one named; spellings of one key keep the first met.
  in.lists = {AppList(pListID, "One", Look{}, std::nullopt,
                      {AppRef{AppID("com.example.Chat"), "Chat"}, AppRef{AppID("COM.example.chat"), "Chat 2"}},
                      {AppCategory("public.app-category.games")}, {"chat.com", "news.com"}, Date(0)),
              AppList(second, "Two", Look{}, std::nullopt,
                      {AppRef{AppID("COM.EXAMPLE.CHAT"), "Chat"}, AppRef{AppID("com.example.Mail"), "Mail"}},
                      {AppCategory("Public.App-Category.Games"), AppCategory("public.app-category.news")},
                      {"news.com", "mail.com", "chat.com"}, Date(0)),
              AppList(pListID, "Shadow", Look{}, std::nullopt, {AppRef{AppID("com.example.Shadow"), "S"}}, {},
                      {"shadow.com"}, Date(0))};
  const UUID missing = *UUID::parse("00000000-0000-4000-8000-0000000003D9");
  // Brings together the awkward cases of resolving: a list named twice, an id that names none, an
  // own app that differs from a list's app in case alone, and websites repeated within the Block
  // and across the lists.
  Block block = vossa::domain::domaintest::testBlock({.id = pBlockA,
                                                      .name = "Work",
                                                      .lists = {second, missing, pListID, second},
                                                      .apps = {AppRef{AppID("com.Example.MAIL"), "Mail"}},
                                                      .websites = {"mail.com", "extra.com", "extra.com"},
                                                      .schedule = daily(9, 17)});
  in.blocks = {block};
  in.focus = FocusSession(pFocusID, monday(9, 30), FocusSession::Duration::medium, {missing, second, pListID},
                          Mode::gentle, false, std::nullopt);
  // The filter takes the session's two lists in the other order. The first spelling met is kept,
  // so the filter ends up with com.example.Chat and the session with COM.EXAMPLE.CHAT, which a
  // comparison by key would not tell apart.
  in.focusFilter = FocusFilter{{pListID, second}, Mode::gentle, monday(8)};

  // At 10:00 all three are active: the Block from 09:00 to 17:00, the session from 09:30 to 10:20
  // and the filter since 08:00.
  const BlockPlan plan = BlockPlanner::plan(in, Moment{monday(10), pNow}, pCalendar());
  const AppListsByID lists = in.listsByID();
  ASSERT_EQ(plan.sources().size(), 3u);
  for (const auto& s : plan.sources()) {
    SCOPED_TRACE(s.name);
    // The expected value comes from the content() of whatever the source stands for, so the
    // planner's sharing of lists has to give what resolving them directly gives.
    const BlockContent expected = s.blockID()   ? block.content(lists)
                                  : s.focusID() ? in.focus->content(lists)
                                                : in.focusFilter->content(lists);
    EXPECT_EQ(s.content(), expected);
    // Equality of sets goes by key; the spellings kept must match too.
    std::vector<std::string> kept, wanted;
    for (const auto& a : s.content().selection.apps) kept.push_back(a.bundleIdentifier());
    for (const auto& a : expected.selection.apps) wanted.push_back(a.bundleIdentifier());
    EXPECT_EQ(kept, wanted);
  }
}

}  // namespace VOSSA_FILE
}  // namespace
