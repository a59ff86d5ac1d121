// The pretend blocking service of demonstration runs, over recording panels and placeholder
// windows.

#include <VossaBlocking/FakeBlockingService.h>
#include <VossaBlocking/RecordingVeilPanel.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace vossa::blocking {
namespace {
namespace VOSSA_FILE {

using platform::AppKitRect;
using Resting = BlockDecision::Resting;

// A view the test can recognise by its recipe.
struct Tag final : platform::ViewRecipe {
  explicit Tag(std::string t) : text(std::move(t)) {}
  std::string text;
};
// Wraps the text in a Tag recipe, so a view that has passed through the service can be told from
// others by its words.
platform::AnyView tagged(std::string text) { return platform::AnyView(std::make_shared<Tag>(std::move(text))); }
// Reads the tag back with as<Tag>(). A view whose recipe is not a Tag gives "empty", so a panel
// that was never given its content fails a comparison with a readable word.
std::string tagOf(const platform::AnyView& v) { return v.as<Tag>() ? v.as<Tag>()->text : "empty"; }

// Answers the service from two containers that the tests edit in place. The service gets this
// object's address, so an edit made between two calls counts from the next refresh or reach
// without setting the policy again.
class Policy final : public BlockingPolicy {
 public:
  std::map<std::string, BlockDecision> blocked;  // by bundle identifier
  std::set<std::string> blockedHosts;
  std::vector<Reach> reached;

  // nullopt means the app is not blocked. An app that is in the map is blocked, whatever lines its
  // decision carries.
  std::optional<BlockDecision> decision(const AppIdentity& app) override {
    auto it = blocked.find(app.bundleID);
    if (it == blocked.end()) return std::nullopt;
    return it->second;
  }
  // Looks at the host alone and ignores the browser, so a website test can name whichever known
  // browser it likes.
  std::optional<BlockDecision> decision(const std::string& host, const KnownBrowser&) override {
    if (!blockedHosts.contains(host)) return std::nullopt;
    return BlockDecision{"Site blocked", {}, {}, {}};
  }
  void didReach(const Reach& reach) override { reached.push_back(reach); }
  platform::AnyView veilContent(const Reach& reach) override {
    return tagged("pause " + reach.target.displayName());
  }
  // The prefix records which situation the service asked for: "begun " for a veil put up by a
  // refresh, "others " for the further windows of an app that was just reached. The reached window
  // itself gets "pause " from veilContent().
  platform::AnyView restingContent(const AppIdentity& app, const BlockDecision&, Resting situation) override {
    return tagged(std::string(situation == Resting::begun ? "begun " : "others ") + app.name);
  }
};

// The third field is the line for veils put up by a refresh. withoutBegun leaves it out, and its
// veil then falls back to "Resting line".
const BlockDecision withBegun{"Resting line", {}, std::string("Begun line"), {}};
const BlockDecision withoutBegun{"Resting line", {}, {}, {}};

class FakeServiceTest : public ::testing::Test {
 protected:
  // The visible frame is 80 points shorter than the screen (1000 against 1080), so a room laid
  // over the wrong one of the two is noticed. Accessibility starts out granted, because without it
  // no reach gets a veil.
  FakeServiceTest() {
    screens->list = {{{0, 0, 1920, 1080}, {0, 40, 1920, 1000}}};
    health.accessibility = true;
  }

  // Replaces any service made before, which ends references to the old one. Health has to be set
  // before this call, since it is handed over here. The clock is fixed, so the time of a reach can
  // be compared exactly.
  FakeBlockingService& make(std::vector<FakeBlockingService::FakeApp> apps) {
    service = std::make_unique<FakeBlockingService>(
        health, std::move(apps),
        FakeBlockingService::Ports{panels, standIns, screens, [] { return Date(800'000'000); }});
    service->setPolicy(&policy);
    return *service;
  }
  static FakeBlockingService::FakeApp app(std::string id, std::vector<AppKitRect> windows, bool fullScreen = false) {
    return FakeBlockingService::FakeApp::make(id, "Name of " + id, std::move(windows), fullScreen);
  }
  // The factory's list keeps panels that have been ordered out, so its size tells how many were
  // ever made and this tells how many are showing.
  std::vector<std::shared_ptr<RecordingVeilPanel>> visiblePanels() const {
    std::vector<std::shared_ptr<RecordingVeilPanel>> out;
    for (auto& p : panels->made)
      if (p->isVisible()) out.push_back(p);
    return out;
  }

  BlockingHealth health;
  Policy policy;
  std::shared_ptr<RecordingVeilPanelFactory> panels = std::make_shared<RecordingVeilPanelFactory>();
  std::shared_ptr<RecordingStandInWindows> standIns = std::make_shared<RecordingStandInWindows>();
  std::shared_ptr<platform::FakeScreens> screens = std::make_shared<platform::FakeScreens>();
  // Declared last and so destroyed first, while the policy it points to still exists.
  std::unique_ptr<FakeBlockingService> service;
};

// Both rectangles are large enough for a veil. The reach test has windows of 559 by 600 and 800 by
// 419 that each miss the limit on one side only.
const AppKitRect big{100, 100, 800, 600};
const AppKitRect second{300, 200, 700, 500};

TEST_F(FakeServiceTest, RefreshWithoutPolicyOnlyLogs) {
  auto& s = make({app("a.b", {big})});
  // The app is blocked on purpose, so the missing policy is the only reason why nothing is shown.
  policy.blocked["a.b"] = withBegun;
  s.setPolicy(nullptr);
  s.refresh();
  EXPECT_EQ(s.log(), std::vector<std::string>{"refresh"});
  EXPECT_TRUE(panels->made.empty());
  EXPECT_TRUE(standIns->made.empty());
}

TEST_F(FakeServiceTest, RefreshVeilsAsBegunOnceAndLiftsWhenNoLongerBlocked) {
  // One app with two windows, one with a single window and one with none: veils go by window, so
  // three panels are expected and e.f gets nothing although it is running.
  auto& s = make({app("a.b", {big, second}), app("c.d", {big}), app("e.f", {})});
  policy.blocked["a.b"] = withBegun;
  policy.blocked["c.d"] = withoutBegun;
  s.refresh();
  s.refresh();
  ASSERT_EQ(panels->made.size(), 3u);  // the second refresh adds none
  EXPECT_EQ(s.veilNames("a.b"), (std::vector<std::string>{"Begun line", "Begun line"}));
  EXPECT_EQ(s.veilNames("c.d"), std::vector<std::string>{"Resting line"});
  EXPECT_TRUE(s.veilNames("e.f").empty());
  const auto& first = *panels->made[0];
  EXPECT_EQ(first.kind(), VeilPanel::Kind::veil);
  EXPECT_FALSE(first.activating());
  EXPECT_EQ(first.frame(), big);
  EXPECT_EQ(panels->made[1]->frame(), second);
  EXPECT_EQ(tagOf(first.content), "begun Name of a.b");
  EXPECT_EQ(first.fill, s.fill);
  EXPECT_TRUE(first.blurred);
  EXPECT_TRUE(first.isVisible());
  // Placeholder windows also go by window: two for a.b and one for c.d.
  ASSERT_EQ(standIns->made.size(), 3u);
  EXPECT_EQ(standIns->made[0]->appName, "Name of a.b");

  policy.blocked.erase("a.b");
  s.refresh();
  EXPECT_TRUE(s.veilNames("a.b").empty());
  EXPECT_FALSE(panels->made[0]->isVisible());
  EXPECT_TRUE(standIns->made[0]->visible);  // the placeholder windows stay
}

// The cases fix the order of the checks. Missing accessibility wins over full screen and over
// size, and full screen turns even a large window into a room. A window too small in one direction
// is enough for a room, and so is having no window.
TEST_F(FakeServiceTest, ReachPresentationFollowsAccessibilityFullScreenAndSize) {
  struct Case {
    const char* name;
    bool accessibility;
    FakeBlockingService::FakeApp app;
    std::string logged;
  } cases[] = {
      {"a large window", true, app("x.y", {big, second}), "veil"},
      {"559 points wide", true, app("x.y", {{0, 0, 559, 600}}), "room(smallWindow)"},
      {"419 points high", true, app("x.y", {{0, 0, 800, 419}}), "room(smallWindow)"},
      {"no windows", true, app("x.y", {}), "room(smallWindow)"},
      {"full screen", true, app("x.y", {big}, true), "room(fullScreen)"},
      {"no accessibility, full screen", false, app("x.y", {big}, true), "room(noAccessibility)"},
      {"no accessibility, small", false, app("x.y", {{0, 0, 10, 10}}), "room(noAccessibility)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorders outlive each service, so they are emptied here. Otherwise made.at(0) would be
    // a panel of the case before.
    panels->made.clear();
    standIns->made.clear();
    health.accessibility = c.accessibility;
    policy.reached.clear();
    auto& s = make({c.app});
    policy.blocked["x.y"] = withBegun;
    auto reach = s.simulateReach("x.y");
    ASSERT_TRUE(reach);
    // The log belongs to the service, which is new for each case, so it holds this one reach and
    // nothing earlier.
    EXPECT_EQ(s.log(), std::vector<std::string>{"reach x.y " + c.logged});
    EXPECT_EQ(policy.reached, std::vector<Reach>{*reach});
    EXPECT_EQ(reach->at, Date(800'000'000));
    // Placeholder windows are made even when the reach is answered with a room.
    EXPECT_EQ(standIns->made.size(), c.app.windows.size());
    auto reachPanel = panels->made.at(0);
    EXPECT_TRUE(reachPanel->isKey);
    EXPECT_EQ(tagOf(reachPanel->content), "pause Name of x.y");
    // A veil covers the app's first window and takes the key focus. The second window gets its own
    // panel with the quieter "others" content. A room is a single panel.
    if (reach->presentation.isVeil()) {
      EXPECT_EQ(reachPanel->kind(), VeilPanel::Kind::veil);
      EXPECT_EQ(reachPanel->frame(), big);
      ASSERT_EQ(panels->made.size(), 2u);
      EXPECT_EQ(tagOf(panels->made[1]->content), "others Name of x.y");
      EXPECT_EQ(panels->made[1]->frame(), second);
    } else {
      EXPECT_EQ(reachPanel->kind(), VeilPanel::Kind::room);
      EXPECT_EQ(panels->made.size(), 1u);
      EXPECT_EQ(reachPanel->cornerRadius, 0);
      // Over a full-screen app the room takes the whole screen, 1080 points high. Otherwise it
      // keeps to the visible 1000.
      EXPECT_EQ(reachPanel->frame(), c.app.isFullScreen ? screens->list[0].frame : screens->list[0].visibleFrame);
    }
    // After a reach every panel bears the resting line.
    EXPECT_EQ(s.veilNames("x.y"), std::vector<std::string>(panels->made.size(), "Resting line"));
  }
}

TEST_F(FakeServiceTest, ReachesThatCannotBeMadeLeaveNoTrace) {
  auto& s = make({app("x.y", {big})});
  EXPECT_FALSE(s.simulateReach("x.y"));       // not blocked
  EXPECT_FALSE(s.simulateReach("no.such"));   // not a pretend app
  EXPECT_FALSE(s.simulateWebsite("news.example", *KnownBrowser::named("com.google.Chrome")));
  // Now the app is blocked, so the next refusal can come only from the policy being taken away.
  policy.blocked["x.y"] = withBegun;
  s.setPolicy(nullptr);
  EXPECT_FALSE(s.simulateReach("x.y"));
  EXPECT_TRUE(s.log().empty());
  EXPECT_TRUE(panels->made.empty());
  EXPECT_TRUE(standIns->made.empty());
}

TEST_F(FakeServiceTest, StayingOffHidesUntilTheNextReach) {
  auto& s = make({app("x.y", {big, second})});
  policy.blocked["x.y"] = withBegun;
  auto reach = s.simulateReach("x.y");
  ASSERT_TRUE(reach);
  s.finish(*reach, PauseOutcome::stayOff());
  EXPECT_TRUE(visiblePanels().empty());
  EXPECT_FALSE(standIns->made[0]->visible);
  EXPECT_FALSE(standIns->made[1]->visible);

  // The policy still blocks x.y, yet a refresh must not bring back what the person chose to leave.
  // Only a new reach does.
  s.refresh();
  EXPECT_TRUE(s.veilNames("x.y").empty());
  EXPECT_TRUE(visiblePanels().empty());

  ASSERT_TRUE(s.simulateReach("x.y"));
  EXPECT_EQ(standIns->made.size(), 2u);  // the same placeholder windows, ordered front again
  EXPECT_TRUE(standIns->made[0]->visible);
  EXPECT_EQ(standIns->made[0]->timesOrderedFront, 2);
  // One panel for each of the two windows again. Panels from the first reach stay in the recorder
  // but are hidden, which is why the visible ones are counted.
  EXPECT_EQ(visiblePanels().size(), 2u);
  EXPECT_EQ(s.log(), (std::vector<std::string>{"reach x.y veil", "finish x.y stayOff", "refresh", "reach x.y veil"}));
}

TEST_F(FakeServiceTest, OpeningLiftsTheVeilsAndKeepsTheWindows) {
  auto& s = make({app("x.y", {big})});
  policy.blocked["x.y"] = withBegun;
  auto reach = s.simulateReach("x.y");
  // The reach is passed back as it was returned, which is how the service knows which app to lift.
  s.finish(*reach, PauseOutcome::open(Date(800'000'900)));
  s.finish(*reach, PauseOutcome::stayOff());  // no longer a running reach: still lifts and logs
  EXPECT_TRUE(visiblePanels().empty());
  ASSERT_EQ(s.log().size(), 3u);
  // rfind with position 0 tests for a prefix. The text of the time after the bracket is left open.
  EXPECT_EQ(s.log()[1].rfind("finish x.y open(", 0), 0u) << s.log()[1];
  EXPECT_EQ(s.log()[2], "finish x.y stayOff");
}

TEST_F(FakeServiceTest, WebsiteReachShowsNothingAndFinishesWithoutTheHost) {
  auto& s = make({app("x.y", {big})});
  policy.blockedHosts.insert("news.example");
  auto reach = s.simulateWebsite("news.example", *KnownBrowser::named("com.google.Chrome"));
  ASSERT_TRUE(reach);
  EXPECT_TRUE(reach->presentation.isTabPage());
  EXPECT_EQ(policy.reached.size(), 1u);
  s.finish(*reach, PauseOutcome::stayOff());
  // The host stands in the line for the reach but not in the one for its end, which says only
  // "website".
  EXPECT_EQ(s.log(), (std::vector<std::string>{"website news.example", "finish website stayOff"}));
  EXPECT_TRUE(panels->made.empty());
  EXPECT_TRUE(standIns->made.empty());
}

TEST_F(FakeServiceTest, StopOrdersEverythingOutAndTheNextShowingMakesNewWindows) {
  auto& s = make({app("x.y", {big})});
  policy.blocked["x.y"] = withBegun;
  s.start();
  s.refresh();
  s.stop();
  EXPECT_TRUE(visiblePanels().empty());
  EXPECT_FALSE(standIns->made[0]->visible);
  s.refresh();
  // One window from before the stop and one from after it. Stop lets go of the placeholders, while
  // staying off merely hides them for reuse.
  EXPECT_EQ(standIns->made.size(), 2u);
  EXPECT_EQ(s.log(), (std::vector<std::string>{"start", "refresh", "stop", "refresh"}));
}

TEST_F(FakeServiceTest, HealthChangesAreHeardOnlyWhenTheyDiffer) {
  auto& s = make({});
  std::vector<BlockingHealth> heard;
  s.onHealthChange = [&](const BlockingHealth& h) { heard.push_back(h); };
  // Equal to what the service was made with, so the listener stays quiet.
  s.setHealth(health);
  s.recheckHealth();
  EXPECT_TRUE(heard.empty());
  auto changed = health;
  changed.accessibility = false;
  s.setHealth(changed);
  EXPECT_EQ(heard, std::vector<BlockingHealth>{changed});
  // A recheck is logged even when nothing changed, while setHealth() leaves no line, not even for
  // a real change.
  EXPECT_EQ(s.log(), std::vector<std::string>{"recheckHealth"});
}

// The number depends on the identifier alone: name and full-screen state differ between a and b,
// and the pids still agree. The empty identifier must land in the range too.
TEST(FakeAppIdentity, PretendPidIsStableAndInRange) {
  for (const char* id : {"com.example.one", "com.example.two", "", "org.a-very-long.bundle.identifier.of.some.app"}) {
    auto a = FakeBlockingService::FakeApp::make(id, "A", {}, false);
    auto b = FakeBlockingService::FakeApp::make(id, "B", {}, true);
    EXPECT_EQ(a.identity.pid, b.identity.pid) << id;
    EXPECT_GE(a.identity.pid, 70000) << id;
    EXPECT_LE(a.identity.pid, 99999) << id;
    EXPECT_FALSE(a.identity.category);
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::blocking
