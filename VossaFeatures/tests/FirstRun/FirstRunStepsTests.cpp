// The first run's pages from setting up this computer to the end, and the first Block's page:
// how a set of apps is named, what the chosen lists cover, the overview's rows, the browsers' rows
// and their one request at a time, the last lines of the notifications and done pages, and the
// first Block's chips, add menu, notice and mode; then every page drawn for review.
#include <VossaFeatures/FirstRun/FirstRunSteps.h>
#include <VossaFeatures/ExtensionPrompt.h>

#include <support/IconCatalog.h>

#include <ComponentTesting.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/FakeAppCatalog.h>
#include <VossaAppCore/FakeNotifier.h>
#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaAppCore/MacSettings.h>
#include <VossaAppCoreTestKit/AppModelKit.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Surfaces.h>

#include <DomainModel/ReadyMade.h>
#include <Foundation/CalendarSource.h>

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace ts = design::testing_support;
namespace FR = copy::Copy::FirstRun;
using blocking::BrowserCoverage;
using blocking::KnownBrowser;
using domain::ReadyMadeListID;
using Step = FirstRunModel::Step;
using State = BrowserCoverage::State;

// Works only for IDs that named() knows, as the optional it returns is dereferenced without a
// check.
KnownBrowser browser(const char* bundleID) { return *KnownBrowser::named(bundleID); }
const KnownBrowser chromium = browser("org.chromium.Chromium");
const KnownBrowser brave = browser("com.brave.Browser");
const KnownBrowser firefox = browser("org.mozilla.firefox");

std::string s(const QString& text) { return text.toStdString(); }

// What the machine and the user answer, set before the app model starts.
struct Answers {
  // Filled by position in the tables below, so the order of the fields matters. An explicit {}
  // given for an enumeration makes it zero and does not use the default written here; the cases
  // that do so look at another row.
  bool trusted = false;
  std::vector<BrowserCoverage> browsers;
  blocking::LoginItemState loginItem = blocking::LoginItemState::notRegistered;
  appcore::NotificationPermission notifications = appcore::NotificationPermission::notAsked;
  // Two layers with two meanings: an empty outer optional leaves the stored settings alone, while
  // an empty inner one stores settings that have no shortcut.
  std::optional<std::optional<blocking::HotKey>> breatheShortcut;
};

// A first run on the app model's test kit (virtual time, fake setup, en_GB), on a step, with the
// catalogue given (none installed unless given).
struct Pages {
  // The fakes and the stored settings are filled before the app model is made, then the model
  // starts, the permission arrives and the health is set. The first-run model comes last, when
  // there is something settled to read.
  explicit Pages(const Answers& answers = {}, Step step = Step::setup,
                 std::shared_ptr<appcore::AppCatalog> catalog = nullptr) {
    kit.setup->setAccessibilityTrusted(answers.trusted);
    kit.notifier->granted = answers.notifications;
    if (answers.breatheShortcut) {
      appcore::MacSettings settings;
      settings.breatheShortcut = *answers.breatheShortcut;
      kit.store->set(appcore::MacSettings::key(), settings);
    }
    appcore::AppEnvironment env = kit.environment();
    // Without a catalogue of its own a test gets an empty one, so what a page says does not depend
    // on the apps of the computer that runs the test.
    env.catalog = catalog ? std::move(catalog) : std::make_shared<appcore::FakeAppCatalog>(std::vector<appcore::InstalledApp>{});
    env.isSeeded = true;
    model = kit.makeModel(env);
    model->start(false);
    kit.exec.runUntilIdle();  // the notification permission arrives
    health(answers);
    firstRun = std::make_unique<FirstRunModel>(*model, step);
  }
  // Tests also call this with a page already shown, to see the page follow a change of health. It
  // replaces the whole health, so unchanged browsers have to be listed again.
  void health(const Answers& answers) {
    kit.blocking->setHealth(blocking::BlockingHealth{answers.trusted, answers.browsers, answers.loginItem, false, {}});
  }

  // The page in a window of 624 pt (the first-run window's page width), shown and laid out.
  template <class Page>
  Page& show(Page* page, bool dark = false) {
    // A fresh window each time, and the one before it is destroyed together with its page. The
    // layout makes the new page a child of this window, so the caller passes a page made with new
    // and does not delete it.
    window = std::make_unique<design::VossaBackground>();
    // Qt then lays the window out and counts it as visible without putting it on a screen, which
    // the isVisible() checks need.
    window->setAttribute(Qt::WA_DontShowOnScreen);
    // Colour scheme and text scale are fixed here, so that texts, heights and pictures don't
    // follow the settings of the computer running the tests.
    design::setColorScheme(window.get(), dark ? design::ColorScheme::dark : design::ColorScheme::light);
    design::setVossaSystemTextScale(window.get(), 1.0);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    // The page gets the height its wrapped text needs at this width, and at least 444. The lower
    // bound also covers heightForWidth() giving -1 for a layout whose height does not depend on
    // its width.
    window->resize(624, std::max(444, window->heightForWidth(624)));
    window->show();
    // Lets Qt carry out the posted layout work, so a test reads final sizes and visibility.
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
    return *page;
  }

  // The order of these members is the order of dependence, and they are destroyed in reverse:
  // first the window with its page, then the first-run model the page refers to, then the app
  // model, then the kit.
  appcore::modeltest::AppModelKit kit;
  std::unique_ptr<appcore::AppModel> model;
  std::unique_ptr<FirstRunModel> firstRun;
  std::unique_ptr<QWidget> window;
};

// ---- Naming and coverage

TEST(FirstRunAppNames, FewerThanFiveAreJoinedAsAListFiveOrMoreShowThreeAndACount) {
  const Locale en("en_GB");
  struct Case {
    std::vector<std::string> names;
    const char* named;
  };
  // Four names are still written out and five are the first to be cut: three stay and 5 - 3 = 2
  // are counted. No names give an empty text and not a lone conjunction.
  const Case cases[] = {
      {{}, ""},
      {{"Slack"}, "Slack"},
      {{"Signal", "Telegram", "WhatsApp", "Threema"}, "Signal, Telegram, WhatsApp and Threema"},
      {{"A", "B", "C", "D", "E"}, "A, B, C and 2 more"},
      {{"A", "B", "C", "D", "E", "F"}, "A, B, C and 3 more"},
  };
  for (const Case& c : cases) EXPECT_EQ(firstRunAppNames(c.names, en), c.named) << c.named;
  // The joining word comes from the locale passed in, not from that of the process.
  EXPECT_EQ(firstRunAppNames({"Signal", "Telegram"}, Locale("de_DE")), "Signal und Telegram");
}

// The ID is the name with "test." in front, which lets the test tell a name taken from the
// catalogue from one taken from the list.
domain::AppRef app(const char* name) { return domain::AppRef{domain::AppID(std::string("test.") + name), name}; }

TEST(ReadyMadeCoverage, CountsEachAppAndWebsiteOnceInFirstSeenOrder) {
  // Two lists whose installed apps overlap, over the websites of the social and chat lists.
  const auto& social = domain::ReadyMadeCatalog::list(ReadyMadeListID::social);
  const auto& chat = domain::ReadyMadeCatalog::list(ReadyMadeListID::chat);
  const domain::AppList first(UUID(), "One", {}, std::nullopt, {app("Slack"), app("Discord"), app("Zoom")}, {},
                              social.websites, Date(0));
  const domain::AppList second(UUID(), "Two", {}, std::nullopt,
                               {app("Slack"), app("Teams"), app("Signal"), app("Mail"), app("Telegram")}, {},
                               chat.websites, Date(0));
  featuretest::IconCatalog catalog;
  // Telegram is left out on purpose: it is the one app in the lists that is not installed.
  for (const char* name : {"Slack", "Discord", "Zoom", "Teams", "Signal", "Mail"}) catalog.add(std::string("test.") + name);

  const ReadyMadeCoverage covered = coverage({first, second}, catalog);
  std::vector<std::string> names;
  for (const auto& installed : covered.installed) names.push_back(installed.name);
  // Slack is in both lists and is named once, in its first place. The names are the catalogue's,
  // which here are the IDs, while a missing app can only be named by its list, hence the plain
  // "Telegram" below.
  EXPECT_EQ(names, (std::vector<std::string>{"test.Slack", "test.Discord", "test.Zoom", "test.Teams", "test.Signal",
                                             "test.Mail"}));
  // A plain sum is right because the two ready-made lists share no website; a shared one would be
  // counted once and make the result smaller.
  const std::int64_t websites = static_cast<std::int64_t>(social.websites.size() + chat.websites.size());
  EXPECT_EQ(covered.websiteCount, websites);
  EXPECT_EQ(covered.missing, std::vector<std::string>{"Telegram"});

  // Six apps are past the limit for writing them out, so three are shown and 6 - 3 = 3 are
  // counted.
  std::vector<std::string> shown{"Slack", "Discord", "Zoom", "Teams", "Signal", "Mail"};
  EXPECT_EQ(FR::found(firstRunAppNames(shown, Locale("en_GB")), covered.websiteCount),
            FR::found("Slack, Discord, Zoom and 3 more", websites));

  // A website in both lists counts once.
  const domain::AppList again(UUID(), "Three", {}, std::nullopt, {}, {}, {social.websites.front()}, Date(0));
  // The third list has just one website, which the first has already, so the count stays at the
  // size of the social list.
  EXPECT_EQ(coverage({first, again}, catalog).websiteCount, static_cast<std::int64_t>(social.websites.size()));
}

TEST(ReadyMadeCoverage, OnAComputerWithoutTheListsAppsOnlyWebsitesAreCoveredAndNothingIsStored) {
  Pages f({}, Step::block);
  // Counted before the coverage is worked out and compared after it. Looking at what a choice
  // would cover must not make the lists, which happens when the Block is saved.
  const std::size_t lists = f.model->lists->size();
  const ReadyMadeCoverage covered = readyMadeCoverage({ReadyMadeListID::social, ReadyMadeListID::chat}, *f.model);
  EXPECT_TRUE(covered.installed.empty());
  EXPECT_EQ(covered.websiteCount, 12);
  // Telegram is in the chat list twice, under two identities: named once.
  EXPECT_EQ(std::count(covered.missing.begin(), covered.missing.end(), "Telegram"), 1);
  // Missing apps keep the order in which the lists name them, social before chat, and the page's
  // line below begins with the same app.
  EXPECT_EQ(covered.missing.front(), "Instagram");
  EXPECT_EQ(f.model->lists->size(), lists);

  auto& page = f.show(new FirstRunBlockStep(*f.firstRun));
  EXPECT_EQ(s(page.coverageLine()->text()), FR::websitesOnly(12));
  // With nothing installed there are no icons to show, so the strip is hidden instead of leaving
  // an empty gap, and the line speaks of websites alone.
  EXPECT_TRUE(page.coverageIcons()->isHidden());
  EXPECT_TRUE(page.missingLine()->isVisible());
  // Compares the beginning only: three names and then the count, which would change with the
  // catalogue's lists.
  EXPECT_TRUE(s(page.missingLine()->text()).starts_with("Instagram, TikTok, X and "));
}

// ---- Setup overview

TEST(FirstRunSetupStep, EachRowIsOnOnlyWhenWhatItAsksForIsInPlace) {
  const BrowserCoverage chromiumCovered{chromium, State::covered};
  const BrowserCoverage firefoxUncovered{firefox, State::notCoveredYet};
  using appcore::NotificationPermission;
  struct Case {
    const char* name;
    Answers answers;
    std::size_t row;
    bool on;
    std::string tag;
  };
  // The rows are window access at 0, browsers at 1, the login item at 2 and notifications at 3.
  // The browsers' row needs at least one browser and each of them covered, so an empty list is
  // off. A login item that waits for approval is off too, with a tag of its own. Cases that are on
  // leave the tag empty, as the chip then has one fixed text.
  const Case cases[] = {
      {"trusted", {true}, 0, true, ""},
      {"not trusted", {false}, 0, false, FR::recommended()},
      {"one covered, one not covered yet", {false, {chromiumCovered, firefoxUncovered}}, 1, false, FR::optional()},
      {"no browser at all", {false, {}}, 1, false, FR::optional()},
      {"every browser covered", {false, {chromiumCovered}}, 1, true, ""},
      {"login on", {false, {}, blocking::LoginItemState::enabled}, 2, true, ""},
      {"login waiting for approval", {false, {}, blocking::LoginItemState::requiresApproval}, 2, false, FR::needed()},
      {"notifications not asked", {false, {}, {}, NotificationPermission::notAsked}, 3, false, FR::recommended()},
      {"notifications denied", {false, {}, {}, NotificationPermission::denied}, 3, false, FR::recommended()},
      {"notifications allowed", {false, {}, {}, NotificationPermission::allowed}, 3, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pages f(c.answers);
    auto& page = f.show(new FirstRunSetupStep(*f.firstRun));
    const FirstRunSetupStep::Row& row = page.currentLook().rows[c.row];
    EXPECT_EQ(row.isOn, c.on);
    design::VossaChip* chip = page.chips()[c.row];
    // A row that is on shows the same chip whatever its row, and one that is off shows the tag
    // that says how much it matters.
    EXPECT_EQ(s(chip->text()), c.on ? FR::alreadyOn() : c.tag);
    // The row reads as one element: its title, detail and chip.
    const QStringList read = ts::readElements(*page.card());
    EXPECT_TRUE(read.contains(row.title + ", " + row.detail + ", " + chip->text())) << s(read.join(" | "));
  }
}

TEST(FirstRunSetupStep, TheTitleFollowsTheBreathAndTheWindowsRowAsksForTrustAgain) {
  Pages f;
  auto& page = f.show(new FirstRunSetupStep(*f.firstRun));
  // The model was started on setup and no breath was made, so the title is the one for a skipped
  // breath.
  EXPECT_EQ(s(page.header()->value().title), FR::setupTitleSkipped());
  EXPECT_FALSE(page.currentLook().rows[0].isOn);

  // Trust granted in the settings: the page asks afresh at its next update, whatever the health says.
  f.kit.setup->setAccessibilityTrusted(true);
  // Counted after the page has read trust for its first look, so the larger number later shows a
  // new question to the setup.
  const int reads = f.kit.setup->trustReads;
  // Sixty-one seconds of virtual time are enough for the app model's regular pass to reach the
  // page.
  f.kit.exec.advance(61);  // a heartbeat pass
  EXPECT_GT(f.kit.setup->trustReads, reads);
  EXPECT_TRUE(page.currentLook().rows[0].isOn);
  EXPECT_EQ(s(page.chips()[0]->text()), FR::alreadyOn());
}

// ---- Browsers

TEST(FirstRunBrowsersStep, WithoutBrowsersItShowsTheNoteAndNoCard) {
  Pages f({}, Step::browsers);
  auto& page = f.show(new FirstRunBrowsersStep(*f.firstRun));
  // An ASSERT, because the next line reads the note's text and a missing note would crash the
  // test.
  ASSERT_NE(page.note(), nullptr);
  EXPECT_EQ(s(page.note()->text()), FR::noBrowsers());
  EXPECT_EQ(page.card(), nullptr);

  // A browser arrives: the card takes the note's place.
  f.health({false, {{chromium, State::covered}}});
  EXPECT_EQ(page.note(), nullptr);
  ASSERT_NE(page.card(), nullptr);
  EXPECT_EQ(s(page.chip(chromium.bundleID)->text()), FR::covered());
}

TEST(FirstRunBrowsersStep, OneRequestAtATimeAndOnlyItsButtonReadsAsAsking) {
  Pages f({false, {{chromium, State::needsPermission}, {brave, State::needsPermission}}}, Step::browsers);
  // Keeps the answer away for a second, so the page can be looked at while the request is open.
  f.kit.scripted->automationDelay = 1;
  auto& page = f.show(new FirstRunBrowsersStep(*f.firstRun));
  // Both pointers are kept through the whole test. The page has to change its buttons in place,
  // since replacing them would lose the focus and leave these pointers dangling.
  design::BorderedButton* first = page.button(chromium.bundleID);
  design::BorderedButton* second = page.button(brave.bundleID);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->objectName(), "firstRun.allow");
  EXPECT_EQ(s(first->accessibleName()), FR::browserSpoken("Chromium", FR::allow()));
  EXPECT_EQ(s(second->accessibleName()), FR::browserSpoken("Brave", FR::allow()));

  // The click returns before anything is asked.
  first->click();
  EXPECT_EQ(f.firstRun->asking(), std::nullopt);
  EXPECT_TRUE(f.kit.setup->calls.empty());
  // The click only queues the request; it is made when the executor runs. The empty call list just
  // above and the one call below show the two halves.
  f.kit.exec.runUntilIdle();
  EXPECT_EQ(f.firstRun->asking(), chromium);
  EXPECT_EQ(f.kit.setup->calls, std::vector{appcore::FakeSystemSetup::Call::requestAutomation(chromium.bundleID)});
  // The question the request may bring opens over the first-run window.
  EXPECT_EQ(ExtensionPrompt::takeRequestingWindow(), f.window.get());

  // The same buttons, both disabled; only the first reads as asking; both still name Allow.
  EXPECT_EQ(page.button(chromium.bundleID), first);
  EXPECT_FALSE(first->isEnabled());
  EXPECT_FALSE(second->isEnabled());
  EXPECT_EQ(s(first->label()), FR::asking());
  EXPECT_EQ(s(second->label()), FR::allow());
  EXPECT_EQ(s(first->accessibleName()), FR::browserSpoken("Chromium", FR::allow()));
  // Qt ignores click() on a disabled button, so no second request is queued and the list of calls
  // stays at one.
  second->click();  // disabled: nothing
  f.kit.exec.runUntilIdle();
  EXPECT_EQ(f.kit.setup->calls.size(), 1u);

  // The answer and the health re-check: both are enabled again.
  f.kit.exec.advance(1);
  EXPECT_EQ(f.firstRun->asking(), std::nullopt);
  EXPECT_TRUE(first->isEnabled());
  EXPECT_TRUE(second->isEnabled());
  EXPECT_EQ(s(first->label()), FR::allow());
}

TEST(FirstRunBrowsersStep, EachStateHasItsDetailAndTrailingControl) {
  // A name from the health list is text, never markup.
  const KnownBrowser marked{"test.marked", "<b>Marked</b>", KnownBrowser::Family::chromium};
  Pages f({false,
           {{chromium, State::denied}, {firefox, State::notCoveredYet}, {brave, State::covered},
            {marked, State::needsPermission}}},
          Step::browsers);
  auto& page = f.show(new FirstRunBrowsersStep(*f.firstRun));
  const auto& rows = page.currentLook();
  // An ASSERT before the rows are indexed. They keep the order of the health list: denied, not
  // covered yet, covered, needs permission.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].detail, QString::fromStdString(FR::deniedDetail()));
  EXPECT_EQ(rows[1].detail, QString::fromStdString(FR::uncoveredDetail("Firefox")));
  // A covered browser has nothing left to explain, so its row has no detail at all rather than an
  // empty one.
  EXPECT_EQ(rows[2].detail, std::nullopt);
  EXPECT_EQ(s(page.chip(firefox.bundleID)->text()), FR::notCoveredYet());
  EXPECT_EQ(s(page.chip(brave.bundleID)->text()), FR::covered());
  EXPECT_EQ(s(page.button(marked.bundleID)->accessibleName()), FR::browserSpoken("<b>Marked</b>", FR::allow()));
  EXPECT_TRUE(ts::readElements(*page.row(marked.bundleID)).contains(QStringLiteral("<b>Marked</b>")));

  // The denied browser offers the settings, never Allow; its button opens the automation pane once.
  design::BorderedButton* settings = page.button(chromium.bundleID);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(s(settings->label()), FR::openSystemSettings());
  settings->click();
  f.kit.exec.runUntilIdle();
  // Comparing the whole list of calls shows two things: the pane was opened once, and no
  // automation request was sent along with it.
  EXPECT_EQ(f.kit.setup->calls, std::vector{appcore::FakeSystemSetup::Call::open(appcore::SystemSettingsPane::automation)});

  // Once allowed, its row shows the chip.
  f.health({false, {{chromium, State::covered}, {firefox, State::notCoveredYet}, {brave, State::covered},
                    {marked, State::needsPermission}}});
  EXPECT_EQ(page.button(chromium.bundleID), nullptr);
  EXPECT_EQ(s(page.chip(chromium.bundleID)->text()), FR::covered());
}

// ---- Notifications and done

TEST(FirstRunNotifyStep, OnlyADeniedPermissionShowsTheNoticeLine) {
  Pages f({}, Step::notifications);
  auto& page = f.show(new FirstRunNotifyStep(*f.firstRun));
  EXPECT_EQ(s(page.lastLine()->text()), FR::notifyNote());
  // Colours are compared by their hex names, which makes a failure readable.
  EXPECT_EQ(page.lastLine()->color().name(), design::Palette::textSecondary.name());

  // Changing the fake alone is not enough: the app model learns of the refusal when it asks, and
  // the answer arrives when the executor runs.
  f.kit.notifier->granted = appcore::NotificationPermission::denied;
  f.model->askForNotifications();
  f.kit.exec.runUntilIdle();
  EXPECT_EQ(s(page.lastLine()->text()), FR::notifyDenied());
  EXPECT_EQ(page.lastLine()->color().name(), design::Palette::noticeText.name());
}

TEST(FirstRunDoneStep, KeycapsShowOnlyWithABreatheHotKey) {
  Pages f({.breatheShortcut = blocking::HotKey::breatheNow()}, Step::done);
  auto& page = f.show(new FirstRunDoneStep(*f.firstRun));
  // The sentence stops at "press" because the keycaps complete it. Text and keycaps therefore have
  // to change together, as they do when the shortcut is removed below.
  EXPECT_EQ(s(page.body()->text()), "Click the orb for today. For a breath anywhere, press");
  ASSERT_NE(page.keycaps(), nullptr);
  EXPECT_EQ(page.keycaps()->value().hotKey, blocking::HotKey::breatheNow());
  EXPECT_TRUE(page.keycaps()->isVisible());

  f.model->update([](appcore::MacSettings& settings) { settings.breatheShortcut = std::nullopt; });
  EXPECT_EQ(s(page.body()->text()), "Click the orb for today, and Breathe now is right there.");
  EXPECT_EQ(page.keycaps(), nullptr);
  // Searches the widget tree as well, as a page could drop its pointer and still leave the old
  // keycaps on show.
  EXPECT_TRUE(ts::descendants<ShortcutKeycaps>(page).isEmpty());
}

// ---- The first Block

std::vector<std::string> chipNames(const FirstRunBlockStep& page) {
  std::vector<std::string> names;
  for (QPushButton* chip : page.chips()) names.push_back(s(chip->accessibleName()));
  return names;
}

TEST(FirstRunBlockStep, ChipsTheAddMenuAndTheNoticeFollowTheDraft) {
  Pages f({}, Step::block);
  auto& page = f.show(new FirstRunBlockStep(*f.firstRun));
  // The page starts from the standard draft, whose lists are social and chat in that order.
  EXPECT_EQ(chipNames(page), (std::vector<std::string>{"Remove Social", "Remove Chat"}));
  // The app model's passes work the coverage out again but keep the chips (and a chip's focus).
  QPushButton* social = page.chips().front();
  f.kit.exec.advance(61);
  EXPECT_EQ(page.chips().front(), social);
  // Unpicked lists in catalogue order.
  std::vector<std::string> menu;
  for (const MenuButtonItem& item : page.addMenu()->value().items) menu.push_back(s(item.title));
  // The catalogue has five ready-made lists and two are picked, so the menu offers the other
  // three.
  EXPECT_EQ(menu, (std::vector<std::string>{"Video", "News", "Games"}));

  // Every list chosen: the menu is the one line that says so.
  for (const MenuButtonItem& item : std::vector(page.addMenu()->value().items)) item.action();
  ASSERT_EQ(page.addMenu()->value().items.size(), 1u);
  // With all five picked the menu does not go empty: it keeps one disabled line, so opening it
  // still explains itself.
  EXPECT_EQ(s(page.addMenu()->value().items[0].title), "Every List is already here.");
  EXPECT_FALSE(page.addMenu()->value().items[0].isEnabled);

  // Removing every chip: the notice in its colour, no coverage line.
  while (!page.chips().empty()) {
    // Takes the first chip afresh on each turn, as a click changes the row of chips. The events
    // are processed in between so the page is up to date before the next one is read.
    page.chips().front()->click();
    QApplication::processEvents();
  }
  EXPECT_TRUE(f.firstRun->draft().lists().empty());
  EXPECT_TRUE(page.pickAList()->isVisible());
  EXPECT_EQ(s(page.pickAList()->text()), "Pick at least one List.");
  EXPECT_EQ(page.pickAList()->color().name(), design::Palette::noticeText.name());
  EXPECT_FALSE(page.coverageLine()->isVisible());
  EXPECT_FALSE(page.missingLine()->isVisible());

  // Lists added again come last, in the order they are added.
  auto add = [&](const char* title) {
    for (const MenuButtonItem& item : std::vector(page.addMenu()->value().items))
      if (s(item.title) == title) item.action();
  };
  add("Games");
  add("Chat");
  // Chat was second at the start and is second now only because it was added after games; the
  // draft keeps no memory of earlier places.
  EXPECT_EQ(chipNames(page), (std::vector<std::string>{"Remove Games", "Remove Chat"}));
  EXPECT_FALSE(page.pickAList()->isVisible());
  EXPECT_TRUE(page.coverageLine()->isVisible());
}

TEST(FirstRunBlockStep, TheGentleSegmentMakesTheDraftGentleAtOnce) {
  Pages f({}, Step::block);
  auto& page = f.show(new FirstRunBlockStep(*f.firstRun));
  EXPECT_EQ(s(page.modeDetail()->text()), FR::firmDetail());
  int heard = 0;
  // Connected after the page is built, so just the changes made through the control are counted.
  Connection counting = f.firstRun->draftChanged().connect([&](const FirstBlockDraft&) { ++heard; });
  // Writes through the control's binding, as a chosen segment does. The draft and the line of
  // detail have both changed when the call returns.
  page.modeControl()->value().selection.set(domain::Mode::gentle);
  EXPECT_EQ(f.firstRun->draft().mode, domain::Mode::gentle);
  EXPECT_EQ(s(page.modeDetail()->text()), FR::gentleDetail());
  // Gentle is the first segment, so the control itself reports index 0 and has not kept its old
  // selection.
  EXPECT_EQ(page.modeControl()->state().firstMatch(), 0);
  // The whole draft is written: the same mode again tells nobody.
  page.modeControl()->value().selection.set(domain::Mode::gentle);
  // Two writes, one emission: the second draft equals the first, and the model is silent about a
  // draft that does not change.
  EXPECT_EQ(heard, 1);
  // Saves without any further step, which shows that the choice is in the draft itself and not
  // just in the control.
  ASSERT_TRUE(f.firstRun->saveBlock());
  EXPECT_EQ(f.model->blocks->front().mode, domain::Mode::gentle);
}

TEST(FirstRunBlockStep, InstalledAppsShowTheirIconsAndNames) {
  auto catalog = std::make_shared<featuretest::IconCatalog>();
  // This catalogue uses the ID as the app's name, which is why the expected line below reads as
  // two IDs joined by "and".
  catalog->add("com.tinyspeck.slackmacgap");
  catalog->add("com.hnc.Discord");
  Pages f({}, Step::block, catalog);
  auto& page = f.show(new FirstRunBlockStep(*f.firstRun));
  // Installed apps do not change the websites: the count is 12, the same as on a computer without
  // any of the apps.
  EXPECT_EQ(s(page.coverageLine()->text()), FR::found("com.tinyspeck.slackmacgap and com.hnc.Discord", 12));
  EXPECT_TRUE(page.coverageIcons()->isVisible());
  ASSERT_EQ(page.coverageIcons()->value().icons.size(), 2u);
  // Installed without an icon: the generic application icon, not the placeholder.
  EXPECT_FALSE(page.coverageIcons()->value().icons[0].isNotInstalled());
}

// ---- Pictures

TEST(FirstRunStepsPictures, EveryPageIsWrittenForReview) {
  auto catalog = std::make_shared<featuretest::IconCatalog>();
  catalog->add("com.tinyspeck.slackmacgap");
  catalog->add("com.hnc.Discord");
  catalog->add("net.whatsapp.WhatsApp");
  // Chosen to bring out as many looks as one set can: the four browsers have four different
  // states, notifications are denied so the notice line shows, and the shortcut brings the keycaps
  // to the last page.
  const Answers answers{true,
                        {{chromium, State::covered}, {brave, State::needsPermission},
                         {KnownBrowser::named("com.google.Chrome").value_or(chromium), State::denied},
                         {firefox, State::notCoveredYet}},
                        blocking::LoginItemState::enabled,
                        appcore::NotificationPermission::denied,
                        blocking::HotKey::breatheNow()};
  struct Named {
    const char* file;
    Step step;
    // Gives back a new page without an owner; show() puts it into its window, which then deletes
    // it.
    std::function<QWidget*(FirstRunModel&)> make;
  };
  const Named pages[] = {
      {"setup", Step::setup, [](FirstRunModel& m) { return new FirstRunSetupStep(m); }},
      {"access", Step::accessibility, [](FirstRunModel&) { return new FirstRunAccessStep; }},
      {"access-wait", Step::accessibilityWaiting, [](FirstRunModel& m) { return new FirstRunAccessWaitStep(m, false); }},
      {"browsers", Step::browsers, [](FirstRunModel& m) { return new FirstRunBrowsersStep(m); }},
      {"login", Step::login, [](FirstRunModel& m) { return new FirstRunLoginStep(m); }},
      {"notify", Step::notifications, [](FirstRunModel& m) { return new FirstRunNotifyStep(m); }},
      {"block", Step::block, [](FirstRunModel& m) { return new FirstRunBlockStep(m); }},
      {"done", Step::done, [](FirstRunModel& m) { return new FirstRunDoneStep(m); }},
  };
  for (const Named& named : pages) {
    std::vector<QImage> both;
    for (bool dark : {false, true}) {
      // A new kit and window for each scheme, since the scheme is set before the page is added and
      // the two pictures must not share state.
      Pages f(answers, named.step, catalog);
      QWidget& page = f.show(named.make(*f.firstRun), dark);
      // Nothing wider than the page (the cards' shadows, which take no pointer, reach beyond).
      for (QWidget* part : page.findChildren<QWidget*>()) {
        // Hidden parts may keep sizes that were never laid out for this width, so they are left
        // out along with the parts that ignore the pointer.
        if (part->isVisibleTo(&page) && !part->testAttribute(Qt::WA_TransparentForMouseEvents)) {
          // Compares the right edge in the page's own coordinates, with one point to spare for
          // rounding. On a page of 624, a part at 24 may be 601 wide, which ends at 625, but not
          // 602. The file and the widget's class in the message say where to look.
          EXPECT_LE(part->mapTo(&page, QPoint(0, 0)).x() + part->width(), page.width() + 1) << named.file << " " << typeid(*part).name();
        }
      }
      // The whole window is drawn, not the page alone, so the background of the scheme is in the
      // picture. The light one is added first, then the dark one.
      both.push_back(ts::picture(*f.window, 2));
    }
    EXPECT_TRUE(ts::saveReview(both, QStringLiteral("first-run-step-%1.png").arg(named.file))) << named.file;
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
