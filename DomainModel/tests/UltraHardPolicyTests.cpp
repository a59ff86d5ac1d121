/*
 * Tests the rules that decide when a Block's ultra-hard setting binds. UltraHardPolicy judges
 * whether a schedule can carry a run, whether a run holds a Block at a moment, what a request to
 * turn the setting off yields, and whether a list edit needs a safety check. EndEarly produces the
 * record of an ended occurrence, and isHeld reads such records to release the Block from that
 * occurrence's run. The fixtures share one Block id, one list id and one occurrence start, so the
 * pieces match unless a case changes one of them.
 */
#include <DomainModel/UltraHardPolicy.h>

#include <VossaDomainTestKit/Blocks.h>

#include <Foundation/Calendar.h>
#include <Foundation/TimeZone.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace vossa;
using namespace vossa::domain;

namespace {
namespace VOSSA_FILE {

const UUID uhpBlockID = *UUID::parse("00000000-0000-4000-8000-0000000004A0");
const UUID uhpOtherID = *UUID::parse("00000000-0000-4000-8000-0000000004B0");
const UUID uhpListID = *UUID::parse("00000000-0000-4000-8000-0000000004C0");

Date uhpAt(const char* iso) { return json::parseISO8601(iso).value(); }

// Monday 5 January 2026 in UTC; the Block runs 09:00-17:00 every day.
const Calendar uhpCalendar;
const Date uhpMonday0900 = uhpAt("2026-01-05T09:00:00Z");
// Both moments have the trusted instant 700000 and differ only on the wall, 10:00 against 20:00,
// so a different answer for the two comes from the schedule and not from a run's timing.
const Moment uhpInside{uhpAt("2026-01-05T10:00:00Z"), TrustedInstant{700000}};
const Moment uhpOutside{uhpAt("2026-01-05T20:00:00Z"), TrustedInstant{700000}};

// With the defaults this is a firm, flagged Block that qualifies for a hold. Its id is also the
// default of uhpRun, and its list is the one uhpList builds, so a case only has to alter the
// property it is about.
Block uhpBlock(Mode mode = Mode::firm, bool ultraHard = true) {
  return vossa::domain::domaintest::testBlock(
      {.id = uhpBlockID,
       .name = "Deep work",
       .lists = {uhpListID},
       .schedule = Schedule::range(Weekdays::everyDay(), TimeOfDay(9, 0), TimeOfDay(17, 0)),
       .mode = mode,
       .ultraHard = ultraHard});
}

// A run of the Block's 09:00 occurrence, active from 100 s before `t` for `length` seconds.
UltraHardRun uhpRun(TrustedInstant t, double length = 3600, UUID id = uhpBlockID) {
  // With the default length the run covers t - 100 up to t + 3500; a length of 100 makes it end
  // exactly at t. The source start stays at Monday 09:00, which is what ended records are matched
  // against.
  return UltraHardRun(RunSource::block(id, uhpMonday0900), t - 100, length, t - 100, uhpMonday0900);
}

// The list id is the same on each call, so two results stand for one list before and after an
// edit.
AppList uhpList(std::vector<AppRef> apps, std::vector<std::string> websites, std::string name = "Chat") {
  return AppList(uhpListID, std::move(name), Look{}, std::nullopt, std::move(apps), {}, std::move(websites), Date(0));
}


// The limit is inclusive: 24:00 after midnight is 1440 minutes and passes, 24:01 is 1441 and
// fails. Equal start and end count as 24 hours, not as an empty window. There is no lower limit,
// so a negative length passes too.
TEST(UltraHardPolicy, CanRunWhenTheDailyWindowIsAtMostADayWhateverTheStoredTimes) {
  // Sets the fields directly instead of using the two-argument constructor, so an hour such as 30
  // is what canRun has to deal with.
  auto stored = [](std::int64_t sh, std::int64_t sm, std::int64_t eh, std::int64_t em) {
    TimeOfDay start, end;  // fields out of range, as a decoded record may hold them
    start.hour = sh, start.minute = sm, end.hour = eh, end.minute = em;
    return Schedule{Weekdays::weekdays(), Schedule::Window::range(start, end)};
  };
  // An hour this large times 60 does not fit in 64 bits. The length must still come out on the
  // right side of a day: a huge end or a hugely negative start means too long, a huge start means
  // negative.
  constexpr auto big = std::numeric_limits<std::int64_t>::max();
  constexpr auto small = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* name;
    Schedule schedule;
    bool canRun;
  } cases[] = {
      {"all day", Schedule::allDay(Weekdays::everyDay()), true},
      {"22:00-07:00", Schedule::range(Weekdays::everyDay(), TimeOfDay(22, 0), TimeOfDay(7, 0)), true},
      {"09:00-09:00 is a full day", Schedule::range(Weekdays::everyDay(), TimeOfDay(9, 0), TimeOfDay(9, 0)), true},
      {"00:00-23:59", Schedule::range({}, TimeOfDay(0, 0), TimeOfDay(23, 59)), true},
      {"stored 00:00-30:00", stored(0, 0, 30, 0), false},
      {"stored 00:00-24:01", stored(0, 0, 24, 1), false},
      {"stored 00:00-24:00 is exactly a day", stored(0, 0, 24, 0), true},
      {"end far beyond 64-bit minutes", stored(0, 0, big, big), false},
      {"start far below", stored(small, small, 0, 0), false},
      {"start far above gives a negative length", stored(big, big, 0, 0), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UltraHardPolicy::canRun(c.schedule), c.canRun);
  }
}

// The hold rests on the run, not on the schedule or the on/off switch: a Block that is switched
// off, or at 20:00 outside its hours, is still held while its run is active. The mode, the flag
// and a turn-off that has come due can each release it, as can an ended record for the run's
// occurrence.
TEST(UltraHardPolicy, IsHeldOnlyByAnActiveRunOfAFirmUltraHardBlockWhoseOccurrenceWasNotEnded) {
  const TrustedInstant T = uhpInside.trusted;
  Block switchedOff = uhpBlock();
  switchedOff.isEnabled = false;
  Block gentleFlagged = uhpBlock();
  gentleFlagged.mode = Mode::gentle;  // the flag is still set but never counts without firm mode
  Block dueNow = uhpBlock();
  // Due at T itself, which already counts as in effect; dueLater, half a second on, does not, so
  // the Block stays held.
  dueNow.ultraHardOff = PendingTurnOff{uhpInside.wall, T};
  Block dueLater = uhpBlock();
  dueLater.ultraHardOff = PendingTurnOff{uhpInside.wall, T + 0.5};
  // Has the same id, start and length as the Block's own run, so the kind of source is the only
  // thing that can rule it out.
  const UltraHardRun focusRun(RunSource::focus(uhpBlockID, uhpMonday0900), T - 100, 3600, T - 100, uhpMonday0900);

  struct Case {
    const char* name;
    Block block;
    Moment moment;
    std::vector<UltraHardRun> runs;
    // Matched to a run by Block id and occurrence start, with some tolerance in time: a record 0.5
    // s away ends the occurrence, one 1.0 s away does not. In the last row the second run starts
    // its occurrence 7200 s later, so the record leaves it alone, and it lasts until T + 50.
    std::vector<EndedOccurrence> ended;
    bool held;
  } cases[] = {
      {"own active run", uhpBlock(), uhpInside, {uhpRun(T)}, {}, true},
      {"switched off", switchedOff, uhpInside, {uhpRun(T)}, {}, true},
      {"outside its schedule", uhpBlock(), uhpOutside, {uhpRun(T)}, {}, true},
      {"no run", uhpBlock(), uhpInside, {}, {}, false},
      {"not Ultra Hard", uhpBlock(Mode::firm, false), uhpInside, {uhpRun(T)}, {}, false},
      {"gentle with the flag", gentleFlagged, uhpInside, {uhpRun(T)}, {}, false},
      {"turn-off due exactly now", dueNow, uhpInside, {uhpRun(T)}, {}, false},
      {"turn-off due later", dueLater, uhpInside, {uhpRun(T)}, {}, true},
      {"run ending exactly now", uhpBlock(), uhpInside, {uhpRun(T, 100)}, {}, false},
      {"run of another Block", uhpBlock(), uhpInside, {uhpRun(T, 3600, uhpOtherID)}, {}, false},
      {"focus run with the Block's id", uhpBlock(), uhpInside, {focusRun}, {}, false},
      {"occurrence ended 0.5 s away", uhpBlock(), uhpInside, {uhpRun(T)},
       {EndedOccurrence{uhpBlockID, uhpMonday0900 + 0.5, uhpInside.wall}}, false},
      {"ended record 1.0 s away", uhpBlock(), uhpInside, {uhpRun(T)},
       {EndedOccurrence{uhpBlockID, uhpMonday0900 - 1.0, uhpInside.wall}}, true},
      {"ended record of another Block", uhpBlock(), uhpInside, {uhpRun(T)},
       {EndedOccurrence{uhpOtherID, uhpMonday0900, uhpInside.wall}}, true},
      {"a later run still holds after an ended one", uhpBlock(), uhpInside,
       {uhpRun(T), UltraHardRun(RunSource::block(uhpBlockID, uhpMonday0900 + 7200), T - 10, 60, T - 10, Date(0))},
       {EndedOccurrence{uhpBlockID, uhpMonday0900, uhpInside.wall}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UltraHardPolicy::isHeld(c.block, c.moment, c.runs, c.ended), c.held);
  }
}

// Refusal needs the Block to be switched on and either inside its schedule or held by a run. The
// schedule alone is enough, as the call at 10:00 without runs shows.
TEST(UltraHardPolicy, TurnOffIsScheduledADayLaterOnBothClocksUnlessTheSwitchedOnBlockIsActive) {
  const auto later = UltraHardPolicy::TurnOff::scheduled(
      PendingTurnOff{uhpOutside.wall + 86400, uhpOutside.trusted + 86400});
  EXPECT_EQ(UltraHardPolicy::turnOff(uhpBlock(), uhpOutside, uhpCalendar, {}, {}), later);
  // asScheduled returns a pointer that the next lines dereference, so the test has to stop here if
  // it is null.
  ASSERT_NE(later.asScheduled(), nullptr);
  EXPECT_EQ(later.asScheduled()->effectiveAt, uhpAt("2026-01-06T20:00:00Z"));
  // 700000 + 86400: the trusted instant moves by the same day as the wall date, and it is the one
  // that decides when the turn-off takes effect.
  EXPECT_EQ(later.asScheduled()->trustedEffectiveAt, TrustedInstant{786400});

  const auto refused = UltraHardPolicy::TurnOff::notWhileActive();
  EXPECT_EQ(UltraHardPolicy::turnOff(uhpBlock(), uhpInside, uhpCalendar, {}, {}), refused);
  EXPECT_TRUE(refused.isNotWhileActive());
  // An occurrence ended early still counts as active here.
  const std::vector<EndedOccurrence> ended{{uhpBlockID, uhpMonday0900, uhpInside.wall}};
  EXPECT_EQ(UltraHardPolicy::turnOff(uhpBlock(), uhpInside, uhpCalendar, {}, ended), refused);
  // Outside the schedule, a holding run keeps it active.
  EXPECT_EQ(UltraHardPolicy::turnOff(uhpBlock(), uhpOutside, uhpCalendar, {uhpRun(uhpOutside.trusted)}, {}),
            refused);

  // A switched-off Block is never refused.
  Block off = uhpBlock();
  // The run passed below would hold this Block under isHeld, yet the turn-off is still scheduled,
  // because the switch is looked at first in effect.
  off.isEnabled = false;
  EXPECT_EQ(UltraHardPolicy::turnOff(off, uhpInside, uhpCalendar, {uhpRun(uhpInside.trusted)}, {}),
            UltraHardPolicy::TurnOff::scheduled(
                PendingTurnOff{uhpInside.wall + 86400, uhpInside.trusted + 86400}));

  // Answers differ by either instant.
  EXPECT_NE(later, UltraHardPolicy::TurnOff::scheduled(
                       PendingTurnOff{uhpOutside.wall + 86400, uhpOutside.trusted + 86401}));
  EXPECT_NE(later, refused);
}

// Only a new app or website counts as an addition. Apps are compared by id, so a new display name
// for the same id is no addition, and neither is a new list name or a removal. One qualifying
// Block among those given is enough, wherever it stands, and being switched off or outside its
// schedule does not exempt it.
TEST(UltraHardPolicy, ASafetyCheckOnlyForAnAdditionToAListOfAnUltraHardBlock) {
  const AppRef chat{AppID("com.example.Chat"), "Chat"};
  const AppRef mail{AppID("com.example.Mail"), "Mail"};
  const AppList before = uhpList({chat}, {"example.com"});
  Block off = uhpBlock();
  off.isEnabled = false;
  Block turnedOff = uhpBlock();
  turnedOff.ultraHardOff = PendingTurnOff{uhpInside.wall, uhpInside.trusted};  // due now
  Block turningOff = uhpBlock();
  // One trusted second before it takes effect the Block still counts as ultra-hard; turnedOff, due
  // at this very instant, no longer does.
  turningOff.ultraHardOff = PendingTurnOff{uhpInside.wall, uhpInside.trusted + 1};
  Block ownWebsite = uhpBlock();  // uses the site as its own website, not through the list
  ownWebsite.listIDs = {};
  ownWebsite.extraWebsites = {"news.example"};

  struct Case {
    const char* name;
    AppList after;
    std::vector<Block> blocks;
    bool needed;
  } cases[] = {
      {"website added", uhpList({chat}, {"example.com", "news.example"}), {uhpBlock()}, true},
      {"app added, Block switched off", uhpList({chat, mail}, {"example.com"}), {off}, true},
      {"app added, Block outside its schedule", uhpList({chat, mail}, {"example.com"}), {uhpBlock()}, true},
      {"app removed", uhpList({}, {"example.com"}), {uhpBlock()}, false},
      {"renamed", uhpList({AppRef{chat.id, "Renamed"}}, {"example.com"}, "Other name"), {uhpBlock()}, false},
      {"turn-off in effect", uhpList({chat}, {"example.com", "news.example"}), {turnedOff}, false},
      {"turn-off pending", uhpList({chat}, {"example.com", "news.example"}), {turningOff}, true},
      {"firm, not Ultra Hard", uhpList({chat, mail}, {"example.com"}), {uhpBlock(Mode::firm, false)}, false},
      {"no Block names the list", uhpList({chat, mail}, {"example.com"}), {ownWebsite}, false},
      {"a later Block qualifies", uhpList({chat, mail}, {"example.com"}), {turnedOff, uhpBlock()}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UltraHardPolicy::needsSafetyCheck(before, c.after, c.blocks, uhpInside), c.needed);
  }
}

// Ending early is offered for firm strictness alone: gentle and ultraHard are both refused.
TEST(EndEarly, BreathOfferAndTheRecordThatKeepsTheOccurrenceEnded) {
  EXPECT_EQ(EndEarly::breath, (SessionKey{BreathStyle::calm, BreathLength::three}));
  EXPECT_FALSE(EndEarly::isOffered(Strictness::gentle));
  EXPECT_TRUE(EndEarly::isOffered(Strictness::firm));
  EXPECT_FALSE(EndEarly::isOffered(Strictness::ultraHard));
  EXPECT_EQ(EndEarly::afterBreath(true), EndEarly::AfterBreath::confirm);
  EXPECT_EQ(EndEarly::afterBreath(false), EndEarly::AfterBreath::cancelled);

  // 28800 s is eight hours, the 09:00-17:00 window.
  const DateInterval span(uhpMonday0900, uhpMonday0900 + 28800);
  // The source's occurrence start names the occurrence, not its interval's start.
  const ActiveSource block(ActiveSource::Kind::block(uhpBlockID), "Deep work", span, Strictness::firm, {},
                           uhpMonday0900 - 30, std::nullopt);
  // The record carries the start 30 s before the span's, so taking the interval's start instead
  // would fail here. isHeld compares this value with the start in the run's source.
  EXPECT_EQ(EndEarly::endedOccurrence(block, uhpInside.wall),
            (EndedOccurrence{uhpBlockID, uhpMonday0900 - 30, uhpInside.wall}));

  // Carries the Block's id, yet must yield no record; otherwise ending a focus session could
  // release the Block's own run.
  const ActiveSource focus(ActiveSource::Kind::focus(uhpBlockID), "Focus", span, Strictness::firm, {}, std::nullopt,
                           std::nullopt);
  const ActiveSource filter(ActiveSource::Kind::focusFilter(), "Focus filter", span, Strictness::firm, {},
                            std::nullopt, std::nullopt);
  EXPECT_EQ(EndEarly::endedOccurrence(focus, uhpInside.wall), std::nullopt);
  EXPECT_EQ(EndEarly::endedOccurrence(filter, uhpInside.wall), std::nullopt);
}

}  // namespace VOSSA_FILE
}  // namespace
