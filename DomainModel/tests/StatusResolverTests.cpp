#include <DomainModel/BlockPlanner.h>
#include <DomainModel/StatusResolver.h>

#include <VossaDomainTestKit/Blocks.h>

#include <Foundation/Calendar.h>
#include <Foundation/TimeZone.h>

#include <gtest/gtest.h>

using namespace vossa;
using namespace vossa::domain;

namespace {
namespace VOSSA_FILE {

const UUID kBlockA = *UUID::parse("00000000-0000-4000-8000-000000000C01");
const UUID kBlockB = *UUID::parse("00000000-0000-4000-8000-000000000C02");
const UUID kBlockC = *UUID::parse("00000000-0000-4000-8000-000000000C03");
const UUID kFocusID = *UUID::parse("00000000-0000-4000-8000-000000000C0F");
const UUID kOtherFocusID = *UUID::parse("00000000-0000-4000-8000-000000000C0E");
const UUID kChatList = *UUID::parse("00000000-0000-4000-8000-000000000C11");

const Calendar& utc() {
  static const Calendar c(TimeZone::fromIdentifier("UTC").value());
  return c;
}
Date iso(const char* text) { return json::parseISO8601(text).value(); }
// Monday 5 January 2026 in UTC, at hh:mm.
Date at(int hour, int minute = 0) { return iso("2026-01-05T00:00:00Z") + hour * 3600.0 + minute * 60.0; }
const TrustedInstant kNow{300000};

Block block(UUID id, const char* name, Schedule schedule, Mode mode = Mode::firm, bool ultraHard = false) {
  return vossa::domain::domaintest::testBlock({.id = id,
                                               .name = name,
                                               .lists = {kChatList},
                                               .schedule = std::move(schedule),
                                               .mode = mode,
                                               .ultraHard = ultraHard});
}
using vossa::domain::domaintest::daily;

BlockInput input(std::vector<Block> blocks, TrustedInstant now = kNow) {
  BlockInput in;
  in.blocks = std::move(blocks);
  in.lists = {AppList(kChatList, "Chat", Look{}, std::nullopt, {AppRef{AppID("com.example.Chat"), "Chat"}}, {},
                      {"chat.com"}, Date(0))};
  in.lastLook = now - 60;
  in.clockSteady = true;
  in.focusName = "Focus";
  in.focusFilterName = "Focus filter";
  return in;
}

FocusSession focus(UUID id, Date start) {
  return FocusSession(id, start, FocusSession::Duration::medium, {kChatList}, Mode::firm, false, std::nullopt);
}

// The now status as the app model asks it: the plan of the same input and moment.
NowStatus nowOf(const BlockInput& in, const Moment& m, const Calendar& calendar = utc()) {
  return StatusResolver::now(BlockPlanner::plan(in, m, calendar), in.blocks, in.focus, in.focusFilter, m, calendar);
}

ActiveSource blockSource(UUID id, Date start, Date end) {
  return ActiveSource(ActiveSource::Kind::block(id), "B", DateInterval(start, end), Strictness::firm, BlockContent{},
                      std::nullopt, std::nullopt);
}

std::vector<UUID> ids(const std::vector<Block>& blocks) {
  std::vector<UUID> out;
  for (const Block& b : blocks) out.push_back(b.id);
  return out;
}


TEST(StatusResolverNow, FocusBeforeBlocksWhenThePlanHasItsSource) {
  using namespace VOSSA_FILE;
  BlockInput in = input({block(kBlockA, "A", daily(9, 12)), block(kBlockB, "B", daily(9, 13))});
  in.focus = focus(kFocusID, at(9, 50));
  const Moment m{at(10), kNow};
  EXPECT_EQ(nowOf(in, m), NowStatus(NowStatus::Focus{*in.focus}));

  // Asked with another session than the plan's: passed over, the Blocks decide.
  const BlockPlan p = BlockPlanner::plan(in, m, utc());
  const NowStatus other = StatusResolver::now(p, in.blocks, focus(kOtherFocusID, at(9, 50)), std::nullopt, m, utc());
  ASSERT_NE(other.as<NowStatus::Blocks>(), nullptr);
  EXPECT_EQ(other.as<NowStatus::Blocks>()->primaryBlockID, kBlockB);
}

TEST(StatusResolverNow, BlocksNameByStartButTakeTheStrictestAsPrimary) {
  using namespace VOSSA_FILE;
  const Moment m{at(11), kNow};
  // The plan lists the firm one first; names go by start, so the gentle one (from 09:00) leads.
  const BlockInput in = input({block(kBlockA, "Firm", daily(10, 12)), block(kBlockB, "Gentle", daily(9, 13), Mode::gentle)});
  EXPECT_EQ(nowOf(in, m), NowStatus(NowStatus::Blocks{{"Gentle", "Firm"}, kBlockA, Strictness::firm, at(13)}));

  // Equal starts keep the plan's order (the later end first).
  const BlockInput same = input({block(kBlockA, "To 12", daily(9, 12)), block(kBlockB, "To 13", daily(9, 13)),
                                 block(kBlockC, "To 11", daily(9, 11))});
  EXPECT_EQ(nowOf(same, m), NowStatus(NowStatus::Blocks{{"To 13", "To 12"}, kBlockB, Strictness::firm, at(13)}));
}

TEST(StatusResolverNow, FocusFilterOnlyWithItsRecordAndNoBlock) {
  using namespace VOSSA_FILE;
  const Moment m{at(10), kNow};
  BlockInput in = input({block(kBlockA, "Evening", daily(18, 20))});
  in.focusFilter = FocusFilter{{kChatList}, Mode::firm, at(11)};  // started "later" than the clock reads
  EXPECT_EQ(nowOf(in, m), NowStatus(NowStatus::FocusFilterCase{"Focus filter", {kChatList}, Strictness::firm, at(10)}));

  // The plan's filter source without the record: the next Block.
  const BlockPlan p = BlockPlanner::plan(in, m, utc());
  const NowStatus noRecord = StatusResolver::now(p, in.blocks, std::nullopt, std::nullopt, m, utc());
  EXPECT_EQ(noRecord, NowStatus(NowStatus::Next{kBlockA, "Evening", Look{}, at(18), Strictness::firm}));

  // A running Block outranks the filter.
  in.blocks.push_back(block(kBlockB, "Morning", daily(9, 12), Mode::gentle));
  EXPECT_NE(nowOf(in, m).as<NowStatus::Blocks>(), nullptr);
}

TEST(StatusResolverNow, NextBlockWithinSevenDaysIncludingExactlySeven) {
  using namespace VOSSA_FILE;
  // Europe/Berlin leaves summer time on Sunday 25 October 2026, so from Monday 19 October 11:00
  // (summer time) to Monday 26 October 10:00 (winter time) is exactly 604,800 seconds.
  const Calendar berlin(TimeZone::fromIdentifier("Europe/Berlin").value());
  BlockInput in = input({block(kBlockA, "Monday", Schedule::range({Weekday::monday}, TimeOfDay(10, 0), TimeOfDay(11, 0)))});
  const Date start = iso("2026-10-26T09:00:00Z");
  const Moment exactly{iso("2026-10-19T09:00:00Z"), kNow};
  EXPECT_EQ(nowOf(in, exactly, berlin), NowStatus(NowStatus::Next{kBlockA, "Monday", Look{}, start, Strictness::firm}));

  // One second earlier the occurrence still runs; ended early, the next start is 604,801 s away.
  const Moment before = exactly.adding(-1);
  in.endedOccurrences = {EndedOccurrence{kBlockA, iso("2026-10-19T08:00:00Z"), before.wall}};
  in.lastLook = before.trusted - 60;
  EXPECT_EQ(nowOf(in, before, berlin), NowStatus::nothingToday());

  // No Block at all, or none enabled.
  EXPECT_EQ(nowOf(input({}), exactly, berlin), NowStatus::nothingToday());
  in.blocks[0].isEnabled = false;
  EXPECT_EQ(nowOf(in, exactly, berlin), NowStatus::nothingToday());
}

TEST(StatusResolverNow, NextBlockStrictnessFollowsAPendingTurnOffOnTheTrustedClock) {
  using namespace VOSSA_FILE;
  const Moment m{at(8), kNow};  // the Block starts at 09:00, 3600 s later on both clocks
  struct Case {
    double turnOffAfter;  // trusted seconds from now
    Strictness expected;
  } cases[] = {{3599, Strictness::firm}, {3600, Strictness::firm}, {3601, Strictness::ultraHard}};
  for (const Case& c : cases) {
    Block b = block(kBlockA, "Work", daily(9, 12), Mode::firm, true);
    // The wall date of the turn-off plays no part.
    b.ultraHardOff = PendingTurnOff{at(0), kNow + c.turnOffAfter};
    const NowStatus s = nowOf(input({b}), m);
    ASSERT_NE(s.as<NowStatus::Next>(), nullptr);
    EXPECT_EQ(s.as<NowStatus::Next>()->strictness, c.expected) << c.turnOffAfter;
    EXPECT_EQ(s.as<NowStatus::Next>()->startsAt, at(9));
  }
}

TEST(StatusResolver, NextBlockTakesTheEarliestEnabledFirstOnATie) {
  using namespace VOSSA_FILE;
  Block off = block(kBlockA, "Off", daily(10, 11));
  off.isEnabled = false;
  const Block noDays = block(kBlockB, "Never", Schedule::range({}, TimeOfDay(10, 0), TimeOfDay(11, 0)));
  const Block first = block(kBlockB, "First", daily(11, 12));
  const Block second = block(kBlockC, "Second", daily(11, 13));
  const auto next = StatusResolver::nextBlock({off, noDays, first, second}, at(9), utc());
  ASSERT_TRUE(next);
  EXPECT_EQ(next->block.name, "First");
  EXPECT_EQ(next->startsAt, at(11));
  EXPECT_EQ(StatusResolver::nextBlock({second, first}, at(9), utc())->block.name, "Second");
  EXPECT_FALSE(StatusResolver::nextBlock({off, noDays}, at(9), utc()));
}

TEST(StatusResolver, BlockStatuses) {
  using namespace VOSSA_FILE;
  // A runs, B and C start together at 13:00 (B first in order), D is off, E ended its occurrence early.
  const UUID kD = *UUID::parse("00000000-0000-4000-8000-000000000C04");
  const UUID kE = *UUID::parse("00000000-0000-4000-8000-000000000C05");
  Block d = block(kD, "D", daily(8, 9));
  d.isEnabled = false;
  BlockInput in = input({block(kBlockA, "A", daily(9, 12)), block(kBlockB, "B", daily(13, 14)),
                         block(kBlockC, "C", daily(13, 15)), d, block(kE, "E", daily(9, 17))});
  in.endedOccurrences = {EndedOccurrence{kE, at(9), at(9, 30)}};
  const Moment m{at(10), kNow};
  const BlockPlan p = BlockPlanner::plan(in, m, utc());
  const auto statuses = StatusResolver::blockStatuses(in.blocks, p, m.wall, utc());
  const std::map<UUID, BlockStatus> expected{{kBlockA, BlockStatus::active(at(12))},
                                             {kBlockB, BlockStatus::nextUp(at(13))},
                                             {kBlockC, BlockStatus::scheduled()},
                                             {kD, BlockStatus::off()},
                                             {kE, BlockStatus::scheduled()}};
  EXPECT_EQ(statuses, expected);
  // Active first; the rest keep their order.
  EXPECT_EQ(ids(StatusResolver::sorted(in.blocks, statuses)), (std::vector<UUID>{kBlockA, kBlockB, kBlockC, kD, kE}));
  const std::vector<Block> reversed(in.blocks.rbegin(), in.blocks.rend());
  EXPECT_EQ(ids(StatusResolver::sorted(reversed, statuses)), (std::vector<UUID>{kBlockA, kE, kD, kBlockC, kBlockB}));
  EXPECT_EQ(ids(StatusResolver::sorted(reversed, {})), ids(reversed));

  // Without B, C is next up; alone, the ended-early E is next up by tomorrow's occurrence.
  const std::vector<Block> withoutB{in.blocks[0], in.blocks[2], in.blocks[3], in.blocks[4]};
  EXPECT_EQ(StatusResolver::blockStatuses(withoutB, p, m.wall, utc()).at(kBlockC), BlockStatus::nextUp(at(13)));
  const std::vector<Block> onlyE{in.blocks[4]};
  EXPECT_EQ(StatusResolver::blockStatuses(onlyE, p, m.wall, utc()).at(kE), BlockStatus::nextUp(at(24 + 9)));
}

TEST(StatusResolver, BlockStatusesFromThePlanAlone) {
  using namespace VOSSA_FILE;
  // A disabled Block with a source is active; two sources of one Block give the later end; a
  // repeated Block id takes the later Block's entry.
  Block disabled = block(kBlockA, "A", daily(9, 12));
  disabled.isEnabled = false;
  const BlockPlan p({blockSource(kBlockA, at(9), at(11)), blockSource(kBlockA, at(9), at(12)),
                     blockSource(kBlockA, at(8), at(10))},
                    {}, {}, {}, std::nullopt, std::nullopt);
  Block b = block(kBlockB, "B", daily(13, 14));
  Block bOff = b;
  bOff.isEnabled = false;
  const auto statuses = StatusResolver::blockStatuses({disabled, b, bOff}, p, at(10), utc());
  EXPECT_EQ(statuses.size(), 2u);
  EXPECT_EQ(statuses.at(kBlockA), BlockStatus::active(at(12)));
  EXPECT_EQ(statuses.at(kBlockB), BlockStatus::off());

  EXPECT_NE(BlockStatus::active(at(12)), BlockStatus::active(at(13)));
  EXPECT_NE(BlockStatus::nextUp(at(12)), BlockStatus::active(at(12)));
}

}  // namespace VOSSA_FILE
}  // namespace
