/*
 * Builds sample data for each seed: lists, blocks, activity, screen time, blocking health and
 * window positions, all placed relative to the builder's now and calendar. store gathers the first
 * four and adds settings and, for some seeds, an unlock or a running focus session. The lists are
 * made once and handed to blocks, because blocks refer to lists by identifier. The order of lists
 * and blocks matters as well, since store picks entries by position. An impossible date or unknown
 * browser stops the program rather than giving a half-made sample.
 */
#include <VossaAppCore/SeedBuilder.h>

#include <VossaAppCore/MacSettings.h>

#include <DomainModel/BlockTemplate.h>
#include <DomainModel/FocusSession.h>
#include <DomainModel/UnlockGrant.h>
#include <DomainModel/Weekday.h>
#include <Foundation/Fatal.h>
#include <VossaBlocking/KnownBrowser.h>
#include <VossaCopy/Copy.h>
#include <VossaData/StoredKey.h>

#include <array>
#include <string>
#include <utility>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using namespace domain;
using blocking::BlockingHealth;
using blocking::BrowserCoverage;
using blocking::FakeBlockingService;
using blocking::KnownBrowser;
using blocking::LoginItemState;

constexpr TimeInterval twoWeeks = 14 * 86400;

constexpr const char* slack = "com.tinyspeck.slackmacgap";
constexpr const char* discord = "com.hnc.Discord";
constexpr const char* whatsApp = "net.whatsapp.WhatsApp";
constexpr const char* safari = "com.apple.Safari";
constexpr const char* mail = "com.apple.mail";
constexpr const char* notes = "com.apple.Notes";
constexpr const char* messages = "com.apple.MobileSMS";
constexpr const char* firefox = "org.mozilla.firefox";

// Reaches per day, today first.
constexpr std::array<int, 7> reachesPerDay{4, 3, 4, 2, 5, 3, 2};
// Minutes of use of an earlier day, picked by (days back - 1) modulo 7.
constexpr std::array<int, 7> earlierDayMinutes{186, 216, 126, 138, 168, 192, 150};

// Asks the calendar instead of adding nine hours to midnight, so the result is still 09:00 on days
// when the clocks change.
Date atNine(const Calendar& calendar, Date day) {
  auto nine = calendar.dateBySettingHour(9, 0, 0, day);
  if (!nine) fatal("The seed calendar cannot place 09:00 on a sample day");
  return *nine;
}

// Counts calendar days rather than blocks of 86400 seconds; 0 gives the same day back.
Date daysBefore(const Calendar& calendar, Date date, int days) {
  auto earlier = calendar.date(Calendar::Component::day, -days, date);
  if (!earlier) fatal("The seed calendar cannot count back sample days");
  return *earlier;
}

// One run of use from `start`: measuring starts, each application in turn comes to the front with
// one input a minute for its minutes, measuring stops. Gives the moment the run ended.
Date recordRun(ScreenTime& record, const Calendar& calendar, Date start,
               const std::vector<std::pair<const char*, int>>& minutesPerApp) {
  // The clock moves only inside the minute loop, so one application comes to the front at the very
  // moment the previous one's minutes end, leaving no gap in the run.
  Date t = start;
  record.record(ScreenTimeEvent::started(t), calendar);
  for (const auto& [bundleID, minutes] : minutesPerApp) {
    record.record(ScreenTimeEvent::frontmost(AppID(bundleID), t), calendar);
    for (int minute = 0; minute < minutes; ++minute) {
      record.record(ScreenTimeEvent::activity(t, t), calendar);
      t += 60;
    }
  }
  record.record(ScreenTimeEvent::stopped(t), calendar);
  return t;
}

std::vector<BrowserCoverage> browsers(const std::vector<std::pair<const char*, BrowserCoverage::State>>& states) {
  std::vector<BrowserCoverage> out;
  for (const auto& [bundleID, state] : states) {
    // The names come from the tables in this file, so an unknown one is a mistake in the sample
    // itself.
    auto browser = KnownBrowser::named(bundleID);
    if (!browser) fatal("A sample browser is not a known browser");
    out.push_back({*browser, state});
  }
  return out;
}

}  // namespace VOSSA_FILE
}  // namespace

std::vector<domain::AppList> SeedBuilder::lists() const {
  using namespace VOSSA_FILE;
  const Date created = now - twoWeeks;
  std::vector<AppList> out;
  // Social and chat must stay the first two entries: the focus seed takes lists 0 and 1.
  const std::array<std::pair<ReadyMadeListID, std::string>, 5> readyMade{{
      {ReadyMadeListID::social, copy::Copy::ReadyMade::social()},
      {ReadyMadeListID::chat, copy::Copy::ReadyMade::chat()},
      {ReadyMadeListID::video, copy::Copy::ReadyMade::video()},
      {ReadyMadeListID::news, copy::Copy::ReadyMade::news()},
      {ReadyMadeListID::games, copy::Copy::ReadyMade::games()},
  }};
  for (const auto& [entry, name] : readyMade) out.push_back(AppList::makeReadyMade(entry, name, created, UUID()));
  out.emplace_back(UUID(), "Inbox", Look{IdentityColor::periwinkle, IdentitySymbol::mail}, std::nullopt,
                   std::vector<AppRef>{AppRef{AppID(mail), "Mail"}}, std::set<AppCategory>{},
                   std::vector<std::string>{inboxWebsite}, created);
  return out;
}

// Pass the same lists that go into the store, so that the identifiers picked here belong to stored
// lists.
std::vector<domain::Block> SeedBuilder::blocks(const std::vector<domain::AppList>& lists) const {
  using namespace VOSSA_FILE;
  if (seed == Seed::fresh || seed == Seed::empty) return {};
  const Date created = now - twoWeeks;
  std::vector<Block> out;

  // Has to stay first, because the unlock seed ties its grant to the front block.
  Block deepWork = makeBlock(BlockTemplate::deepWork, copy::Copy::Blocks::deepWork(),
                             listIDs(BlockTemplate::deepWork, lists), created, UUID());
  const bool firm = seed == Seed::firm || seed == Seed::ultraHard;
  // The ultraHard seed needs firm mode too, so both seeds share it and only the flag tells them
  // apart.
  deepWork.mode = firm ? Mode::firm : Mode::gentle;
  deepWork.ultraHard = seed == Seed::ultraHard;
  // With the default now, 10:48 on a Monday, this block is still ahead and starts at 14:00 the
  // same day.
  if (seed == Seed::next) deepWork.schedule = Schedule::range(Weekdays::weekdays(), TimeOfDay(14, 0), TimeOfDay(17, 0));
  out.push_back(std::move(deepWork));
  if (seed == Seed::firstDay) return out;

  // Creation times a minute apart give the blocks a definite order instead of a tie.
  out.push_back(makeBlock(BlockTemplate::windDown, copy::Copy::Blocks::windDown(),
                          listIDs(BlockTemplate::windDown, lists), created + 60, UUID()));
  out.push_back(makeBlock(BlockTemplate::weekendOff, copy::Copy::Blocks::weekendOff(),
                          listIDs(BlockTemplate::weekendOff, lists), created + 120, UUID()));
  return out;
}

std::vector<domain::ActivityEvent> SeedBuilder::events() const {
  using namespace VOSSA_FILE;
  if (seed == Seed::fresh || seed == Seed::firstDay) return {};
  static constexpr std::array<const char*, 3> rotation{slack, discord, whatsApp};
  std::vector<ActivityEvent> out;
  // Runs from the oldest day to today, so the events come out in date order.
  for (int back = static_cast<int>(reachesPerDay.size()) - 1; back >= 0; --back) {
    const Date nine = atNine(calendar, daysBefore(calendar, now, back));
    for (int j = 0; j < reachesPerDay[static_cast<std::size_t>(back)]; ++j) {
      // Reaches are 40 minutes apart from 09:00. With now at 10:48, today's fall at 09:00, 09:40
      // and 10:20; the fourth, at 11:00, is still ahead and ends the loop.
      const Date reach = nine + j * 2400.0;
      if (reach > now) break;
      const bool even = j % 2 == 0;
      // Every third breath, starting with j at 2, keeps no mood, so the sample also has breaths
      // without an answer.
      std::optional<Mood> mood;
      if (j % 3 == 0) mood = Mood::calmer;
      if (j % 3 == 1) mood = Mood::same;
      const std::array<ActivityEvent, 3> made{
          ActivityEvent::reachedFor(UnlockTarget::app(AppID(rotation[static_cast<std::size_t>(j % 3)])), reach),
          ActivityEvent::breath(BreathRecord(UUID(), SessionKey{BreathStyle::calm, even ? BreathLength::one : BreathLength::three},
                                             BreathEntry::pause, reach + 5, even ? 60 : 180, true, mood)),
          ActivityEvent::stayedOff(StayedOffSource::checkIn, reach + 200),
      };
      // Checked one by one, since now may fall inside a reach: 100 seconds after it, the reach and
      // breath are kept and the staying off is not.
      for (const auto& event : made)
        if (event.date() <= now) out.push_back(event);
      // One extra per day, 20 minutes after the second reach, which puts it at 10:00.
      if (j == 1 && reach + 1200 <= now) out.push_back(ActivityEvent::stayedOff(StayedOffSource::picker, reach + 1200));
    }
  }
  return out;
}

std::optional<domain::ScreenTime> SeedBuilder::screenTime() const {
  using namespace VOSSA_FILE;
  if (seed == Seed::fresh) return std::nullopt;
  ScreenTime record;
  if (seed == Seed::firstDay) {
    // Adds up to 58 minutes starting an hour before now, so the run ends two minutes ago.
    recordRun(record, calendar, now - 3600, {{safari, 31}, {slack, 18}, {notes, 9}});
    return record;
  }
  for (int back = 13; back >= 2; --back) {
    const int total = earlierDayMinutes[static_cast<std::size_t>((back - 1) % 7)];
    // Whole-number division rounds each share down, and messages takes the remainder so that the
    // total holds. For 13 days back the index is 12 modulo 7, or 5, giving 192 minutes: 76, 48, 28
    // and 19, with 21 left over.
    const int toSafari = total * 40 / 100, toSlack = total * 25 / 100, toMail = total * 15 / 100,
              toNotes = total * 10 / 100;
    recordRun(record, calendar, atNine(calendar, daysBefore(calendar, now, back)),
              {{safari, toSafari},
               {slack, toSlack},
               {mail, toMail},
               {notes, toNotes},
               {messages, total - toSafari - toSlack - toMail - toNotes}});
  }
  std::vector<std::pair<const char*, int>> today{{safari, 58}, {slack, 31}, {mail, 22}, {notes, 14}, {messages, 9}};
  if (seed == Seed::uncovered) today.emplace_back(firefox, 12);
  int minutes = 0;
  for (const auto& [app, appMinutes] : today) minutes += appMinutes;
  // The start is counted back from the total, so the run ends three minutes before now whichever
  // applications are listed. The usual 134 minutes start 137 minutes ago; with the extra browser
  // it is 146 and 149.
  recordRun(record, calendar, now - (minutes + 3) * 60.0, today);
  return record;
}

std::shared_ptr<data::InMemoryStore> SeedBuilder::store() const {
  using namespace VOSSA_FILE;
  if (seed == Seed::fresh) return std::make_shared<data::InMemoryStore>();
  std::vector<AppList> madeLists = lists();
  // Reuses madeLists rather than calling lists again, so that blocks and store agree on the
  // identifiers.
  std::vector<Block> madeBlocks = blocks(madeLists);
  auto store = std::make_shared<data::InMemoryStore>(madeBlocks, madeLists, events());

  MacSettings settings;
  settings.firstRunCompleted = true;
  store->set(MacSettings::key(), settings);
  // The first-day value matches the start of that seed's single run of use; the others match the
  // creation time of the lists.
  store->set(data::StoredKey<Date>("firstUse"), seed == Seed::firstDay ? now - 3600 : now - twoWeeks);
  store->set(data::StoredKey<ScreenTime>::screenTime(), screenTime());

  // Deep Work and the lists social and chat, as made above.
  if (seed == Seed::unlock) {
    // The block list cannot be empty here, as only the fresh and empty seeds make no blocks.
    const UUID deepWorkID = madeBlocks.front().id;
    store->set(data::StoredKey<std::vector<UnlockGrant>>::unlockGrants(),
               std::vector<UnlockGrant>{UnlockGrant(UUID(), UnlockTarget::app(AppID(slack)), deepWorkID, std::nullopt,
                                                    now - 78, UnlockWindow::ten)});
    store->set(data::StoredKey<UnlockWindow>::lastUnlockWindow(), UnlockWindow::ten);
  }
  if (seed == Seed::focus) {
    // Started 720 seconds, or 12 minutes, before now, so the session is already under way.
    const FocusSetup setup(FocusSession::Duration::medium, {madeLists[0].id, madeLists[1].id}, Mode::firm, /*ultraHard=*/false,
                           /*arrive=*/false);
    store->set(data::StoredKey<FocusSession>::focus(), setup.session(now - 720, UUID()));
  }
  return store;
}

blocking::BlockingHealth SeedBuilder::health() const {
  using namespace VOSSA_FILE;
  using State = BrowserCoverage::State;
  BlockingHealth health;
  if (seed == Seed::fresh) {
    health.accessibility = false;
    health.browsers = browsers({{safari, State::needsPermission},
                                {"com.google.Chrome", State::needsPermission},
                                {"com.brave.Browser", State::needsPermission},
                                {firefox, State::needsPermission}});
    // A browser that cannot be covered never needs permission: it is not covered yet.
    for (auto& coverage : health.browsers)
      if (coverage.browser.family == KnownBrowser::Family::uncovered) coverage.state = State::notCoveredYet;
    health.loginItem = LoginItemState::notRegistered;
    health.keepAliveRegistered = false;
    return health;
  }
  // From here on the seeds differ from a healthy state in single values, so each problem can be
  // seen by itself.
  health.accessibility = seed != Seed::noAccess;
  health.browsers = browsers({{safari, State::covered},
                              {"com.google.Chrome", seed == Seed::browserFix ? State::denied : State::covered},
                              {"com.brave.Browser", State::covered},
                              {firefox, State::notCoveredYet}});
  health.loginItem = seed == Seed::loginRemoved ? LoginItemState::notRegistered : LoginItemState::enabled;
  health.keepAliveRegistered = true;
  if (seed == Seed::error) health.failure = "The window list couldn't be read.";
  return health;
}

std::vector<blocking::FakeBlockingService::FakeApp> SeedBuilder::sampleWindows(const std::optional<platform::Screen>& screen) const {
  using namespace VOSSA_FILE;
  // Without a screen there is no frame to place windows in, so there are no sample windows.
  if (!screen) return {};
  const platform::AppKitRect& frame = screen->visibleFrame;
  // AppKit measures upward from the bottom, so the height is subtracted along with the 150-point
  // gap at the top. In a 1440 by 900 frame at the origin the window spans 520 to 1440 across and
  // 110 to 750 up.
  const platform::AppKitRect slackWindow{frame.minX() + 520, frame.maxY() - 150 - 640, 920, 640};
  // Placed from the bottom left corner; in that same frame it spans 80 to 560 across and 80 to 440
  // up, overlapping the first window by 40 points in width.
  const platform::AppKitRect discordWindow{frame.minX() + 80, frame.minY() + 80, 480, 360};
  return {FakeBlockingService::FakeApp::make(slack, "Slack", {slackWindow}, false),
          FakeBlockingService::FakeApp::make(discord, "Discord", {discordWindow}, false)};
}

}  // namespace vossa::appcore
