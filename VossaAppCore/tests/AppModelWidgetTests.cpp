// The widget snapshot the app model builds: the status phases of the next day worked out by
// stepping the planner forward, the state of one moment, the seven days' numbers, and the rest of
// the snapshot's contents as the widget feed publishes them.
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <VossaAppCore/WidgetFeed.h>
#include <VossaData/StoredKey.h>

#include <gtest/gtest.h>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using data::StoredKey;
using domain::ActivityEvent;
using domain::AppList;
using domain::Block;
using domain::Mode;
using domain::TimeOfDay;
using modeltest::AppModelKit;
using testsupport::isoDate;
using Snap = shared::WidgetSnapshot;

// Checks the snapshot that the app model builds for the widgets. Stored Blocks, lists, grants and
// sessions go into the kit before the model starts, because start is what loads them; the tests
// then ask for the whole snapshot, or for the state or the days alone. Expected times are written
// as offsets from the wall clock at launch, usually nine o'clock, and compared exactly, so a clock
// moved at the wrong point shifts the results. The last test puts a widget feed between the model
// and a fake publisher and drives its delay by hand.
constexpr double minute = 60;
constexpr double hour = 3600;
constexpr double day = 86'400;
// The kit starts at Monday 2 March 2026, 08:59:30 UTC; most tests begin at 09:00:00.
constexpr double toNine = 30;

// Every Block made here covers news.example, the site that the unlock grants in the stepping test
// refer to. Without a look of its own it gets the default one, which the snapshot test expects as
// lavender with sun.max.
Block makeBlock(std::string name, domain::WeekdaySet days, TimeOfDay from, TimeOfDay to, Mode mode,
                bool ultraHard = false, domain::Look look = {}) {
  return modeltest::testBlock({.name = std::move(name),
                               .look = look,
                               .websites = {"news.example"},
                               .schedule = domain::Schedule::range(std::move(days), from, to),
                               .mode = mode,
                               .ultraHard = ultraHard});
}

// Repeating every day means that an occurrence which has ended is followed by another start within
// 24 hours, so such a Block gives a next state and never an empty schedule.
Block daily(std::string name, TimeOfDay from, TimeOfDay to, Mode mode, bool ultraHard = false, domain::Look look = {}) {
  return makeBlock(std::move(name), domain::Weekdays::everyDay(), from, to, mode, ultraHard, look);
}

AppList namedList(std::string name, domain::Look look = {}) {
  return modeltest::testList({.name = std::move(name), .look = look, .websites = {"video.example"}});
}

Snap::Look snapLook(const char* color, const char* symbol) { return Snap::Look{color, symbol}; }

// A model launched at 09:00:00 on the kit's Monday, or at `wall` in the zone's calendar.
std::unique_ptr<AppModel> startedAtNine(AppModelKit& kit) {
  // Advanced before the model is made, so that the first moment it sees is 09:00:00 and not the
  // kit's 08:59:30.
  kit.clocks->advance(toNine);
  auto model = kit.makeModel();
  model->start(false);
  return model;
}

std::unique_ptr<AppModel> startedAt(AppModelKit& kit, Date wall, const char* zone) {
  // moveWallClock takes a distance and not a date. The distance may be negative: the Berlin test
  // goes back from March 2026 to March 2025.
  kit.clocks->moveWallClock(wall - kit.clocks->now());
  AppEnvironment env = kit.environment();
  // Replaced before the environment is moved into the model. The model is built directly here
  // because this calendar has to take the place of the kit's own.
  env.calendarSource = std::make_shared<FixedCalendarSource>(testsupport::zonedCalendar(zone), Locale("en_GB"));
  auto model = std::make_unique<AppModel>(std::move(env), kit.exec);
  model->start(false);
  return model;
}

std::vector<Date> phaseStarts(const Snap& snapshot) {
  std::vector<Date> starts;
  for (const Snap::Phase& p : snapshot.phases) starts.push_back(p.start);
  return starts;
}

ActivityEvent breath(Date at, double seconds) {
  return ActivityEvent::breath(domain::BreathRecord(UUID(), domain::SessionKey{}, domain::BreathEntry::breathe, at,
                                                    seconds, true, std::nullopt));
}

TEST(AppModelWidgetPhases, WithoutAnythingComingThereIsOnePhase) {
  struct Case {
    const char* name;
    std::vector<Block> blocks;
    Snap::State state;
  };
  Block off = daily("Off", TimeOfDay(18, 0), TimeOfDay(21, 0), Mode::gentle);
  // A Block that is off still counts as a Block, so the state is nothingScheduled and not
  // noBlocks.
  off.isEnabled = false;
  const Case cases[] = {
      {"no Blocks", {}, Snap::State::noBlocks()},
      {"only a Block that is off", {off}, Snap::State::nothingScheduled()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppModelKit kit;
    for (const Block& b : c.blocks) kit.store->save(b);
    auto model = startedAtNine(kit);
    Snap snapshot = model->widgetSnapshot(true);
    // Compares the whole list, so a second phase with the same state would fail too.
    EXPECT_EQ(snapshot.phases, (std::vector<Snap::Phase>{{kit.wall(), c.state}}));
  }
}

TEST(AppModelWidgetPhases, ABlockDueSoonIsNextThenRunsThenIsNextAgain) {
  AppModelKit kit;
  const domain::Look look{domain::IdentityColor::teal, domain::IdentitySymbol::book};
  const Block b = daily("Deep work", TimeOfDay(9, 30), TimeOfDay(11, 30), Mode::firm, false, look);
  kit.store->save(b);
  auto model = startedAtNine(kit);
  const Date nine = kit.wall();

  Snap snapshot = model->widgetSnapshot(true);
  const Snap::Look teal = snapLook("teal", "book");
  // From nine, the start at 09:30 is 30 minutes away and the end at 11:30 is 150. The last phase
  // already names tomorrow's 09:30, but that start is half an hour past the horizon and gets no
  // phase of its own.
  const std::vector<Snap::Phase> expected{
      {nine, Snap::State::next(Snap::Upcoming{"Deep work", teal, nine + 30 * minute, nine + 150 * minute,
                                              Snap::Level::firm})},
      {nine + 30 * minute, Snap::State::block(Snap::Running("Deep work", std::vector<std::string>{"Deep work"}, teal,
                                                            nine + 30 * minute, nine + 150 * minute, Snap::Level::firm,
                                                            {}))},
      {nine + 150 * minute, Snap::State::next(Snap::Upcoming{"Deep work", teal, nine + day + 30 * minute,
                                                             nine + day + 150 * minute, Snap::Level::firm})},
  };
  EXPECT_EQ(snapshot.phases, expected) << "the start tomorrow lies beyond the horizon";
  EXPECT_EQ(snapshot.horizon, nine + day);
}

TEST(AppModelWidgetPhases, AChangeExactlyAtTheHorizonIsStillAPhase) {
  struct Case {
    double fromOrigin;  // Tuesday 09:00 is this plus a day minus 30 s away
    std::size_t phases;
  };
  // Advancing 30 seconds launches at 09:00:00, so the horizon is Tuesday 09:00:00 and the Block's
  // start falls right on it, giving two phases. Advancing 29 seconds puts the horizon at 08:59:59,
  // one second short of the start, and leaves one.
  for (const Case& c : {Case{toNine, 2}, Case{toNine - 1, 1}}) {
    SCOPED_TRACE(c.fromOrigin);
    AppModelKit kit;
    kit.store->save(makeBlock("Tuesday", domain::WeekdaySet{domain::Weekday::tuesday}, TimeOfDay(9, 0),
                              TimeOfDay(10, 0), Mode::gentle));
    kit.clocks->advance(c.fromOrigin);
    auto model = kit.makeModel();
    model->start(false);
    Snap snapshot = model->widgetSnapshot(true);
    ASSERT_EQ(snapshot.phases.size(), c.phases);
    if (c.phases == 2) {
      EXPECT_EQ(snapshot.phases[1].start, snapshot.horizon);
      // The phase at the horizon has to show the Block running, not still coming up.
      EXPECT_NE(snapshot.phases[1].state.as<Snap::State::BlockCase>(), nullptr);
    }
  }
}

TEST(AppModelWidgetPhases, TheEndOfUltraHardIsAChangeOfItsOwn) {
  AppModelKit kit;
  const Block exam = daily("Exam", TimeOfDay(9, 0), TimeOfDay(10, 0), Mode::firm, true);
  kit.store->save(exam);
  auto model = startedAtNine(kit);
  // Ten minutes of the hour pass on both clocks before the wall clock alone is moved, which leaves
  // 50 minutes on the trusted clock.
  kit.exec.advance(10 * minute);
  // The wall clock is set an hour ahead at 09:10: the occurrence is over by the wall clock, but its
  // Ultra Hard run holds for the 50 minutes it still has on the trusted clock.
  kit.clocks->moveWallClock(hour);
  model->refresh();
  const Date wall = kit.wall();  // 10:10
  ASSERT_EQ(model->plan->ultraHardEndsIn(), std::optional<double>(50 * minute));

  Snap snapshot = model->widgetSnapshot(true);
  // Only the first two phases matter here, so later ones within the day are allowed.
  ASSERT_GE(snapshot.phases.size(), 2u);
  const Snap::Running* held = snapshot.phases[0].state.running();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->level, Snap::Level::ultraHard);
  // The end shown comes from the time left on the trusted clock: 10:10 plus 50 minutes is 11:00,
  // not the scheduled 10:00.
  EXPECT_EQ(held->end, wall + 50 * minute);
  EXPECT_EQ(snapshot.phases[1].start, wall + 50 * minute) << "before the next schedule change, tomorrow 09:00";
  const auto* next = snapshot.phases[1].state.as<Snap::State::Next>();
  ASSERT_NE(next, nullptr);
  // Seventy minutes before 10:10 is 09:00 today, and a day later is tomorrow's occurrence.
  EXPECT_EQ(next->upcoming.start, wall - 70 * minute + day);
}

TEST(AppModelWidgetPhases, ChangesThatLeaveTheStateAsItWasMakeNoPhase) {
  AppModelKit kit;
  const AppList list = namedList("Quiet");
  kit.store->save(list);
  // Runs inside the focus session: the widgets show the focus all along.
  kit.store->save(daily("Short", TimeOfDay(9, 5), TimeOfDay(9, 15), Mode::gentle));
  auto model = startedAtNine(kit);
  // A short focus lasts 25 minutes, from 09:00 to 09:25, so the Block's start at 09:05 and its end
  // at 09:15 both fall inside it.
  model->startFocus(domain::FocusSetup(domain::FocusSession::Duration::short_, {list.id}, Mode::gentle, false, false));
  const Date nine = kit.wall();

  Snap snapshot = model->widgetSnapshot(true);
  // The changes at 09:05 and 09:15 are absent because the state shown is the same focus before and
  // after them.
  EXPECT_EQ(phaseStarts(snapshot), (std::vector<Date>{nine, nine + 25 * minute}));
  EXPECT_NE(snapshot.phases[0].state.as<Snap::State::Focus>(), nullptr);
  // By 09:25 the Block is over for today, so what follows the focus is its start tomorrow.
  EXPECT_NE(snapshot.phases[1].state.as<Snap::State::Next>(), nullptr);
}

TEST(AppModelWidgetPhases, ThePlannerIsSteppedAtMost96Times) {
  // A gentle Block from 08:00 to 12:00 with `grants` open unlocks, each ending a second apart in
  // the first quarter hour. The one shown, the latest begun, ends last; the steps before it leave
  // the state as it was. Then come the Block's end at 12:00 and its start tomorrow at 08:00.
  struct Case {
    int grants;
    std::size_t phases;
  };
  // The phase at nine needs no step. With 94 grants their ends take 94 steps and the Block's end
  // and next start take two more, 96 in all, so all four phases appear. With 95 the steps run out
  // after the end at 12:00, and with 96 after the last unlock has ended.
  for (const Case& c : {Case{94, 4}, Case{95, 3}, Case{96, 2}}) {
    SCOPED_TRACE(c.grants);
    AppModelKit kit;
    const Block b = daily("Gentle", TimeOfDay(8, 0), TimeOfDay(12, 0), Mode::gentle);
    kit.store->save(b);
    // Worked out from the origin because the grants have to be stored before the model is started.
    const Date nine = kit.origin + toNine;
    std::vector<domain::UnlockGrant> grants;
    // Grant k began k seconds before nine and lasts 900 seconds, so it ends at nine plus 900 - k.
    // Grant 1 is the latest begun and ends last, at nine plus 899.
    for (int k = 1; k <= c.grants; ++k) {
      grants.emplace_back(UUID(), domain::UnlockTarget::website("news.example"), b.id, std::nullopt, nine - k,
                          domain::UnlockWindow::fifteen);
    }
    kit.store->set(StoredKey<std::vector<domain::UnlockGrant>>::unlockGrants(), grants);
    auto model = startedAtNine(kit);
    // The step counts hold only if every grant is still open after loading. Even the oldest, begun
    // 96 seconds ago, has 804 seconds left.
    ASSERT_EQ(model->plan->unlocks().size(), static_cast<std::size_t>(c.grants));

    Snap snapshot = model->widgetSnapshot(true);
    // Nine, the end of the unlock shown, 12:00 today and 08:00 tomorrow. Each case expects the
    // first of these up to its count, so a case may not ask for more than four.
    const std::vector<Date> all{nine, nine + 899, nine + 3 * hour, nine - hour + day};
    EXPECT_EQ(phaseStarts(snapshot), std::vector<Date>(all.begin(), all.begin() + c.phases));
  }
}

TEST(AppModelWidgetState, AnUpcomingBlockWithoutItsOccurrenceLastsAnHour) {
  AppModelKit kit;
  auto model = startedAtNine(kit);
  const Date nine = kit.wall();
  // Two Blocks under one id: the status finds Monday's start, the lookup by id the Tuesday Block,
  // whose schedule has no occurrence then.
  Block tuesday = makeBlock("Tuesday", domain::WeekdaySet{domain::Weekday::tuesday}, TimeOfDay(9, 0),
                            TimeOfDay(10, 0), Mode::gentle);
  Block monday = makeBlock("Monday", domain::WeekdaySet{domain::Weekday::monday}, TimeOfDay(10, 0),
                           TimeOfDay(12, 0), Mode::gentle);
  // Makes the two Blocks share an id, so that looking up the upcoming Block by id can give one
  // with a different schedule.
  monday.id = tuesday.id;
  // Set directly on the started model. The order matters: Tuesday stands first, so it is the one
  // the lookup by id finds.
  AppModelTestAccess::assign(model->blocks, {tuesday, monday});

  Snap::State state = model->widgetState(*model->plan, *model->now);
  const auto* next = state.as<Snap::State::Next>();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->upcoming.name, "Monday");
  EXPECT_EQ(next->upcoming.start, nine + hour);
  // An hour after the 10:00 start is 11:00. The Monday Block really ends at 12:00, so this value
  // can only come from the fallback.
  EXPECT_EQ(next->upcoming.end, nine + 2 * hour);
}

TEST(AppModelWidgetState, OfTwoOpenUnlocksTheLaterBegunIsShown) {
  struct Grant {
    const char* site;
    // Seconds before nine at which the unlock began.
    double startedAgo;
    domain::UnlockWindow window;
  };
  struct Case {
    const char* name;
    std::vector<Grant> grants;
    const char* shown;
    // Seconds after nine at which the shown unlock ends: its window less the time already used.
    double endsIn;
  };
  // In the first case b.example began 100 seconds ago with a window of 300, leaving 200, while
  // a.example still has 600 and yet is not shown. In the second both began 50 seconds ago, so the
  // one stored first wins with 250 left, although the other would last until 850.
  const Case cases[] = {
      {"the later start, though it ends first",
       {{"a.example", 300, domain::UnlockWindow::fifteen}, {"b.example", 100, domain::UnlockWindow::five}},
       "b.example",
       200},
      {"equal starts: the first",
       {{"c.example", 50, domain::UnlockWindow::five}, {"d.example", 50, domain::UnlockWindow::fifteen}},
       "c.example",
       250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppModelKit kit;
    Block b = daily("Gentle", TimeOfDay(8, 0), TimeOfDay(12, 0), Mode::gentle);
    kit.store->save(b);
    const Date nine = kit.origin + toNine;
    std::vector<domain::UnlockGrant> grants;
    for (const Grant& g : c.grants) {
      grants.emplace_back(UUID(), domain::UnlockTarget::website(g.site), b.id, std::nullopt, nine - g.startedAgo,
                          g.window);
    }
    kit.store->set(StoredKey<std::vector<domain::UnlockGrant>>::unlockGrants(), grants);
    auto model = startedAtNine(kit);

    Snap::State state = model->widgetState(*model->plan, *model->now);
    // Stops here if no Block is running, because running() gives a pointer that the next lines
    // follow.
    ASSERT_NE(state.as<Snap::State::BlockCase>(), nullptr);
    EXPECT_EQ(state.running()->unlock, (Snap::Unlock{c.shown, nine + c.endsIn}));
    EXPECT_EQ(state.running()->start, nine - hour) << "the occurrence's start";
  }
}

TEST(AppModelWidgetState, AFocusOrTheFocusFilterNamesOnlyTheListsThatExist) {
  const AppList reading = namedList("Reading");
  const AppList games = namedList("Games");
  // Belongs to no saved list, standing for a list that was deleted while a session or filter still
  // refers to it.
  const UUID deleted;
  // A throwaway kit is enough to get the time, since each kit starts at the same origin.
  const Date nine = AppModelKit().origin + toNine;

  {
    AppModelKit kit;
    kit.store->save(reading);
    kit.store->save(games);
    // The unknown id sits between the two real ones, so the names expected below show that it is
    // skipped and that the others keep their order. Begun a minute before nine, the 25-minute
    // session ends at nine plus 24.
    const domain::FocusSession session(UUID(), nine - minute, domain::FocusSession::Duration::short_,
                                       {reading.id, deleted, games.id}, Mode::firm, false, std::nullopt);
    kit.store->set(StoredKey<domain::FocusSession>::focus(), session);
    auto model = startedAtNine(kit);
    EXPECT_EQ(model->widgetState(*model->plan, *model->now),
              Snap::State::focus(Snap::Running("Focus", std::nullopt, std::nullopt, nine - minute,
                                               nine + 24 * minute, Snap::Level::firm, {"Reading", "Games"})));
  }
  {
    AppModelKit kit;
    kit.store->save(reading);
    kit.store->save(games);
    // A second kit keeps the session above out of this store. A focus filter has a start but no
    // end of its own, so the end expected below is empty.
    kit.store->set(StoredKey<domain::FocusFilter>("focusFilter"),
                   domain::FocusFilter{{deleted, games.id}, Mode::gentle, nine - 2 * hour});
    auto model = startedAtNine(kit);
    EXPECT_EQ(model->widgetState(*model->plan, *model->now),
              Snap::State::focusFilter(Snap::Running("Your Focus", std::nullopt, std::nullopt, nine - 2 * hour,
                                                     std::nullopt, Snap::Level::gentle, {"Games"})));
  }
}

TEST(AppModelWidgetDays, SevenLocalDaysOldestFirstWithMinutesRoundedHalfUp) {
  AppModelKit kit;
  // Monday 31 March 2025, 10:00 in Berlin; the clocks went forward on Sunday.
  kit.store->append(breath(isoDate("2025-03-31T07:00:00Z"), 89));
  // Half a minute rounds up: 90 seconds counts as 2 minutes, while the 89 seconds on Monday count
  // as 1.
  kit.store->append(breath(isoDate("2025-03-30T10:00:00Z"), 90));
  // Berlin is still one hour ahead of UTC on this date, so this is 00:30 on Tuesday 25 March,
  // inside the oldest of the seven days. The next one is 23:30 on Monday 24 March and falls
  // outside them.
  kit.store->append(ActivityEvent::stayedOff(domain::StayedOffSource::picker, isoDate("2025-03-24T23:30:00Z")));
  kit.store->append(ActivityEvent::stayedOff(domain::StayedOffSource::picker, isoDate("2025-03-24T22:30:00Z")));
  auto model = startedAt(kit, isoDate("2025-03-31T08:00:00Z"), "Europe/Berlin");

  // Each day starts at local midnight, which is 23:00 UTC until the clocks change and 22:00 UTC
  // for the last day. Sunday is therefore 23 hours long, and stepping back in fixed spans of 24
  // hours would miss these starts. The numbers are breaths, minutes and times stayed off.
  const std::vector<Snap::Day> expected{
      {isoDate("2025-03-24T23:00:00Z"), 0, 0, 1},  // the stayed-off an hour earlier is Monday's
      {isoDate("2025-03-25T23:00:00Z"), 0, 0, 0},
      {isoDate("2025-03-26T23:00:00Z"), 0, 0, 0},
      {isoDate("2025-03-27T23:00:00Z"), 0, 0, 0},
      {isoDate("2025-03-28T23:00:00Z"), 0, 0, 0},
      {isoDate("2025-03-29T23:00:00Z"), 1, 2, 0},
      {isoDate("2025-03-30T22:00:00Z"), 1, 1, 0},
  };
  EXPECT_EQ(model->widgetDays(), expected);
}

TEST(AppModelWidgetSnapshot, CarriesTheModelsNumbersListsAndBlocksWithoutChangingIt) {
  AppModelKit kit;
  const AppList list = namedList("Reading", domain::Look{domain::IdentityColor::teal, domain::IdentitySymbol::book});
  kit.store->save(list);
  Block evening = daily("Evening", TimeOfDay(18, 0), TimeOfDay(21, 0), Mode::firm, false,
                        domain::Look{domain::IdentityColor::rose, domain::IdentitySymbol::moonStars});
  Block morning = daily("Morning", TimeOfDay(8, 0), TimeOfDay(10, 0), Mode::firm, true);
  // Its hours cover nine, but being off keeps it from running. It still reports the Ultra Hard
  // level, which goes before its firm mode.
  morning.isEnabled = false;
  Block now = daily("Now", TimeOfDay(8, 0), TimeOfDay(10, 0), Mode::gentle);
  for (const Block& b : {evening, morning, now}) kit.store->save(b);
  MacSettings settings;
  settings.style = domain::BreathStyle::reset;
  settings.length = domain::BreathLength::five;
  kit.store->set(MacSettings::key(), settings);
  kit.store->set(StoredKey<domain::FocusMemory>::focusMemory(),
                 domain::FocusMemory({}, domain::FocusSession::Duration::long_, false));
  auto model = startedAtNine(kit);
  const Date nine = kit.wall();

  // A copy taken before the snapshot, to show afterwards that stepping through the coming day did
  // not touch the live plan.
  const domain::BlockPlan planBefore = *model->plan;
  int changes = 0;
  // Connected after start, so that the changes start makes are not counted. A single signal would
  // mean that building the snapshot had altered the model's own state.
  std::vector<Connection> watches;
  watches.push_back(model->changed.connect([&] { ++changes; }));
  watches.push_back(model->plan.changed().connect([&](const domain::BlockPlan&) { ++changes; }));
  watches.push_back(model->runs.changed().connect([&](const std::vector<domain::UltraHardRun>&) { ++changes; }));
  watches.push_back(model->now.changed().connect([&](const domain::Moment&) { ++changes; }));
  Snap snapshot = model->widgetSnapshot(true);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(*model->plan, planBefore);
  EXPECT_EQ(model->now->wall, nine);

  EXPECT_EQ(snapshot.writtenAt, nine);
  EXPECT_TRUE(snapshot.isRunning);
  EXPECT_EQ(snapshot.blockCount, 3);
  EXPECT_EQ(snapshot.horizon, nine + day);
  EXPECT_EQ(snapshot.days.size(), 7u);
  EXPECT_EQ(snapshot.breathe, (Snap::Breath{"reset", 5}));
  // The minutes of the long duration held in the stored focus memory.
  EXPECT_EQ(snapshot.focusMinutes, 90);
  EXPECT_EQ(snapshot.lists, (std::vector<Snap::ListItem>{{list.id, "Reading", snapLook("teal", "book")}}));
  const Snap::Look plain = snapLook("lavender", "sun.max");
  // Keyed by id so that the expected list below can follow whatever order the model keeps. The two
  // flags at the end say whether the Block is on and whether it is running now.
  const std::map<UUID, Snap::BlockItem> items{
      {evening.id, {evening.id, "Evening", snapLook("rose", "moon.stars"), Snap::Level::firm, true, false}},
      {morning.id, {morning.id, "Morning", plain, Snap::Level::ultraHard, false, false}},
      {now.id, {now.id, "Now", plain, Snap::Level::gentle, true, true}},
  };
  std::vector<Snap::BlockItem> expectedBlocks;  // in the model's order
  // Throws if the model holds a Block that was never saved here, rather than passing over it.
  for (const Block& b : *model->blocks) expectedBlocks.push_back(items.at(b.id));
  EXPECT_EQ(snapshot.blocks, expectedBlocks);

  Snap quitting = model->widgetSnapshot(false);
  EXPECT_FALSE(quitting.isRunning);
  // Setting the one field that should differ lets a single comparison cover all the rest. The
  // written time matches too, because the clock has not moved between the two snapshots.
  quitting.isRunning = true;
  EXPECT_EQ(quitting, snapshot) << "otherwise the same";

  // The dates in this snapshot fall on whole seconds, so the text form can give them back exactly
  // and the comparison can be strict.
  auto text = json::encode(snapshot, json::DateStrategy::iso8601);
  ASSERT_TRUE(text.has_value());
  auto read = json::decode<Snap>(*text, json::DateStrategy::iso8601);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, snapshot);
}

TEST(AppModelWidgetSnapshot, TheFeedPublishesTheModelAfterItChanged) {
  AppModelKit kit;
  // Declared before the feed, so it is destroyed after it. The pointer the feed gets has no owner
  // behind it and would not keep the model alive.
  auto model = startedAtNine(kit);
  auto scheduler = std::make_shared<ManualWidgetScheduler>();
  auto widgets = std::make_shared<FakeWidgetPublisher>();
  // The feed shares the model without owning it.
  WidgetFeed feed(std::shared_ptr<WidgetSnapshotSource>(std::shared_ptr<void>(), model.get()), widgets, 0.5,
                  scheduler);
  feed.start();
  // The first snapshot goes out from start itself, before the scheduler has advanced at all.
  ASSERT_EQ(widgets->published.size(), 1u);
  EXPECT_EQ(widgets->published[0].phases[0].state, Snap::State::noBlocks());

  ASSERT_TRUE(model->save(daily("Evening", TimeOfDay(18, 0), TimeOfDay(21, 0), Mode::gentle)).has_value());
  // Advances by exactly the delay given to the feed, after which the saved Block has to be
  // published.
  scheduler->advance(0.5);
  ASSERT_EQ(widgets->published.size(), 2u);
  EXPECT_EQ(widgets->published[1].blockCount, 1);
  EXPECT_NE(widgets->published[1].phases[0].state.as<Snap::State::Next>(), nullptr);

  feed.publishQuit();
  // The scheduler is not advanced again, so the quit snapshot has to go out at once; at quit there
  // may be no later turn in which to send it.
  ASSERT_EQ(widgets->published.size(), 3u);
  EXPECT_FALSE(widgets->published[2].isRunning);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
