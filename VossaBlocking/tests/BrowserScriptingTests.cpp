/*
 * Drives the scripting of Chrome and Safari, and the reading of their automation consent, against
 * simulated browsers. An operation started on a BrowserScripting runs its script on a worker, and
 * the answer comes back on the main thread through the test's ManualExecutor, so a test has to run
 * that executor to receive it. The simulated host records the script texts and also applies them
 * to its windows, which lets the tests check both the words sent and their effect. Consent is
 * asked by plain calls that return their answer directly.
 */
#include <VossaBlocking/AutomationConsent.h>
#include <VossaBlocking/BrowserScripting.h>

#include <Foundation/ManualExecutor.h>
#include <Platform/SimulatedBrowsers.h>

#include <support/RunUntil.h>

#include <gtest/gtest.h>

#include <thread>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::blocking;
using platform::ScriptHost;
using platform::SimulatedBrowsers;
using Failure = BrowserScripting::Failure;
using Privacy = BrowserScripting::WindowPrivacy;
using Text = std::optional<std::string>;

const KnownBrowser chrome = *KnownBrowser::named("com.google.Chrome");
const KnownBrowser safari = *KnownBrowser::named("com.apple.Safari");

// Simulated Chrome and Safari, each with one window on one page, as the tests' script host.
class ScriptingFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    browsers_->add({.bundleID = chrome.bundleID,
                    .family = platform::ScriptFamily::chromium,
                    .windows = {SimulatedBrowsers::windowAt("https://chrome.example/")}});
    browsers_->add({.bundleID = safari.bundleID,
                    .family = platform::ScriptFamily::safari,
                    .windows = {SimulatedBrowsers::windowAt("https://safari.example/")}});
  }

  SimulatedBrowsers& browsers() { return *browsers_; }
  void updateBrowser(const KnownBrowser& browser, const std::function<void(SimulatedBrowsers::Browser&)>& change) {
    ASSERT_TRUE(browsers_->update(browser.bundleID, change));
  }
  std::string frontURL(const KnownBrowser& browser) {
    // Reads the first tab of the first window, whichever tab is active, which is enough while
    // these tests keep one tab per window. at(0) throws once the window is closed.
    return browsers_->browser(browser.bundleID)->windows.at(0).tabs.at(0).url;
  }

  // Collects the answers of one kind, asserting each arrives on the main thread.
  template <class T>
  struct Answers {
    std::vector<BrowserScripting::Result<T>> received;
    BrowserScripting::Completion<T> completion(ManualExecutor& executor) {
      // The completion keeps a pointer to this object, so the Answers must outlive any delivery
      // the executor can still make.
      return [this, &executor](BrowserScripting::Result<T> result) {
        EXPECT_TRUE(executor.isMainThread());
        received.push_back(std::move(result));
      };
    }
  };

  // Runs posts from the workers until `count` answers are in (waiting generously), then makes
  // sure no further answer follows.
  template <class T>
  void awaitCount(Answers<T>& answers, std::size_t count) {
    testsupport::runUntil(executor, [&] { return answers.received.size() >= count; }, 60);
    // Reaching the count is not enough: running the executor until idle brings out an answer
    // delivered twice, which the exact comparison then catches.
    executor.runUntilIdle();
    ASSERT_EQ(answers.received.size(), count);
  }

  // Starts one operation and gives its single answer.
  template <class T>
  BrowserScripting::Result<T> await(const std::function<void(BrowserScripting::Completion<T>)>& start) {
    Answers<T> answers;
    start(answers.completion(executor));
    awaitCount(answers, 1);
    // A failed ASSERT in awaitCount returns only from awaitCount, so a missing answer gets this
    // far, and front() on an empty vector would be undefined.
    if (answers.received.empty()) return unexpected(Failure::scriptError(999, "no answer"));
    return answers.received.front();
  }

  ManualExecutor executor;
  // The script host the tests' scripting runs through.
  std::shared_ptr<SimulatedBrowsers> browsers_ = std::make_shared<SimulatedBrowsers>();
};

using BrowserScriptingTests = ScriptingFixture;

// Releases a latch at the end of its scope, so a failed assertion never leaves a worker waiting
// (and its owner's destructor with it).
struct ReleasedAtEnd {
  std::shared_ptr<SimulatedBrowsers::Latch> latch;
  ~ReleasedAtEnd() { latch->release(); }
};
using AutomationConsentTests = ScriptingFixture;

TEST_F(BrowserScriptingTests, ReadsAndWritesTheFrontTabInTheFamilysWords) {
  BrowserScripting chromeTabs(chrome, executor, browsers_), safariTabs(safari, executor, browsers_);
  EXPECT_EQ(*await<Text>([&](auto done) { chromeTabs.activeTabURL(done); }), "https://chrome.example/");
  EXPECT_EQ(*await<Text>([&](auto done) { safariTabs.activeTabURL(done); }), "https://safari.example/");
  EXPECT_TRUE(await<void>([&](auto done) { chromeTabs.setActiveTabURL(R"(a\b"c)", done); }));
  EXPECT_TRUE(await<void>([&](auto done) { safariTabs.closeActiveTab(done); }));

  // Each operation was awaited before the next, which fixes the order across both browsers. Reads
  // ask for the window count first and writes don't, so a missing window reads as none but fails a
  // write. The backslash and the quote in the URL are escaped, or the quote would end the
  // AppleScript string early.
  EXPECT_EQ(browsers().scripts(),
            (std::vector<std::string>{
                R"(tell application id "com.google.Chrome" to if (count of windows) > 0 then return URL of active tab of front window)",
                R"(tell application id "com.apple.Safari" to if (count of windows) > 0 then return URL of current tab of front window)",
                R"(tell application id "com.google.Chrome" to set URL of active tab of front window to "a\\b\"c")",
                R"(tell application id "com.apple.Safari" to close current tab of front window)",
            }));
  EXPECT_EQ(frontURL(chrome), R"(a\b"c)");
  EXPECT_TRUE(browsers().browser(safari.bundleID)->windows.empty());
}

TEST_F(BrowserScriptingTests, AnEmptyURLOrNoWindowReadsAsNone) {
  BrowserScripting tabs(chrome, executor, browsers_);
  // There are two ways to no URL: here the script returns an empty text; further down the window
  // count is 0 and it returns nothing.
  updateBrowser(chrome, [](auto& b) { b.windows[0].tabs[0].url = ""; });
  EXPECT_EQ(*await<Text>([&](auto done) { tabs.activeTabURL(done); }), std::nullopt);
  updateBrowser(chrome, [](auto& b) { b.windows.clear(); });
  EXPECT_EQ(*await<Text>([&](auto done) { tabs.activeTabURL(done); }), std::nullopt);
  // Writing without a window is the browser's invalid index.
  EXPECT_EQ(await<void>([&](auto done) { tabs.closeActiveTab(done); }).error(), Failure::noWindow());
}

TEST_F(BrowserScriptingTests, ErrorNumbersMapToFailures) {
  struct Case {
    ScriptHost::Error error;
    Failure failure;
  };
  // A missing window and a browser that isn't running have two numbers each. An unlisted number is
  // kept with its message; a missing number becomes 0 and a missing message becomes empty text.
  const Case cases[] = {
      {{-1719, "Invalid index."}, Failure::noWindow()},
      {{-1728, "Can't get window 1."}, Failure::noWindow()},
      {{-609, "Connection is invalid."}, Failure::notRunning()},
      {{-600, "Application isn't running."}, Failure::notRunning()},
      {{-1743, "Not authorized."}, Failure::notPermitted()},
      {{-2741, "Expected end of line."}, Failure::scriptError(-2741, "Expected end of line.")},
      {{-10004, std::nullopt}, Failure::scriptError(-10004, "")},
      {{std::nullopt, "a message"}, Failure::scriptError(0, "a message")},
      {{std::nullopt, std::nullopt}, Failure::scriptError(0, "")},
  };
  BrowserScripting tabs(chrome, executor, browsers_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error.number.value_or(0));
    updateBrowser(chrome, [&](auto& b) { b.failure = c.error; });
    auto result = await<void>([&](auto done) { tabs.setActiveTabURL("https://x.example/", done); });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.failure);
  }
  EXPECT_EQ(frontURL(chrome), "https://chrome.example/");
}

TEST_F(BrowserScriptingTests, TextsThatAreNoFormAreScriptErrorsAndWithoutAHostNothingCompiles) {
  BrowserScripting tabs(chrome, executor, browsers_);
  const std::string close = R"(tell application id "com.google.Chrome" to close active tab of front window)";
  // A text must match a known form exactly: a trailing space, or a second line after the first,
  // has the whole text refused with -2741. The tab count checked below shows that not even the
  // first line ran.
  for (const std::string& text : {close + " ", close + "\nclose active tab of front window"}) {
    auto result = await<Text>([&](auto done) { tabs.run(text, done); });
    ASSERT_FALSE(result);
    ASSERT_TRUE(std::holds_alternative<Failure::ScriptError>(result.error().value()));
    EXPECT_EQ(std::get<Failure::ScriptError>(result.error().value()).number, -2741);
    EXPECT_FALSE(std::get<Failure::ScriptError>(result.error().value()).message.empty());
  }
  EXPECT_EQ(browsers().browser(chrome.bundleID)->windows.at(0).tabs.size(), 1u);

  // With no host there is nothing to compile with, so the text fails even without those additions.
  EXPECT_EQ(BrowserScripting::execute(nullptr, close).error(), Failure::scriptError(-1, "compile"));
}

TEST_F(BrowserScriptingTests, GoingBackAndPrivacyAreChromiumOnly) {
  const std::pair<const char*, bool> canGoBack[] = {
      {"com.apple.Safari", false}, {"com.apple.SafariTechnologyPreview", false}, {"com.microsoft.edgemac", true},
      {"company.thebrowser.Browser", true}, {"org.mozilla.firefox", false}};
  for (const auto& [id, expected] : canGoBack)
    EXPECT_EQ(BrowserScripting(*KnownBrowser::named(id), executor, browsers_).canGoBack(), expected) << id;

  // Safari answers both calls without sending a script: going back counts as done, and the privacy
  // is unknown. The empty record is checked before Chrome is used, as both browsers share it.
  BrowserScripting safariTabs(safari, executor, browsers_);
  EXPECT_TRUE(await<void>([&](auto done) { safariTabs.goBack(done); }));
  EXPECT_EQ(*await<Privacy>([&](auto done) { safariTabs.frontWindowPrivacy(done); }), Privacy::unknown);
  EXPECT_TRUE(browsers().scripts().empty());

  BrowserScripting chromeTabs(chrome, executor, browsers_);
  // The mode is compared exactly, so "INCOGNITO" reads as normal, and so does having no window.
  const std::pair<std::optional<std::string>, Privacy> modes[] = {
      {"incognito", Privacy::private_}, {"INCOGNITO", Privacy::normal}, {"normal", Privacy::normal},
      {"", Privacy::normal}, {std::nullopt, Privacy::normal}};
  for (const auto& [mode, privacy] : modes) {
    SCOPED_TRACE(mode.value_or("(no window)"));
    updateBrowser(chrome, [&](auto& b) {
      b.windows.clear();
      if (mode) b.windows.push_back(SimulatedBrowsers::windowAt("https://chrome.example/", *mode));
    });
    EXPECT_EQ(*await<Privacy>([&](auto done) { chromeTabs.frontWindowPrivacy(done); }), privacy);
  }

  // The last mode left Chrome without a window, so one is put back. Going back needs an earlier
  // page, hence the write to next.example first.
  updateBrowser(chrome, [](auto& b) { b.windows = {SimulatedBrowsers::windowAt("https://chrome.example/")}; });
  EXPECT_TRUE(await<void>([&](auto done) { chromeTabs.setActiveTabURL("https://next.example/", done); }));
  EXPECT_TRUE(await<void>([&](auto done) { chromeTabs.goBack(done); }));
  EXPECT_EQ(frontURL(chrome), "https://chrome.example/");
  EXPECT_EQ(browsers().scripts().back(),
            R"(tell application id "com.google.Chrome" to tell active tab of front window to go back)");
}

TEST_F(BrowserScriptingTests, OneBrowsersScriptsRunInOrderWithoutHoldingUpAnother) {
  BrowserScripting chromeTabs(chrome, executor, browsers_), safariTabs(safari, executor, browsers_);
  // The hold is set before anything is started, so it catches Chrome's first script, the write,
  // and the read queues up behind it.
  auto latch = browsers().holdNext(chrome.bundleID);
  // Declared after the scripting objects, so the latch is released before their destructors run.
  ReleasedAtEnd guard{latch};
  Answers<void> writes;
  Answers<Text> reads;
  chromeTabs.setActiveTabURL("https://first.example/", writes.completion(executor));
  chromeTabs.activeTabURL(reads.completion(executor));
  ASSERT_TRUE(latch->waitUntilHolding(60));

  Answers<Text> safariReads;
  safariTabs.activeTabURL(safariReads.completion(executor));
  awaitCount(safariReads, 1);
  EXPECT_EQ(*safariReads.received[0], "https://safari.example/");
  // awaitCount has just run the executor until idle, so an answer already posted for Chrome would
  // have shown up here.
  EXPECT_TRUE(writes.received.empty());
  EXPECT_TRUE(reads.received.empty());

  latch->release();
  // Only the read is awaited. As one browser's scripts run in order, the write must be in by then,
  // and the read sees first.example, the address that write set.
  awaitCount(reads, 1);
  ASSERT_EQ(writes.received.size(), 1u);
  EXPECT_TRUE(writes.received[0]);
  EXPECT_EQ(*reads.received[0], "https://first.example/");
}

TEST_F(BrowserScriptingTests, DestroyedWhileAScriptIsHeldItAnswersNothing) {
  Answers<Text> reads;
  auto latch = browsers().holdNext(chrome.bundleID);
  std::thread releaser;
  {
    BrowserScripting tabs(chrome, executor, browsers_);
    tabs.activeTabURL(reads.completion(executor));
    tabs.closeActiveTab([](auto) { ADD_FAILURE() << "answered after destruction"; });
    // An EXPECT, because an ASSERT would return before the releasing thread exists and leave the
    // destructor of tabs waiting on the held script. That destructor runs at the end of this
    // block, so the release has to come from another thread.
    EXPECT_TRUE(latch->waitUntilHolding(60));
    // Whether the script goes on before or while the object is destroyed, its answer is dropped.
    releaser = std::thread([latch] { latch->release(); });
  }
  // Destroying a std::thread that is still joinable ends the program. The executor runs after the
  // join, so an answer posted late would be noticed too.
  releaser.join();
  executor.runUntilIdle();
  EXPECT_TRUE(reads.received.empty());
}

TEST_F(AutomationConsentTests, StatusCodesMapToConsent) {
  // Four codes have a meaning of their own; the other two are kept as they came, -10000 as
  // unknown(-10000).
  const std::pair<std::int32_t, AutomationConsent> cases[] = {
      {0, AutomationConsent::granted()},
      {-1743, AutomationConsent::denied()},
      {-1744, AutomationConsent::notAsked()},
      {-600, AutomationConsent::browserNotRunning()},
      {-10000, AutomationConsent::unknown(-10000)},
      {-1, AutomationConsent::unknown(-1)},
  };
  for (const auto& [status, consent] : cases) {
    SCOPED_TRACE(status);
    updateBrowser(chrome, [status = status](auto& b) { b.consentStatusOverride = status; });
    EXPECT_EQ(AutomationConsent::status(browsers_.get(), chrome.bundleID, false), consent);
  }
}

TEST_F(AutomationConsentTests, AsksTheHostWithOrWithoutAPrompt) {
  updateBrowser(chrome, [](auto& b) { b.consent = SimulatedBrowsers::Consent::notAsked; });
  // The call without a prompt comes first and must report notAsked; with the prompt, the same
  // browser answers granted.
  EXPECT_EQ(AutomationConsent::status(browsers_.get(), chrome.bundleID, false), AutomationConsent::notAsked());
  EXPECT_EQ(AutomationConsent::status(browsers_.get(), chrome.bundleID, true), AutomationConsent::granted());
  updateBrowser(safari, [](auto& b) {
    b.running = false;
    b.consent = SimulatedBrowsers::Consent::denied;
  });
  // Not running wins over the denied consent, even when a prompt is asked for.
  EXPECT_EQ(AutomationConsent::status(browsers_.get(), safari.bundleID, true), AutomationConsent::browserNotRunning());

  EXPECT_EQ(AutomationConsent::status(nullptr, chrome.bundleID, false), AutomationConsent::unknown(-1));

  EXPECT_EQ(AutomationConsent::settingsURL().topic, platform::SystemSettingsPane::automation);
  EXPECT_EQ(AutomationConsent::settingsURL().ownPane, "browsers");
}

}  // namespace VOSSA_FILE
}  // namespace
