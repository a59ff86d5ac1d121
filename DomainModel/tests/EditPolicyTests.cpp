/*
 * Checks the rules on when a Block may be edited, which edits weaken it, and when a list may be
 * deleted. A fixed Monday in UTC, a standard firm Block and a matching Ultra Hard run are the
 * common starting point, and tables of cases change one condition at a time. Guarding depends on
 * both halves of a Moment: the wall time decides whether a schedule or session is active, and the
 * trusted instant whether a run still holds. A seeded random test then checks that deletion and
 * guarding stay exact opposites.
 */
#include <DomainModel/EditPolicy.h>

#include <VossaDomainTestKit/Blocks.h>

#include <Foundation/Calendar.h>
#include <Foundation/TimeZone.h>

#include <gtest/gtest.h>

#include <ostream>
#include <random>

using namespace vossa;
using namespace vossa::domain;

namespace vossa::domain {
// Readable failure output for lists of weakenings.
void PrintTo(const Weakening& w, std::ostream* os) {
  *os << w.caseName();
  // removedList gives null for weakenings that carry no list. GoogleTest finds this function by
  // argument-dependent lookup, so it has to stay in the namespace of Weakening.
  if (const UUID* id = w.removedList()) *os << "(" << id->uuidString() << ")";
}
}  // namespace vossa::domain

namespace {
namespace VOSSA_FILE {

const UUID epBlockID = *UUID::parse("00000000-0000-4000-8000-0000000005A0");
const UUID epOtherBlockID = *UUID::parse("00000000-0000-4000-8000-0000000005A1");
const UUID epFocusID = *UUID::parse("00000000-0000-4000-8000-0000000005F0");
const UUID epList1 = *UUID::parse("00000000-0000-4000-8000-0000000005C1");
const UUID epList2 = *UUID::parse("00000000-0000-4000-8000-0000000005C2");
const UUID epList3 = *UUID::parse("00000000-0000-4000-8000-0000000005C3");

Date epAt(const char* iso) { return json::parseISO8601(iso).value(); }

// Monday 5 January 2026, in UTC.
const Calendar epCalendar;
const Date epMonday0900 = epAt("2026-01-05T09:00:00Z");
// Trusted time is a separate scale with an arbitrary starting number here; the tests use only
// differences from it.
const TrustedInstant epT{900000};
const Moment epMonday1000{epAt("2026-01-05T10:00:00Z"), epT};
// Ten hours later on the wall clock but at the same trusted instant. At this moment epRun still
// holds while a schedule of 09:00 to 17:00 is over, which separates the two reasons for guarding.
const Moment epMonday2000{epAt("2026-01-05T20:00:00Z"), epT};

// An end hour below the start hour gives a window that runs past midnight, as 22 to 13 does
// further down.
Schedule epWeekdays(int fromHour, int toHour) {
  return Schedule::range(Weekdays::weekdays(), TimeOfDay(fromHour, 0), TimeOfDay(toHour, 0));
}

// The defaults give a firm, switched-on Block that is inside its hours at Monday 10:00, so a test
// states only what differs. It has an app and a website of its own, so edits have something to
// remove.
Block epBlock(Mode mode = Mode::firm, bool ultraHard = false, Schedule schedule = epWeekdays(9, 17),
              std::vector<UUID> lists = {epList1}, UUID id = epBlockID) {
  return vossa::domain::domaintest::testBlock({.id = id,
                                               .name = "Deep work",
                                               .lists = std::move(lists),
                                               .apps = {AppRef{AppID("com.example.Chat"), "Chat"}},
                                               .websites = {"example.com"},
                                               .schedule = std::move(schedule),
                                               .mode = mode,
                                               .ultraHard = ultraHard});
}

// A run of the Block's occurrence that starts at `occurrenceStart`, active around epT.
UltraHardRun epRun(UUID id = epBlockID, Date occurrenceStart = epMonday0900) {
  // Begins an hour before epT and lasts two hours, so it is live at epT with an hour left. The
  // source pairs the Block's id with the start of one occurrence.
  return UltraHardRun(RunSource::block(id, occurrenceStart), epT - 3600, 7200, epT - 3600, occurrenceStart);
}

// The list can stay empty, because Blocks, sessions and filters refer to it by id.
AppList epList(UUID id) { return AppList(id, "List", Look{}, std::nullopt, {}, {}, {}, Date(0)); }


TEST(EditPolicy, GuardedWhileFirmSwitchedOnAndRunningOrHeldAndReadOnlyWhenAlsoUltraHard) {
  // Marked Ultra Hard but switched off: even a live run does not guard it.
  Block off = epBlock(Mode::firm, true);
  off.isEnabled = false;
  Block dueNow = epBlock(Mode::firm, true);
  // Due at exactly the trusted instant of the moment, which already counts as due. The Block is
  // then merely firm: still guarded inside its hours, but no longer read-only.
  dueNow.ultraHardOff = PendingTurnOff{epMonday1000.wall, epT};
  // An ended occurrence is matched to the schedule with some tolerance: 0.9 seconds from the 09:00
  // start still matches, 1.5 seconds in the next line does not.
  const std::vector<EndedOccurrence> endedNear{{epBlockID, epMonday0900 + 0.9, epMonday1000.wall}};
  const std::vector<EndedOccurrence> endedFar{{epBlockID, epMonday0900 + 1.5, epMonday1000.wall}};
  // A run of yesterday's occurrence still holding: today's ended occurrence does not release it.
  const UltraHardRun yesterdaysRun = epRun(epBlockID, epMonday0900 - 86400);

  struct Case {
    const char* name;
    Block block;
    Moment moment;
    std::vector<EndedOccurrence> ended;
    std::vector<UltraHardRun> runs;
    // Read-only is the stricter state: no case is read-only without being guarded.
    bool guarded, readOnly;
  } cases[] = {
      {"switched off, held by a run", off, epMonday1000, {}, {epRun()}, false, false},
      {"gentle inside", epBlock(Mode::gentle), epMonday1000, {}, {}, false, false},
      {"gentle outside", epBlock(Mode::gentle), epMonday2000, {}, {}, false, false},
      {"firm inside", epBlock(), epMonday1000, {}, {}, true, false},
      {"firm outside", epBlock(), epMonday2000, {}, {}, false, false},
      {"firm inside, ended 0.9 s away", epBlock(), epMonday1000, endedNear, {}, false, false},
      {"firm inside, ended 1.5 s away", epBlock(), epMonday1000, endedFar, {}, true, false},
      {"Ultra Hard inside, ended but held", epBlock(Mode::firm, true), epMonday1000, endedNear, {yesterdaysRun},
       true, true},
      {"Ultra Hard inside", epBlock(Mode::firm, true), epMonday1000, {}, {}, true, true},
      {"Ultra Hard outside, held", epBlock(Mode::firm, true), epMonday2000, {}, {epRun()}, true, true},
      {"Ultra Hard outside, not held", epBlock(Mode::firm, true), epMonday2000, {}, {}, false, false},
      {"turn-off due exactly now", dueNow, epMonday1000, {}, {}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EditPolicy::isGuarded(c.block, c.moment, epCalendar, c.ended, c.runs), c.guarded);
    EXPECT_EQ(EditPolicy::isReadOnly(c.block, c.moment, epCalendar, c.ended, c.runs), c.readOnly);
  }
}

TEST(EditPolicy, WeakeningsOfAnUltraHardBlockMadeGentleAndLooserComeInCaseOrder) {
  // Two lists, so that the edit can drop one, keep one and add a third in a single step.
  Block stored = epBlock(Mode::firm, true, epWeekdays(9, 17), {epList1, epList2});
  Block edited = stored;
  // Only the mode is set, yet two weakenings are expected from it: a gentle Block has a lower mode
  // and is no longer Ultra Hard either.
  edited.setMode(Mode::gentle);
  edited.listIDs = {epList2, epList3};
  edited.extraApps = {AppRef{AppID("com.example.chat"), "Chatter"}};  // same key, renamed
  // The old website is still there, so the added one only makes the Block stricter. The same holds
  // for the wider schedule in the next line.
  edited.extraWebsites = {"example.com", "news.example"};
  edited.schedule = Schedule::range(Weekdays::everyDay(), TimeOfDay(8, 0), TimeOfDay(18, 0));
  edited.isEnabled = false;
  // A name has no influence on what is blocked and must not be reported.
  edited.name = "Renamed";

  const std::vector<Weakening> expected{Weakening::removesList(epList1), Weakening::lowersMode(),
                                        Weakening::turnsOffUltraHard(), Weakening::turnsOff()};
  EXPECT_EQ(EditPolicy::weakenings(stored, edited, epMonday1000), expected);
  // The longer form also looks at the occurrence running at the moment. Here it adds nothing,
  // since the new hours still include Monday 10:00.
  EXPECT_EQ(EditPolicy::weakenings(stored, edited, epMonday1000, epCalendar, {}), expected);
}

TEST(EditPolicy, WeakeningsCaseByCase) {
  // Every day and three lists, so that cases can narrow the days or drop a list from the middle.
  const Block base = epBlock(Mode::firm, false, Schedule::range(Weekdays::everyDay(), TimeOfDay(9, 0),
                                                                TimeOfDay(17, 0)),
                             {epList1, epList2, epList3});
  // Changes a fresh copy, so no case sees the edits of another.
  auto with = [&](auto change) {
    Block b = base;
    change(b);
    return b;
  };
  Block ultraHard = base;
  ultraHard.ultraHard = true;
  Block ultraHardDue = ultraHard;
  // Taking the flag away after this moment gives up nothing, so the matching case expects no
  // weakening.
  ultraHardDue.ultraHardOff = PendingTurnOff{epMonday1000.wall, epT};  // no longer Ultra Hard at the moment

  // The cases fix how entries are matched: lists by id whatever their order, apps by their id
  // without regard to letter case or display name, websites by their exact text. Replacing an
  // entry counts as removing the old one, and additions are never reported.
  struct Case {
    const char* name;
    Block stored, edited;
    std::vector<Weakening> weakenings;
  } cases[] = {
      {"unchanged", base, base, {}},
      {"second of three lists dropped", base, with([](Block& b) { b.listIDs = {epList1, epList3}; }),
       {Weakening::removesList(epList2)}},
      {"two lists dropped, in stored order, before the rest", base,
       with([](Block& b) {
         b.listIDs = {epList2};
         b.extraApps = {};
       }),
       {Weakening::removesList(epList1), Weakening::removesList(epList3), Weakening::removesApps()}},
      {"lists reordered and one added", base,
       with([](Block& b) { b.listIDs = {epList3, epList2, epList1, epFocusID}; }), {}},
      {"own app renamed by case", base,
       with([](Block& b) { b.extraApps = {AppRef{AppID("COM.EXAMPLE.CHAT"), "Other"}}; }), {}},
      {"own app replaced", base, with([](Block& b) { b.extraApps = {AppRef{AppID("com.example.Mail"), "Mail"}}; }),
       {Weakening::removesApps()}},
      {"website replaced", base, with([](Block& b) { b.extraWebsites = {"news.example"}; }),
       {Weakening::removesWebsites()}},
      {"website added", base, with([](Block& b) { b.extraWebsites.push_back("news.example"); }), {}},
      {"website differs in case only", base, with([](Block& b) { b.extraWebsites = {"Example.com"}; }),
       {Weakening::removesWebsites()}},
      {"weekdays to every day", with([](Block& b) { b.schedule = epWeekdays(9, 17); }), base, {}},
      {"every day to weekdays", base, with([](Block& b) { b.schedule = epWeekdays(9, 17); }),
       {Weakening::shortensSchedule()}},
      {"window narrowed", base, with([](Block& b) { b.schedule.window = Schedule::Window::range(TimeOfDay(9, 0),
                                                                                              TimeOfDay(16, 0)); }),
       {Weakening::shortensSchedule()}},
      {"gentle to firm and switched on", with([](Block& b) {
         // Here the stored Block is the looser one. Raising the mode and switching the Block on
         // are not weakenings.
         b.setMode(Mode::gentle);
         b.isEnabled = false;
       }),
       base, {}},
      {"Ultra Hard flag dropped", ultraHard, base, {Weakening::turnsOffUltraHard()}},
      {"Ultra Hard flag dropped after the turn-off is due", ultraHardDue, base, {}},
      {"Ultra Hard to gentle", ultraHard, with([](Block& b) { b.setMode(Mode::gentle); }),
       {Weakening::lowersMode(), Weakening::turnsOffUltraHard()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EditPolicy::weakenings(c.stored, c.edited, epMonday1000), c.weakenings);
  }
}

// Schedule::isCovered compares minutes and days only, so a running weekday 09:00-12:00 Block edited
// to 22:00-13:00 on the same weekdays counts as covered, although at Monday 10:00 the new schedule
// has no occurrence (Sunday is not among its days) and the Block would stop blocking at once.
TEST(EditPolicy, AGuardedBlockMayNotBeEditedOutOfItsRunningOccurrence) {
  const Block stored = epBlock(Mode::firm, false, epWeekdays(9, 12));
  // Starts from the stored Block each time; the defaults leave mode and lists unchanged, so that
  // by default only the schedule differs.
  auto editedTo = [&](Schedule s, Mode mode = Mode::firm, std::vector<UUID> lists = {epList1}) {
    Block b = stored;
    b.schedule = std::move(s);
    b.setMode(mode);
    b.listIDs = std::move(lists);
    return b;
  };
  const Block overnight = editedTo(epWeekdays(22, 13));
  // The premise of the test: 09:00 to 12:00 lies within the minutes of 22:00 to 13:00. If this did
  // not hold, the plain comparison would report the edit by itself and the lines below would show
  // nothing.
  ASSERT_TRUE(stored.schedule.isCovered(overnight.schedule));
  // Without a calendar only the two definitions are compared, so nothing is found. The longer form
  // below sees that no new occurrence is running at 10:00.
  EXPECT_EQ(EditPolicy::weakenings(stored, overnight, epMonday1000), std::vector<Weakening>{});
  EXPECT_EQ(EditPolicy::weakenings(stored, overnight, epMonday1000, epCalendar, {}),
            std::vector<Weakening>{Weakening::shortensSchedule()});

  // After the stored window has closed at 12:00, so there is no running occurrence left to
  // protect.
  const Moment monday1300{epAt("2026-01-05T13:00:00Z"), epT};
  // The new window opened on Monday at 22:00 and lasts until Tuesday 13:00, so at this moment the
  // edited Block would go on blocking.
  const Moment tuesday1000{epAt("2026-01-06T10:00:00Z"), epT};
  Block gentle = stored;
  gentle.setMode(Mode::gentle);
  Block off = stored;
  off.isEnabled = false;
  // Marks the 09:00 occurrence as already ended at 10:00, which releases the Block for the rest of
  // it.
  const std::vector<EndedOccurrence> ended{{epBlockID, epMonday0900, epMonday1000.wall}};

  // The added finding needs a stored Block that is firm, switched on and inside an occurrence not
  // yet ended, and a new schedule with nothing running at that moment. Each case with an empty
  // result takes away one of these. The narrowed window is found by the comparison of schedules
  // and must not appear a second time.
  struct Case {
    const char* name;
    Block stored, edited;
    Moment moment;
    std::vector<EndedOccurrence> ended;
    std::vector<Weakening> weakenings;
  } cases[] = {
      {"with other weakenings, in case order", stored, editedTo(epWeekdays(22, 13), Mode::gentle, {}), epMonday1000,
       {},
       {Weakening::removesList(epList1), Weakening::shortensSchedule(), Weakening::lowersMode()}},
      {"every day: Sunday's occurrence runs to 13:00", stored,
       editedTo(Schedule::range(Weekdays::everyDay(), TimeOfDay(22, 0), TimeOfDay(13, 0))), epMonday1000, {}, {}},
      {"Tuesday: Monday's occurrence runs to 13:00", stored, overnight, tuesday1000, {}, {}},
      {"window lengthened", stored, editedTo(epWeekdays(8, 13)), epMonday1000, {}, {}},
      {"outside the occurrence", stored, overnight, monday1300, {}, {}},
      {"occurrence ended early", stored, overnight, epMonday1000, ended, {}},
      {"gentle", gentle, editedTo(epWeekdays(22, 13), Mode::gentle), epMonday1000, {}, {}},
      {"switched off", off, overnight, epMonday1000, {}, {}},
      {"narrowed: reported once", stored, editedTo(epWeekdays(9, 11)), epMonday1000, {},
       {Weakening::shortensSchedule()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EditPolicy::weakenings(c.stored, c.edited, c.moment, epCalendar, c.ended), c.weakenings);
  }
}

TEST(EditPolicy, ListsAreGuardedByFirmThingsThatUseThemNow) {
  const AppList list = epList(epList1);
  // A filter has no hours. While a firm one is set it guards its lists even at Monday 20:00, when
  // nothing else is active.
  const FocusFilter firmFilter{{epList1}, Mode::firm, epMonday0900};
  const FocusFilter gentleFilter{{epList1}, Mode::gentle, epMonday0900};
  Block gentleBlock = epBlock(Mode::gentle);
  Block offBlock = epBlock();
  offBlock.isEnabled = false;
  // Firm and running, but it names epList2, so it has no say over the list under test.
  Block otherList = epBlock(Mode::firm, false, epWeekdays(9, 17), {epList2});

  // A firm 50-minute session from 09:30 to 10:20.
  const Date sessionStart = epAt("2026-01-05T09:30:00Z");
  const FocusSession firmSession(epFocusID, sessionStart, FocusSession::Duration::medium, {epList1}, Mode::firm, true,
                                 std::nullopt);
  FocusSession endedSession = firmSession;
  // Ended after one minute. Ending a session early releases its lists even if its run is still
  // live.
  endedSession.endedEarlyAt = sessionStart + 60;
  const FocusSession gentleSession(epFocusID, sessionStart, FocusSession::Duration::medium, {epList1}, Mode::gentle,
                                   false, std::nullopt);
  // 3000 seconds is the full 50 minutes. The end does not belong to the session, so at 10:20
  // exactly it no longer guards by itself and only a live run can keep the list guarded.
  const Moment atEnd{sessionStart + 3000, epT};
  // Live from 10 seconds before epT to 50 after it. The start must be that of the session: a run
  // whose start is off by 0.5 seconds does not hold it, unlike the looser match for ended
  // occurrences.
  const auto sessionRun = [&](Date start) {
    return UltraHardRun(RunSource::focus(epFocusID, start), epT - 10, 60, epT - 10, start);
  };

  struct Case {
    const char* name;
    std::vector<Block> blocks;
    std::optional<FocusSession> focus;
    Moment moment;
    std::vector<UltraHardRun> runs;
    std::optional<FocusFilter> filter;
    bool guarded;
  } cases[] = {
      {"firm filter, nothing else", {}, std::nullopt, epMonday2000, {}, firmFilter, true},
      {"gentle filter", {}, std::nullopt, epMonday1000, {}, gentleFilter, false},
      {"firm Block running", {epBlock()}, std::nullopt, epMonday1000, {}, std::nullopt, true},
      {"firm Block outside", {epBlock()}, std::nullopt, epMonday2000, {}, std::nullopt, false},
      {"firm Block outside, held", {epBlock(Mode::firm, true)}, std::nullopt, epMonday2000, {epRun()}, std::nullopt,
       true},
      {"gentle Block running", {gentleBlock}, std::nullopt, epMonday1000, {}, std::nullopt, false},
      {"switched-off Block running", {offBlock}, std::nullopt, epMonday1000, {}, std::nullopt, false},
      {"firm Block of another list", {otherList}, std::nullopt, epMonday1000, {}, std::nullopt, false},
      {"gentle session running", {}, gentleSession, epMonday1000, {}, std::nullopt, false},
      {"firm session running", {}, firmSession, epMonday1000, {}, std::nullopt, true},
      {"firm session at its end", {}, firmSession, atEnd, {}, std::nullopt, false},
      {"firm session at its end, its run live", {}, firmSession, atEnd, {sessionRun(sessionStart)}, std::nullopt,
       true},
      {"run of another start", {}, firmSession, atEnd, {sessionRun(sessionStart + 0.5)}, std::nullopt, false},
      {"session ended early, run live", {}, endedSession, atEnd, {sessionRun(sessionStart)}, std::nullopt, false},
      {"session before its start", {}, firmSession, Moment{sessionStart - 1, epT}, {}, std::nullopt, false},
      {"session over, firm Block running", {epBlock()}, firmSession, Moment{epAt("2026-01-05T11:00:00Z"), epT}, {},
       std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EditPolicy::listIsGuarded(list, c.blocks, c.focus, c.moment, epCalendar, c.runs, c.filter), c.guarded);
    // Called with the same inputs, since deletion must be allowed exactly when the list is not
    // guarded.
    EXPECT_EQ(EditPolicy::listCanBeDeleted(list, c.blocks, c.focus, c.moment, epCalendar, c.runs, c.filter),
              !c.guarded);
  }
}

// Over seeded random inputs: deletion is allowed exactly when the list is not guarded; a list
// named by nothing firm and switched on may always be deleted; a firm Focus filter, a running firm
// switched-on Block and a running firm session naming it each forbid it.
TEST(EditPolicy, AListCanBeDeletedExactlyWhenItIsNotGuarded) {
  // The fixed seed lets a failing index from SCOPED_TRACE be reproduced.
  std::mt19937 rng(20260105);
  // Draws 0 to 99, so chance(40) is true for 40 of the 100 values.
  auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
  // Gives 0 to n - 1, so pick(3) is 0, 1 or 2 and n must be at least 1.
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  const UUID ids[] = {epList1, epList2, epList3};
  // Each id is drawn by itself, so the result may be empty or hold all three, in a fixed order and
  // without repeats.
  auto someLists = [&] {
    std::vector<UUID> out;
    for (const auto& id : ids)
      if (chance(40)) out.push_back(id);
    return out;
  };
  // True if epList1 is among the ids, which is the list whose deletion is tested.
  auto names = [](const std::vector<UUID>& lists) {
    return std::find(lists.begin(), lists.end(), epList1) != lists.end();
  };
  const AppList list = epList(epList1);
  const UUID blockIDs[] = {epBlockID, epOtherBlockID};
  int guardedCount = 0;

  for (int i = 0; i < 4000; ++i) {
    // One of 672 quarter hours in the week after Monday 09:00. The trusted instant is drawn
    // separately, so schedules and runs become active independently of each other.
    const Moment m{epMonday0900 + pick(7 * 24 * 4) * 900.0, TrustedInstant{1e6 + pick(200000)}};
    std::vector<Block> blocks;
    // None, one or two Blocks. Their ids are drawn from two, so both may carry the same one.
    for (int b = pick(3); b > 0; --b) {
      WeekdaySet days;
      // No day may be chosen at all, which leaves a schedule that has no occurrences.
      for (int d = 1; d <= 7; ++d)
        if (chance(60)) days.insert(static_cast<Weekday>(d));
      // The two hours are drawn independently, so windows past midnight, such as 22 to 6, come up
      // as well as ordinary ones.
      Schedule s = chance(20) ? Schedule::allDay(days)
                              : Schedule{days, Schedule::Window::range(TimeOfDay(pick(24), 0), TimeOfDay(pick(24), 0))};
      Block block = epBlock(chance(50) ? Mode::firm : Mode::gentle, chance(50), s, someLists(), blockIDs[pick(2)]);
      block.isEnabled = chance(75);
      // Due 100 seconds ago, right now or in 100 seconds, so both sides of the limit and the limit
      // itself occur.
      if (chance(25)) block.ultraHardOff = PendingTurnOff{m.wall, m.trusted + (pick(3) - 1) * 100.0};
      blocks.push_back(block);
    }
    std::optional<FocusSession> focus;
    // The start lies up to 119 minutes back and a session lasts 50, so many sessions are already
    // over at the moment.
    if (chance(50))
      focus = FocusSession(epFocusID, m.wall - pick(120) * 60.0, FocusSession::Duration::medium, someLists(),
                           chance(50) ? Mode::firm : Mode::gentle, chance(50),
                           chance(20) ? std::optional<Date>(m.wall - 60) : std::nullopt);
    std::optional<FocusFilter> filter;
    if (chance(30)) filter = FocusFilter{someLists(), chance(50) ? Mode::firm : Mode::gentle, m.wall};
    std::vector<UltraHardRun> runs;
    for (int r = pick(3); r > 0; --r) {
      // Without a session the source has to be a Block: the test of `focus` comes first so that
      // focus->startedAt is read only when there is one.
      RunSource source = chance(50) || !focus ? RunSource::block(blockIDs[pick(2)], m.wall - pick(4) * 3600.0)
                                              : RunSource::focus(epFocusID, focus->startedAt);
      // Starts up to two hours before the trusted instant and lasts up to three, so some runs are
      // over and others still hold.
      runs.emplace_back(source, m.trusted - pick(7200), pick(10800), m.trusted, m.wall);
    }

    SCOPED_TRACE(i);
    const bool guarded = EditPolicy::listIsGuarded(list, blocks, focus, m, epCalendar, runs, filter);
    guardedCount += guarded;
    // Stops at the first mismatch, as thousands of further rounds would only bury it.
    ASSERT_EQ(EditPolicy::listCanBeDeleted(list, blocks, focus, m, epCalendar, runs, filter), !guarded);

    // From here the expected answer is worked out from the inputs alone, without EditPolicy.
    const bool firmFilter = filter && filter->mode == Mode::firm && names(filter->listIDs);
    const bool firmSession = focus && focus->mode == Mode::firm && names(focus->listIDs);
    bool firmBlock = false, runningFirmBlock = false;
    for (const auto& b : blocks) {
      // Gentle, switched-off and unrelated Blocks can never guard the list, whatever runs exist.
      if (!names(b.listIDs) || !b.isEnabled || b.mode != Mode::firm) continue;
      firmBlock = true;
      runningFirmBlock = runningFirmBlock || b.schedule.isActive(m.wall, epCalendar);
    }
    // Nothing firm names the list, so no schedule and no run may guard it.
    if (!firmFilter && !firmSession && !firmBlock) {
      ASSERT_FALSE(guarded);
    }
    // Any one of these is enough. A firm Block outside its hours, or a firm session that is over,
    // meets neither condition: the answer then depends on runs and early ends, and only the
    // agreement of the two functions is checked.
    if (firmFilter || runningFirmBlock || (firmSession && focus->isActive(m.wall))) {
      ASSERT_TRUE(guarded);
    }
  }
  // The inputs reach both answers often.
  EXPECT_GT(guardedCount, 400);
  // Between 10 and 90 percent of the 4000 rounds must be guarded. If the generator drifts to one
  // side, the checks above would pass while covering little.
  EXPECT_LT(guardedCount, 3600);
}

TEST(EditPolicy, BlocksUsingAListKeepTheirOrderWhateverTheirState) {
  // Gentle, switched off and naming epList2 twice: it must still be found, and only once.
  Block first = epBlock(Mode::gentle, false, epWeekdays(9, 17), {epList2, epList1, epList2}, epOtherBlockID);
  first.isEnabled = false;
  const Block second = epBlock(Mode::firm, false, epWeekdays(9, 17), {epList3});
  const Block third = epBlock(Mode::firm, true, epWeekdays(9, 17), {epList2});
  const std::vector<Block> all{first, second, third};
  // The order is that of the input, and neither mode nor switch filters a Block out.
  EXPECT_EQ(EditPolicy::blocks(epList2, all), (std::vector<Block>{first, third}));
  EXPECT_EQ(EditPolicy::blocks(epList3, all), std::vector<Block>{second});
  // An id that no Block names gives an empty result.
  EXPECT_EQ(EditPolicy::blocks(epFocusID, all), std::vector<Block>{});
}

}  // namespace VOSSA_FILE
}  // namespace
