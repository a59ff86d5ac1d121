/*
 * Checks when a plan refuses a quit and what the refusal reports. A case gets its plan either from
 * BlockPlanner, fed with a BlockInput, or from hand-written sources joined by a helper. It then
 * passes the plan and a Moment to QuitPolicy::evaluate and compares the whole QuitDecision, so
 * name, ids, Ultra Hard flag, end date and open-ended flag must match together. Some cases also
 * ask RelaunchPolicy, whose answer has to agree with the refusal. Dates lie on a single UTC day,
 * so the hours in the code read directly as wall times.
 */
#include <DomainModel/BlockPlanner.h>
#include <DomainModel/QuitPolicy.h>

#include <VossaDomainTestKit/Blocks.h>

#include <Foundation/Calendar.h>
#include <Foundation/TimeZone.h>

#include <gtest/gtest.h>

using namespace vossa;
using namespace vossa::domain;

namespace {
namespace VOSSA_FILE {

const UUID kBlockA = *UUID::parse("00000000-0000-4000-8000-000000000B01");
const UUID kBlockB = *UUID::parse("00000000-0000-4000-8000-000000000B02");
const UUID kFocusID = *UUID::parse("00000000-0000-4000-8000-000000000B0F");
const UUID kChatList = *UUID::parse("00000000-0000-4000-8000-000000000B11");
const UUID kVideoList = *UUID::parse("00000000-0000-4000-8000-000000000B12");

const Calendar& utc() {
  static const Calendar c(TimeZone::fromIdentifier("UTC").value());
  return c;
}
// Monday 5 January 2026 in UTC, at hh:mm.
Date at(int hour, int minute = 0) {
  return json::parseISO8601("2026-01-05T00:00:00Z").value() + hour * 3600.0 + minute * 60.0;
}

// Fills in the lists and the clock state only. Blocks, focus, runs and the Focus filter stay at
// their defaults, so each test adds just the sources it is about.
BlockInput input(TrustedInstant now) {
  BlockInput in;
  in.lists = {AppList(kChatList, "Chat", Look{}, std::nullopt, {AppRef{AppID("com.example.Chat"), "Chat"}}, {},
                      {"chat.com"}, Date(0)),
              AppList(kVideoList, "Video", Look{}, std::nullopt, {AppRef{AppID("com.example.Video"), "Video"}}, {},
                      {"video.com"}, Date(0))};
  // The last look is one minute of trusted time before now. A test that plans again at a later
  // moment has to move this forward too, as the Ultra Hard test does at noon.
  in.lastLook = now - 60;
  in.clockSteady = true;
  in.focusName = "Focus";
  in.focusFilterName = "Focus filter";
  return in;
}

// Takes whole hours and repeats every day, so the weekday of the test date never decides whether
// the Block runs. Keep from below to: a range whose end is not after its start is an overnight
// one.
Block block(UUID id, const char* name, Mode mode, int from, int to) {
  return vossa::domain::domaintest::testBlock(
      {.id = id,
       .name = name,
       .lists = {kChatList},
       .schedule = Schedule::range(Weekdays::everyDay(), TimeOfDay(from, 0), TimeOfDay(to, 0)),
       .mode = mode});
}

// A source as a plan holds it, for the cases whose exact dates matter more than how the planner
// reaches them.
ActiveSource source(ActiveSource::Kind kind, const char* name, Strictness strictness, Date start, Date end,
                    std::optional<Date> ultraHardUntil = std::nullopt) {
  // The content is left empty because a refusal carries only name, ids, strictness and dates. The
  // last argument matters for Ultra Hard sources whose run outlasts the interval.
  return ActiveSource(kind, name, DateInterval(start, end), strictness, BlockContent{}, std::nullopt, ultraHardUntil);
}
// Nothing is sorted here. The refusal names the first source that holds, so callers must list
// sources in the order a planner would give them.
BlockPlan planOf(std::vector<ActiveSource> sources) {
  return BlockPlan(std::move(sources), {}, {}, {}, std::nullopt, std::nullopt);
}
// The trusted reading is fixed because these hand-built cases vary only the wall date, and hold
// ends are wall dates.
Moment wall(Date d) { return Moment{d, TrustedInstant{1000}}; }

// For a refusal with a definite end, hence the false at the end. Callers pass the id of the Block
// or of the focus that is named and leave the other absent.
QuitRefusal refusal(const char* name, std::optional<UUID> blockID, std::optional<UUID> focusID, bool ultraHard,
                    Date until) {
  return QuitRefusal{name, blockID, focusID, ultraHard, until, false};
}
// What is expected when the Focus filter alone holds: no id, not Ultra Hard, and distantFuture
// standing in for an end that is not known.
QuitRefusal openEnded(const char* name) {
  return QuitRefusal{name, std::nullopt, std::nullopt, false, Date::distantFuture(), true};
}


TEST(QuitPolicy, UltraHardFocusFirmBlockAndFirmFilterThenTheFilterAlone) {
  using namespace VOSSA_FILE;
  // A 90-minute Ultra Hard focus started at 09:30 (so to 11:00) whose run began half an hour of
  // trusted time ago: the wall clock was wound forward, so the run holds until 11:30.
  const TrustedInstant x{200000};
  BlockInput in = input(x);
  in.blocks = {block(kBlockA, "Deep work", Mode::firm, 9, 12)};
  in.focus = FocusSession(kFocusID, at(9, 30), FocusSession::Duration::long_, {kVideoList}, Mode::firm, true,
                          std::nullopt);
  // The run began 1800 trusted seconds ago and lasts 5400, so 3600 are left. Counted from the wall
  // time of 10:30, that gives 11:30.
  in.runs = {UltraHardRun(RunSource::focus(kFocusID, at(9, 30)), x - 1800, 5400, x - 1800, at(9, 30))};
  in.focusFilter = FocusFilter{{kChatList}, Mode::firm, at(8)};

  const Moment halfPastTen{at(10, 30), x};
  const BlockPlan p = BlockPlanner::plan(in, halfPastTen, utc());
  // Focus, Block and filter are all active. The Ultra Hard focus sorts first, which is what makes
  // it the named source below.
  ASSERT_EQ(p.sources().size(), 3u);
  ASSERT_EQ(p.sources()[0].focusID(), kFocusID);
  EXPECT_EQ(p.sources()[0].ultraHardUntil, at(11, 30));

  const QuitDecision d = QuitPolicy::evaluate(p, halfPastTen);
  // Name and end come from different sources. The focus is named as the first holder, but the firm
  // Block ends at 12:00, later than the focus hold of 11:30, so the refusal lasts until 12:00. The
  // filter's far end is left out.
  EXPECT_EQ(d, QuitDecision::refused(refusal("Focus", std::nullopt, kFocusID, true, at(12))));
  EXPECT_TRUE(RelaunchPolicy::shouldRelaunch(p, halfPastTen));

  // Moves wall and trusted time together by 90 minutes, from 10:30 to 12:00. The run is then 7200
  // trusted seconds old, past its 5400, and the Block reaches its end at this very instant.
  const Moment noon = halfPastTen.adding(5400);
  // The runs the first plan returned go into the next input, so the second plan continues the same
  // run.
  in.runs = p.runs();
  in.lastLook = noon.trusted - 60;
  const BlockPlan later = BlockPlanner::plan(in, noon, utc());
  const QuitDecision atNoon = QuitPolicy::evaluate(later, noon);
  EXPECT_EQ(atNoon, QuitDecision::refused(openEnded("Focus filter")));
  ASSERT_NE(atNoon.refusal(), nullptr);
  EXPECT_EQ(atNoon.refusal()->until, Date::distantFuture());
  EXPECT_TRUE(RelaunchPolicy::shouldRelaunch(later, noon));
}

TEST(QuitPolicy, GentleSourcesNeverHold) {
  using namespace VOSSA_FILE;
  // Both sources end in the distant future, so only their gentle strictness can explain why the
  // quit is allowed.
  const BlockPlan p = planOf({source(ActiveSource::Kind::block(kBlockA), "Slow", Strictness::gentle, at(9),
                                     Date::distantFuture()),
                              source(ActiveSource::Kind::focusFilter(), "Focus filter", Strictness::gentle, at(8),
                                     Date::distantFuture())});
  const QuitDecision d = QuitPolicy::evaluate(p, wall(at(10)));
  EXPECT_EQ(d, QuitDecision::allowed());
  EXPECT_FALSE(d.isRefused());
  EXPECT_EQ(d.refusal(), nullptr);
  EXPECT_FALSE(RelaunchPolicy::shouldRelaunch(p, wall(at(10))));
  EXPECT_EQ(QuitPolicy::evaluate(BlockPlan::empty(), wall(at(10))), QuitDecision::allowed());
}

TEST(QuitPolicy, HoldEndIsTheLaterOfIntervalEndAndUltraHardUntil) {
  using namespace VOSSA_FILE;
  const auto blockA = ActiveSource::Kind::block(kBlockA);
  // The interval is over but the run holds until 12:00.
  const BlockPlan pastEnd = planOf({source(blockA, "Work", Strictness::ultraHard, at(9), at(11), at(12))});
  // The hold end is the later of 11:00 and 12:00, so at 11:30 the source still refuses, and the
  // refusal reports 12:00.
  EXPECT_EQ(QuitPolicy::evaluate(pastEnd, wall(at(11, 30))),
            QuitDecision::refused(refusal("Work", kBlockA, std::nullopt, true, at(12))));
  EXPECT_EQ(QuitPolicy::evaluate(pastEnd, wall(at(12))), QuitDecision::allowed());

  // An ultraHardUntil before the interval's end does not shorten the hold.
  const BlockPlan early = planOf({source(blockA, "Work", Strictness::ultraHard, at(9), at(13), at(12))});
  // Here the later date is the interval's end: 13:00 against 12:00. At 12:30 the quit is still
  // refused.
  EXPECT_EQ(QuitPolicy::evaluate(early, wall(at(12, 30))),
            QuitDecision::refused(refusal("Work", kBlockA, std::nullopt, true, at(13))));

  // A firm source whose hold end equals the wall date no longer holds.
  const BlockPlan firm = planOf({source(blockA, "Work", Strictness::firm, at(9), at(12))});
  EXPECT_TRUE(QuitPolicy::evaluate(firm, wall(at(11, 59))).isRefused());
  EXPECT_EQ(QuitPolicy::evaluate(firm, wall(at(12))), QuitDecision::allowed());
}

TEST(QuitPolicy, NamesTheFirstHolderAndLastsUntilTheLatestNamedHoldEnd) {
  using namespace VOSSA_FILE;
  const Moment ten = wall(at(10));
  // The plan's order: Ultra Hard focus first, then the firm Block.
  const BlockPlan focusFirst =
      planOf({source(ActiveSource::Kind::focus(kFocusID), "Focus", Strictness::ultraHard, at(9, 30), at(11)),
              source(ActiveSource::Kind::block(kBlockA), "Work", Strictness::firm, at(9), at(17))});
  // The Ultra Hard flag and the focus id come with the focus, while 17:00 comes from the firm
  // Block behind it.
  EXPECT_EQ(QuitPolicy::evaluate(focusFirst, ten),
            QuitDecision::refused(refusal("Focus", std::nullopt, kFocusID, true, at(17))));

  // Two firm Blocks through the planner: the one ending at 18:00 is named.
  BlockInput in = input(TrustedInstant{5000});
  // The Block ending at 17:00 is listed first on purpose. The planner puts the later end first
  // among equally strict sources, so the name proves that the plan's order counts, not the
  // input's.
  in.blocks = {block(kBlockA, "To 17", Mode::firm, 9, 17), block(kBlockB, "To 18", Mode::firm, 9, 18)};
  const Moment m{at(10), TrustedInstant{5000}};
  EXPECT_EQ(QuitPolicy::evaluate(BlockPlanner::plan(in, m, utc()), m),
            QuitDecision::refused(refusal("To 18", kBlockB, std::nullopt, false, at(18))));

  // A gentle Block ending later does not stretch a firm Block's refusal; the open-ended filter
  // does not enter until either.
  const BlockPlan mixed =
      planOf({source(ActiveSource::Kind::block(kBlockA), "Work", Strictness::firm, at(9), at(12)),
              source(ActiveSource::Kind::focusFilter(), "Focus filter", Strictness::firm, at(8), Date::distantFuture()),
              source(ActiveSource::Kind::block(kBlockB), "Slow", Strictness::gentle, at(9), at(20))});
  EXPECT_EQ(QuitPolicy::evaluate(mixed, ten),
            QuitDecision::refused(refusal("Work", kBlockA, std::nullopt, false, at(12))));
  // At 12:00 the firm Block has stopped holding. The gentle one runs until 20:00 but does not
  // count, so the filter is now the only holder and the refusal turns open-ended.
  EXPECT_EQ(QuitPolicy::evaluate(mixed, wall(at(12))), QuitDecision::refused(openEnded("Focus filter")));
}

TEST(QuitDecision, Equality) {
  using namespace VOSSA_FILE;
  const QuitRefusal r = refusal("Work", kBlockA, std::nullopt, false, at(12));
  EXPECT_EQ(QuitDecision::allowed(), QuitDecision::allowed());
  EXPECT_NE(QuitDecision::refused(r), QuitDecision::allowed());
  EXPECT_TRUE(QuitDecision::refused(openEnded("x")).isRefused());
  // Canonically equal names are equal; an absent id equals only an absent id.
  EXPECT_EQ(refusal("Caf\xC3\xA9", kBlockA, std::nullopt, false, at(12)),
            refusal("Cafe\xCC\x81", kBlockA, std::nullopt, false, at(12)));
  // Changes one field at a time, so each inequality shows that this field alone takes part in the
  // comparison.
  QuitRefusal noID = r;
  noID.blockID = std::nullopt;
  EXPECT_NE(QuitDecision::refused(r), QuitDecision::refused(noID));
  QuitRefusal later = r;
  later.until = at(13);
  EXPECT_NE(r, later);
}

}  // namespace VOSSA_FILE
}  // namespace
