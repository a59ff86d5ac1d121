// What the application makes of launch arguments, and how the delegate routes links, reopens and
// hand-overs before and after launching finishes.

#include "AppDelegate.h"

#include <Foundation/InfoDictionary.h>
#include <Foundation/ManualExecutor.h>
#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using appcore::Router;

TEST(LaunchArgumentsTests, LinksOfTheOwnSchemeInOrderAndTheRelaunchFlag) {
  struct Case {
    std::vector<std::string> arguments;
    LaunchArguments expected;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      {{"vossa://today", "Vossa://focus", "vossa:settings"},
       {{"vossa://today", "Vossa://focus", "vossa:settings"}, false}},
      {{"-vossaRelaunchedAfterQuit", "YES"}, {{}, true}},
      {{"-vossaRelaunchedAfterQuit", "NO", "vossa://main"}, {{"vossa://main"}, false}},
      // A link that is the value of a setting is the setting's, not a link.
      {{"-open", "vossa://today", "vossa://focus"}, {{"vossa://focus"}, false}},
      // Other schemes, files, options: nothing.
      {{"https://vossa.example/", "/tmp/vossa://x", "--vossa://today", "vossafoo://today", "vossa"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(LaunchArguments::parse(c.arguments), c.expected);
  }
}

// The breath speed is passed along with the flag to show that it leaves the options untouched: the
// result must equal options with only the flag set.
TEST(LaunchOptionsTests, ANormalLaunchReadsOnlyTheRelaunchFlag) {
  testsupport::TempFolder folder;
  const std::string path = folder / "defaults.json";
  EXPECT_EQ(LaunchOptions::atLaunch(UserDefaults(path, {"-vossaRelaunchedAfterQuit", "YES", "-breathSpeed", "4"})),
            LaunchOptions{.relaunchedAfterQuit = true});
  EXPECT_EQ(LaunchOptions::atLaunch(UserDefaults(path)), LaunchOptions{});
  // Reading the options must not create the defaults file.
  EXPECT_FALSE(std::filesystem::exists(path));
}

class DelegateTest : public ::testing::Test {
 protected:
  DelegateTest() {
    // Requests are only collected here, so the tests can compare which windows were asked for, and
    // in what order, without making any.
    delegate.router.openWindow = [this](const Router::Window& window) { opened.push_back(window); };
    delegate.startUp = [](AppDelegate&) {};  // links and reopen without a model
  }
  // Members are initialised in the order declared: the folder must come before the defaults, whose
  // path it gives, and the executor and defaults before the delegate, which is built from them.
  testsupport::TempFolder folder;
  ManualExecutor executor;
  UserDefaults defaults{folder / "defaults.json"};
  AppDelegate delegate{executor, defaults};
  std::vector<Router::Window> opened;
};

TEST_F(DelegateTest, HandOversBeforeLaunchingFinishedWaitForTheStartUpAndTheOwnLinks) {
  std::vector<std::string> order;
  delegate.startUp = [&](AppDelegate& d) {
    // The launch options must already be there when the start-up runs.
    EXPECT_TRUE(d.launchOptions());
    order.push_back("startUp");
  };
  delegate.handOver({"vossa://settings"});
  // An empty hand-over stands for a bare launch and asks for the main window, the third request
  // expected below.
  delegate.handOver({});
  EXPECT_TRUE(opened.empty());

  delegate.launchingFinished({"vossa://today"});
  EXPECT_EQ(order, std::vector<std::string>{"startUp"});
  // The launch's own link comes first although it was given last, then the hand-overs in the order
  // they arrived: today gives main, settings gives settings, and the empty one main.
  EXPECT_EQ(opened,
            (std::vector<Router::Window>{Router::Window::main(), Router::Window::settings(), Router::Window::main()}));

  delegate.launchingFinished({"vossa://today"});  // once only
  EXPECT_EQ(order.size(), 1u);
  EXPECT_EQ(opened.size(), 3u);
}

TEST_F(DelegateTest, ReopenAndTheRelaunchFlagFollowTheVisibleWindows) {
  delegate.launchingFinished({});
  bool visible = true;
  delegate.hasVisibleWindows = [&] { return visible; };
  delegate.handOver({});                                    // a window is visible: nothing more
  delegate.handOver({"-vossaRelaunchedAfterQuit", "YES"});  // the running application stays as it is
  EXPECT_TRUE(opened.empty());
  visible = false;
  // With no window visible, a hand-over carrying the flag still opens nothing.
  delegate.handOver({"-vossaRelaunchedAfterQuit", "YES"});
  EXPECT_TRUE(opened.empty());
  // The value "0" counts as no, so this is treated as a bare launch and opens the main window.
  delegate.handOver({"-vossaRelaunchedAfterQuit", "0"});
  EXPECT_EQ(opened, std::vector<Router::Window>{Router::Window::main()});
  // The argument decides here, not hasVisibleWindows, which still answers false: told that windows
  // are visible, the delegate opens none.
  EXPECT_TRUE(delegate.shouldHandleReopen(true));
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(DelegateTest, ABreatheLinkTakesItsSessionFromWhoeverKnowsIt) {
  delegate.launchingFinished({});
  delegate.open(shared::VossaLink("vossa://breathe?style=reset&minutes=5"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], Router::Window::breathe());  // no model yet: no session

  std::vector<shared::VossaLink::Breathe> asked;
  delegate.breatheSession = [&](const shared::VossaLink::Breathe& link) {
    asked.push_back(link);
    // The answer differs from the link on purpose: it asks for 4 minutes and gets ground with
    // three, so the session in the window can only have come from this callback.
    return domain::SessionKey{domain::BreathStyle::ground, domain::BreathLength::three};
  };
  delegate.open(shared::VossaLink("vossa://breathe?minutes=4"));
  // The link's parts arrive as written: no style stays empty, and 4 is not rounded to a known
  // length before the callback sees it.
  EXPECT_EQ(asked, (std::vector<shared::VossaLink::Breathe>{{std::nullopt, 4}}));
  EXPECT_EQ(opened.back(),
            Router::Window::breathe(domain::SessionKey{domain::BreathStyle::ground, domain::BreathLength::three}));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
