/*
 * Checks the texts that Phrasing writes about day sets, hours, Blocks, lists, browser coverage and
 * shortcuts. A test builds a PhrasingKit, takes a Phrasing from it and compares strings, some
 * written out and some made by the Copy functions. A Phrasing reads the model at the time of the
 * call, so tests change lists, browsers or the clock after taking it and expect the new text. The
 * German test is disabled in an ordinary run; the last test starts it through a helper under
 * another interface language.
 */
#include <VossaFeatures/Phrasing.h>

#include <DomainModel/AppID.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/Look.h>
#include <DomainModel/ReadyMade.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/Strictness.h>
#include <DomainModel/TimeOfDay.h>
#include <DomainModel/Weekday.h>
#include <Foundation/Date.h>
#include <Foundation/Locale.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/CalendarSource.h>
#include <VossaAppCore/FakeAppCatalog.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaBlocking/HotKey.h>
#include <VossaCopy/Copy.h>
#include <VossaFeatures/KeyText.h>

#include <VossaAppCoreTestKit/AppModelKit.h>
#include <support/Calendars.h>
#include <support/InterfaceLanguage.h>
#include <support/Scoped.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
using appcore::AppModelTestAccess;
using blocking::BrowserCoverage;
using blocking::HotKey;
using domain::AppList;
using domain::AppRef;
using domain::TimeOfDay;
using domain::Weekday;
using State = BrowserCoverage::State;

// An app model whose calendar, locale, clock, lists, health and installed apps a test sets: the
// sample catalogue (Slack, Discord, Steam a game, Chess a board game, ...), the locale en_GB.
struct PhrasingKit {
  // The calendar source and catalogue are replaced in the environment before the model is made
  // from it. Later changes go through the setters below, which write into the finished model.
  explicit PhrasingKit(const char* zone = "UTC", const char* locale = "en_GB") {
    appcore::AppEnvironment env = kit.environment();
    env.calendarSource =
        std::make_shared<appcore::FixedCalendarSource>(testsupport::zonedCalendar(zone), Locale(locale));
    env.catalog = std::make_shared<appcore::FakeAppCatalog>(appcore::FakeAppCatalog::standard());
    model = std::make_unique<appcore::AppModel>(env, kit.exec);
  }

  // Moves the wall date and carries over the trusted reading of the current moment.
  void setWall(const char* iso) {
    AppModelTestAccess::assign(model->now, domain::Moment{testsupport::isoDate(iso), model->now->trusted});
  }
  void setLists(std::vector<AppList> lists) { AppModelTestAccess::setLists(*model, std::move(lists)); }
  // Starts from the model's present health and clears its browsers, so a second call replaces the
  // first set instead of adding to it. The given order is kept, and the coverage test relies on
  // that. A name such as "Safari" gets the identifier "id.Safari".
  void setBrowsers(std::vector<std::pair<const char*, State>> browsers) {
    blocking::BlockingHealth health = *model->health;
    health.browsers.clear();
    for (const auto& [name, state] : browsers)
      health.browsers.push_back({blocking::KnownBrowser{std::string("id.") + name, name, {}}, state});
    AppModelTestAccess::assign(model->health, health);
  }
  Phrasing phrasing() const { return Phrasing(*model); }

  // Declared before the model, so it is destroyed after it: the model was handed this kit's
  // executor.
  appcore::modeltest::AppModelKit kit;
  std::unique_ptr<appcore::AppModel> model;
};

// A fresh UUID for each call, so two lists of the same name are still different lists. Tests must
// keep the returned value to refer to its id.
AppList list(std::string name, std::vector<AppRef> apps, std::vector<std::string> websites = {},
             std::optional<domain::ReadyMadeListID> readyMade = std::nullopt, std::set<domain::AppCategory> categories = {}) {
  return AppList(UUID(), std::move(name), domain::Look{}, readyMade, std::move(apps), std::move(categories),
                 std::move(websites), Date(0));
}

// The name "Work" and the website are filler that the summary must leave out: the expected texts
// hold days, hours and list names.
domain::Block block(std::vector<UUID> listIDs, domain::Schedule schedule) {
  return domain::Block(UUID(), "Work", domain::Look{}, std::move(listIDs), {}, {"news.example"}, std::move(schedule),
                       domain::Mode::firm, false, std::nullopt, true, std::nullopt, Date(0));
}

const AppRef slack{domain::AppID("com.tinyspeck.slackmacgap"), "Slack"};
const AppRef discord{domain::AppID("com.hnc.Discord"), "Discord"};
// Missing from the sample catalogue, so it drops out of names and counts: Slack, Gone and Discord
// count as 2 apps.
const AppRef notInstalled{domain::AppID("com.example.gone"), "Gone"};

// Three sets have a text of their own: the whole week, Monday to Friday, and the empty set. Others
// are spelled out with Sunday last, so {Sunday, Monday} reads "Mon, Sun".
TEST(Phrasing, NamesDaySetsMondayFirstWithoutAWeekendWord) {
  PhrasingKit kit;
  const Phrasing phrasing = kit.phrasing();
  const struct {
    domain::WeekdaySet days;
    const char* text;
  } cases[] = {
      {domain::Weekdays::everyDay(), "Every day"},
      {domain::Weekdays::weekdays(), "Weekdays"},
      {{}, "No days"},
      {{Weekday::tuesday, Weekday::thursday}, "Tue, Thu"},
      {{Weekday::sunday, Weekday::wednesday}, "Wed, Sun"},
      {{Weekday::sunday, Weekday::monday}, "Mon, Sun"},
      {{Weekday::saturday, Weekday::sunday}, "Sat, Sun"},
      {{Weekday::friday}, "Fri"},
      {{Weekday::monday, Weekday::tuesday, Weekday::wednesday, Weekday::thursday, Weekday::friday, Weekday::saturday},
       "Mon, Tue, Wed, Thu, Fri, Sat"},
  };
  for (const auto& c : cases) EXPECT_EQ(phrasing.days(c.days), c.text) << c.text;

  // Monday is at index 0, Saturday at 5 and Sunday at the end. Saturday and Sunday share the
  // letter S, so the full name has to tell them apart.
  const auto toggles = phrasing.weekdays();
  EXPECT_EQ(toggles.front(), (Phrasing::DayLabel{Weekday::monday, "M", "Monday"}));
  EXPECT_EQ(toggles[5], (Phrasing::DayLabel{Weekday::saturday, "S", "Saturday"}));
  EXPECT_EQ(toggles.back(), (Phrasing::DayLabel{Weekday::sunday, "S", "Sunday"}));
}

// The clock times of a window read the same on every day of the model's clock, the days of the
// summer-time changes included, and a time the zone skips that night still reads as set.
TEST(Phrasing, HoursAreTheWindowsClockTimesOnAnyDay) {
  // In Berlin the clock changes at 01:00 UTC on both dates. 00:30Z on 29 March is 01:30, just
  // before the jump; 12:00Z is 14:00, after it. 00:30Z on 25 October is 02:30 in summer time, and
  // 22:30Z is 23:30 in winter time on the same day.
  const char* days[] = {"2026-03-02T10:00:00Z", "2026-03-29T00:30:00Z", "2026-03-29T12:00:00Z",
                        "2026-10-25T00:30:00Z", "2026-10-25T22:30:00Z"};
  for (const char* zone : {"UTC", "Europe/Berlin"}) {
    PhrasingKit kit(zone);
    const Phrasing phrasing = kit.phrasing();
    for (const char* day : days) {
      kit.setWall(day);
      const std::string where = std::string(zone) + " " + day;
      EXPECT_EQ(phrasing.hours(domain::Schedule::Window::allDay()), "all day") << where;
      // The end is earlier than the start, so this window runs past midnight; the text is still
      // start first, with no word about the next day.
      EXPECT_EQ(phrasing.hours(domain::Schedule::Window::range(TimeOfDay(23, 0), TimeOfDay(5, 30))), "23:00 – 05:30")
          << where;
      // On 29 March Berlin goes from 02:00 straight to 03:00, so 02:30 does not exist there.
      // Working the text out from a real date of that day could shift it to another time.
      EXPECT_EQ(phrasing.hours(domain::Schedule::Window::range(TimeOfDay(2, 30), TimeOfDay(3, 15))), "02:30 – 03:15")
          << where;
    }
  }
  // The locale writes the times: twelve-hour clock in the United States.
  PhrasingKit american("America/New_York", "en_US");
  // U+202F, the narrow no-break space, stands before PM and AM; an ordinary space would fail the
  // comparison.
  EXPECT_EQ(american.phrasing().hours(domain::Schedule::Window::range(TimeOfDay(23, 0), TimeOfDay(5, 30))),
            Copy::Today::span("11:00\u202FPM", "5:30\u202FAM"));
}

TEST(Phrasing, BlockSummaryNamesTheListsThatStillExistInTheBlocksOrder) {
  PhrasingKit kit;
  const AppList social = list("Social", {slack});
  const AppList chat = list("Chat", {discord});
  kit.setLists({social, chat});
  const Phrasing phrasing = kit.phrasing();
  const auto schedule = domain::Schedule::range(domain::Weekdays::weekdays(), TimeOfDay(9, 0), TimeOfDay(12, 0));

  // The model stores Social before Chat while the Block names Chat first, so the expected order
  // can come from nowhere but the Block.
  EXPECT_EQ(phrasing.blockSummary(block({chat.id, social.id}, schedule)), "Weekdays · 09:00 – 12:00 · Chat, Social");
  // The fresh UUID matches no stored list and is passed over without leaving an empty name or a
  // stray comma.
  EXPECT_EQ(phrasing.blockSummary(block({UUID(), social.id}, schedule)), "Weekdays · 09:00 – 12:00 · Social");
  EXPECT_EQ(phrasing.blockSummary(block({}, domain::Schedule::allDay(domain::Weekdays::everyDay()))),
            "Every day · all day");

  // The same Phrasing reads the lists again: once both are deleted, the summary has two parts.
  kit.setLists({});
  EXPECT_EQ(phrasing.blockSummary(block({chat.id, social.id}, schedule)), "Weekdays · 09:00 – 12:00");
}

// A single installed app in one's own list or category is named; in a ready-made list it is
// counted. Several apps are counted, websites are added as a count, and a list with neither reads
// "Nothing yet".
TEST(Phrasing, ListContentsCountWhatIsInstalledHere) {
  PhrasingKit kit;
  const Phrasing phrasing = kit.phrasing();
  // Same identifier, other stored name. The expected "Slack" shows that the catalogue's name wins
  // over the one kept in the list.
  const AppRef renamedSlack{slack.id, "Slack (old name)"};
  const struct {
    // Printed on failure, because two cases expect the same "Nothing yet" and the text alone would
    // not tell them apart.
    const char* what;
    AppList list;
    std::string text;
  } cases[] = {
      {"one installed app of one's own list", list("Mine", {renamedSlack, notInstalled}), "Slack"},
      {"the same app from a ready-made list", list("Social", {slack}, {}, domain::ReadyMadeListID::social),
       Copy::Lists::appsOnThisMac(1)},
      {"the one installed app of a category",
       list("Board", {}, {}, std::nullopt, {domain::AppCategory("public.app-category.board-games")}), "Chess"},
      {"the installed apps of a category and its kinds",
       list("Games", {}, {}, std::nullopt, {domain::AppCategory::games()}), Copy::Lists::appsOnThisMac(2)},
      {"only apps that are not installed", list("Gone", {notInstalled}), "Nothing yet"},
      {"nothing at all", list("Empty", {}), "Nothing yet"},
      {"one website", list("Sites", {}, {"news.example"}), "1 website"},
      {"two apps and three websites", list("Both", {slack, notInstalled, discord}, {"a.example", "b.example", "c.example"}),
       Copy::Lists::appsOnThisMac(2) + " · 3 websites"},
  };
  for (const auto& c : cases) EXPECT_EQ(phrasing.listContents(c.list), c.text) << c.what;
}

TEST(Phrasing, CoverageNamesTheCoveredAndTheUncoveredBrowsers) {
  PhrasingKit kit;
  const Phrasing phrasing = kit.phrasing();

  // A browser waiting for permission belongs to neither group, so both lists are empty and the
  // text names no browser.
  kit.setBrowsers({{"Safari", State::needsPermission}, {"Firefox", State::needsPermission}});
  EXPECT_TRUE(phrasing.coveredBrowsers().empty());
  EXPECT_TRUE(phrasing.uncoveredBrowsers().empty());
  EXPECT_EQ(phrasing.blockCoverage(), Copy::Blocks::coverageNone(std::nullopt));
  EXPECT_EQ(phrasing.listCoverage(), Copy::Blocks::coverageNone(std::nullopt));

  // Four browsers, three states. Chrome, denied, is left out of both groups; Zen stays ahead of
  // Firefox because the order of the health record is kept, not the alphabet.
  kit.setBrowsers({{"Zen", State::notCoveredYet},
                   {"Safari", State::covered},
                   {"Google Chrome", State::denied},
                   {"Firefox", State::notCoveredYet}});
  EXPECT_EQ(phrasing.coveredBrowsers(), std::vector<std::string>{"Safari"});
  EXPECT_EQ(phrasing.uncoveredBrowsers(), (std::vector<std::string>{"Zen", "Firefox"}));
  EXPECT_EQ(phrasing.blockCoverage(), Copy::Blocks::coverage("Safari", "Zen and Firefox"));
  EXPECT_EQ(phrasing.listCoverage(), Copy::Lists::coverage("Safari", "Zen and Firefox"));

  kit.setBrowsers({{"Safari", State::covered}, {"Google Chrome", State::covered}});
  EXPECT_EQ(phrasing.blockCoverage(), Copy::Blocks::coverage("Safari and Google Chrome", std::nullopt));

  kit.setBrowsers({{"Firefox", State::notCoveredYet}});
  // With nothing covered, the list text is the same one that Blocks use; with something covered,
  // lists have wording of their own.
  EXPECT_EQ(phrasing.listCoverage(), Copy::Blocks::coverageNone("Firefox"));
}

TEST(Phrasing, ShortcutsLeaveOutTheSpaceBarAndUnknownKeys) {
  PhrasingKit kit;
  const Phrasing phrasing = kit.phrasing();
  // Codes 49 and 200 add no key text, and no plus sign is left behind: "Ctrl", not "Ctrl+". The
  // command modifier alone reads Ctrl, but Super where control already takes that name.
  const struct {
    HotKey key;
    const char* names;
    const char* glyphs;
  } cases[] = {
      {HotKey::breatheNow(), "Ctrl+Alt+Super+B", "\u2303\u2325\u2318B"},
      {HotKey::focusNow(), "Ctrl+Alt+Super+F", "\u2303\u2325\u2318F"},
      {HotKey(49, HotKey::commandKey), "Ctrl", "\u2318"},
      {HotKey(200, HotKey::shiftKey), "Shift", "\u21E7"},
      {HotKey(29, HotKey::optionKey | HotKey::shiftKey), "Alt+Shift+0", "\u2325\u21E70"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(phrasing.shortcut(c.key, KeyText::Style::names), c.names);
    EXPECT_EQ(phrasing.shortcut(c.key), c.glyphs) << c.names;
  }
}

// Run under VOSSA_LANGUAGE=de (below) on an American English system and environment.
TEST(PhrasingInGerman, DISABLED_writesDaysTimesAndNamesInTheInterfacesLanguage) {
  // System and model are both English here, so German text can come from nothing but the interface
  // language.
  const testsupport::ScopedDefaultLocale system("en_US");
  PhrasingKit kit("Europe/Berlin", "en_US");
  kit.setBrowsers({{"Safari", State::covered}, {"Firefox", State::notCoveredYet}, {"Zen", State::notCoveredYet}});
  const Phrasing phrasing = kit.phrasing();

  EXPECT_EQ(phrasing.days({Weekday::tuesday, Weekday::sunday}), "Di." + Copy::listSeparator() + "So.");
  EXPECT_EQ(phrasing.weekdays().front(), (Phrasing::DayLabel{Weekday::monday, "M", "Montag"}));
  // en_US alone would give "11:00 PM"; the expected 24-hour form shows that the interface language
  // also decides how times are written.
  EXPECT_EQ(phrasing.hours(domain::Schedule::Window::range(TimeOfDay(23, 0), TimeOfDay(5, 30))),
            Copy::Today::span("23:00", "05:30"));
  EXPECT_EQ(phrasing.blockCoverage(), Copy::Blocks::coverage("Safari", "Firefox und Zen"));
}

TEST(Phrasing, FollowsTheInterfacesLanguage) {
  // GoogleTest skips names that begin with DISABLED_ unless told otherwise. The filter goes by
  // suite name, so renaming PhrasingInGerman means changing it here too.
  EXPECT_TRUE(testsupport::passInLanguage("de", "PhrasingInGerman.*"));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
