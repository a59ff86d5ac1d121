/*
 * Exercises the in-memory browsers that answer scripts in place of real ones. A script text goes
 * into execute, which finds the addressed browser, checks that it runs and consents, and then
 * reads or changes its front window; the result is a value, no value, or an error that may carry a
 * number. Tests start from the same seeded Chrome and Safari, bend one browser's state through
 * update, and compare answers and windows afterwards. The last test adds a second thread to show
 * that a held script blocks just its own browser.
 */
#include <Platform/SimulatedBrowsers.h>

#include <gtest/gtest.h>

#include <thread>

namespace {
namespace VOSSA_FILE {

using namespace vossa::platform;
using Op = ScriptForm::Operation;
using Browser = SimulatedBrowsers::Browser;
using Tab = SimulatedBrowsers::Tab;
using Window = SimulatedBrowsers::Window;
using Consent = SimulatedBrowsers::Consent;

const std::string chrome = "com.google.Chrome";
const std::string safari = "com.apple.Safari";

std::string chromeScript(Op op, std::string url = {}) {
  return scriptText({op, chrome, ScriptFamily::chromium, std::move(url)});
}

// Chrome with two windows: the front one with two tabs (the second active, with history), and
// Safari with one window.
void seed(SimulatedBrowsers& browsers) {
  Window front;
  front.tabs = {Tab{"https://a.example/", {}}, Tab{"https://b.example/2", {"https://b.example/1"}}};
  // Tabs count from 0, so this is the second tab, b.example/2. A tab's history runs from oldest to
  // newest, and going back takes from its end.
  front.activeTab = 1;
  front.mode = "incognito";
  browsers.add({.bundleID = chrome,
                .family = ScriptFamily::chromium,
                .windows = {front, SimulatedBrowsers::windowAt("https://c.example/")}});
  browsers.add({.bundleID = safari,
                .family = ScriptFamily::safari,
                .windows = {SimulatedBrowsers::windowAt("https://s.example/")}});
}

// An empty result is ambiguous: it stands for success as well as for an error without a number. It
// suits checks that expect a definite number.
std::optional<int> errorNumber(const ScriptHost::Outcome& outcome) {
  if (outcome) return std::nullopt;
  return outcome.error().number;
}

TEST(SimulatedBrowsersTests, AnswersEachFormAsTheBrowserWould) {
  SimulatedBrowsers browsers;
  seed(browsers);
  // An outcome has two layers. The star takes the value of a successful run, which is itself
  // optional: a string here, nullopt for a script that returns nothing.
  EXPECT_EQ(*browsers.execute(chromeScript(Op::activeTabURL)), "https://b.example/2");
  EXPECT_EQ(*browsers.execute(chromeScript(Op::frontWindowPrivacy)), "incognito");
  EXPECT_EQ(*browsers.execute(scriptText({Op::activeTabURL, safari, ScriptFamily::safari, ""})), "https://s.example/");

  // Setting pushes history that going back pops; closing the last tab closes its window.
  EXPECT_EQ(*browsers.execute(chromeScript(Op::setActiveTabURL, R"(a\b"c)")), std::nullopt);
  Tab tab = browsers.browser(chrome)->windows[0].tabs[1];
  EXPECT_EQ(tab, (Tab{R"(a\b"c)", {"https://b.example/1", "https://b.example/2"}}));
  // The history is now /1, /2. The first step back shows /2, the second /1, and the third finds it
  // empty and still succeeds.
  ASSERT_TRUE(browsers.execute(chromeScript(Op::goBack)));
  ASSERT_TRUE(browsers.execute(chromeScript(Op::goBack)));
  ASSERT_TRUE(browsers.execute(chromeScript(Op::goBack)));  // no history left: stays
  EXPECT_EQ(*browsers.execute(chromeScript(Op::activeTabURL)), "https://b.example/1");

  // Closing the active second tab makes a.example the active one. The next close empties the front
  // window and removes it, so the c.example window moves to the front and the mode changes from
  // incognito to normal. The third close removes that one as well.
  ASSERT_TRUE(browsers.execute(chromeScript(Op::closeActiveTab)));
  EXPECT_EQ(*browsers.execute(chromeScript(Op::activeTabURL)), "https://a.example/");
  ASSERT_TRUE(browsers.execute(chromeScript(Op::closeActiveTab)));
  EXPECT_EQ(browsers.browser(chrome)->windows.size(), 1u);
  EXPECT_EQ(*browsers.execute(chromeScript(Op::frontWindowPrivacy)), "normal");
  ASSERT_TRUE(browsers.execute(chromeScript(Op::closeActiveTab)));

  // No window: the reads give none, the writes -1719.
  EXPECT_EQ(*browsers.execute(chromeScript(Op::activeTabURL)), std::nullopt);
  EXPECT_EQ(*browsers.execute(chromeScript(Op::frontWindowPrivacy)), std::nullopt);
  for (Op op : {Op::setActiveTabURL, Op::closeActiveTab, Op::goBack})
    EXPECT_EQ(errorNumber(browsers.execute(chromeScript(op, "u"))), -1719);
}

TEST(SimulatedBrowsersTests, RefusesWhatABrowserCouldNotRunAndChangesNothing) {
  struct Case {
    const char* name;
    // May be empty, and calling an empty std::function throws, hence the test before the call in
    // the loop.
    std::function<void(SimulatedBrowsers&)> setUp;
    std::string script;
    std::optional<int> number;  // none: an error without a number
  };
  // A script that would visibly change Chrome's tab if it ran, so the comparison of windows means
  // something in the cases that refuse it.
  const std::string setChrome = chromeScript(Op::setActiveTabURL, "https://x.example/");
  // The expected numbers follow the reason for refusal: -2741 for text that is no known form and
  // for words of the wrong family, -600 for a browser that is absent or not running, -1743 for
  // refused consent. An injected failure comes back with the number it was given, or without one.
  const Case cases[] = {
      {"extra space", {}, chromeScript(Op::setActiveTabURL, "u") + " ", -2741},
      {"second statement", {}, chromeScript(Op::closeActiveTab) + "\nclose active tab of front window", -2741},
      {"Chromium words to Safari", {}, scriptText({Op::closeActiveTab, safari, ScriptFamily::chromium, ""}), -2741},
      {"go back to Safari", {}, scriptText({Op::goBack, safari, ScriptFamily::chromium, ""}), -2741},
      {"Safari words to Chrome", {}, scriptText({Op::closeActiveTab, chrome, ScriptFamily::safari, ""}), -2741},
      {"browser never added",
       {},
       scriptText({Op::closeActiveTab, "com.brave.Browser", ScriptFamily::chromium, ""}),
       -600},
      {"not running", [](auto& b) { b.update(chrome, [](Browser& c) { c.running = false; }); }, setChrome, -600},
      {"denied", [](auto& b) { b.update(chrome, [](Browser& c) { c.consent = Consent::denied; }); }, setChrome, -1743},
      {"asked and refused",
       [](auto& b) {
         b.update(chrome, [](Browser& c) {
           // Running a script counts as asking. The prompt is answered with denied, so the script
           // ends just like one sent to a browser that had refused earlier.
           c.consent = Consent::notAsked;
           c.promptAnswer = Consent::denied;
         });
       },
       setChrome, -1743},
      {"injected error",
       [](auto& b) { b.update(chrome, [](Browser& c) {
                       c.failure = ScriptHost::Error{-1728, "gone"};
                     }); }, setChrome,
       -1728},
      {"injected error without number",
       [](auto& b) { b.update(chrome, [](Browser& c) { c.failure = ScriptHost::Error{}; }); }, setChrome, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedBrowsers browsers;
    seed(browsers);
    if (c.setUp) c.setUp(browsers);
    // This is a copy of the windows, so a change made by the script can't show up in it.
    const auto before = browsers.browser(chrome)->windows;
    auto outcome = browsers.execute(c.script);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().number, c.number);
    EXPECT_EQ(browsers.browser(chrome)->windows, before);
    // Refused scripts are recorded too, with their text unchanged.
    EXPECT_EQ(browsers.scripts(), std::vector<std::string>{c.script});
  }
}

TEST(SimulatedBrowsersTests, ConsentStatusFollowsTheBrowserAndThePrompt) {
  SimulatedBrowsers browsers;
  seed(browsers);
  browsers.update(chrome, [](Browser& c) {
    c.consent = Consent::notAsked;
    c.promptAnswer = Consent::denied;
  });
  // The second argument says whether the user may be asked. Without asking, the state stays
  // notAsked and gives -1744; asking stores the prompt's answer, which is why the third call gets
  // -1743 although it doesn't ask.
  EXPECT_EQ(browsers.consentStatus(chrome, false), -1744);
  EXPECT_EQ(browsers.consentStatus(chrome, true), -1743);  // asked now, and refused
  EXPECT_EQ(browsers.consentStatus(chrome, false), -1743);
  EXPECT_EQ(browsers.consentStatus(safari, false), 0);
  // A browser that was never added gives the same number as one that has stopped, even when asking
  // is allowed.
  EXPECT_EQ(browsers.consentStatus("com.brave.Browser", true), -600);
  browsers.update(safari, [](Browser& s) { s.running = false; });
  EXPECT_EQ(browsers.consentStatus(safari, true), -600);
  // Safari is still stopped from the step before, so getting -10000 and not -600 shows that the
  // override comes before the check for running.
  browsers.update(safari, [](Browser& s) { s.consentStatusOverride = -10000; });
  EXPECT_EQ(browsers.consentStatus(safari, false), -10000);
  // A script to a browser not asked yet asks first, as the system does.
  browsers.update(chrome, [](Browser& c) {
    c.consent = Consent::notAsked;
    c.promptAnswer = Consent::granted;
  });
  // The successful script leaves the granted answer behind, so the status reads 0 without another
  // prompt.
  EXPECT_TRUE(browsers.execute(chromeScript(Op::activeTabURL)));
  EXPECT_EQ(browsers.consentStatus(chrome, false), 0);
}

TEST(SimulatedBrowsersTests, AHeldScriptWaitsForItsLatchWithoutHoldingUpAnotherBrowser) {
  SimulatedBrowsers browsers;
  seed(browsers);
  // The hold has to be in place before the worker starts; otherwise its script could run straight
  // through.
  auto latch = browsers.holdNext(chrome);
  // Written by the worker and read here after the join, so it needs no lock.
  std::optional<ScriptHost::Outcome> held;
  std::thread worker([&] { held = browsers.execute(chromeScript(Op::setActiveTabURL, "https://late.example/")); });
  // Waits until the script has really reached the latch. Without this, the checks below could pass
  // merely because the worker had not got that far.
  ASSERT_TRUE(latch->waitUntilHolding(60));

  // Safari answers while Chrome's script waits; Chrome's tab is untouched so far.
  EXPECT_EQ(*browsers.execute(scriptText({Op::activeTabURL, safari, ScriptFamily::safari, ""})), "https://s.example/");
  EXPECT_EQ(browsers.browser(chrome)->windows[0].tabs[1].url, "https://b.example/2");
  // The held script is recorded before it waits, so it counts along with Safari's.
  EXPECT_EQ(browsers.scripts().size(), 2u);

  // Must come before the join, which would otherwise wait for a script that is still held.
  latch->release();
  worker.join();
  // Checks both that the worker stored an outcome and that the outcome is a success.
  ASSERT_TRUE(held && *held);
  EXPECT_EQ(browsers.browser(chrome)->windows[0].tabs[1].url, "https://late.example/");
  // The latch held one script only.
  EXPECT_TRUE(browsers.execute(chromeScript(Op::activeTabURL)));
}

}  // namespace VOSSA_FILE
}  // namespace
