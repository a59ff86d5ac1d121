#include "BrowserWatcherFixture.h"

#include <VossaBlocking/BrowserCoverageState.h>

#include <Foundation/Logger.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

namespace {
namespace VOSSA_FILE {

using namespace browser_watcher_fixture;
using Op = platform::ScriptForm::Operation;
using State = BrowserCoverage::State;

class BrowserWatcherTests : public WatcherFixture {
 protected:
  // Chrome in the background of the workspace (so that start() finds no frontmost application)
  // but passed to the watcher as the active application.
  void watchChrome(const std::string& url) {
    addBrowser(chrome, url);
    workspace.addApp(app(chrome.bundleID, 10));
    watcher->frontApplicationChanged(app(chrome.bundleID, 10));
    settle();
  }
  // Chrome in front on a blocked page, redirected by the first tick after the server listens;
  // the reach the policy heard of.
  Reach blockInChrome(const std::string& url, const std::string& host) {
    policy.blocked.insert(host);
    startAndWaitForServer();
    watchChrome(url);
    EXPECT_EQ(policy.reached.size(), 1u);
    return policy.reached.empty() ? Reach{UUID(), ReachTarget::website("", chrome), Reach::Presentation::tabPage(), {}}
                                  : policy.reached.front();
  }
  void waitForFrontURL(const KnownBrowser& browser, const std::string& url) {
    EXPECT_TRUE(testsupport::runUntil(executor, [&] { return frontTab(browser).url == url; }))
        << frontTab(browser).url;
  }
};

TEST_F(BrowserWatcherTests, ABlockedTabGoesToThePausePageOnceTheServerListensAndOpenPutsItBack) {
  const std::string blocked = "https://News.Example.com/a?b#c";
  policy.blocked = {"news.example.com"};
  watchChrome(blocked);  // no server yet: judged, but left alone and not reported
  EXPECT_TRUE(watcher->isPolling());
  EXPECT_EQ(frontTab(chrome).url, blocked);
  EXPECT_TRUE(policy.reached.empty());
  EXPECT_TRUE(watcher->reaches().empty());

  startAndWaitForServer();
  EXPECT_EQ(frontTab(chrome).url, blocked);
  tick();

  ASSERT_EQ(policy.reached.size(), 1u);
  const Reach reach = policy.reached.front();
  EXPECT_EQ(reach.target, ReachTarget::website("news.example.com", chrome));
  EXPECT_EQ(reach.presentation, Reach::Presentation::tabPage());
  EXPECT_EQ(reach.at, Date(reachDate));
  const std::string page = "http://127.0.0.1:" + std::to_string(*watcher->server()->port()) + "/" +
                           watcher->server()->token() + "/pause?r=" + reach.id.uuidString();
  EXPECT_EQ(frontTab(chrome).url, page);
  ASSERT_EQ(watcher->reaches().count(reach.id), 1u);
  EXPECT_EQ(watcher->reaches().at(reach.id), (BrowserWatcher::TabReach{reach, chrome, blocked, std::nullopt, page}));

  // Later ticks see the pause page: not judged, not remembered, no second reach.
  const auto asked = policy.asked.size();
  tick();
  EXPECT_EQ(policy.asked.size(), asked);
  EXPECT_TRUE(watcher->lastOpen().empty());
  EXPECT_EQ(policy.reached.size(), 1u);

  watcher->finish(reach, PauseOutcome::open(Date(reachDate + 600)));
  EXPECT_TRUE(watcher->reaches().empty());
  waitForFrontURL(chrome, blocked);
}

TEST_F(BrowserWatcherTests, StayOffClosesTheTabWithoutAnEarlierUnblockedPageElseGoesToTheLastOne) {
  Reach reach = blockInChrome("https://news.example.com/", "news.example.com");
  watcher->finish(reach, PauseOutcome::stayOff());
  EXPECT_TRUE(testsupport::runUntil(executor, [&] { return browsers->browser(chrome.bundleID)->windows.empty(); }));

  // An unblocked page seen in one tab is where another tab goes back to.
  browsers->update(chrome.bundleID, [](SimulatedBrowsers::Browser& b) {
    SimulatedBrowsers::Window window;
    window.tabs = {{"https://calm.example/read", {}}, {"https://news.example.com/today", {}}};
    b.windows = {window};
  });
  tick();
  EXPECT_EQ(watcher->lastOpen().at(chrome.bundleID), "https://calm.example/read");
  browsers->update(chrome.bundleID, [](SimulatedBrowsers::Browser& b) { b.windows[0].activeTab = 1; });
  policy.reached.clear();
  tick();
  ASSERT_EQ(policy.reached.size(), 1u);
  EXPECT_EQ(watcher->reaches().at(policy.reached[0].id).back, "https://calm.example/read");
  watcher->finish(policy.reached[0], PauseOutcome::stayOff());
  waitForFrontURL(chrome, "https://calm.example/read");
  EXPECT_EQ(browsers->browser(chrome.bundleID)->windows[0].tabs[0].url, "https://calm.example/read");
}

TEST_F(BrowserWatcherTests, AFinishAfterTheUserLeftThePausePageTouchesNothingAndForgetsTheReach) {
  Reach reach = blockInChrome("https://news.example.com/", "news.example.com");
  browsers->update(chrome.bundleID,
                   [](SimulatedBrowsers::Browser& b) { b.windows[0].tabs[0].url = "https://elsewhere.example/"; });
  const auto setsBefore = countOf(Op::setActiveTabURL);

  watcher->finish(reach, PauseOutcome::stayOff());
  EXPECT_TRUE(watcher->reaches().empty());
  drainScripts();
  EXPECT_EQ(countOf(Op::setActiveTabURL), setsBefore);
  EXPECT_EQ(countOf(Op::closeActiveTab), 0u);
  EXPECT_EQ(frontTab(chrome).url, "https://elsewhere.example/");

  // A second finish of the same reach does nothing at all.
  const auto scripts = browsers->scripts().size();
  watcher->finish(reach, PauseOutcome::open(Date(reachDate)));
  executor.runUntilIdle();
  EXPECT_EQ(browsers->scripts().size(), scripts);
}

TEST_F(BrowserWatcherTests, OnlyWebHostsAreJudgedInOneNormalForm) {
  policy.blocked = {"youtube.com"};
  startAndWaitForServer();
  watchChrome("about:blank");
  const std::string ownPage = *watcher->server()->url("/pause?r=" + UUID().uuidString());
  struct Case {
    std::string url;
    std::optional<std::string> asked;  // the host the policy is asked about; none: not judged
  };
  const Case cases[] = {
      {"about:blank", std::nullopt},
      {"file:///home/user/notes.html", std::nullopt},
      {"chrome://settings/", std::nullopt},  // a host, but not a web page
      {"ftp://files.example/", std::nullopt},
      {ownPage, std::nullopt},
      {"not a url://[", std::nullopt},
      {"https://Calm.Example./x", "calm.example"},
      {"http://WWW.Read.example", "www.read.example"},
  };
  for (const auto& c : cases) {
    policy.asked.clear();
    browsers->update(chrome.bundleID, [&](SimulatedBrowsers::Browser& b) { b.windows[0].tabs[0].url = c.url; });
    tick();
    EXPECT_EQ(policy.asked, c.asked ? std::vector<std::string>{*c.asked} : std::vector<std::string>{}) << c.url;
  }
  // Unblocked pages are remembered as read; the pause page never is.
  EXPECT_EQ(watcher->lastOpen().at(chrome.bundleID), "http://WWW.Read.example");

  // A host written in capitals with a trailing dot is judged, reached and recorded normalised.
  browsers->update(chrome.bundleID,
                   [](SimulatedBrowsers::Browser& b) { b.windows[0].tabs[0].url = "https://YouTube.com./watch"; });
  tick();
  ASSERT_EQ(policy.reached.size(), 1u);
  EXPECT_EQ(policy.reached[0].target, ReachTarget::website("youtube.com", chrome));
  EXPECT_EQ(watcher->reaches().at(policy.reached[0].id).blocked, "https://YouTube.com./watch");
}

TEST_F(BrowserWatcherTests, UncoveredOrUngrantedBrowsersAreNeverWatched) {
  startAndWaitForServer();
  addBrowser(safari, "https://news.example.com/", SimulatedBrowsers::Consent::denied);
  const std::pair<KnownBrowser, std::int32_t> fronts[] = {{firefox, 20}, {safari, 21}};
  for (const auto& [browser, pid] : fronts) {
    activate(browser, pid);
    EXPECT_FALSE(watcher->front()) << browser.name;
    EXPECT_FALSE(watcher->isPolling()) << browser.name;
  }
  executor.advance(10 * BrowserWatcher::pollInterval);
  executor.runUntilIdle();
  EXPECT_TRUE(browsers->scripts().empty());
  EXPECT_TRUE(executor.armedTimers().empty());

  // Leaving a watched browser for another application stops the timer.
  addBrowser(chrome, "https://calm.example/");
  activate(chrome, 22);
  settle();
  EXPECT_TRUE(watcher->isPolling());
  activate(firefox, 23);
  EXPECT_FALSE(watcher->isPolling());
  EXPECT_FALSE(watcher->front());
}

// Chromium's extension connects a moment after the browser starts, usually while the browser is
// already in front: the tab is judged from the first tick after the consent came, with no other
// activation.
TEST_F(BrowserWatcherTests, ABrowserInFrontBeforeItsConsentIsWatchedOnceTheConsentComes) {
  startAndWaitForServer();
  policy.blocked = {"news.example.com"};
  addBrowser(chrome, "https://news.example.com/", SimulatedBrowsers::Consent::notAsked);
  activate(chrome, 40);
  EXPECT_FALSE(watcher->front());
  EXPECT_TRUE(watcher->isPolling());
  tick();
  EXPECT_TRUE(browsers->scripts().empty());

  browsers->update(chrome.bundleID, [](SimulatedBrowsers::Browser& b) { b.consent = SimulatedBrowsers::Consent::granted; });
  tick();
  EXPECT_EQ(watcher->front(), chrome);
  ASSERT_EQ(policy.reached.size(), 1u);
  EXPECT_NE(frontTab(chrome).url.find("/pause?r="), std::string::npos) << frontTab(chrome).url;

  // Waiting ends like watching: with the browser's end, or another application in front.
  addBrowser(safari, "https://calm.example/", SimulatedBrowsers::Consent::notAsked);
  activate(safari, 41);
  EXPECT_TRUE(watcher->isPolling());
  watcher->applicationTerminated(app(safari.bundleID, 41));
  EXPECT_FALSE(watcher->isPolling());
  activate(safari, 42);
  activate(firefox, 43);
  EXPECT_FALSE(watcher->isPolling());
}

// A browser whose extension connects after it came to the front is read at the connection, not at
// the next poll; a connection of a browser in the background reads nothing.
TEST_F(BrowserWatcherTests, ABrowserInFrontIsReadWhenItsExtensionConnects) {
  startAndWaitForServer();
  policy.blocked = {"news.example.com"};
  addBrowser(safari, "https://news.example.com/", SimulatedBrowsers::Consent::notAsked);
  addBrowser(chrome, "https://news.example.com/", SimulatedBrowsers::Consent::notAsked);
  activate(chrome, 40);
  const TimeInterval start = executor.now();
  vossa::LogCapture log;

  // Safari, behind, connects: nothing is read.
  browsers->update(safari.bundleID, [](SimulatedBrowsers::Browser& b) { b.consent = SimulatedBrowsers::Consent::granted; });
  browsers->browserConnected(safari.bundleID);
  settle();
  EXPECT_TRUE(browsers->scripts().empty());
  EXPECT_FALSE(watcher->front());

  // Chrome, in front, connects: read at once, on the same instant.
  browsers->update(chrome.bundleID, [](SimulatedBrowsers::Browser& b) { b.consent = SimulatedBrowsers::Consent::granted; });
  browsers->browserConnected(chrome.bundleID);
  settle();
  EXPECT_EQ(executor.now(), start);
  EXPECT_EQ(watcher->front(), chrome);
  ASSERT_EQ(policy.reached.size(), 1u);
  EXPECT_NE(frontTab(chrome).url.find("/pause?r="), std::string::npos) << frontTab(chrome).url;
  EXPECT_TRUE(log.contains("Reading the front tab of Chrome: its extension connected"));
  EXPECT_EQ(countOf(Op::activeTabURL), 1u);
}

TEST_F(BrowserWatcherTests, OneCheckAtATimeOneTimerAndOnlyTheWatchedBrowsersEndStopsIt) {
  addBrowser(chrome, "https://calm.example/");
  auto latch = browsers->holdNext(chrome.bundleID);
  activate(chrome, 30);
  ASSERT_TRUE(latch->waitUntilHolding(30));
  EXPECT_TRUE(watcher->isReading());

  executor.advance(4 * BrowserWatcher::pollInterval);
  activate(chrome, 30);  // the same browser again, while its first check is in flight
  executor.runUntilIdle();
  EXPECT_EQ(countOf(Op::activeTabURL), 1u);
  ASSERT_EQ(executor.armedTimers().size(), 1u);
  EXPECT_EQ(executor.armedTimers()[0].interval, BrowserWatcher::pollInterval);
  EXPECT_EQ(executor.armedTimers()[0].tolerance, BrowserWatcher::pollTolerance);

  latch->release();
  settle();
  tick();
  EXPECT_EQ(countOf(Op::activeTabURL), 2u);

  watcher->applicationTerminated(app(safari.bundleID, 31));
  EXPECT_EQ(watcher->front(), chrome);
  EXPECT_TRUE(watcher->isPolling());
  // The comparison is exact: another spelling of the identifier is another application.
  watcher->applicationTerminated(app("COM.GOOGLE.CHROME", 30));
  EXPECT_TRUE(watcher->isPolling());
  watcher->applicationTerminated(app(chrome.bundleID, 30));
  EXPECT_FALSE(watcher->front());
  EXPECT_FALSE(watcher->isPolling());
}

TEST_F(BrowserWatcherTests, TheWatchedBrowsersWordReadsItsFrontTabAtOnceAndAWordDuringAReadBringsOneMore) {
  policy.blocked = {"news.example.com"};
  startAndWaitForServer();
  watchChrome("https://calm.example/");
  const TimeInterval start = executor.now();
  vossa::LogCapture log;

  // The address changes; the browser's word brings the read before any tick.
  browsers->update(chrome.bundleID, [](SimulatedBrowsers::Browser& b) { b.windows[0].tabs[0].url = "https://news.example.com/"; });
  browsers->frontTabChanged(chrome.bundleID);
  settle();
  EXPECT_EQ(executor.now(), start);
  ASSERT_EQ(policy.reached.size(), 1u);
  EXPECT_NE(frontTab(chrome).url.find("/pause?r="), std::string::npos) << frontTab(chrome).url;
  EXPECT_TRUE(log.contains("Reading the front tab of Chrome: it changed"));

  // A word that finds the tab not yet gone from the site it was just sent away from: no second
  // reach. A tab that stays there is reached again by the poll after the redirect.
  browsers->update(chrome.bundleID, [](SimulatedBrowsers::Browser& b) { b.windows[0].tabs[0].url = "https://news.example.com/"; });
  browsers->frontTabChanged(chrome.bundleID);
  settle();
  EXPECT_EQ(policy.reached.size(), 1u);
  tick();
  EXPECT_EQ(policy.reached.size(), 2u);
  const TimeInterval later = executor.now();

  // Words of a browser that is not watched, and of none, read nothing.
  const auto reads = countOf(Op::activeTabURL);
  browsers->frontTabChanged(safari.bundleID);
  browsers->frontTabChanged("org.chromium.Chromium");
  executor.runUntilIdle();
  EXPECT_EQ(countOf(Op::activeTabURL), reads);

  // Two words while a read is held: that read, then one more, which sees the newest address.
  auto latch = browsers->holdNext(chrome.bundleID);
  watcher->refresh();
  ASSERT_TRUE(latch->waitUntilHolding(30));
  browsers->update(chrome.bundleID, [](SimulatedBrowsers::Browser& b) { b.windows[0].tabs[0].url = "https://news.example.com/b"; });
  browsers->frontTabChanged(chrome.bundleID);
  browsers->frontTabChanged(chrome.bundleID);
  latch->release();
  settle();
  EXPECT_EQ(countOf(Op::activeTabURL), reads + 2);
  EXPECT_EQ(policy.reached.size(), 3u);
  EXPECT_EQ(executor.now(), later);

  // Once another application is in front, the browser's words are passed over.
  activate(firefox, 50);
  const auto readsBefore = countOf(Op::activeTabURL);
  browsers->frontTabChanged(chrome.bundleID);
  executor.runUntilIdle();
  EXPECT_EQ(countOf(Op::activeTabURL), readsBefore);
}

TEST_F(BrowserWatcherTests, StopEndsTheTimerAndTheServerButKeepsTheFrontBrowser) {
  startAndWaitForServer();
  watchChrome("https://calm.example/");
  watcher->stop();
  EXPECT_EQ(watcher->server(), nullptr);
  EXPECT_FALSE(watcher->isPolling());
  EXPECT_EQ(watcher->front(), chrome);
  EXPECT_EQ(watcher->lastOpen().at(chrome.bundleID), "https://calm.example/");

  // Without a server, a blocked page is left alone.
  policy.blocked = {"calm.example"};
  watcher->refresh();
  settle();
  EXPECT_TRUE(policy.reached.empty());
  EXPECT_EQ(frontTab(chrome).url, "https://calm.example/");

  // A new start looks at the frontmost application and watches it again.
  workspace.activate(10);
  startAndWaitForServer();
  EXPECT_EQ(watcher->front(), chrome);
  EXPECT_TRUE(watcher->isPolling());
  settle();
  tick();  // the check at start may have come before the server listened
  EXPECT_EQ(policy.reached.size(), 1u);
}

TEST_F(BrowserWatcherTests, AServerThatCannotStartIsLoggedAndNoReachIsMade) {
  // A first run takes the same calls, so that the sanitizers' type checks (which need
  // descriptors of their own) are settled before none are left.
  startAndWaitForServer();
  watcher->stop();

  LogCapture log;
  // With no descriptor left to open, the server cannot make its sockets.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  int lowestFree = ::dup(0);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  rlimit none = saved;
  none.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  watcher->start();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  ASSERT_TRUE(testsupport::runUntil(executor, [&] { return !log.records().empty(); }));

  ASSERT_EQ(log.records().size(), 1u);
  const LogRecord record = log.records()[0];
  EXPECT_EQ(record.level, LogLevel::error);
  EXPECT_EQ(record.subsystem, "app.vossa");
  EXPECT_EQ(record.category, "Browsers");
  EXPECT_TRUE(record.message.starts_with("Tab page server didn't start: ")) << record.message;

  // The watcher goes on: pages are read and judged, but nothing is redirected.
  policy.blocked = {"news.example.com"};
  watchChrome("https://news.example.com/");
  tick();
  EXPECT_EQ(policy.asked.size(), 2u);
  EXPECT_TRUE(policy.reached.empty());
  EXPECT_EQ(frontTab(chrome).url, "https://news.example.com/");
}

TEST_F(BrowserWatcherTests, WithoutAPolicyOrOwnerNothingIsBlockedOrReported) {
  startAndWaitForServer();
  policy.blocked = {"news.example.com"};
  owner.current = nullptr;
  watchChrome("https://news.example.com/");
  EXPECT_EQ(frontTab(chrome).url, "https://news.example.com/");
  EXPECT_EQ(watcher->lastOpen().at(chrome.bundleID), "https://news.example.com/");

  owner.current = &policy;
  {
    FakeOwner gone;
    gone.current = &policy;
    watcher->setService(&gone);
  }
  tick();
  EXPECT_TRUE(policy.asked.empty());
  EXPECT_EQ(frontTab(chrome).url, "https://news.example.com/");
}

TEST_F(BrowserWatcherTests, CoverageFollowsConsentAndKeepsTheLastAnswerForBrowsersThatAreNotRunning) {
  using Consent = SimulatedBrowsers::Consent;
  struct Case {
    std::string bundleID;
    bool installed;
    std::optional<Consent> running;  // none: not running
    std::optional<std::string> storedBefore;
    std::optional<State> state;  // none: absent from the list
    std::optional<std::string> storedAfter;
  };
  const Case cases[] = {
      {"com.apple.Safari", true, Consent::granted, "denied", State::covered, "covered"},
      {"com.google.Chrome", true, std::nullopt, "denied", State::denied, "denied"},
      {"com.google.Chrome.beta", true, std::nullopt, std::nullopt, State::needsPermission, "needsPermission"},
      {"com.brave.Browser", true, std::nullopt, "Covered", State::needsPermission, "needsPermission"},
      {"com.microsoft.edgemac", true, Consent::denied, "covered", State::denied, "denied"},
      {"com.vivaldi.Vivaldi", true, Consent::notAsked, std::nullopt, State::needsPermission, "needsPermission"},
      {"com.operasoftware.Opera", false, Consent::granted, std::nullopt, std::nullopt, std::nullopt},
      {"org.mozilla.firefox", true, std::nullopt, std::nullopt, State::notCoveredYet, std::nullopt},
  };
  std::vector<BrowserCoverage> expected;
  for (const auto& c : cases) {
    const KnownBrowser browser = *KnownBrowser::named(c.bundleID);
    if (c.installed) workspace.setInstalledPath(c.bundleID, "/opt/" + c.bundleID);
    if (c.running) {
      browsers->add({.bundleID = c.bundleID,
                     .family = browser.family == KnownBrowser::Family::safari ? platform::ScriptFamily::safari
                                                                               : platform::ScriptFamily::chromium,
                     .consent = *c.running});
    }
    if (c.storedBefore) defaults.set(coverageKey(c.bundleID), *c.storedBefore);
    if (c.state) expected.push_back({browser, *c.state});
  }
  // Another answer of the system also keeps the stored state.
  workspace.setInstalledPath("company.thebrowser.Browser", "/opt/arc");
  browsers->add({.bundleID = "company.thebrowser.Browser", .consentStatusOverride = -1712});
  defaults.set(coverageKey("company.thebrowser.Browser"), std::string_view("covered"));
  expected.insert(expected.begin() + 5, {*KnownBrowser::named("company.thebrowser.Browser"), State::covered});

  EXPECT_EQ(watcher->coverage(), expected);
  for (const auto& c : cases) EXPECT_EQ(defaults.string(coverageKey(c.bundleID)), c.storedAfter) << c.bundleID;
}

TEST(BrowserCoverageStateTests, StoredNamesReadBackExactly) {
  for (auto state : {State::covered, State::needsPermission, State::denied, State::notCoveredYet})
    EXPECT_EQ(coverageState(storedName(state)), state);
  for (const char* other : {"", "Covered", "DENIED", "covered ", "unknown"}) EXPECT_EQ(coverageState(other), std::nullopt);
  EXPECT_EQ(coverageKey("com.apple.Safari"), "vossa.browser.com.apple.Safari");
}

}  // namespace VOSSA_FILE
}  // namespace
