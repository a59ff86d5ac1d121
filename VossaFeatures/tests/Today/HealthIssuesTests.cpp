// Setup problems, their texts and fixes, and the uncovered-browser notice, on app models in
// Europe/London with en_GB texts: the app model's test kit (a recording blocking service and the
// fake system setup) and the seeded sample data.
#include <VossaFeatures/Today/HealthIssues.h>

#include "../support/SeededModel.h"

#include <DomainModel/Block.h>
#include <DomainModel/Schedule.h>
#include <Foundation/Locale.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/AppModelState.h>
#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaAppCore/MacSettings.h>
#include <VossaAppCore/Seed.h>
#include <VossaAppCore/SystemSettingsPane.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaBlocking/FakeBlockingService.h>
#include <VossaBlocking/KnownBrowser.h>
#include <VossaDesign/Notices.h>

#include <support/TodayKit.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using appcore::AppModelTestAccess;
using appcore::FakeSystemSetup;
using appcore::Seed;
using appcore::SwitchedOffNotice;
using appcore::SystemSettingsPane;
using blocking::BlockingHealth;
using blocking::BrowserCoverage;
using blocking::KnownBrowser;
using blocking::LoginItemState;
using featuretest::TodayKit;
using State = BrowserCoverage::State;
using Calls = std::vector<FakeSystemSetup::Call>;

// Checks how blocking health and an optional switched-off notice turn into an ordered list of
// issues, what an issue says, and which calls its fix makes. The list and the texts are compared
// as plain values, while the fixes run on a model whose blocking service and system setup are
// fakes that record calls. Those records are cleared, or their length noted, between building the
// model and running the fix, so that what remains belongs to the fix. The last test covers a
// separate path: the uncovered-browser notice, an optional sentence worked out from the Blocks,
// the health, a setting and today's app use. The browsers below are shared by the tests and never
// change.
const KnownBrowser safari{"com.apple.Safari", "Safari", KnownBrowser::Family::safari};
const KnownBrowser chrome{"com.google.Chrome", "Chrome", KnownBrowser::Family::chromium};
const KnownBrowser brave{"com.brave.Browser", "Brave", KnownBrowser::Family::chromium};
const KnownBrowser firefox{"org.mozilla.firefox", "Firefox", KnownBrowser::Family::uncovered};
const KnownBrowser zen{"app.zen-browser.zen", "Zen", KnownBrowser::Family::uncovered};

// A baseline that yields no issue: accessibility granted, login item enabled and no failure given.
// A test that starts from it varies the browsers alone, so an issue that shows up must come from
// them.
BlockingHealth healthy(std::vector<BrowserCoverage> browsers = {}) {
  return BlockingHealth{.accessibility = true, .browsers = std::move(browsers), .loginItem = LoginItemState::enabled};
}

TEST(HealthIssues, EveryProblemAppearsOnceInDisplayOrder) {
  // Breaks everything at once. Of the five browsers just Chrome and Zen are denied, so they alone
  // are named, in the order they have here; Brave (needsPermission) and Firefox (notCoveredYet)
  // drop out. Zen belongs to the uncovered family and is still named, which shows that the list
  // goes by state and not by family.
  BlockingHealth broken{.accessibility = false,
                        .browsers = {{safari, State::covered}, {chrome, State::denied}, {brave, State::needsPermission},
                                     {firefox, State::notCoveredYet}, {zen, State::denied}},
                        .loginItem = LoginItemState::requiresApproval,
                        .failure = "The window list couldn't be read."};
  // Whole vectors are compared, so a changed order, a duplicate or a separate entry for a second
  // denied browser fails. The failure's own text is not part of the issue: failure() takes no
  // argument.
  EXPECT_EQ(HealthIssue::list(broken, SwitchedOffNotice::whileRunning),
            (std::vector<HealthIssue>{HealthIssue::failure(), HealthIssue::accessibility(), HealthIssue::switchedOff(),
                                      HealthIssue::browsers({"Chrome", "Zen"}), HealthIssue::loginItem()}));
  // notRegistered has to lead to the same login issue as requiresApproval above.
  broken.loginItem = LoginItemState::notRegistered;
  // Index 2 holds the switched-off issue because failure and accessibility are both still present
  // before it. The notice picks which of the two switched-off variants appears there.
  EXPECT_EQ(HealthIssue::list(broken, SwitchedOffNotice::whileClosed)[2], HealthIssue::switchedOffWhileClosed());
  EXPECT_EQ(HealthIssue::list(broken, SwitchedOffNotice::whileClosed).back(), HealthIssue::loginItem());

  // Browsers not asked yet or not scriptable, and the keep-alive agent, are no problem.
  for (const bool keepAlive : {false, true}) {
    BlockingHealth fine = healthy({{chrome, State::needsPermission}, {firefox, State::notCoveredYet}});
    fine.keepAliveRegistered = keepAlive;
    EXPECT_EQ(HealthIssue::list(fine, std::nullopt), std::vector<HealthIssue>{});
  }

  // Equal by case and by the names in order; hashed alike.
  EXPECT_NE(HealthIssue::browsers({"Chrome", "Zen"}), HealthIssue::browsers({"Zen", "Chrome"}));
  // These two share title, label, symbol and settings pane and differ in their sentence, so
  // equality must tell them apart.
  EXPECT_NE(HealthIssue::switchedOff(), HealthIssue::switchedOffWhileClosed());
  // Three values go in and two stay, because the two Chrome issues are equal. If equal issues
  // hashed differently, the set could keep both and its size would be 3.
  const std::unordered_set<HealthIssue> set{HealthIssue::browsers({"Chrome"}), HealthIssue::browsers({"Chrome"}),
                                            HealthIssue::loginItem()};
  EXPECT_EQ(set.size(), 2u);
}

TEST(HealthIssues, EachIssueHasItsSentenceTitleLabelAndSymbol) {
  // One row per kind of issue, with the browser issue twice because its wording depends on the
  // count: one name goes into the title ("Chrome needs permission"), two become a number ("2
  // browsers need permission").
  const struct {
    HealthIssue issue;
    const char* notice;
    const char* title;
    const char* label;
    const char* symbol;
  } cases[] = {
      {HealthIssue::failure(),
       "Vossa couldn’t start blocking. Your Blocks are safe. Try again, or restart your computer if it keeps happening.",
       "Blocking couldn’t start", "Try again", "exclamationmark.circle"},
      {HealthIssue::accessibility(),
       "Vossa can’t follow windows, so blocked apps get the full room instead of the veil.", "Can’t follow windows",
       "Open Settings", "macwindow"},
      {HealthIssue::switchedOff(),
       "Vossa’s background service was switched off. Ultra Hard mode keeps going while Vossa runs.",
       "Background service switched off", "Turn back on", "switch.2"},
      {HealthIssue::switchedOffWhileClosed(),
       "Ultra Hard mode ended early: Vossa’s background service was switched off while Vossa was closed.",
       "Background service switched off", "Turn back on", "switch.2"},
      {HealthIssue::browsers({"Chrome"}), "Vossa can’t see Chrome’s tabs, so websites in Chrome aren’t blocked.",
       "Chrome needs permission", "Open Settings", "globe"},
      {HealthIssue::browsers({"Chrome", "Brave"}),
       "Vossa can’t see the tabs in Chrome and Brave, so websites there aren’t blocked.", "2 browsers need permission",
       "Open Settings", "globe"},
      {HealthIssue::loginItem(), "Vossa won’t open when you log in, so your Blocks pause after a restart.",
       "Won’t open at login", "Turn back on", "moon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // notice() alone takes a locale, which it needs to join browser names. The German case below
    // changes "and" to "und" while the rest of the sentence stays English.
    EXPECT_EQ(c.issue.notice(Locale("en_GB")), c.notice);
    EXPECT_EQ(c.issue.fixTitle(), c.title);
    EXPECT_EQ(c.issue.fixLabel(), c.label);
    EXPECT_EQ(c.issue.symbol(), c.symbol);
  }
  // Three names, in the locale's own list form.
  EXPECT_EQ(HealthIssue::browsers({"Chrome", "Brave", "Zen"}).notice(Locale("de")),
            "Vossa can’t see the tabs in Chrome, Brave und Zen, so websites there aren’t blocked.");
}

TEST(HealthIssues, FixesCallTheModelsOperations) {
  // Restarting blocking: stop, start and a re-check, then a pass.
  TodayKit restart(TodayKit::at(12, 0));
  // Drops what was recorded while the kit was being set up, so that index 0 below is the first
  // call of the fix.
  restart.kit.blocking->calls.clear();
  int passes = 0;
  Connection counting = restart.model->changed.connect([&] { ++passes; });
  HealthIssue::failure().fix(*restart.model);
  // This must be an ASSERT: the next statement reads up to begin() + 3, which would run past the
  // end of a shorter vector. More than three calls are allowed, since the pass that follows may
  // add its own.
  ASSERT_GE(restart.kit.blocking->calls.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(restart.kit.blocking->calls.begin(), restart.kit.blocking->calls.begin() + 3),
            (std::vector<std::string>{"stop", "start", "recheckHealth"}));
  // A lower bound, because the test requires that the model reports a change and not how often it
  // does.
  EXPECT_GE(passes, 1);

  // Panes, each opened by the setup.
  const struct {
    HealthIssue issue;
    SystemSettingsPane pane;
  } panes[] = {{HealthIssue::accessibility(), SystemSettingsPane::accessibility},
               {HealthIssue::browsers({"Chrome"}), SystemSettingsPane::automation},
               {HealthIssue::switchedOff(), SystemSettingsPane::loginItems},
               {HealthIssue::switchedOffWhileClosed(), SystemSettingsPane::loginItems}};
  // A new kit per row keeps the recorded calls of one fix out of the next comparison.
  for (const auto& p : panes) {
    TodayKit kit(TodayKit::at(12, 0));
    kit.kit.setup->calls.clear();
    p.issue.fix(*kit.model);
    // Exactly one call is allowed. The switched-off issues are labelled "Turn back on", yet their
    // fix opens the login items pane and does not register the login item itself, as an extra call
    // would fail here.
    EXPECT_EQ(kit.kit.setup->calls, Calls{FakeSystemSetup::Call::open(p.pane)}) << p.issue.fixTitle();
  }

  // The login item: registered, then its pane opened unless that enabled it, then a re-check.
  const struct {
    // The state the fake setup answers with when the login item is registered, followed by the
    // calls expected in their order. For enabled the list ends after the registration, because
    // there is nothing left for the person to switch on.
    LoginItemState answer;
    Calls calls;
  } logins[] = {
      {LoginItemState::notRegistered,  // registering failed
       {FakeSystemSetup::Call::loginItem(true), FakeSystemSetup::Call::open(SystemSettingsPane::loginItems)}},
      {LoginItemState::requiresApproval,
       {FakeSystemSetup::Call::loginItem(true), FakeSystemSetup::Call::open(SystemSettingsPane::loginItems)}},
      {LoginItemState::enabled, {FakeSystemSetup::Call::loginItem(true)}},
  };
  for (const auto& l : logins) {
    TodayKit kit(TodayKit::at(12, 0));
    // Has to be set before the fix runs, since the fix decides by this answer whether to open the
    // pane.
    kit.kit.setup->loginItemAnswer = l.answer;
    kit.kit.setup->calls.clear();
    kit.kit.blocking->calls.clear();
    HealthIssue::loginItem().fix(*kit.model);
    EXPECT_EQ(kit.kit.setup->calls, l.calls);
    // The re-check happens for all three answers, once and without stop or start: a login item
    // problem does not restart blocking.
    EXPECT_EQ(kit.kit.blocking->calls, std::vector<std::string>{"recheckHealth"});
  }
}

TEST(HealthIssues, SeededRunsFixThroughTheirFakes) {
  featuretest::SeededModel seeded(Seed::error, "Europe/London", 10, 0);
  // The environment holds these services by their interfaces. The casts give null if a seeded run
  // uses another type, and the ASSERT below ends the test before either pointer is used.
  auto blocking = std::dynamic_pointer_cast<blocking::FakeBlockingService>(seeded.env.blocking);
  auto setup = std::dynamic_pointer_cast<FakeSystemSetup>(seeded.env.setup);
  ASSERT_TRUE(blocking && setup);
  // The log is not cleared here, so its length marks where new entries begin. With 4 entries so
  // far, the restart below would be read from indexes 4, 5 and 6.
  const std::size_t logged = blocking->log().size();
  setup->calls.clear();

  HealthIssue::loginItem().fix(*seeded.model);  // nothing at all in a seeded run
  // Unlike on the kit's model above, neither a registration nor a pane is recorded, and the
  // blocking log does not grow, so there is no re-check either.
  EXPECT_EQ(setup->calls, Calls{});
  EXPECT_EQ(blocking->log().size(), logged);

  HealthIssue::failure().fix(*seeded.model);
  // Guards the slice below, which needs three entries after the mark. The casts there turn the
  // unsigned index into the signed offset that iterators take.
  ASSERT_GE(blocking->log().size(), logged + 3);
  EXPECT_EQ(std::vector<std::string>(blocking->log().begin() + static_cast<std::ptrdiff_t>(logged),
                                     blocking->log().begin() + static_cast<std::ptrdiff_t>(logged + 3)),
            (std::vector<std::string>{"stop", "start", "recheckHealth"}));

  HealthIssue::accessibility().fix(*seeded.model);  // seeded runs open the panes too
  // The setup's calls were not cleared since the failure fix, so this single entry also shows that
  // restarting blocking made no setup call.
  EXPECT_EQ(setup->calls, Calls{FakeSystemSetup::Call::open(SystemSettingsPane::accessibility)});
}

TEST(HealthIssues, TheSeedsShowTheProblemsTheyWereMadeFor) {
  // The uncovered seed expects an empty list although it has a browser that blocking cannot watch:
  // that case is told through uncoveredNotice, checked after the loop, and is not a setup problem.
  const struct {
    Seed seed;
    std::vector<HealthIssue> issues;
  } cases[] = {{Seed::noAccess, {HealthIssue::accessibility()}},
               {Seed::loginRemoved, {HealthIssue::loginItem()}},
               {Seed::browserFix, {HealthIssue::browsers({"Chrome"})}},
               {Seed::error, {HealthIssue::failure()}},
               {Seed::uncovered, {}},
               {Seed::running, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(domain::rawValue(c.seed));
    featuretest::SeededModel seeded(c.seed, "Europe/London", 10, 0);
    // The list is built from the model's own health and switched-off notice, so this checks the
    // seed's data as well as the mapping.
    EXPECT_EQ(HealthIssue::list(*seeded.model->health, *seeded.model->switchedOff), c.issues);
  }
  // Deep Work blocks websites at 10:00 while Firefox, which blocking cannot watch, was used.
  featuretest::SeededModel uncovered(Seed::uncovered, "Europe/London", 10, 0);
  EXPECT_EQ(HealthIssue::uncoveredNotice(*uncovered.model),
            "Websites in Firefox aren’t blocked yet. Deep Work covers your apps, Safari, Chrome and Brave.");
}

TEST(HealthIssues, TheBannerShowsTheIssueAndRunsItsFix) {
  TodayKit kit(TodayKit::at(12, 0));
  kit.kit.setup->calls.clear();
  // The calls were cleared before this line, so the single call expected at the end also proves
  // that building the banner opens nothing.
  const design::NoticeBanner::Value banner = HealthIssue::browsers({"Chrome", "Brave"}).banner(*kit.model);
  EXPECT_EQ(banner.symbol, "globe");
  EXPECT_EQ(banner.text.toStdString(), "Vossa can’t see the tabs in Chrome and Brave, so websites there aren’t blocked.");
  EXPECT_EQ(banner.style, design::NoticeStyle::window);
  // The fix is optional in a banner, and the lines below dereference it.
  ASSERT_TRUE(banner.fix);
  EXPECT_EQ(banner.fix->label.toStdString(), "Open Settings");
  // The action takes no arguments: it was tied to the model when the banner was built.
  banner.fix->action();
  EXPECT_EQ(kit.kit.setup->calls, Calls{FakeSystemSetup::Call::open(SystemSettingsPane::automation)});
}

TEST(HealthIssues, TheUncoveredNoticeNeedsWebsitesBlockedAndTheBrowserUsedToday) {
  domain::Block work = domain::domaintest::testBlock(
      {.name = "Work", .websites = {"news.example"}, .schedule = domain::domaintest::daily(9, 17)});
  // Runs in the same hours as Work but lists an app and no website, so it cannot be the source of
  // a notice about websites.
  domain::Block appsOnly = domain::domaintest::testBlock(
      {.name = "Apps", .apps = {domain::AppRef{domain::AppID("com.example.game"), "Game"}},
       .schedule = domain::domaintest::daily(9, 17), .mode = domain::Mode::gentle});
  // Has websites and the same hours as Work but is gentle. It is passed ahead of Work in the
  // two-source case, so naming Work there shows that the order of the input does not decide.
  domain::Block reading = domain::domaintest::testBlock(
      {.name = "Reading", .websites = {"video.example"}, .schedule = domain::domaintest::daily(9, 17),
       .mode = domain::Mode::gentle});
  // The order matters: Firefox stands before Zen and is the one named when both were used, and
  // Safari before Chrome gives the order of the covered browsers in the sentence.
  const std::vector<BrowserCoverage> browsers{{safari, State::covered},
                                              {firefox, State::notCoveredYet},
                                              {chrome, State::covered},
                                              {zen, State::notCoveredYet}};
  // Gives each identifier the same 60, so the amount of use cannot decide which browser is named.
  const auto usedToday = [](std::vector<std::string> ids) {
    std::vector<std::pair<std::string, double>> apps;
    for (auto& id : ids) apps.emplace_back(std::move(id), 60);
    return apps;
  };
  const struct {
    const char* name;
    std::vector<domain::Block> blocks;
    std::vector<BrowserCoverage> browsers;
    std::vector<std::string> apps;
    bool blockUncovered;
    // Empty means that no notice is expected. The identifier in other letters must still match,
    // and a denied browser is left out of the covered ones: with Chrome denied the sentence ends
    // at "covers your apps".
    std::optional<std::string> notice;
  } cases[] = {
      {"Firefox used", {work}, browsers, {"org.mozilla.firefox"}, false,
       "Websites in Firefox aren’t blocked yet. Work covers your apps, Safari and Chrome."},
      {"its identifier in other letters", {work}, browsers, {"ORG.Mozilla.FIREFOX"}, false,
       "Websites in Firefox aren’t blocked yet. Work covers your apps, Safari and Chrome."},
      {"two browsers used, the first in health order", {work}, browsers, {"app.zen-browser.zen", "org.mozilla.firefox"},
       false, "Websites in Firefox aren’t blocked yet. Work covers your apps, Safari and Chrome."},
      {"two sources, the first in plan order (the firm one)", {reading, work}, browsers, {"org.mozilla.firefox"}, false,
       "Websites in Firefox aren’t blocked yet. Work covers your apps, Safari and Chrome."},
      {"no covered browser", {work}, {{firefox, State::notCoveredYet}, {chrome, State::denied}}, {"org.mozilla.firefox"},
       false, "Websites in Firefox aren’t blocked yet. Work covers your apps."},
      {"uncovered browsers blocked as apps", {work}, browsers, {"org.mozilla.firefox"}, true, std::nullopt},
      {"no source with websites", {appsOnly}, browsers, {"org.mozilla.firefox"}, false, std::nullopt},
      {"the browser not used today", {work}, browsers, {"com.apple.Safari"}, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Noon lies inside the 9 to 17 schedule of all three Blocks, so a missing notice is never due
    // to the hour.
    TodayKit kit(TodayKit::at(12, 0), {.blocks = c.blocks});
    kit.model->update([&](appcore::MacSettings& s) { s.blockUncoveredBrowsers = c.blockUncovered; });
    // Writes the health straight into the model, so the case's browsers are used in their given
    // order.
    AppModelTestAccess::assign(kit.model->health, healthy(c.browsers));
    kit.setScreenTime(usedToday(c.apps), std::nullopt);
    EXPECT_EQ(HealthIssue::uncoveredNotice(*kit.model), c.notice);
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
