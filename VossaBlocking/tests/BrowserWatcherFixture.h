#pragma once
// A browser watcher on virtual time with simulated browsers, a scripted workspace, defaults in a
// temporary folder, a fake owner and a policy that blocks a set of hosts and records what it is
// asked. The watcher's server is real and listens on loopback.

#include <VossaBlocking/BrowserWatcher.h>

#include <Foundation/ManualExecutor.h>
#include <Foundation/UserDefaults.h>
#include <Platform/FakeWorkspace.h>
#include <Platform/ScriptForms.h>
#include <Platform/SimulatedBrowsers.h>
#include <support/RunUntil.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace browser_watcher_fixture {

using namespace vossa;
using namespace vossa::blocking;
using platform::SimulatedBrowsers;

inline const KnownBrowser chrome = *KnownBrowser::named("com.google.Chrome");
inline const KnownBrowser safari = *KnownBrowser::named("com.apple.Safari");
inline const KnownBrowser firefox = *KnownBrowser::named("org.mozilla.firefox");

// Blocks the hosts in `blocked`; records the hosts it is asked about and the reaches it hears of.
class FakePolicy final : public BlockingPolicy {
 public:
  std::set<std::string> blocked;
  std::vector<std::string> asked;
  std::vector<Reach> reached;

  std::optional<BlockDecision> decision(const AppIdentity&) override { return std::nullopt; }
  std::optional<BlockDecision> decision(const std::string& host, const KnownBrowser&) override {
    asked.push_back(host);
    if (!blocked.contains(host)) return std::nullopt;
    return BlockDecision{"Blocked", std::nullopt, std::nullopt, std::nullopt};
  }
  void didReach(const Reach& reach) override { reached.push_back(reach); }
  platform::AnyView veilContent(const Reach&) override { return {}; }
  platform::AnyView restingContent(const AppIdentity&, const BlockDecision&, BlockDecision::Resting) override {
    return {};
  }
};

// The service side: a policy pointer and the three callbacks the test installs.
class FakeOwner final : public BrowserWatcherOwner {
 public:
  BlockingPolicy* current = nullptr;
  BlockingPolicy* policy() const override { return current; }
};

class WatcherFixture : public ::testing::Test {
 protected:
  static constexpr double reachDate = 800'000'000;

  WatcherFixture() : defaults(folder / "defaults.json") {
    owner.current = &policy;
    watcher = std::make_unique<BrowserWatcher>(executor, workspace, defaults, browsers, [] { return Date(reachDate); });
    watcher->setService(&owner);
  }
  ~WatcherFixture() override { watcher.reset(); }

  // A running browser with one window on `url`, its automation granted unless said otherwise.
  void addBrowser(const KnownBrowser& browser, const std::string& url,
                  SimulatedBrowsers::Consent consent = SimulatedBrowsers::Consent::granted) {
    browsers->add({.bundleID = browser.bundleID,
                   .family = browser.family == KnownBrowser::Family::safari ? platform::ScriptFamily::safari
                                                                             : platform::ScriptFamily::chromium,
                   .consent = consent,
                   .windows = {SimulatedBrowsers::windowAt(url)}});
  }
  // The workspace's record of a running application.
  static platform::RunningApp app(const std::string& bundleID, std::int32_t pid) {
    platform::RunningApp running;
    running.pid = pid;
    running.bundleIdentifier = bundleID;
    running.localizedName = bundleID;
    return running;
  }
  // Makes the application frontmost in the workspace and tells the watcher.
  void activate(const KnownBrowser& browser, std::int32_t pid) {
    platform::RunningApp running = app(browser.bundleID, pid);
    running.isActive = true;
    workspace.addApp(running);
    watcher->frontApplicationChanged(running);
  }

  // Starts the watcher and waits until its server listens.
  void startAndWaitForServer() {
    watcher->start();
    ASSERT_TRUE(testsupport::runUntil(executor, [&] { return watcher->server() && watcher->server()->port(); }));
  }
  // Waits until the check in flight (with its redirect) has ended.
  void settle() { ASSERT_TRUE(testsupport::runUntil(executor, [&] { return !watcher->isReading(); })); }
  // One tick of the poll, then waits for its check.
  void tick() {
    executor.advance(BrowserWatcher::pollInterval);
    settle();
  }
  // Runs two checks one after the other. Scripts of one browser run in the order asked, so every
  // script asked for before the second check began has been answered by its end.
  void drainScripts() {
    for (int i = 0; i < 2; ++i) {
      watcher->refresh();
      settle();
    }
  }

  SimulatedBrowsers::Tab frontTab(const KnownBrowser& browser) const {
    auto state = browsers->browser(browser.bundleID);
    if (!state || state->windows.empty()) return {};
    const auto& window = state->windows.front();
    return window.tabs.at(window.activeTab);
  }
  // The operations of every script received so far, in order.
  std::vector<platform::ScriptForm::Operation> operations() const {
    std::vector<platform::ScriptForm::Operation> out;
    for (const auto& text : browsers->scripts())
      if (auto form = platform::parseScript(text)) out.push_back(form->operation);
    return out;
  }
  std::size_t countOf(platform::ScriptForm::Operation operation) const {
    auto all = operations();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), operation));
  }

  ManualExecutor executor;
  platform::FakeWorkspace workspace;
  testsupport::TempFolder folder;
  UserDefaults defaults;
  std::shared_ptr<SimulatedBrowsers> browsers = std::make_shared<SimulatedBrowsers>();
  FakePolicy policy;
  FakeOwner owner;
  std::unique_ptr<BrowserWatcher> watcher;
};

}  // namespace browser_watcher_fixture
