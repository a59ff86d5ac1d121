/*
 * Checks the pretend environments that AppEnvironment::seeded builds from a named Seed and a
 * moment. The stored lists, blocks, events, settings and screen time are dated back from that
 * moment; the tests read them through env.store and cast the services to their fakes to inspect
 * them. Expected dates are therefore mostly offsets from defaultMoment, and days are judged by the
 * environment's calendar, which is two hours ahead of UTC in October. Identifiers are new in each
 * build, so objects are matched by id only within one environment.
 */
#include <VossaAppCore/SeededEnvironment.h>

#include <VossaAppCore/FakeNotifier.h>
#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaAppCore/MacSettings.h>
#include <VossaAppCore/SeedBuilder.h>
#include <VossaAppCore/SilentBreathingFactory.h>

#include <DomainModel/BlockTemplate.h>
#include <DomainModel/LocalDay.h>
#include <DomainModel/Websites.h>
#include <DomainModel/Weekday.h>
#include <VossaBlocking/FakeBlockingService.h>
#include <VossaCopy/Copy.h>
#include <VossaData/StoreCoding.h>
#include <VossaData/StoredKey.h>

#include <support/Calendars.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using namespace domain;
using blocking::BrowserCoverage;
using blocking::FakeBlockingService;
using blocking::LoginItemState;
using testsupport::isoDate;

// 10:48 on the seed calendar's clock, which is two hours ahead of UTC on this day.
const Date defaultMoment = isoDate("2026-10-12T08:48:00Z");

// No screens, so a seeded environment reads no installed screen list.
SeededPorts noScreens() { return SeededPorts{nullptr, nullptr, std::make_shared<platform::FakeScreens>()}; }

AppEnvironment seeded(Seed seed, std::optional<Date> now = std::nullopt) {
  return AppEnvironment::seeded(seed, now, 1.0, noScreens());
}

// ADD_FAILURE records the failure and goes on, since the fatal assertions can't be used in a
// function that returns a value. The result is null in that case.
std::shared_ptr<FakeBlockingService> pretendBlocking(const AppEnvironment& env) {
  auto service = std::dynamic_pointer_cast<FakeBlockingService>(env.blocking);
  if (!service) ADD_FAILURE() << "not the pretend blocking service";
  return service;
}

std::vector<std::string> names(const std::vector<Block>& blocks) {
  std::vector<std::string> out;
  for (const auto& b : blocks) out.push_back(b.name);
  return out;
}

// The store keeps lists by creation date, and the seeded lists share one: this puts them back in
// the order the seed makes them (the ready-made lists in catalogue order, then the others).
std::vector<AppList> listsInSeedOrder(data::VossaStore& store) {
  // Lists without a ready-made kind rank 5. Inbox lands at index 5 only while the ready-made
  // values stay below that; a ready-made list valued 5 or more would tie with it or sort after it.
  std::vector<AppList> lists = store.loadLists();
  auto rank = [](const AppList& list) { return list.readyMade ? static_cast<int>(*list.readyMade) : 5; };
  // Stable, so lists of equal rank keep the order the store gave them.
  std::stable_sort(lists.begin(), lists.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
  return lists;
}

// Today's events of the log, at the seed's moment and calendar.
std::vector<ActivityEvent> eventsOn(Date day, const AppEnvironment& env) {
  // The events keep the log's order, which lets a caller pair a breath with the reach before it.
  std::vector<ActivityEvent> out;
  for (const auto& event : env.store->events(Date::distantPast()))
    if (env.calendar().isDate(event.date(), day)) out.push_back(event);
  return out;
}

TEST(Seed, NamesAreExactAndListedInOrder) {
  EXPECT_EQ(seedNamed("running"), Seed::running);
  EXPECT_EQ(seedNamed("ultraHard"), Seed::ultraHard);
  // Wrong case, a leading space and other words all count as unknown; nothing falls back to a
  // default seed.
  for (const char* unknown : {"Running", "", " running", "ultrahard", "default"})
    EXPECT_EQ(seedNamed(unknown), std::nullopt) << '"' << unknown << '"';

  std::vector<std::string_view> listed;
  for (Seed seed : Seeds::allCases) listed.push_back(rawValue(seed));
  EXPECT_EQ(listed, (std::vector<std::string_view>{"fresh", "running", "firm", "ultraHard", "focus", "unlock", "next",
                                                   "empty", "firstDay", "noAccess", "browserFix", "uncovered",
                                                   "loginRemoved", "error"}));
}

TEST(Seed, LocaleFollowsTheInterfaceLanguage) {
  // es-419 goes to es_MX and not to the locale of plain es; fr and no language at all both end at
  // en_GB.
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases{
      {"es", "es_ES"}, {"es-419", "es_MX"}, {"de", "de_DE"}, {"ja", "ja_JP"},
      {"en", "en_GB"}, {"fr", "en_GB"},     {std::nullopt, "en_GB"}};
  for (const auto& [language, locale] : cases)
    EXPECT_EQ(seedLocale(language).identifier(), locale) << language.value_or("none");
  // Compared through the current interface language, so the test holds whatever language the
  // machine runs in.
  EXPECT_EQ(Seeds::locale().identifier(), seedLocale(copy::Copy::language()).identifier());
}

TEST(Seed, TheDefaultMomentIsMondayMorningInMadrid) {
  const Calendar calendar = Seeds::calendar();
  EXPECT_EQ(calendar.timeZone().identifier(), "Europe/Madrid");
  EXPECT_EQ(Seeds::defaultNow(calendar), defaultMoment);
  EXPECT_EQ(Weekdays::of(defaultMoment, calendar), Weekday::monday);
  // The default is a wall-clock time, 10:48 in whatever calendar is passed: in UTC that is 10:48Z,
  // two hours after the Madrid moment.
  EXPECT_EQ(Seeds::defaultNow(testsupport::zonedCalendar("UTC")), isoDate("2026-10-12T10:48:00Z"));
}

TEST(Seed, SeededBypassIsAnUnreleasedUltraHardRunThatStoppedWriting) {
  const Date d = isoDate("2026-10-12T08:48:00Z");
  shared::KeepAliveState expected;
  expected.pid = 1;
  expected.appPath = "/Applications/Vossa.app";
  expected.clean = false;
  // Half an hour before d, while the last write below is a full hour before it: writing stopped at
  // 07:48Z, with the commitment running until 08:18Z.
  expected.commitmentUntil = d - 1800.0;
  expected.ultraHard = true;
  expected.appReleased = false;
  expected.bypassNoted = false;
  expected.updatedAt = d - 3600.0;
  const shared::KeepAliveState state = seededBypass(d);
  EXPECT_EQ(state, expected);
  // Field equality alone wouldn't show that the rule reads this state as a bypass when no agent
  // relaunched the app.
  EXPECT_TRUE(state.wasBypassed(/*relaunchedByAgent=*/false, d));
}

// What differs from seed to seed where the checks are alike.
struct SeedRow {
  Seed seed;
  std::size_t lists;
  std::vector<std::string> blocks;
  // Whether the log holds any event at all; firstDay has a Block but no events.
  bool hasEvents;
  bool accessibility;
  // Expected state of the second browser in the health list; Firefox is the same for every seed
  // and has no column.
  BrowserCoverage::State chrome;
  LoginItemState loginItem;
  bool keepAlive;
  std::optional<std::string> failure;
  NotificationPermission permission;
};

TEST(SeededEnvironment, EachSeedTellsItsStory) {
  using State = BrowserCoverage::State;
  const std::vector<std::string> three{"Deep Work", "Wind Down", "Weekend Off"};
  const auto allowed = NotificationPermission::allowed;
  const auto enabled = LoginItemState::enabled;
  const std::vector<SeedRow> rows{
      {Seed::fresh, 0, {}, false, false, State::needsPermission, LoginItemState::notRegistered, false, std::nullopt,
       NotificationPermission::notAsked},
      {Seed::running, 6, three, true, true, State::covered, enabled, true, std::nullopt, allowed},
      {Seed::firm, 6, three, true, true, State::covered, enabled, true, std::nullopt, allowed},
      {Seed::ultraHard, 6, three, true, true, State::covered, enabled, true, std::nullopt, allowed},
      {Seed::focus, 6, three, true, true, State::covered, enabled, true, std::nullopt, allowed},
      {Seed::unlock, 6, three, true, true, State::covered, enabled, true, std::nullopt, allowed},
      {Seed::next, 6, three, true, true, State::covered, enabled, true, std::nullopt, allowed},
      {Seed::empty, 6, {}, true, true, State::covered, enabled, true, std::nullopt, allowed},
      {Seed::firstDay, 6, {"Deep Work"}, false, true, State::covered, enabled, true, std::nullopt, allowed},
      {Seed::noAccess, 6, three, true, false, State::covered, enabled, true, std::nullopt, allowed},
      {Seed::browserFix, 6, three, true, true, State::denied, enabled, true, std::nullopt, allowed},
      {Seed::uncovered, 6, three, true, true, State::covered, enabled, true, std::nullopt, allowed},
      {Seed::loginRemoved, 6, three, true, true, State::covered, LoginItemState::notRegistered, true, std::nullopt,
       allowed},
      {Seed::error, 6, three, true, true, State::covered, enabled, true, "The window list couldn't be read.", allowed},
  };
  // Adding a seed without a row has to fail here, since the loop walks the rows and would pass
  // over it.
  ASSERT_EQ(rows.size(), Seeds::allCases.size());
  for (const SeedRow& row : rows) {
    SCOPED_TRACE(std::string(rawValue(row.seed)));
    AppEnvironment env = seeded(row.seed);

    EXPECT_TRUE(env.isSeeded);
    EXPECT_EQ(env.sampler, nullptr);
    // The clock runs on from the seed moment, so now can only be held to a range, not to one
    // value.
    EXPECT_GE(env.clocks->now(), defaultMoment);
    EXPECT_LT(env.clocks->now(), defaultMoment + 3600) << "the clock starts at the default moment";
    EXPECT_EQ(env.store->loadLists().size(), row.lists);
    EXPECT_EQ(names(env.store->loadBlocks()), row.blocks);
    EXPECT_EQ(!env.store->events(Date::distantPast()).empty(), row.hasEvents);
    // Everything but a fresh install has screen time and settings stored, so their presence
    // follows from the seed and needs no column.
    EXPECT_EQ(env.store->value(data::StoredKey<ScreenTime>::screenTime()).has_value(), row.seed != Seed::fresh);
    EXPECT_EQ(env.store->value(MacSettings::key()).has_value(), row.seed != Seed::fresh);

    auto blocking = pretendBlocking(env);
    ASSERT_NE(blocking, nullptr);
    const auto& health = blocking->health();
    EXPECT_EQ(health.accessibility, row.accessibility);
    // Fatal, because the entries are then read by position: 1 is Chrome and 3 is Firefox.
    ASSERT_EQ(health.browsers.size(), 4u);
    EXPECT_EQ(health.browsers[1].browser.bundleID, "com.google.Chrome");
    EXPECT_EQ(health.browsers[1].state, row.chrome);
    EXPECT_EQ(health.browsers[3].browser.bundleID, "org.mozilla.firefox");
    EXPECT_EQ(health.browsers[3].state, BrowserCoverage::State::notCoveredYet);
    EXPECT_EQ(health.loginItem, row.loginItem);
    EXPECT_EQ(health.keepAliveRegistered, row.keepAlive);
    EXPECT_EQ(health.failure, row.failure);

    auto setup = std::dynamic_pointer_cast<FakeSystemSetup>(env.setup);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->isAccessibilityTrusted(), row.accessibility);
    // The setup refers to its service without owning it; both sides have to point at the same
    // object, not at two alike.
    EXPECT_EQ(setup->blocking.lock(), blocking);
    // Separate from the login item: in loginRemoved that one is gone while the keep-alive agent is
    // still enabled.
    EXPECT_EQ(setup->keepAliveAgentState(), row.keepAlive ? LoginItemState::enabled : LoginItemState::notRegistered);

    auto notifier = std::dynamic_pointer_cast<FakeNotifier>(env.notifier);
    ASSERT_NE(notifier, nullptr);
    EXPECT_EQ(notifier->granted, row.permission);
    EXPECT_TRUE(notifier->sent().empty());
    auto widgets = std::dynamic_pointer_cast<FakeWidgetPublisher>(env.widgets);
    ASSERT_NE(widgets, nullptr);
    EXPECT_TRUE(widgets->published.empty());
  }
}

TEST(SeededEnvironment, FreshIsAnEmptyInstall) {
  AppEnvironment env = seeded(Seed::fresh);
  auto store = env.store;
  EXPECT_TRUE(store->loadBlocks().empty());
  EXPECT_TRUE(store->loadLists().empty());
  EXPECT_TRUE(store->events(Date::distantPast()).empty());
  EXPECT_EQ(store->value(data::StoredKey<Date>("firstUse")), std::nullopt);

  std::vector<std::pair<std::string, BrowserCoverage::State>> browsers;
  for (const auto& coverage : pretendBlocking(env)->health().browsers)
    browsers.emplace_back(coverage.browser.name, coverage.state);
  using State = BrowserCoverage::State;
  // Order matters: the table test above reads Chrome and Firefox by their places in this list.
  EXPECT_EQ(browsers, (std::vector<std::pair<std::string, State>>{{"Safari", State::needsPermission},
                                                                   {"Chrome", State::needsPermission},
                                                                   {"Brave", State::needsPermission},
                                                                   {"Firefox", State::notCoveredYet}}));
}

TEST(SeededEnvironment, RunningHasSixListsThreeBlocksAndAWeekOfActivity) {
  AppEnvironment env = seeded(Seed::running);
  const Date now = defaultMoment;

  std::vector<std::string> madeNames;
  // Asks the builder directly, before the store has put the lists in its own order.
  for (const auto& list : SeedBuilder{Seed::running, now, env.calendar()}.lists()) madeNames.push_back(list.name);
  EXPECT_EQ(madeNames, (std::vector<std::string>{"Social", "Chat", "Video", "News", "Games", "Inbox"}));

  const auto lists = listsInSeedOrder(*env.store);
  ASSERT_EQ(lists.size(), 6u);
  const std::vector<ReadyMadeListID> readyMade{ReadyMadeListID::social, ReadyMadeListID::chat, ReadyMadeListID::video,
                                               ReadyMadeListID::news, ReadyMadeListID::games};
  for (std::size_t i = 0; i < readyMade.size(); ++i) EXPECT_EQ(lists[i].readyMade, readyMade[i]) << i;
  EXPECT_EQ(lists[0].name, copy::Copy::ReadyMade::social());
  const AppList& inbox = lists[5];
  EXPECT_EQ(inbox.name, "Inbox");
  EXPECT_FALSE(inbox.isReadyMade());
  EXPECT_EQ(inbox.look, (Look{IdentityColor::periwinkle, IdentitySymbol::mail}));
  ASSERT_EQ(inbox.apps().size(), 1u);
  EXPECT_EQ(inbox.apps()[0].id, AppID("com.apple.mail"));
  ASSERT_EQ(inbox.websites.size(), 1u);
  EXPECT_TRUE(Websites::isValidDomain(inbox.websites[0])) << inbox.websites[0];
  for (const auto& list : lists) EXPECT_EQ(list.createdAt, now - 14 * 86400.0) << list.name;

  const auto blocks = env.store->loadBlocks();
  ASSERT_EQ(blocks.size(), 3u);
  const Block& deepWork = blocks[0];
  EXPECT_EQ(deepWork.mode, Mode::gentle);
  EXPECT_FALSE(deepWork.ultraHard);
  EXPECT_EQ(deepWork.schedule, schedule(BlockTemplate::deepWork));
  EXPECT_EQ(deepWork.listIDs, (std::vector<UUID>{lists[0].id, lists[1].id}));
  EXPECT_EQ(deepWork.createdAt, now - 14 * 86400.0);
  for (const Block* firm : {&blocks[1], &blocks[2]}) {
    EXPECT_EQ(firm->mode, Mode::firm) << firm->name;
    EXPECT_FALSE(firm->ultraHard);
  }
  EXPECT_EQ(blocks[1].listIDs, (std::vector<UUID>{lists[0].id, lists[2].id}));
  // Blocks are created a minute apart, so unlike the lists no two of them share a date.
  EXPECT_EQ(blocks[1].createdAt, deepWork.createdAt + 60);
  EXPECT_EQ(blocks[2].listIDs, (std::vector<UUID>{lists[4].id}));
  EXPECT_EQ(blocks[2].createdAt, deepWork.createdAt + 120);

  EXPECT_EQ(env.store->events(Date::distantPast()).size(), 73u);
  std::vector<Date> reaches;
  int breaths = 0, staysOff = 0;
  double breathed = 0;
  // Three reaches, 40 minutes apart from 09:00 local time, in the pattern of the Thursday checked
  // below. The breaths last 60, 180 and 60 seconds, 300 in all; each reach brings a check-in stay
  // and the second one a picker stay too, which makes 4.
  for (const auto& event : eventsOn(now, env)) {
    if (auto reach = event.as<ActivityEvent::ReachedFor>()) reaches.push_back(reach->at);
    if (auto breath = event.as<ActivityEvent::Breath>()) {
      ++breaths;
      breathed += breath->record.secondsBreathed;
    }
    if (event.as<ActivityEvent::StayedOff>()) ++staysOff;
  }
  EXPECT_EQ(reaches, (std::vector<Date>{isoDate("2026-10-12T07:00:00Z"), isoDate("2026-10-12T07:40:00Z"),
                                        isoDate("2026-10-12T08:20:00Z")}));
  EXPECT_EQ(breaths, 3);
  EXPECT_EQ(breathed, 300);
  EXPECT_EQ(staysOff, 4);

  EXPECT_EQ(env.store->value(data::StoredKey<Date>("firstUse")), now - 14 * 86400.0);
  auto settings = env.store->value(MacSettings::key());
  ASSERT_TRUE(settings);
  // The seed changes nothing but the first-run flag of a default record.
  MacSettings expected;
  expected.firstRunCompleted = true;
  EXPECT_EQ(*settings, expected);
}

TEST(SeededEnvironment, AReachRotatesAppsLengthsMoodsAndStays) {
  // Four days back (Thursday 8 October) has five reaches.
  AppEnvironment env = seeded(Seed::running);
  const auto day = eventsOn(isoDate("2026-10-08T10:00:00Z"), env);
  // Five reaches, five breaths and six stays: a check-in for each reach and one picker stay.
  ASSERT_EQ(day.size(), 16u);

  struct Reach {
    std::string app;
    double seconds;
    std::optional<Mood> mood;
    bool operator==(const Reach&) const = default;
  };
  std::vector<Reach> reaches;
  std::vector<std::pair<TimeInterval, StayedOffSource>> stays;  // seconds after the day's 09:00
  const Date nine = isoDate("2026-10-08T07:00:00Z");
  std::optional<Date> lastReach;
  for (const auto& event : day) {
    if (auto reach = event.as<ActivityEvent::ReachedFor>()) {
      const auto* app = std::get_if<UnlockTarget::App>(&reach->target->value());
      ASSERT_NE(app, nullptr);
      reaches.push_back({app->app.key(), 0, std::nullopt});
      lastReach = reach->at;
    } else if (auto breath = event.as<ActivityEvent::Breath>()) {
      // A breath has to follow a reach; this also makes reaches.back() valid below.
      ASSERT_TRUE(lastReach);
      EXPECT_EQ(breath->record.startedAt, *lastReach + 5);
      EXPECT_EQ(breath->record.entry, BreathEntry::pause);
      EXPECT_TRUE(breath->record.completed);
      EXPECT_EQ(breath->record.session.style, BreathStyle::calm);
      // Seconds derive from the session length in minutes, so lengths of 1 and 3 give the 60 and
      // 180 expected below.
      EXPECT_EQ(breath->record.secondsBreathed, minutes(breath->record.session.length) * 60.0);
      reaches.back().seconds = breath->record.secondsBreathed;
      reaches.back().mood = breath->record.mood;
    } else if (auto stay = event.as<ActivityEvent::StayedOff>()) {
      stays.emplace_back(stay->at - nine, stay->source);
    }
  }
  // Keys are in lower case, whereas the sample window's bundle identifier is written
  // com.hnc.Discord.
  const std::string slack = "com.tinyspeck.slackmacgap", discord = "com.hnc.discord", whatsApp = "net.whatsapp.whatsapp";
  EXPECT_EQ(reaches, (std::vector<Reach>{{slack, 60, Mood::calmer},
                                         {discord, 180, Mood::same},
                                         {whatsApp, 60, std::nullopt},
                                         {slack, 180, Mood::calmer},
                                         {discord, 60, Mood::same}}));
  using enum StayedOffSource;
  // Reaches lie 2400 seconds apart, and each has its check-in 200 seconds later. The picker stay
  // comes 1200 seconds after the second reach, so at 2400 + 1200 = 3600, before the third reach at
  // 4800.
  EXPECT_EQ(stays, (std::vector<std::pair<TimeInterval, StayedOffSource>>{
                       {200, checkIn}, {2400 + 200, checkIn}, {2400 + 1200, picker}, {4800 + 200, checkIn},
                       {7200 + 200, checkIn}, {9600 + 200, checkIn}}));
}

TEST(SeededEnvironment, ActivityNeverLiesAfterTheMoment) {
  // 09:41 in Madrid: the second reach has happened, its check-in and its picker stay have not.
  const Date moment = isoDate("2026-10-12T07:41:00Z");
  AppEnvironment env = seeded(Seed::running, moment);
  for (const auto& event : env.store->events(Date::distantPast())) EXPECT_LE(event.date(), moment);
  // By 09:41 the reach of 09:00 has its breath and its stay at 09:03:20, which is three events;
  // the reach of 09:40 adds itself and a breath, while its check-in would fall at 09:43:20.
  EXPECT_EQ(eventsOn(moment, env).size(), 5u) << "one whole reach, then a reach and its breath";
}

// For 216 minutes the shares are 86.4, 54, 32.4 and 21.6, cut to 86, 54, 32 and 21; that adds up
// to 193 and leaves 23 for the last app.
TEST(SeededEnvironment, ScreenTimeFollowsTheDailyRule) {
  AppEnvironment env = seeded(Seed::running);
  auto record = env.store->value(data::StoredKey<ScreenTime>::screenTime());
  ASSERT_TRUE(record);
  const Calendar calendar = env.calendar();
  // Seconds are turned into minutes per app key; a map makes the comparison independent of the
  // order of apps in the record.
  auto minutesOn = [&](const char* isoDay) {
    std::map<std::string, double> out;
    for (const auto& app : record->apps(LocalDay(isoDate(isoDay), calendar))) out[app.app.key()] = app.seconds / 60;
    return out;
  };
  // Two days back: 216 minutes, split 40/25/15/10 % rounded down, the rest to Messages.
  EXPECT_EQ(minutesOn("2026-10-10T10:00:00Z"),
            (std::map<std::string, double>{{"com.apple.safari", 86},
                                           {"com.tinyspeck.slackmacgap", 54},
                                           {"com.apple.mail", 32},
                                           {"com.apple.notes", 21},
                                           {"com.apple.mobilesms", 23}}));
  // The oldest day checked that has data; one day further back is already unmeasured, and
  // yesterday is left as a gap.
  EXPECT_EQ(record->total(isoDate("2026-09-29T10:00:00Z"), calendar), 192 * 60.0) << "thirteen days back";
  EXPECT_EQ(record->total(isoDate("2026-10-04T10:00:00Z"), calendar), 186 * 60.0) << "eight days back";
  EXPECT_FALSE(record->isMeasured(LocalDay(isoDate("2026-10-11T10:00:00Z"), calendar))) << "yesterday";
  EXPECT_FALSE(record->isMeasured(LocalDay(isoDate("2026-09-28T10:00:00Z"), calendar))) << "fourteen days back";
  EXPECT_EQ(minutesOn("2026-10-12T08:00:00Z"),
            (std::map<std::string, double>{{"com.apple.safari", 58},
                                           {"com.tinyspeck.slackmacgap", 31},
                                           {"com.apple.mail", 22},
                                           {"com.apple.notes", 14},
                                           {"com.apple.mobilesms", 9}}));
  EXPECT_FALSE(record->isRunning);
  EXPECT_EQ(record->cursor, defaultMoment - 180) << "today's run ends three minutes before the moment";

  auto uncovered = seeded(Seed::uncovered).store->value(data::StoredKey<ScreenTime>::screenTime());
  ASSERT_TRUE(uncovered);
  // 134 is the sum of today's 58, 31, 22, 14 and 9 minutes above; this seed adds 12 more.
  EXPECT_EQ(uncovered->total(defaultMoment, calendar), (134 + 12) * 60.0);
}

TEST(SeededEnvironment, FirstDayAndEmptyTellTheirOwnStories) {
  AppEnvironment firstDay = seeded(Seed::firstDay);
  EXPECT_TRUE(firstDay.store->events(Date::distantPast()).empty());
  EXPECT_EQ(firstDay.store->value(data::StoredKey<Date>("firstUse")), defaultMoment - 3600);
  auto record = firstDay.store->value(data::StoredKey<ScreenTime>::screenTime());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->days.size(), 1u);
  // 58 minutes, which fits into the single hour since first use.
  EXPECT_EQ(record->total(defaultMoment, firstDay.calendar()), (31 + 18 + 9) * 60.0);

  AppEnvironment empty = seeded(Seed::empty);
  EXPECT_TRUE(empty.store->loadBlocks().empty());
  // As many events as the running seed has: empty takes away the Blocks, not the history.
  EXPECT_EQ(empty.store->events(Date::distantPast()).size(), 73u);
}

TEST(SeededEnvironment, StrictnessUnlockFocusAndScheduleSeeds) {
  EXPECT_EQ(seeded(Seed::firm).store->loadBlocks()[0].mode, Mode::firm);
  // Ultra hard is a flag on top of firm mode, not a mode of its own, so both are checked.
  const Block ultra = seeded(Seed::ultraHard).store->loadBlocks()[0];
  EXPECT_EQ(ultra.mode, Mode::firm);
  EXPECT_TRUE(ultra.ultraHard);
  // At the seed moment, Monday 10:48, this weekday range is still more than three hours away.
  EXPECT_EQ(seeded(Seed::next).store->loadBlocks()[0].schedule,
            Schedule::range(Weekdays::weekdays(), TimeOfDay(14, 0), TimeOfDay(17, 0)));

  // Kept in a variable because the grant is compared with a Block by id, and a second build would
  // have new ids.
  AppEnvironment unlock = seeded(Seed::unlock);
  auto grants = unlock.store->value(data::StoredKey<std::vector<UnlockGrant>>::unlockGrants());
  ASSERT_TRUE(grants);
  ASSERT_EQ(grants->size(), 1u);
  const UnlockGrant& grant = grants->front();
  EXPECT_EQ(grant.target, UnlockTarget::app(AppID("com.tinyspeck.slackmacgap")));
  EXPECT_EQ(grant.blockID, unlock.store->loadBlocks()[0].id);
  EXPECT_EQ(grant.focusID, std::nullopt);
  EXPECT_EQ(grant.start, defaultMoment - 78);
  EXPECT_EQ(grant.window, UnlockWindow::ten);
  EXPECT_EQ(unlock.store->value(data::StoredKey<UnlockWindow>::lastUnlockWindow()), UnlockWindow::ten);
  // The running seed is the counter-check: it stores no grant, so the one above comes from the
  // unlock seed.
  EXPECT_FALSE(seeded(Seed::running).store->value(data::StoredKey<std::vector<UnlockGrant>>::unlockGrants()));

  AppEnvironment focus = seeded(Seed::focus);
  auto session = focus.store->value(data::StoredKey<FocusSession>::focus());
  ASSERT_TRUE(session);
  const auto lists = listsInSeedOrder(*focus.store);
  EXPECT_EQ(session->duration, FocusSession::Duration::medium);
  EXPECT_EQ(session->mode, Mode::firm);
  EXPECT_FALSE(session->ultraHard);
  EXPECT_EQ(session->listIDs, (std::vector<UUID>{lists[0].id, lists[1].id}));
  // Twelve minutes before the moment, and the session still counts as active at it.
  EXPECT_EQ(session->startedAt, defaultMoment - 720);
  EXPECT_TRUE(session->isActive(defaultMoment));
  EXPECT_FALSE(seeded(Seed::running).store->value(data::StoredKey<FocusSession>::focus()));
}

// The store's contents as JSON, every identifier replaced by its order of first appearance, so two
// builds compare equal when they differ only in identifiers (references between them included).
std::string withoutIdentifiers(data::VossaStore& store) {
  std::string text;
  auto add = [&](const auto& value) { text += data::StoreCoding::encoder.encode(value).value() + "\n"; };
  // Lists go first and in seed order: identifiers are numbered by appearance, so a varying order
  // of lists would change the numbers that follow.
  add(listsInSeedOrder(store));
  add(store.loadBlocks());
  add(store.events(Date::distantPast()));
  add(store.value(MacSettings::key()));
  add(store.value(data::StoredKey<Date>("firstUse")));
  add(store.value(data::StoredKey<ScreenTime>::screenTime()));
  add(store.value(data::StoredKey<std::vector<UnlockGrant>>::unlockGrants()));
  add(store.value(data::StoredKey<FocusSession>::focus()));
  // Identifiers are written as 36 characters: upper-case hex digits with dashes at 8, 13, 18, 23.
  auto isIdentifierAt = [&](std::size_t at) {
    // Too little text is left for an identifier; without this the loop would read past the end.
    if (at + 36 > text.size()) return false;
    for (std::size_t i = 0; i < 36; ++i) {
      const char c = text[at + i];
      const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
      // Dash places need a dash and the others an upper-case hex digit, so an identifier with
      // lower-case letters would pass through unreplaced.
      if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
  };
  std::map<std::string, int> seen;
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    if (isIdentifierAt(at)) {
      // emplace leaves a known identifier's number alone and gives a new one the count so far. A
      // list id first seen as id0 is id0 again where a Block refers to it, so a wrong reference
      // still shows as a difference.
      auto [entry, added] = seen.emplace(text.substr(at, 36), static_cast<int>(seen.size()));
      out += "id" + std::to_string(entry->second);
      at += 36;
    } else {
      out += text[at++];
    }
  }
  return out;
}

TEST(SeededEnvironment, TheSameSeedTwiceGivesTheSameDataApartFromIdentifiers) {
  // All four seeds have lists, which the [0] below needs; unlock and focus add records that refer
  // to a Block or to lists by id.
  for (Seed seed : {Seed::running, Seed::unlock, Seed::focus, Seed::firstDay}) {
    SCOPED_TRACE(std::string(rawValue(seed)));
    AppEnvironment first = seeded(seed);
    AppEnvironment second = seeded(seed);
    EXPECT_NE(first.store->loadLists()[0].id, second.store->loadLists()[0].id) << "fresh identifiers";
    EXPECT_EQ(withoutIdentifiers(*first.store), withoutIdentifiers(*second.store));
  }
}

TEST(SeededEnvironment, SampleWindowsStandOnThePrimaryScreensVisibleFrame) {
  struct Case {
    platform::AppKitRect visibleFrame;
    platform::AppKitRect slack;
    platform::AppKitRect discord;
  };
  // Windows keep their size and move with the visible frame. The origin is at the bottom left, so
  // Discord sits 80 in from both edges: 64 + 80 = 144 and 40 + 80 = 120. Slack starts 520 from the
  // left, 64 + 520 = 584, with its top 150 below the frame's top: 40 + 1016 - 150 - 640 = 266.
  const std::vector<Case> cases{
      {{0, 0, 1440, 900}, {520, 110, 920, 640}, {80, 80, 480, 360}},
      // A frame shrunk by a panel on the left and one at the bottom.
      {{64, 40, 1856, 1016}, {584, 266, 920, 640}, {144, 120, 480, 360}},
  };
  for (const Case& c : cases) {
    auto screens = std::make_shared<platform::FakeScreens>();
    // The full frame is far larger than the visible one, so positions taken from it by mistake
    // would not match: Slack's y would be 3210.
    screens->list = {platform::Screen{{0, 0, 4000, 4000}, c.visibleFrame}};
    AppEnvironment env = AppEnvironment::seeded(Seed::running, std::nullopt, 1.0, SeededPorts{nullptr, nullptr, screens});
    // A reference is enough, as env still owns the service after the temporary pointer is gone.
    const auto& apps = pretendBlocking(env)->apps();
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0].identity.bundleID, "com.tinyspeck.slackmacgap");
    EXPECT_EQ(apps[0].windows, std::vector<platform::AppKitRect>{c.slack});
    EXPECT_EQ(apps[1].identity.bundleID, "com.hnc.Discord");
    EXPECT_EQ(apps[1].windows, std::vector<platform::AppKitRect>{c.discord});
    EXPECT_FALSE(apps[0].isFullScreen || apps[1].isFullScreen);
  }
  EXPECT_TRUE(pretendBlocking(seeded(Seed::running))->apps().empty()) << "no screen, no windows";
}

TEST(SeededEnvironment, BreathSpeedReachesOnlyTheBreathing) {
  // A moment other than the default, to show that the stored dates follow the one passed in.
  AppEnvironment env = AppEnvironment::seeded(Seed::running, isoDate("2026-01-05T09:30:00Z"), 8.0, noScreens());
  EXPECT_EQ(env.breathSpeed, 8.0);
  auto breathing = std::dynamic_pointer_cast<SilentBreathingFactory>(env.breathing);
  ASSERT_NE(breathing, nullptr);
  EXPECT_EQ(breathing->speed(), 8.0);
  const Date now = env.clocks->now();
  EXPECT_GE(now, isoDate("2026-01-05T09:30:00Z"));
  EXPECT_LT(now, isoDate("2026-01-05T10:30:00Z")) << "the clock runs at speed 1 from the given moment";
  // Fourteen days before the moment passed in, not before defaultMoment; any index would do, as
  // the seeded lists share one creation date.
  EXPECT_EQ(env.store->loadLists()[0].createdAt, isoDate("2026-01-05T09:30:00Z") - 14 * 86400.0);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
