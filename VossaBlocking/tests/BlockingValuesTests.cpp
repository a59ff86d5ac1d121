/*
 * Checks the plain values that blocking passes around: how they are built, compared and hashed,
 * and which text they yield. Each test makes its values on the spot, mostly by copying one and
 * altering a single field, so a failed comparison points at that field. Two small helpers supply
 * the inputs, a running application and a known browser looked up by identifier. Nothing is shared
 * between the tests, so they can run in any order.
 */
#include <VossaBlocking/BlockDecision.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaBlocking/Reach.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

using namespace vossa;
using namespace vossa::blocking;
using platform::RunningApp;

namespace {
namespace VOSSA_FILE {

// Absent and empty strings are passed on as they are, so a case can tell std::nullopt from "". The
// category is left at its default.
RunningApp running(std::optional<std::string> bundleID, std::optional<std::string> name, std::int32_t pid = 42) {
  RunningApp app;
  app.pid = pid;
  app.bundleIdentifier = std::move(bundleID);
  app.localizedName = std::move(name);
  return app;
}

// The identifier must be one listed in KnownBrowser::all(), because the search result is
// dereferenced directly.
const KnownBrowser& browser(const char* id) { return *std::find_if(KnownBrowser::all().begin(), KnownBrowser::all().end(), [&](const auto& b) { return b.bundleID == id; }); }


TEST(AppIdentityTests, IsMadeOnlyForApplicationsWithABundleIdentifier) {
  struct Case {
    const char* what;
    RunningApp app;
    std::optional<AppIdentity> expected;
  };
  // The helper takes no category, so this case is prepared beforehand. Its pid of 7 instead of the
  // default 42 also shows that the pid is carried over.
  RunningApp withCategory = running("com.example.Game", "Game", 7);
  withCategory.category = "public.app-category.games";
  // An absent and an empty bundle identifier both give no identity, while an absent or empty name
  // falls back to the bundle identifier.
  const Case cases[] = {
      {"no bundle identifier", running(std::nullopt, "Tool"), std::nullopt},
      {"empty bundle identifier", running("", "Tool"), std::nullopt},
      {"named", running("com.example.Notes", "Notes"), AppIdentity{"com.example.Notes", "Notes", 42, std::nullopt}},
      {"no name", running("com.example.Notes", std::nullopt), AppIdentity{"com.example.Notes", "com.example.Notes", 42, std::nullopt}},
      {"empty name", running("com.example.Notes", ""), AppIdentity{"com.example.Notes", "com.example.Notes", 42, std::nullopt}},
      {"category", withCategory, AppIdentity{"com.example.Game", "Game", 7, "public.app-category.games"}},
  };
  for (const auto& c : cases) EXPECT_EQ(AppIdentity::from(c.app), c.expected) << c.what;
}

TEST(AppIdentityTests, TwoLaunchesOfOneApplicationAreTwoIdentities) {
  AppIdentity first{"com.example.Notes", "Notes", 100, std::nullopt};
  AppIdentity second = first;
  second.pid = 101;
  AppIdentity categorised = first;
  categorised.category = "";
  EXPECT_NE(first, second);
  EXPECT_NE(first, categorised);  // an empty category is still a category
  // Four values go in, but first is there twice, so three remain. This needs the hash and the
  // equality to agree.
  std::unordered_set<AppIdentity> set{first, second, categorised, first};
  EXPECT_EQ(set.size(), 3u);
}

TEST(ReachTests, TargetsPresentationsAndOutcomesCompareByCaseAndPayload) {
  const AppIdentity notes{"com.example.Notes", "Notes", 100, std::nullopt};
  const auto safari = browser("com.apple.Safari");
  EXPECT_EQ(ReachTarget::app(notes).displayName(), "Notes");
  EXPECT_EQ(ReachTarget::website("news.example.com", safari).displayName(), "news.example.com");
  // The host is the same in both, so the browser alone must make the targets differ.
  EXPECT_NE(ReachTarget::website("a.example", safari), ReachTarget::website("a.example", browser("org.chromium.Chromium")));

  const Reach::Presentation presentations[] = {
      Reach::Presentation::veil(), Reach::Presentation::room(RoomReason::smallWindow),
      Reach::Presentation::room(RoomReason::fullScreen), Reach::Presentation::room(RoomReason::noAccessibility),
      Reach::Presentation::tabPage()};
  std::unordered_set<Reach::Presentation> distinct;
  for (std::size_t i = 0; i < std::size(presentations); ++i) {
    distinct.insert(presentations[i]);
    // Compares all 25 ordered pairs. Equality may hold only where i == j, so the three rooms must
    // differ by their reason alone.
    for (std::size_t j = 0; j < std::size(presentations); ++j)
      EXPECT_EQ(presentations[i] == presentations[j], i == j) << i << " " << j;
  }
  EXPECT_EQ(distinct.size(), 5u);
  EXPECT_EQ(presentations[2].roomReason(), RoomReason::fullScreen);
  EXPECT_EQ(presentations[0].roomReason(), std::nullopt);

  const Reach reach{UUID(), ReachTarget::app(notes), Reach::Presentation::veil(), Date(1000)};
  // The copy keeps the same UUID, so equality cannot rest on the id alone: the time counts too.
  Reach later = reach;
  later.at = Date(1001);
  EXPECT_NE(reach, later);
  std::unordered_set<Reach> reaches{reach, later, reach};
  EXPECT_EQ(reaches.size(), 2u);

  // A time of zero is still an open outcome and must not be taken for staying off.
  EXPECT_NE(PauseOutcome::stayOff(), PauseOutcome::open(Date(0)));
  EXPECT_NE(PauseOutcome::open(Date(60)), PauseOutcome::open(Date(120)));
  EXPECT_EQ(PauseOutcome::open(Date(60)).openUntil(), Date(60));
  // 0.0 and -0.0 are equal as numbers but differ in their bits, so a hash over the raw bytes would
  // break the rule that equal values hash alike.
  EXPECT_EQ(std::hash<PauseOutcome>{}(PauseOutcome::open(Date(0.0))), std::hash<PauseOutcome>{}(PauseOutcome::open(Date(-0.0))));
}

TEST(BlockDecisionTests, LinesAndDetailsForEachSituation) {
  using R = BlockDecision::Resting;
  struct Case {
    const char* what;
    BlockDecision decision;
    std::string otherLine, begunLine;
    std::optional<std::string> otherDetail, begunDetail;
  };
  // Line and detail fall back separately. In the last row the begun line is absent and gives
  // "Resting", yet the begun detail is still used.
  const Case cases[] = {
      {"only resting texts", {"Resting", "Resting detail", std::nullopt, std::nullopt},
       "Resting", "Resting", "Resting detail", "Resting detail"},
      {"begun texts", {"Resting", "Resting detail", "Begun", "Begun detail"},
       "Resting", "Begun", "Resting detail", "Begun detail"},
      {"begun line, no details", {"Resting", std::nullopt, "Begun", std::nullopt},
       "Resting", "Begun", std::nullopt, std::nullopt},
      {"begun detail only", {"Resting", std::nullopt, std::nullopt, "Begun detail"},
       "Resting", "Resting", std::nullopt, "Begun detail"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.decision.line(R::otherWindows), c.otherLine);
    EXPECT_EQ(c.decision.line(R::begun), c.begunLine);
    EXPECT_EQ(c.decision.detail(R::otherWindows), c.otherDetail);
    EXPECT_EQ(c.decision.detail(R::begun), c.begunDetail);
  }
  // Absent and empty details differ.
  EXPECT_NE((BlockDecision{"A", std::nullopt, std::nullopt, std::nullopt}), (BlockDecision{"A", "", std::nullopt, std::nullopt}));
}

TEST(BlockingHealthTests, UnknownAndBrowserOrder) {
  const BlockingHealth unknown = BlockingHealth::unknown();
  EXPECT_FALSE(unknown.accessibility);
  EXPECT_TRUE(unknown.browsers.empty());
  // Unlike the other fields, which start out false or empty, the login item counts as enabled
  // until something else is known.
  EXPECT_EQ(unknown.loginItem, LoginItemState::enabled);
  EXPECT_FALSE(unknown.keepAliveRegistered);
  EXPECT_EQ(unknown.failure, std::nullopt);

  BlockingHealth inOrder = unknown;
  inOrder.browsers = {{browser("com.apple.Safari"), BrowserCoverage::State::covered},
                      {browser("com.google.Chrome"), BrowserCoverage::State::needsPermission}};
  BlockingHealth reversed = inOrder;
  // The entries stay the same and only their positions change, so the order of the browsers is
  // part of the value.
  std::swap(reversed.browsers[0], reversed.browsers[1]);
  EXPECT_NE(inOrder, reversed);
  BlockingHealth otherState = inOrder;
  otherState.browsers[1].state = BrowserCoverage::State::denied;
  EXPECT_NE(inOrder, otherState);
  EXPECT_EQ(inOrder.browsers[1].id(), "com.google.Chrome");
}

}  // namespace VOSSA_FILE
}  // namespace
