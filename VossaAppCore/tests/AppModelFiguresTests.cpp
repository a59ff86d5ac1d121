// The main window's figures (days of use, rolling periods, screen time, phrases) and its small
// operations (adding lists, apps and websites, retrying blocking, the login item, permissions).
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <VossaData/StoredKey.h>

#include <gtest/gtest.h>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using data::StoredKey;
using domain::ActivityEvent;
using domain::AppList;
using domain::Block;
using domain::InsightsRange;
using domain::TimeOfDay;
using modeltest::AppModelKit;
using testsupport::isoDate;

// Exactly 24 hours, so it is only used where the model computes in UTC. The Berlin tests spell out
// their instants instead, since a day there may last 23 hours.
constexpr double day = 86'400;

// A model whose wall clock reads `wall` when it is made, computing in the zone's calendar.
std::unique_ptr<AppModel> modelAt(AppModelKit& kit, Date wall, const char* zone = "UTC") {
  // Shifts the clock by the difference between the wanted time and its present reading. This must
  // happen before the model is made, and the calendar source must be replaced before the
  // environment is moved into it.
  kit.clocks->moveWallClock(wall - kit.clocks->now());
  AppEnvironment env = kit.environment();
  env.calendarSource = std::make_shared<FixedCalendarSource>(testsupport::zonedCalendar(zone), Locale("en_GB"));
  return std::make_unique<AppModel>(std::move(env), kit.exec);
}

// Monday and Friday 09:00-10:00, gentle.
Block morning() {
  // With the kit starting on a Monday at 08:59:30, the first run is 30 seconds away and the one
  // after it is four days later, on Friday.
  return modeltest::testBlock(
      {.name = "Morning",
       .websites = {"news.example"},
       .schedule = domain::Schedule::range(domain::WeekdaySet{domain::Weekday::monday, domain::Weekday::friday},
                                           TimeOfDay(9, 0), TimeOfDay(10, 0)),
       .mode = domain::Mode::gentle});
}

// Feed is in every list made here, whatever websites are passed, so the tests have an app that is
// already present. Each call makes a list with its own id.
AppList listWith(std::vector<std::string> websites) {
  return modeltest::testList({.name = "Reading",
                              .apps = {domain::AppRef{domain::AppID("org.example.Feed"), "Feed"}},
                              .websites = std::move(websites)});
}

// Each breath lasts 60 seconds, so one record is one minute in the sums. The completed flag
// decides whether its day counts as a breathing day, not whether its minute is added.
ActivityEvent breath(Date at, bool completed = true) {
  return ActivityEvent::breath(
      domain::BreathRecord(UUID(), domain::SessionKey{}, domain::BreathEntry::breathe, at, 60, completed, std::nullopt));
}

std::optional<AppList> storedList(AppModelKit& kit, const UUID& id) {
  for (const AppList& l : kit.store->loadLists()) {
    if (l.id == id) return l;
  }
  return std::nullopt;
}

TEST(AppModelFigures, DaysOfUseStepByCalendarDaysAcrossADaylightSavingChange) {
  AppModelKit kit;
  // 00:30 on Sunday 30 March 2025 in Berlin; the clocks go forward at 02:00 that night.
  kit.store->set(StoredKey<Date>("firstUse"), isoDate("2025-03-29T23:30:00Z"));
  // 23:30 the same Sunday: its day is only 23 hours long.
  auto model = modelAt(kit, isoDate("2025-03-30T21:30:00Z"), "Europe/Berlin");
  // The first use is already in the store, but the model reads it only on start. Until then the
  // figure is 0, not 1.
  EXPECT_FALSE(model->isLoaded());
  EXPECT_EQ(model->daysOfUse(), 0) << "nothing is known before start";

  model->start(false);
  EXPECT_TRUE(model->isLoaded());
  EXPECT_EQ(model->firstUseDate(), isoDate("2025-03-29T23:30:00Z"));
  // 22 hours of real time have passed since the first use, all within one Sunday in Berlin, so
  // this is still day one.
  EXPECT_EQ(model->daysOfUse(), 1);
  EXPECT_TRUE(model->isFirstDay());

  // Forty minutes on, only 22 h 40 min have passed since the first use, yet midnight has gone by
  // and the count becomes 2. Dividing the elapsed seconds by 86,400 would still say the first day.
  // Moving the clock runs no pass by itself, hence the refresh.
  kit.clocks->advance(2400);  // 00:10 on Monday
  model->refresh();
  EXPECT_EQ(model->daysOfUse(), 2);
  EXPECT_FALSE(model->isFirstDay());
}

TEST(AppModelFigures, RollingIntervalsAreWholeCalendarDaysEndingAtTheNextMidnight) {
  AppModelKit kit;
  // Monday 31 March 2025, 10:00 in Berlin, the day after the clocks went forward.
  auto model = modelAt(kit, isoDate("2025-03-31T08:00:00Z"), "Europe/Berlin");
  model->start(false);
  // Seven calendar days that include the short Sunday last 167 hours, not 168. Counting back in
  // fixed days of 86,400 seconds would put the start an hour early, at 23:00 on Monday 24 March.
  EXPECT_EQ(model->rollingInterval(InsightsRange::week),
            DateInterval(isoDate("2025-03-24T23:00:00Z"), isoDate("2025-03-31T22:00:00Z")))
      << "Tuesday 25 March 00:00 CET to Tuesday 1 April 00:00 CEST";
  EXPECT_EQ(model->rollingInterval(InsightsRange::thirtyDays),
            DateInterval(isoDate("2025-03-01T23:00:00Z"), isoDate("2025-03-31T22:00:00Z")));
}

TEST(AppModelFigures, RollingInsightsKeepOnlyTheRangesDays) {
  AppModelKit kit;
  const Date now = kit.origin;  // Monday 08:59:30 UTC
  // The week runs from Tuesday 24 February to Monday 2 March, so the records ten days back, on 20
  // February, fall outside it but inside the thirty days.
  kit.store->append(breath(now - 3600));
  kit.store->append(breath(now - 3 * day));
  kit.store->append(breath(now - 2 * day, false));  // begun, not completed: no breathing day
  kit.store->append(breath(now - 10 * day));
  kit.store->append(ActivityEvent::stayedOff(domain::StayedOffSource::picker, now - 60));
  kit.store->append(ActivityEvent::stayedOff(domain::StayedOffSource::picker, now - 10 * day));
  auto model = kit.makeModel();
  model->start(false);

  struct Case {
    InsightsRange range;
    std::size_t days;
    std::int64_t breathingDays, stayedOff, minutesBreathed;
  };
  // In the week there are three breaths, which make 3 minutes, but the unfinished one adds no day,
  // leaving 2 breathing days. Thirty days take in the older breath and the older stay-off: 4
  // minutes, 3 days, 2 stays.
  for (const Case& c : {Case{InsightsRange::week, 7, 2, 1, 3}, Case{InsightsRange::thirtyDays, 30, 3, 2, 4}}) {
    SCOPED_TRACE(domain::rawValue(c.range));
    domain::InsightsSummary summary = model->rollingInsights(c.range);
    // Asserted rather than expected, because the lines after it read the first and last day and
    // need the list not to be empty.
    ASSERT_EQ(summary.days.size(), c.days);
    EXPECT_EQ(summary.days.front().date, model->rollingInterval(c.range).start());
    EXPECT_EQ(summary.days.back().date, isoDate("2026-03-02T00:00:00Z"));
    EXPECT_EQ(summary.totalDays, static_cast<std::int64_t>(c.days));
    EXPECT_EQ(summary.breathingDays, c.breathingDays);
    EXPECT_EQ(summary.stayedOff, c.stayedOff);
    EXPECT_EQ(summary.minutesBreathed, c.minutesBreathed);
  }
}

TEST(AppModelFigures, RelativePhrasesNameTheDayAgainstToday) {
  AppModelKit kit;  // Monday 2 March 2026, 08:59:30 UTC
  auto model = kit.makeModel();
  model->start(false);
  // The phrase depends on the distance in days from Monday: the same day gives only a time, the
  // next day gives "tomorrow", and Friday, four days ahead, is named by its weekday.
  EXPECT_EQ(model->relativePhrase(isoDate("2026-03-02T18:00:00Z")), "at 18:00");
  EXPECT_EQ(model->relativePhrase(isoDate("2026-03-03T09:00:00Z")), "tomorrow at 09:00");
  EXPECT_EQ(model->relativePhrase(isoDate("2026-03-06T09:00:00Z")), "on Friday at 09:00");
}

TEST(AppModelFigures, RunningSourcesAndWhenABlockStartsAgain) {
  AppModelKit kit;
  const Block b = morning();
  kit.store->save(b);
  const AppList list = listWith({"video.example"});
  kit.store->save(list);
  auto model = kit.makeModel();
  model->start(false);
  kit.exec.advance(60);  // 09:00:30: the Block runs
  // Started while the Block already runs, so two sources are active at once and the lookup has to
  // choose between them by the ids it is given.
  model->startFocus(domain::FocusSetup(domain::FocusSession::Duration::short_, {list.id}, domain::Mode::gentle, false,
                                       false));
  const UUID focusID = (*model->focus)->id;

  std::optional<domain::ActiveSource> blockSource = model->runningSource(b.id, std::nullopt);
  ASSERT_TRUE(blockSource.has_value());
  EXPECT_EQ(blockSource->blockID(), b.id);
  // With both ids given the Block wins, though the focus runs too. An id that matches nothing, or
  // no id at all, gives no source.
  EXPECT_EQ(model->runningSource(b.id, focusID)->blockID(), b.id) << "the Block is asked for first";
  std::optional<domain::ActiveSource> focusSource = model->runningSource(std::nullopt, focusID);
  ASSERT_TRUE(focusSource.has_value());
  EXPECT_EQ(focusSource->focusID(), focusID);
  EXPECT_FALSE(model->runningSource(UUID(), std::nullopt).has_value());
  EXPECT_FALSE(model->runningSource(std::nullopt, std::nullopt).has_value());

  // The Block's Monday run is already under way, so the next start is Friday's. A focus session
  // has no schedule to start it again and gets no phrase.
  EXPECT_EQ(model->nextStartPhrase(*blockSource), "on Friday at 09:00");
  EXPECT_EQ(model->nextStartPhrase(*focusSource), std::nullopt);
  domain::ActiveSource gone = *blockSource;
  gone.kind = domain::ActiveSource::Kind::block(UUID());
  EXPECT_EQ(model->nextStartPhrase(gone), std::nullopt) << "a Block that no longer exists";
}

TEST(AppModelFigures, ScreenTimeOfAnUnmeasuredDayIsNoneNotZero) {
  AppModelKit kit;
  const Date now = kit.origin;
  const Calendar utc = testsupport::zonedCalendar("UTC");
  const domain::AppID feed("org.example.Feed");
  domain::ScreenTime record;
  // An absent day means not measured, while a present but empty one means measured with zero
  // seconds. The record holds both kinds, and yesterday is the absent one.
  record.days[domain::LocalDay(now, utc)] = {{feed, 300}};
  record.days[domain::LocalDay(now - 2 * day, utc)] = {};  // measured, nothing in front
  record.days[domain::LocalDay(now - 3 * day, utc)] = {{feed, 600}};
  kit.store->set(StoredKey<domain::ScreenTime>::screenTime(), record);
  auto model = kit.makeModel();
  model->start(false);

  EXPECT_EQ(model->screenTimeOn(now), 300);
  EXPECT_EQ(model->screenTimeOn(now - day), std::nullopt);
  EXPECT_EQ(model->screenTimeOn(now - 2 * day), 0);
  EXPECT_EQ(model->screenTimeAppsToday(), (std::vector<domain::AppTime>{{feed, 300}}));
  // Today's 300 seconds stay out of the average. Of the seven days before it only two are present,
  // 0 and 600 seconds, and 600 / 2 = 300. Counting the five missing days as zero would give about
  // 86.
  EXPECT_EQ(model->screenTimeRecentAverage(), 300) << "the two measured days of the seven before today";
}

TEST(AppModelFigures, DroppingWhatIsAlreadyThereSucceedsAndSavesNothing) {
  AppModelKit kit;
  Block b = morning();
  const AppList held = listWith({});
  const AppList other = listWith({});
  b.listIDs = {held.id};
  kit.store->save(held);
  kit.store->save(other);
  kit.store->save(b);
  auto model = kit.makeModel();
  model->start(false);
  int changes = 0;
  // Connected after start, so only what the additions cause is counted. The connection is held in
  // a variable for the whole test, so the counter keeps listening.
  Connection watch = model->changed.connect([&] { ++changes; });

  EXPECT_TRUE(model->add(held.id, b.id).has_value());
  EXPECT_TRUE(model->add(UUID(), b.id).has_value()) << "no such list";
  EXPECT_TRUE(model->add(held.id, UUID()).has_value()) << "no such Block";
  // An app is recognised by its id alone. The differing name neither adds a second entry nor
  // renames the one already there, which the comparisons with the original list confirm.
  const domain::AppRef feed{domain::AppID("org.example.Feed"), "Another name"};
  EXPECT_TRUE(model->add(feed, held.id).has_value());
  EXPECT_TRUE(model->add(feed, UUID()).has_value());
  EXPECT_EQ(model->block(b.id)->listIDs, std::vector<UUID>{held.id});
  EXPECT_EQ(model->list(held.id), held);
  EXPECT_EQ(storedList(kit, held.id), held);
  EXPECT_EQ(changes, 0) << "no save, no pass";

  // The counterpart to the calls that changed nothing: a list the Block doesn't have yet is
  // appended after those it has, and both the model and the store take it.
  ASSERT_TRUE(model->add(other.id, b.id).has_value());
  EXPECT_EQ(model->block(b.id)->listIDs, (std::vector<UUID>{held.id, other.id}));
  const domain::AppRef chat{domain::AppID("org.example.Chat"), "Chat"};
  ASSERT_TRUE(model->add(chat, held.id).has_value());
  EXPECT_TRUE(model->list(held.id)->contains(chat.id));
  EXPECT_TRUE(storedList(kit, held.id)->contains(chat.id));
  for (const Block& stored : kit.store->loadBlocks()) EXPECT_EQ(stored.listIDs.size(), 2u);
}

TEST(AppModelFigures, AddedWebsitesAreCleanedDomainsAndAFullListRefuses) {
  std::vector<std::string> forty;
  // Forty websites are exactly as many as a list may hold, so the next new one would be the
  // forty-first, the number the refusal carries.
  for (int i = 0; i < 40; ++i) forty.push_back("site" + std::to_string(i) + ".example");
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::string typed;
    bool refused;
    std::vector<std::string> after;
  };
  // The order of the checks shows in the rows: the text is cleaned first, then looked up, and only
  // then is the limit applied. Site3.example becomes site3.example, is found, and succeeds even in
  // a full list. Text that yields no domain also succeeds and changes nothing.
  const Case cases[] = {
      {"trimmed and lower-cased", {"a.example"}, " Example.COM ", false, {"a.example", "example.com"}},
      {"an address", {}, "https://www.X.com/path?q=1", false, {"x.com"}},
      {"not a domain", {"a.example"}, "not a domain", false, {"a.example"}},
      {"already there once cleaned", {"example.com"}, "EXAMPLE.com.", false, {"example.com"}},
      {"a full list already holding it", forty, "Site3.example", false, forty},
      {"a full list", forty, "new.example", true, forty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppModelKit kit;
    const AppList list = listWith(c.before);
    kit.store->save(list);
    auto model = kit.makeModel();
    model->start(false);

    EditResult result = model->add(c.typed, list.id);
    if (c.refused) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), EditRefusal::problems({domain::BlockProblem::tooManyWebsites(41)}));
    } else {
      EXPECT_TRUE(result.has_value());
    }
    EXPECT_EQ(model->list(list.id)->websites, c.after);
    EXPECT_EQ(storedList(kit, list.id)->websites, c.after);
  }
}

TEST(AppModelFigures, RetryingBlockingRestartsTheServiceThenPasses) {
  AppModelKit kit;
  auto model = kit.makeModel();
  model->start(false);
  kit.blocking->calls.clear();
  // Moving only the clock leaves the model's own moment 30 seconds behind. It can equal the kit's
  // time again only if the retry itself runs a pass.
  kit.clocks->advance(30);

  model->retryBlocking();
  EXPECT_EQ(kit.blocking->calls, (std::vector<std::string>{"stop", "start", "recheckHealth"}));
  EXPECT_EQ(model->now->wall, kit.wall()) << "a pass ran";
}

TEST(AppModelFigures, TurningTheLoginItemBackOnOpensTheSettingsUnlessEnabled) {
  using Call = FakeSystemSetup::Call;
  struct Case {
    blocking::LoginItemState answer;
    bool seeded;
    std::vector<Call> calls;
    int rechecks;
  };
  // Any answer but enabled leaves something for the user to do, so the settings pane opens after
  // the attempt, and the health is re-checked either way. In a seeded environment the system isn't
  // touched at all, not even for a re-check.
  const Case cases[] = {
      {blocking::LoginItemState::enabled, false, {Call::loginItem(true)}, 1},
      {blocking::LoginItemState::requiresApproval, false, {Call::loginItem(true), Call::open(SystemSettingsPane::loginItems)}, 1},
      {blocking::LoginItemState::notRegistered, false, {Call::loginItem(true), Call::open(SystemSettingsPane::loginItems)}, 1},
      {blocking::LoginItemState::notRegistered, true, {}, 0},
  };
  for (const Case& c : cases) {
    AppModelKit kit;
    kit.setup->loginItemAnswer = c.answer;
    AppEnvironment env = kit.environment();
    env.isSeeded = c.seeded;
    AppModel model(env, kit.exec);
    model.start(false);
    // Starting the model may already have called both fakes, so their records are emptied to leave
    // only what the one call below does.
    kit.setup->calls.clear();
    kit.blocking->calls.clear();

    model.turnLoginItemBackOn();
    EXPECT_EQ(kit.setup->calls, c.calls);
    EXPECT_EQ(kit.blocking->count("recheckHealth"), c.rechecks);
  }
}

TEST(AppModelFigures, PermissionsAreForwardedAndTheHealthRecheckedWhenItMayHaveChanged) {
  AppModelKit kit;
  auto model = kit.makeModel();
  blocking::BlockingHealth health = kit.blocking->health();
  // Set before start so that the model begins with a health that says trusted. The checks that
  // follow depend on whether the system's answer agrees with it.
  health.accessibility = true;
  kit.blocking->setHealth(health);
  model->start(false);
  kit.blocking->calls.clear();

  EXPECT_TRUE(model->isAccessibilityTrusted());
  EXPECT_TRUE(model->checkAccessibility());
  EXPECT_EQ(kit.blocking->count("recheckHealth"), 0) << "the health already says trusted";
  // Now the system says no while the health still says yes. This disagreement is what triggers the
  // re-check; when the two agreed, none was made.
  kit.setup->setAccessibilityTrusted(false);
  EXPECT_FALSE(model->checkAccessibility());
  EXPECT_EQ(kit.blocking->count("recheckHealth"), 1);

  model->askForAccessibility();
  EXPECT_EQ(kit.setup->calls.back(), FakeSystemSetup::Call::promptAccessibility());

  const blocking::KnownBrowser browser = *blocking::KnownBrowser::named("com.google.Chrome");
  kit.setup->automationAnswers[browser.bundleID] = BrowserCoverage::State::denied;
  std::vector<BrowserCoverage::State> answers;
  // The count is tested inside the callback because the order matters: the second re-check must be
  // done by the time the caller hears the answer. A denied answer is passed on like any other, and
  // exactly once.
  model->allow(browser, [&](BrowserCoverage::State state) {
    answers.push_back(state);
    EXPECT_EQ(kit.blocking->count("recheckHealth"), 2) << "re-checked before answering";
  });
  EXPECT_EQ(answers, std::vector<BrowserCoverage::State>{BrowserCoverage::State::denied});
  EXPECT_EQ(kit.setup->calls.back(), FakeSystemSetup::Call::requestAutomation(browser.bundleID));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
