// Veils following their windows through the accessibility notifications of a fake window system:
// corner radii from the window's shape, moves and resizes, minimising, new and closed windows,
// hiding, and the reach turning into a room.

#include "AppVeilsFixture.h"

namespace vossa::blocking::testing {
namespace {
namespace VOSSA_FILE {

using platform::AppKitRect;
using platform::QuartzRect;
namespace ax = platform::ax;

class AppVeilsFollowingTest : public AppVeilsTest {
 protected:
  // The window's five notifications are registered exactly once.
  bool isWatched(std::uint32_t id) const {
    int count = 0;
    for (const auto& [owner, element, name] : fakes.windows->registrations())
      if (owner == pid && element == id) ++count;
    return count == 5;
  }
  void notify(std::uint32_t element, const char* name) { fakes.windows->notify(pid, element, name); }
};

TEST_F(AppVeilsFollowingTest, TakesTheCornerRadiusFromTheWindowsToolbar) {
  const QuartzRect frame{100, 100, 800, 600};
  struct Case {
    const char* what;
    std::vector<std::optional<QuartzRect>> toolbars;
    double fallback;
    double expected;
  } cases[] = {
      {"a toolbar at the top 46 tall", {QuartzRect{100, 100, 800, 46}}, 16, 26},
      {"a toolbar at the top 45 tall", {QuartzRect{100, 100, 800, 45}}, 16, 20},
      {"8 below the top and 46 tall", {QuartzRect{100, 108, 800, 46}}, 16, 26},
      {"8 below the top and 30 tall", {QuartzRect{100, 108, 800, 30}}, 16, 20},
      {"9 below the top: a title bar above it", {QuartzRect{100, 109, 800, 52}}, 0, 16},
      {"the first of two toolbars", {QuartzRect{100, 100, 800, 30}, QuartzRect{100, 100, 800, 60}}, 16, 20},
      {"a toolbar whose frame cannot be read", {std::nullopt}, 16, 16},
      {"no toolbar", {}, 16, 16},
      {"no toolbar, square fallback", {}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes.windows->windowsFrontToBack = {{.id = 11, .pid = pid, .frame = frame, .toolbars = c.toolbars}};
    VeilStyle style;
    style.fallbackRadius = c.fallback;
    auto veils = makeVeils(style);
    veils->show();
    EXPECT_EQ(veils->windowCornerRadius(AXWindow{11, fakes.windows.get()}), c.expected);
    EXPECT_EQ(panels.made.back()->cornerRadius, c.expected);
  }
  // A window that cannot be read (gone meanwhile) takes the fallback.
  auto veils = makeVeils();
  EXPECT_EQ(veils->windowCornerRadius(AXWindow{99, fakes.windows.get()}), 16);
}

TEST_F(AppVeilsFollowingTest, PanelsFollowTheirWindowsMovesAndResizes) {
  makeFrontmost(otherPID);
  addWindow(11, {100, 100, 800, 600});
  addWindow(12, {300, 200, 700, 500}).toolbars = {QuartzRect{300, 200, 700, 52}};
  auto veils = makeVeils();
  veils->show();
  ASSERT_TRUE(isWatched(11));
  ASSERT_TRUE(isWatched(12));
  RecordingVeilPanel& second = made(1);
  EXPECT_EQ(second.cornerRadius, 26);

  // Dragged: the panel keeps up with every move, in the application's space.
  for (double x : {320.0, 350.0, 400.0}) {
    window(12)->frame = {x, 240, 700, 500};
    window(12)->toolbars = {QuartzRect{x, 240, 700, 52}};
    notify(12, ax::moved);
    EXPECT_EQ(second.frame(), (AppKitRect{x, 900 - 240 - 500, 700, 500}));
  }
  // Resized; its shape now has a shorter toolbar. Level and order stay as they were.
  const auto levelCalls = countOf(second, "setLevel 0");
  window(12)->frame = {400, 240, 650, 450};
  window(12)->toolbars = {QuartzRect{400, 240, 650, 38}};
  notify(12, ax::resized);
  EXPECT_EQ(second.frame(), (AppKitRect{400, 900 - 240 - 450, 650, 450}));
  EXPECT_EQ(second.cornerRadius, 20);
  EXPECT_EQ(countOf(second, "setLevel 0"), levelCalls);
  EXPECT_EQ(second.aboveWindow, 12u);
  EXPECT_EQ(made(0).frame(), appKit({100, 100, 800, 600}));

  // A window whose frame cannot be read any more leaves its panel where it was.
  const auto before = second.calls;
  closeWindow(12);
  notify(12, ax::moved);
  EXPECT_EQ(second.calls, before);
}

TEST_F(AppVeilsFollowingTest, AWindowWhoseTwoFramesDifferWaitsForALaterPlacement) {
  addWindow(11, {100, 100, 800, 600}).toolbars = {QuartzRect{100, 100, 800, 52}};
  // The window server lists it 2 points off what the window reports.
  fakes.windows->entries = std::vector<platform::WindowEntry>{{11u, pid, QuartzRect{102, 100, 800, 600}, 0, 1.0}};
  auto veils = makeVeils();
  veils->show();
  ASSERT_EQ(panels.made.size(), 1u);
  EXPECT_EQ(made(0).cornerRadius, 16);
  EXPECT_FALSE(isWatched(11));
  notify(11, ax::moved);  // not followed: nothing matched it
  EXPECT_EQ(made(0).frame(), appKit({102, 100, 800, 600}));

  fakes.windows->entries.reset();
  veils->show();
  EXPECT_EQ(panels.made.size(), 1u);
  EXPECT_EQ(made(0).cornerRadius, 26);
  EXPECT_TRUE(isWatched(11));
}

// A window manager animating a window back from its icon moves it without a word: while a
// window's frames disagree or it stands elsewhere than its panel, the veils look again shortly.
TEST_F(AppVeilsFollowingTest, AWindowStillMovingIsLookedAtAgainUntilItHoldsStill) {
  addWindow(11, {100, 900, 800, 600}).toolbars = {QuartzRect{100, 900, 800, 52}};
  fakes.windows->entries = std::vector<platform::WindowEntry>{{11u, pid, QuartzRect{100, 880, 800, 600}, 0, 1.0}};
  auto veils = makeVeils();
  present(*veils);
  ASSERT_TRUE(reached);
  EXPECT_FALSE(isWatched(11));

  // It lands where it stood before it was hidden; no notification tells of it.
  window(11)->frame = {100, 100, 800, 600};
  window(11)->toolbars = {QuartzRect{100, 100, 800, 52}};
  fakes.windows->entries.reset();
  executor.advance(0.05);
  EXPECT_EQ(made(0).frame(), appKit({100, 100, 800, 600}));
  EXPECT_TRUE(isWatched(11));
  EXPECT_EQ(made(0).cornerRadius, 26);

  // Held still at the next look: nothing more is looked at, even when it moves unannounced later.
  executor.advance(0.05);
  window(11)->frame = {200, 100, 800, 600};
  executor.advance(5);
  EXPECT_EQ(made(0).frame(), appKit({100, 100, 800, 600}));
}

TEST_F(AppVeilsFollowingTest, TheReachBecomesARoomForGoodWhenItsWindowShrinksOrGoesFullScreen) {
  makeFrontmost(pid);
  struct Case {
    const char* what;
    QuartzRect to;
    bool fullScreen;
    RoomReason reason;
    AppKitRect roomFrame;
  } cases[] = {
      {"resized to 500 wide", {100, 100, 500, 600}, false, RoomReason::smallWindow, {0, 60, 1440, 815}},
      {"resized to 400 high", {100, 100, 800, 400}, false, RoomReason::smallWindow, {0, 60, 1440, 815}},
      {"gone full screen", {0, 0, 1440, 900}, true, RoomReason::fullScreen, {0, 0, 1440, 900}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes.windows->windowsFrontToBack = {{.id = 11, .pid = pid, .frame = {100, 100, 800, 600}},
                                         {.id = 12, .pid = pid, .frame = {300, 200, 700, 500}}};
    const std::size_t first = panels.made.size();
    auto veils = makeVeils();
    present(*veils);
    ASSERT_TRUE(reached && reached->presentation.isVeil());
    const Reach original = *reached;

    window(11)->frame = c.to;
    window(11)->fullScreen = c.fullScreen;
    notify(11, ax::resized);
    ASSERT_TRUE(veils->reach());
    EXPECT_EQ(*veils->reach(), (Reach{original.id, original.target, Reach::Presentation::room(c.reason), original.at}));
    EXPECT_TRUE(veils->frames().empty());
    EXPECT_FALSE(made(first).isVisible());
    EXPECT_FALSE(made(first + 1).isVisible());
    ASSERT_EQ(panels.made.size(), first + 3);
    RecordingVeilPanel& room = made(first + 2);
    EXPECT_EQ(room.kind(), VeilPanel::Kind::room);
    EXPECT_EQ(room.frame(), c.roomFrame);
    EXPECT_TRUE(room.isVisible());
    EXPECT_TRUE(room.isKey);
    EXPECT_EQ(tagOf(room.content), "pause " + original.id.uuidString());

    // Back to a large window: the room stays; a new window gets no panel while it is up.
    window(11)->frame = {100, 100, 800, 600};
    window(11)->fullScreen = false;
    notify(11, ax::resized);
    addWindow(13, {50, 50, 600, 450});
    notify(13, ax::created);
    EXPECT_EQ(panels.made.size(), first + 3);
    EXPECT_EQ(veils->reach()->presentation, Reach::Presentation::room(c.reason));
    EXPECT_TRUE(room.isVisible());
    veils->lift(false);
  }
}

TEST_F(AppVeilsFollowingTest, MinimisedRestoredNewAndClosedWindows) {
  makeFrontmost(pid);
  addWindow(11, {100, 100, 800, 600});
  addWindow(12, {300, 200, 700, 500});
  auto veils = makeVeils();
  present(*veils);
  ASSERT_TRUE(reached && reached->presentation.isVeil());
  RecordingVeilPanel& reachPanel = made(0);
  RecordingVeilPanel& other = made(1);

  // Minimised: only that window's panel goes; it stays remembered.
  window(12)->minimized = true;
  notify(12, ax::miniaturized);
  EXPECT_FALSE(other.isVisible());
  EXPECT_TRUE(reachPanel.isVisible());
  EXPECT_EQ(veils->frames().size(), 2u);

  // Restored: every panel is placed again; the pause keeps running and takes the keyboard back.
  window(12)->minimized = false;
  reachPanel.isKey = false;
  const auto pause = reachPanel.content;
  notify(12, ax::deminiaturized);
  EXPECT_TRUE(other.isVisible());
  EXPECT_EQ(panels.made.size(), 2u);
  EXPECT_TRUE(reachPanel.isKey);
  EXPECT_EQ(reachPanel.content, pause);
  EXPECT_EQ(pauseContentsMade, 1);

  // A new window of the application gets a resting panel at once.
  addWindow(13, {50, 50, 600, 450});
  notify(13, ax::created);
  ASSERT_EQ(panels.made.size(), 3u);
  EXPECT_EQ(panelOver({50, 50, 600, 450}), &made(2));
  EXPECT_EQ(tagOf(made(2).content), "others");
  EXPECT_TRUE(isWatched(13));

  // The reach window closes: its panel goes, the reach stays up.
  closeWindow(11);
  notify(11, ax::destroyed);
  EXPECT_FALSE(reachPanel.isVisible());
  EXPECT_FALSE(isWatched(11));
  EXPECT_TRUE(veils->isShowingReach());
  EXPECT_EQ(veils->frames().size(), 2u);

  // Hiding the application orders everything out; the panels are kept for the next placement.
  notify(platform::applicationElement, ax::applicationHidden);
  EXPECT_EQ(visiblePanels(), 0u);
  EXPECT_EQ(veils->frames().size(), 2u);
  notify(platform::applicationElement, ax::applicationShown);  // shown again: the service decides
  EXPECT_EQ(visiblePanels(), 0u);
}

TEST_F(AppVeilsFollowingTest, EventsForUnknownElementsAreIgnoredButADestroyedOneIsUnwatched) {
  makeFrontmost(otherPID);
  addWindow(11, {100, 100, 800, 600});
  addWindow(12, {300, 200, 700, 500});
  auto veils = makeVeils();
  veils->show();
  ASSERT_TRUE(isWatched(12));

  // Window 12 closes between two reads: the next placement drops its panel, and the element is
  // still watched until its window reports itself destroyed.
  closeWindow(12);
  addWindow(13, {50, 50, 600, 450});
  notify(13, ax::created);
  EXPECT_FALSE(made(1).isVisible());
  EXPECT_TRUE(isWatched(12));
  const auto calls = made(0).calls;
  notify(12, ax::moved);
  notify(12, ax::miniaturized);
  EXPECT_EQ(made(0).calls, calls);
  notify(12, ax::destroyed);
  EXPECT_FALSE(isWatched(12));
  EXPECT_EQ(made(0).calls, calls);
  EXPECT_EQ(panels.made.size(), 3u);
}

TEST_F(AppVeilsFollowingTest, WithoutTrustNothingIsObservedAndEveryPanelKeepsTheFallback) {
  fakes.windows->trusted = false;
  makeFrontmost(otherPID);
  addWindow(11, {100, 100, 800, 600}).toolbars = {QuartzRect{100, 100, 800, 52}};
  addWindow(12, {300, 200, 700, 500}).toolbars = {QuartzRect{300, 200, 700, 38}};
  auto veils = makeVeils();
  veils->show();
  EXPECT_EQ(fakes.windows->observationCount(), 0u);
  ASSERT_EQ(panels.made.size(), 2u);
  for (auto& panel : panels.made) EXPECT_EQ(panel->cornerRadius, 16);

  makeFrontmost(pid);
  present(*veils);
  EXPECT_EQ(reached->presentation, Reach::Presentation::room(RoomReason::noAccessibility));
  EXPECT_EQ(fakes.windows->observationCount(), 0u);
}

TEST_F(AppVeilsFollowingTest, VeilsDroppedOrLiftedHearNoMoreEvents) {
  makeFrontmost(pid);
  addWindow(11, {100, 100, 800, 600});
  auto veils = makeVeils();
  present(*veils);
  ASSERT_EQ(fakes.windows->observationCount(), 1u);

  // Lifted: the observation ends; a later reach observes afresh.
  veils->lift(false);
  EXPECT_EQ(fakes.windows->observationCount(), 0u);
  EXPECT_TRUE(fakes.windows->registrations().empty());
  present(*veils);
  EXPECT_EQ(fakes.windows->observationCount(), 1u);
  EXPECT_TRUE(isWatched(11));

  // Dropped: nothing hears the window any more, even a notification sent regardless.
  const std::size_t count = panels.made.size();
  const auto calls = panels.made.back()->calls;
  veils.reset();
  EXPECT_EQ(fakes.windows->observationCount(), 0u);
  window(11)->frame = {0, 0, 500, 300};
  fakes.windows->deliverUnchecked(pid, 11, ax::resized);
  addWindow(12, {300, 200, 700, 500});
  fakes.windows->deliverUnchecked(pid, 12, ax::created);
  EXPECT_EQ(panels.made.size(), count);
  EXPECT_EQ(panels.made.back()->calls, calls);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::blocking::testing
