// The Browsers settings pane on an app model on Friday 14 March 2025, 16:00 in Berlin: the rows by
// coverage, one consent request at a time, the uncovered browsers' section and its lock; and with
// the live script host behind the consent, a running Chromium without its extension: Allow… shows
// the extension prompt over the settings window, and "Not now" is kept and re-measured as denied.
// Pictures in both appearances, and in German at a 1.4 text scale, go to
// review/settings-browsers-*.png.
#include "Settings/PanePictures.h"
#include "Settings/SettingsKit.h"

#include <VossaFeatures/ExtensionPrompt.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/SheetScaffold.h>
#include <VossaFeatures/Settings/SettingsBrowsersPane.h>
#include <VossaFeatures/Settings/SettingsPaneView.h>
#include <VossaFeatures/Settings/SettingsState.h>

#include <ComponentTesting.h>
#include <support/InterfaceLanguage.h>
#include <support/PromptHost.h>
#include <support/RunUntil.h>

#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaBlocking/AutomationConsent.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaBlocking/BrowserWatcher.h>
#include <VossaBlocking/ExtensionScriptHost.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Chips.h>
#include <VossaDesign/Settings.h>
#include <VossaDesign/Switch.h>

#include <Foundation/Files.h>
#include <Foundation/UserDefaults.h>

#include <QAbstractButton>
#include <QApplication>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using appcore::AppModelTestAccess;
using blocking::BrowserCoverage;
using blocking::KnownBrowser;
using State = BrowserCoverage::State;
using settingstest::daily;
using settingstest::SettingsKit;
using settingstest::testBlock;
namespace S = copy::Copy::Settings;

// These two are the browsers whose consent requests BrowsersPane::requests() counts. A test that
// asks for another browser has to extend that count.
const std::string chromiumID = "org.chromium.Chromium";
const std::string braveID = "com.brave.Browser";

// The lookup result is dereferenced unchecked, so `bundleID` must be one that KnownBrowser knows.
BrowserCoverage coverage(const std::string& bundleID, State state) { return {*KnownBrowser::named(bundleID), state}; }

// Replaces only the browser list. The health is copied first so its other fields keep their
// values, then assigned as a whole, which is what the pane reacts to.
void setBrowsers(appcore::AppModel& model, std::vector<BrowserCoverage> browsers) {
  blocking::BlockingHealth health = *model.health;
  health.browsers = std::move(browsers);
  AppModelTestAccess::assign(model.health, health);
}

// Firm and running at the kit's 16:00, so it holds the lock; its title and its end, 20:25, appear
// in the locked detail line.
domain::Block study() {
  return testBlock({.name = "Study", .websites = {"a.example"}, .schedule = daily({15, 0}, {20, 25}), .mode = domain::Mode::firm});
}

struct BrowsersPane {
  explicit BrowsersPane(std::vector<BrowserCoverage> browsers, const std::vector<domain::Block>& blocks = {})
      : kit(blocks), window(design::testing_support::host()) {
    // The coverage goes in before the pane is built, so the first rows already come from the
    // test's list.
    setBrowsers(*kit.model, std::move(browsers));
    pane = new SettingsBrowsersPane(*kit.model, window.get());
    pane->show();
    QApplication::processEvents();
  }
  // Both text helpers dereference what the pane returns. Ask for a chip only when the browser has
  // a row, and for a button only when that row has one; the coverage test checks for null first.
  std::string chipText(const std::string& id) const { return pane->chip(id)->text().toStdString(); }
  std::string buttonText(const std::string& id) const { return pane->button(id)->value().label.toStdString(); }
  int requests() const {
    int n = 0;
    // Filters the fake's call log, since other system calls land in the same list. The count is a
    // running total over the whole test, not the number of requests still open.
    for (const auto& call : kit.kit.setup->calls) n += call == appcore::FakeSystemSetup::Call::requestAutomation(chromiumID) ||
                                                              call == appcore::FakeSystemSetup::Call::requestAutomation(braveID);
    return n;
  }

  SettingsKit kit;
  std::unique_ptr<QWidget> window;
  // Not owned by this struct, so a test may delete it early to play a closed tab. Afterwards the
  // pointer dangles, and only members that avoid it, such as requests(), may be used.
  SettingsBrowsersPane* pane = nullptr;
};

TEST(SettingsBrowsersPane, EachBrowserShowsItsCoverage) {
  BrowsersPane k({coverage(chromiumID, State::covered), coverage(braveID, State::needsPermission),
                  coverage("com.vivaldi.Vivaldi", State::denied), coverage("org.mozilla.firefox", State::notCoveredYet)});
  // One row for each of the four states. Only needsPermission and denied offer a button, because
  // only there can the user do something: allow the browser, or open the system settings.
  const struct {
    std::string id;
    std::optional<std::string> detail;
    std::string chip;
    std::optional<std::string> button;
  } rows[] = {
      {chromiumID, std::nullopt, S::covered(), std::nullopt},
      {braveID, S::needsPermissionDetail(), S::needsPermission(), S::allow()},
      {"com.vivaldi.Vivaldi", S::deniedDetail(), S::notAllowed(), S::openSystemSettings()},
      {"org.mozilla.firefox", S::uncoveredDetail("Firefox"), S::notCoveredYet(), std::nullopt},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    // Stops here if the row is missing, as every check below dereferences it.
    ASSERT_NE(k.pane->row(r.id), nullptr);
    EXPECT_EQ(k.pane->row(r.id)->value().label.toStdString(), KnownBrowser::named(r.id)->name);
    EXPECT_EQ(k.pane->row(r.id)->value().subtitle ? std::optional(k.pane->row(r.id)->value().subtitle->toStdString())
                                                   : std::nullopt,
              r.detail);
    EXPECT_FALSE(k.pane->row(r.id)->value().subtitleIsNotice);
    EXPECT_EQ(k.chipText(r.id), r.chip);
    // A missing button becomes nullopt, so the same comparison proves both the right label and the
    // absence of a button.
    EXPECT_EQ(k.pane->button(r.id) ? std::optional(k.buttonText(r.id)) : std::nullopt, r.button);
  }
  EXPECT_FALSE(k.pane->noBrowsersRow()->isVisible());

  // No known browser at all: only the line that says so, and no uncovered section.
  setBrowsers(*k.kit.model, {});
  // The rows are read only after the events have run. The old Chromium row must then be gone from
  // the lookup, not merely hidden.
  QApplication::processEvents();
  EXPECT_TRUE(k.pane->noBrowsersRow()->isVisible());
  EXPECT_EQ(k.pane->row(chromiumID), nullptr);
  EXPECT_FALSE(k.pane->uncoveredSection()->isVisible());
}

TEST(SettingsBrowsersPane, OneRequestRunsAtATimeAndItsAnswerEndsItEvenAfterThePaneWent) {
  BrowsersPane k({coverage(chromiumID, State::needsPermission), coverage(braveID, State::needsPermission)});
  // Holds the scripted answer back for 5 seconds of the kit's clock, so the state between press
  // and answer can be inspected.
  k.kit.kit.scripted->automationDelay = 5;
  // Calling the action directly bypasses the button's disabled state, so this proves that the pane
  // itself refuses a second request while one is open.
  for (int i = 0; i < 10; ++i) k.pane->button(chromiumID)->value().action();
  EXPECT_EQ(k.requests(), 1) << "ten presses send one request";
  EXPECT_EQ(k.pane->asking(), *KnownBrowser::named(chromiumID));
  EXPECT_EQ(k.buttonText(chromiumID), copy::Copy::FirstRun::asking());
  // Only the row being asked changes its label. Brave's keeps saying Allow, yet both buttons are
  // disabled, because the limit is one request for the whole pane.
  EXPECT_EQ(k.buttonText(braveID), S::allow());
  EXPECT_FALSE(k.pane->button(chromiumID)->isEnabled());
  EXPECT_FALSE(k.pane->button(braveID)->isEnabled());
  k.pane->button(braveID)->value().action();
  EXPECT_EQ(k.requests(), 1);

  // Moves the clock by exactly the delay, which delivers the answer. The label returns to Allow
  // because the coverage in the model is still needsPermission.
  k.kit.kit.exec.advance(5);
  EXPECT_EQ(k.pane->asking(), std::nullopt);
  EXPECT_EQ(k.buttonText(chromiumID), S::allow());
  EXPECT_TRUE(k.pane->button(braveID)->isEnabled());

  // A request outlives its tab: the answer finds no pane and touches nothing.
  k.pane->button(braveID)->value().action();
  // Deleted while Brave's request is open. A QWidget leaves its parent when destroyed, so the
  // window will not delete it again.
  delete k.pane;
  k.kit.kit.exec.advance(5);
  // One request for Chromium and one for Brave: the second was really sent, so the answer did
  // arrive with no pane to receive it.
  EXPECT_EQ(k.requests(), 2);
}

TEST(SettingsBrowsersPane, TheUncoveredBrowsersSectionNamesThemAndFollowsTheLock) {
  // Chromium is covered, so it must stay out of the title; with a single uncovered browser the
  // title is just its name.
  BrowsersPane one({coverage(chromiumID, State::covered), coverage("org.mozilla.firefox", State::notCoveredYet)});
  EXPECT_TRUE(one.pane->uncoveredSection()->isVisible());
  EXPECT_EQ(one.pane->uncoveredSection()->value().title, "Firefox");
  EXPECT_EQ(one.pane->uncoveredRow()->value().label.toStdString(), S::blockUncovered("Firefox"));

  // The lock works one way. Under a firm Block the switch may still go on, which makes blocking
  // stricter, but once on it cannot go off until 20:25.
  const struct {
    const char* what;
    bool on;
    bool locked;  // a firm Block runs
    std::string detail;
    bool enabled;
  } cases[] = {
      {"off, unlocked", false, false, S::blockUncoveredDetail(), true},
      {"off under a firm lock: can be turned on", false, true, S::blockUncoveredDetail(), true},
      {"on under a firm lock: cannot be turned off", true, true, "Study is Firm until 20:25. You can turn this on, not off.",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BrowsersPane k({coverage("org.mozilla.firefox", State::notCoveredYet), coverage("app.zen-browser.zen", State::notCoveredYet)},
                   c.locked ? std::vector{study()} : std::vector<domain::Block>{});
    // Set after the pane was built, so the row and the switch have to follow the model and not
    // just their first reading.
    k.kit.model->update([&](appcore::MacSettings& s) { s.blockUncoveredBrowsers = c.on; });
    EXPECT_EQ(k.pane->uncoveredSection()->value().title, "Firefox and Zen");
    EXPECT_EQ(k.pane->uncoveredRow()->value().subtitle.value_or("").toStdString(), c.detail);
    EXPECT_EQ(k.pane->uncoveredSwitch()->isEnabled(), c.enabled);
  }
}

// A system setup that asks the script host for consent off the main thread, as the live one does;
// everything else is the kit's.
class HostConsentSetup final : public appcore::SystemSetup {
 public:
  // `host` is read at each request (it is made after the model).
  HostConsentSetup(std::shared_ptr<appcore::SystemSetup> kit, std::function<void(std::function<void()>)> post,
                   const std::shared_ptr<blocking::ExtensionScriptHost>& host)
      : kit_(std::move(kit)), post_(std::move(post)), host_(host) {}
  // The consent check runs on its own thread, so the main thread stays free to show the prompt and
  // take the click. The thread copies the host's shared pointer, which keeps the host alive until
  // the check returns, but it also uses `this`, so the setup must outlive the request.
  void requestAutomation(const KnownBrowser& browser, Answer<State> answer) override {
    std::thread([this, host = host_, id = browser.bundleID, answer = std::move(answer)]() mutable {
      const auto consent = blocking::AutomationConsent::status(host.get(), id, true);
      // Granted reads as covered and an explicit refusal as denied. Whatever else the host reports
      // falls to needsPermission, so the user can ask again.
      const State state = consent.isGranted()                              ? State::covered
                          : consent == blocking::AutomationConsent::denied() ? State::denied
                                                                              : State::needsPermission;
      // The answer touches the pane, so it is handed to the main thread through `post_` and never
      // called from here.
      post_([state, answer = std::move(answer)] { answer(state); });
    }).detach();
  }
  // From here on each call is passed to the kit's setup, so the fake still records it and answers
  // for it.
  bool isAccessibilityTrusted() const override { return kit_->isAccessibilityTrusted(); }
  void promptAccessibility() override { kit_->promptAccessibility(); }
  void setLoginItem(bool on, Answer<blocking::LoginItemState> a) override { kit_->setLoginItem(on, std::move(a)); }
  void setKeepAliveAgent(bool on, std::function<void()> done) override { kit_->setKeepAliveAgent(on, std::move(done)); }
  blocking::LoginItemState keepAliveAgentState() override { return kit_->keepAliveAgentState(); }
  bool isAdministrator() const override { return kit_->isAdministrator(); }
  void open(appcore::SystemSettingsPane pane) override { kit_->open(pane); }
  void open(const std::string& url) override { kit_->open(url); }
  void guardApp(bool on) override { kit_->guardApp(on); }
  std::string appPath() const override { return kit_->appPath(); }
  bool appReleased() const override { return kit_->appReleased(); }
  const std::function<void()>& onAppChange() const override { return kit_->onAppChange(); }
  void setOnAppChange(std::function<void()> callback) override { kit_->setOnAppChange(std::move(callback)); }
  helper::HelperState helperState() const override { return kit_->helperState(); }
  void installHelper(Answer<helper::HelperState> a) override { kit_->installHelper(std::move(a)); }
  void uninstallHelper(Answer<helper::HelperState> a) override { kit_->uninstallHelper(std::move(a)); }
  void helperBegin(const std::string& path, Date until, Date started, Answer<appcore::HelperReply> a) override {
    kit_->helperBegin(path, until, started, std::move(a));
  }
  void helperHeartbeat(Answer<appcore::HelperReply> a) override { kit_->helperHeartbeat(std::move(a)); }
  void helperEnd(Answer<appcore::HelperReply> a) override { kit_->helperEnd(std::move(a)); }
  void helperSessionEnding() override { kit_->helperSessionEnding(); }

 private:
  std::shared_ptr<appcore::SystemSetup> kit_;
  std::function<void(std::function<void()>)> post_;  // onto the main thread, from any
  // A reference to the fixture's pointer and not a copy: it is still empty when this object is
  // built, and a copy would stay empty after the host has started.
  const std::shared_ptr<blocking::ExtensionScriptHost>& host_;
};

// Chromium installed and running without its extension, the live host with the program's prompt,
// and the pane over a settings window.
class BrowsersPaneWithTheHost : public ::testing::Test {
 protected:
  // The order matters: the host needs the kit's executor to start, the measurement needs the
  // running host, and the pane should find the measured coverage when it is built.
  void SetUp() override {
    kit.emplace(std::vector<domain::Block>{}, [this](appcore::AppEnvironment& env) {
      // Wraps the setup already in the environment. The posting lambda looks up `kit` only when it
      // is called, because the optional is still empty while its value is under construction.
      env.setup = std::make_shared<HostConsentSetup>(
          env.setup, [this](std::function<void()> task) { kit->kit.exec.post(std::move(task)); }, chromium.host);
    });
    ASSERT_TRUE(chromium.start(kit->kit.exec));
    remeasure();
    pane = new SettingsBrowsersPane(*kit->model, window.get());
    pane->show();
  }
  // What the blocking service's health re-check measures.
  void remeasure() {
    // Coverage comes from the real watcher here, not from a list written by hand. Nothing
    // refreshes it by itself in this fixture, so a test calls this again after each change it
    // wants to see.
    setBrowsers(*kit->model, blocking::BrowserWatcher::coverage(chromium.host.get(), chromium.workspace, defaults));
  }

  std::optional<SettingsKit> kit;  // its executor outlives the host
  featuretest::PromptHost chromium;
  // Its path comes from `chromium`, so it must stay declared below it: members are initialized in
  // declaration order.
  UserDefaults defaults{chromium.folder / "defaults.json"};
  std::unique_ptr<QWidget> window = design::testing_support::host();
  SettingsBrowsersPane* pane = nullptr;
};

TEST_F(BrowsersPaneWithTheHost, AllowShowsThePromptNamingChromiumAndNotNowIsKeptAndReadsDenied) {
  ASSERT_EQ(pane->chip(chromiumID)->text().toStdString(), S::needsPermission());
  pane->button(chromiumID)->value().action();
  ExtensionPrompt* prompt = nullptr;
  // The prompt is requested from another thread, so no fixed number of steps would do. Each round
  // searches the settings window again until a prompt is among its descendants.
  ASSERT_TRUE(testsupport::runUntil(kit->kit.exec, [&] {
    auto shown = design::testing_support::descendants<ExtensionPrompt>(*window);
    prompt = shown.isEmpty() ? nullptr : shown.front();
    return prompt != nullptr;
  })) << "no prompt over the settings window";
  EXPECT_EQ(prompt->browser().name, "Chromium");
  // indexOf gives -1 when the text is absent, so this asks only that the title contains the name.
  EXPECT_NE(prompt->windowTitle().indexOf(QStringLiteral("Chromium")), -1);

  prompt->notNowButton()->trigger();
  // The refusal travels back through the consent thread and the executor; the pane is done asking
  // only when that answer has arrived.
  ASSERT_TRUE(testsupport::runUntil(kit->kit.exec, [&] { return !pane->asking().has_value(); }));
  // The answer alone does not rewrite the coverage, so it is measured again. The watcher must now
  // find the refusal and the chip changes from needing permission to not allowed.
  remeasure();
  QApplication::processEvents();
  EXPECT_EQ(pane->chip(chromiumID)->text().toStdString(), S::notAllowed());
  EXPECT_EQ(pane->button(chromiumID)->value().label.toStdString(), S::openSystemSettings());
  const auto kept = readFile(chromium.options.consentFile);
  ASSERT_TRUE(kept);
  // Compares parsed JSON, so spacing does not matter, but the content must match exactly: Chromium
  // is the one declined browser and nothing else is stored.
  EXPECT_EQ(nlohmann::json::parse(*kept), nlohmann::json::parse(R"({"declined":["org.chromium.Chromium"]})"));
}

void picture(bool dark, double scale, const char* file) {
  SettingsKit kit;
  // The same four states as in the coverage test, so one picture shows each chip and button, and
  // Firefox brings up the uncovered section.
  setBrowsers(*kit.model, {coverage(chromiumID, State::covered), coverage(braveID, State::needsPermission),
                           coverage("com.vivaldi.Vivaldi", State::denied), coverage("org.mozilla.firefox", State::notCoveredYet)});
  appcore::Router router;
  settingstest::reviewPane(appcore::Router::SettingsPane::browsers, *kit.model, router, dark, scale, file);
}

TEST(SettingsBrowsersPane, Pictures) {
  picture(false, 1.0, "settings-browsers-light.png");
  picture(true, 1.0, "settings-browsers-dark.png");
  // Runs the German picture through a filter on its suite name, so renaming that suite means
  // changing this string too.
  EXPECT_TRUE(testsupport::passInLanguage("de", "SettingsBrowsersPaneInGerman.*"));
}

// Disabled so that an ordinary run, in another language, does not write the German picture.
TEST(SettingsBrowsersPaneInGerman, DISABLED_Pictures) { picture(false, 1.4, "settings-browsers-de.png"); }

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
