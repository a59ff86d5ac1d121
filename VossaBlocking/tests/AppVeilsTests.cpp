// The veils of one blocked application: the choice between a veil and a room, placing and reusing
// panels, the wait for a reached application's windows, levels, key status and lifting.

#include "AppVeilsFixture.h"

namespace vossa::blocking::testing {
namespace {
namespace VOSSA_FILE {

using platform::AppKitRect;
using platform::QuartzRect;

TEST_F(AppVeilsTest, ChoosesTheReachPresentationByTrustThenScreenThenSize) {
  const AppKitRect whole{0, 0, 1440, 900}, visible{0, 60, 1440, 815};
  struct Case {
    const char* what;
    bool trusted;
    QuartzRect frame;
    Reach::Presentation expected;
    std::optional<AppKitRect> roomFrame;  // none: a veil over the window
  } cases[] = {
      {"559 wide is small", true, {100, 50, 559, 800}, Reach::Presentation::room(RoomReason::smallWindow), visible},
      {"419 high is small", true, {100, 50, 560, 419}, Reach::Presentation::room(RoomReason::smallWindow), visible},
      {"560 x 420 is veiled", true, {100, 50, 560, 420}, Reach::Presentation::veil(), std::nullopt},
      {"1 point short of the screen fills it", true, {0, 0, 1439, 899},
       Reach::Presentation::room(RoomReason::fullScreen), whole},
      {"2 points short does not", true, {1, 1, 1438, 898}, Reach::Presentation::veil(), std::nullopt},
      {"without trust a large window", false, {100, 50, 1000, 800},
       Reach::Presentation::room(RoomReason::noAccessibility), visible},
      {"without trust a full-screen window", false, {0, 0, 1440, 900},
       Reach::Presentation::room(RoomReason::noAccessibility), visible},
      {"without trust a small window", false, {100, 50, 300, 200},
       Reach::Presentation::room(RoomReason::noAccessibility), visible},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes.windows->trusted = c.trusted;
    fakes.windows->windowsFrontToBack = {{.id = 40, .pid = pid, .frame = c.frame}};
    const std::size_t first = panels.made.size();
    auto veils = makeVeils();
    present(*veils);

    ASSERT_EQ(completions, 1);
    ASSERT_TRUE(reached);
    EXPECT_EQ(reached->presentation, c.expected);
    EXPECT_EQ(reached->target, ReachTarget::app(identity));
    EXPECT_EQ(reached->at, Date(1000));
    EXPECT_EQ(veils->isShowingReach(), true);

    ASSERT_EQ(panels.made.size(), first + 1);
    RecordingVeilPanel& panel = made(first);
    EXPECT_EQ(panel.kind(), c.roomFrame ? VeilPanel::Kind::room : VeilPanel::Kind::veil);
    EXPECT_EQ(panel.frame(), c.roomFrame.value_or(appKit(c.frame)));
    EXPECT_EQ(panel.cornerRadius, c.roomFrame ? 0 : 16);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.level(), VeilPanel::floatingLevel);
    EXPECT_TRUE(panel.isKey);
    EXPECT_EQ(tagOf(panel.content), "pause " + reached->id.uuidString());
    EXPECT_EQ(panel.restingSituation, std::nullopt);
    EXPECT_EQ(panel.fadeDuration, 0.4);
    EXPECT_EQ(panel.fill, RGBA::hex(0x202020));
    EXPECT_FALSE(panel.activating());
    // Rooms list no window frames.
    EXPECT_EQ(veils->frames().size(), c.roomFrame ? 0u : 1u);
    veils->lift(false);
  }
}

TEST_F(AppVeilsTest, PlacementsReuseEachWindowsPanelAndDropClosedOnes) {
  makeFrontmost(otherPID);
  addWindow(11, {100, 100, 800, 600});
  addWindow(12, {300, 200, 700, 500});
  addWindow(13, {50, 50, 600, 450});
  addWindow(90, {0, 0, 900, 700}, otherPID);
  auto veils = makeVeils();

  veils->show();
  ASSERT_EQ(panels.made.size(), 3u);
  for (std::uint32_t id : {11u, 12u, 13u}) {
    SCOPED_TRACE(id);
    RecordingVeilPanel* panel = panelOver(window(id)->frame);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->level(), VeilPanel::normalLevel);
    EXPECT_EQ(panel->aboveWindow, id);
    EXPECT_EQ(tagOf(panel->content), "begun");
    EXPECT_EQ(panel->restingSituation, BlockDecision::Resting::begun);
    EXPECT_EQ(panel->title(), "Blocking began");
  }
  const auto restingView = made(0).content;

  // Again over the same windows: the same panels, their content left alone.
  veils->show();
  EXPECT_EQ(panels.made.size(), 3u);
  EXPECT_EQ(made(0).content, restingView);
  EXPECT_EQ(countOf(made(0), "setContent"), 1);

  // Window 12 closed and 13 moved meanwhile: read again at the next placement.
  closeWindow(12);
  window(13)->frame = {80, 60, 600, 450};
  veils->show();
  EXPECT_EQ(panels.made.size(), 3u);
  EXPECT_FALSE(made(1).isVisible());
  EXPECT_EQ(made(1).calls.back(), "orderOut");
  EXPECT_EQ(panelOver({80, 60, 600, 450}), &made(2));
  EXPECT_EQ(veils->frames(), (std::vector<QuartzRect>{{100, 100, 800, 600}, {80, 60, 600, 450}}));

  // Ordered out and placed again: the same panels come back.
  veils->orderOutAll();
  EXPECT_EQ(visiblePanels(), 0u);
  EXPECT_EQ(veils->frames().size(), 2u);
  veils->show();
  EXPECT_EQ(panels.made.size(), 3u);
  EXPECT_EQ(visiblePanels(), 2u);

  // A reach over window 11: its panel takes the pause, the other rests for the other window.
  makeFrontmost(pid);
  present(*veils);
  ASSERT_TRUE(reached);
  EXPECT_EQ(panels.made.size(), 3u);
  EXPECT_EQ(tagOf(made(0).content), "pause " + reached->id.uuidString());
  EXPECT_EQ(made(0).title(), "Game is blocked");
  EXPECT_EQ(tagOf(made(2).content), "others");
  EXPECT_EQ(made(2).title(), "Game is blocked");
  EXPECT_EQ(made(2).level(), VeilPanel::floatingLevel);
  EXPECT_EQ(pauseContentsMade, 1);

  // Placed over the reach window again: the running pause is not made anew.
  const auto pauseView = made(0).content;
  present(*veils);
  EXPECT_EQ(pauseContentsMade, 1);
  EXPECT_EQ(made(0).content, pauseView);
  EXPECT_EQ(countOf(made(0), "fadeInContent 0.4"), 1);

  // When another window comes to the front, the reach moves there and the old reach panel rests.
  std::rotate(fakes.windows->windowsFrontToBack.begin(), fakes.windows->windowsFrontToBack.begin() + 1,
              fakes.windows->windowsFrontToBack.end());  // 13 is now the frontmost of the app
  present(*veils);
  EXPECT_EQ(pauseContentsMade, 2);
  EXPECT_EQ(tagOf(made(2).content), "pause " + reached->id.uuidString());
  EXPECT_EQ(tagOf(made(0).content), "others");
}

TEST_F(AppVeilsTest, RestingPanelsLieAboveTheirWindowsUnlessTheAppIsFrontmost) {
  addWindow(11, {100, 100, 800, 600});
  addWindow(12, {300, 200, 700, 500});
  auto veils = makeVeils();

  makeFrontmost(pid);
  veils->show();
  for (auto& panel : panels.made) {
    EXPECT_EQ(panel->level(), VeilPanel::floatingLevel);
    EXPECT_EQ(panel->aboveWindow, std::nullopt);
    EXPECT_FALSE(panel->isKey);  // resting panels never take the keyboard
  }

  // Lowered, each lies directly above its own window.
  veils->lower();
  EXPECT_EQ(made(0).level(), VeilPanel::normalLevel);
  EXPECT_EQ(made(0).aboveWindow, 11u);
  EXPECT_EQ(made(1).aboveWindow, 12u);

  // Ordered out because the application hid, lowering leaves them out.
  veils->orderOutAll();
  veils->lower();
  EXPECT_EQ(visiblePanels(), 0u);

  // Brought forward, they float again.
  veils->bringForward();
  EXPECT_EQ(visiblePanels(), 2u);
  EXPECT_EQ(made(0).level(), VeilPanel::floatingLevel);
  EXPECT_FALSE(made(0).isKey);
}

TEST_F(AppVeilsTest, ShowChangesNothingWhileAReachIsUp) {
  makeFrontmost(pid);
  addWindow(11, {100, 100, 800, 600});
  addWindow(12, {300, 200, 700, 500});
  auto veils = makeVeils();
  present(*veils);
  ASSERT_TRUE(veils->isShowingReach());
  std::vector<std::vector<std::string>> before;
  for (auto& panel : panels.made) before.push_back(panel->calls);

  addWindow(13, {50, 50, 600, 450});
  veils->show();
  EXPECT_EQ(panels.made.size(), 2u);
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(made(i).calls, before[i]);
}

TEST_F(AppVeilsTest, AProvisionalPanelStandsOverTheRememberedFrameUntilTheWindowShows) {
  makeFrontmost(pid);
  const QuartzRect remembered{200, 150, 900, 700};
  auto veils = makeVeils();
  present(*veils, {remembered, {10, 10, 600, 500}});

  ASSERT_EQ(panels.made.size(), 1u);
  RecordingVeilPanel& provisional = made(0);
  EXPECT_TRUE(provisional.isVisible());
  EXPECT_EQ(provisional.level(), VeilPanel::floatingLevel);
  EXPECT_EQ(provisional.frame(), appKit(remembered));
  EXPECT_EQ(provisional.cornerRadius, 16);
  EXPECT_EQ(tagOf(provisional.content), "others");
  EXPECT_EQ(provisional.title(), "Game is blocked");
  EXPECT_EQ(completions, 0);

  // Lowered meanwhile, it has no window to lie above.
  veils->lower();
  EXPECT_EQ(provisional.level(), VeilPanel::normalLevel);
  EXPECT_EQ(countOf(provisional, "orderAbove 21"), 0);
  EXPECT_EQ(provisional.aboveWindow, std::nullopt);

  // Four reads find nothing; the window shows up for the fifth, 20 ms in.
  executor.advance(0.0175);
  EXPECT_EQ(completions, 0);
  addWindow(21, {220, 160, 900, 700});
  executor.advance(0.005);
  ASSERT_EQ(completions, 1);
  ASSERT_TRUE(reached);
  EXPECT_TRUE(reached->presentation.isVeil());
  EXPECT_EQ(panels.made.size(), 1u);  // the provisional panel became the window's veil
  EXPECT_EQ(provisional.frame(), appKit({220, 160, 900, 700}));
  EXPECT_EQ(tagOf(provisional.content), "pause " + reached->id.uuidString());
  EXPECT_EQ(veils->frames(), (std::vector<QuartzRect>{QuartzRect{220, 160, 900, 700}}));
}

TEST_F(AppVeilsTest, AnApplicationThatShowsNoWindowIn41ReadsGetsNoReach) {
  makeFrontmost(pid);
  auto veils = makeVeils();
  present(*veils, {{200, 150, 900, 700}});
  addWindow(30, {0, 0, 800, 600}, otherPID);  // another application's window does not count

  executor.advance(0.195);  // reads at 0, 5, ..., 195 ms: 40 so far
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(made(0).isVisible());
  executor.advance(0.01);  // the 41st read, at 200 ms, is the last
  ASSERT_EQ(completions, 1);
  EXPECT_EQ(reached, std::nullopt);
  EXPECT_FALSE(made(0).isVisible());
  EXPECT_EQ(countOf(made(0), "animateAlpha 0 0.4"), 0);  // lifted without animation
  EXPECT_TRUE(executor.armedTimers().empty());
  EXPECT_FALSE(veils->isShowingReach());
  EXPECT_TRUE(veils->frames().empty());
}

TEST_F(AppVeilsTest, VeilsDroppedWhileWaitingCallNothingAndTouchNoPanel) {
  auto veils = makeVeils();
  present(*veils, {{200, 150, 900, 700}});
  executor.advance(0.1);
  const auto calls = made(0).calls;
  veils.reset();
  addWindow(21, {220, 160, 900, 700});
  executor.advance(1);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(made(0).calls, calls);
}

TEST_F(AppVeilsTest, ARoomWithoutAScreenKeepsItsContentHidden) {
  fakes.screens->list.clear();
  fakes.screens->displayBounds = QuartzRect{0, 0, 1440, 900};
  addWindow(11, {100, 100, 400, 300});
  auto veils = makeVeils();
  present(*veils);
  ASSERT_TRUE(reached);
  EXPECT_EQ(reached->presentation, Reach::Presentation::room(RoomReason::smallWindow));
  ASSERT_EQ(panels.made.size(), 1u);
  EXPECT_EQ(made(0).kind(), VeilPanel::Kind::room);
  EXPECT_EQ(tagOf(made(0).content), "pause " + reached->id.uuidString());
  EXPECT_FALSE(made(0).isVisible());
  EXPECT_FALSE(made(0).isKey);
}

TEST_F(AppVeilsTest, BringingARoomForwardMakesOnlyTheRoomKey) {
  makeFrontmost(pid);
  addWindow(11, {100, 100, 400, 300});
  addWindow(12, {300, 200, 700, 500});
  auto veils = makeVeils();
  veils->show();  // resting veils first
  present(*veils);
  ASSERT_EQ(reached->presentation, Reach::Presentation::room(RoomReason::smallWindow));
  RecordingVeilPanel& room = made(2);
  ASSERT_EQ(room.kind(), VeilPanel::Kind::room);
  EXPECT_FALSE(made(0).isVisible());  // the window veils made way for the room
  EXPECT_TRUE(veils->frames().empty());

  veils->lower();
  EXPECT_EQ(room.level(), VeilPanel::normalLevel);
  room.isKey = false;
  veils->bringForward();
  EXPECT_EQ(room.level(), VeilPanel::floatingLevel);
  EXPECT_TRUE(room.isKey);
  for (std::size_t i : {0u, 1u}) EXPECT_EQ(countOf(made(i), "makeKey"), 0) << i;
}

TEST_F(AppVeilsTest, TheReachPanelIsMadeKeyAgainLateOnlyWhenItLostKeyStatus) {
  makeFrontmost(pid);
  addWindow(11, {100, 100, 800, 600});
  auto veils = makeVeils();
  present(*veils);
  RecordingVeilPanel& panel = made(0);
  EXPECT_EQ(countOf(panel, "makeKey"), 1);

  executor.advance(0.07);  // still key at 60 ms: nothing
  EXPECT_EQ(countOf(panel, "makeKey"), 1);
  panel.isKey = false;  // another window took the keyboard
  executor.advance(0.1);  // 170 ms
  EXPECT_EQ(countOf(panel, "makeKey"), 1);
  executor.advance(0.02);  // 190 ms: the attempt at 180 ms gives it back
  EXPECT_EQ(countOf(panel, "makeKey"), 2);
  EXPECT_TRUE(panel.isKey);
  panel.isKey = false;
  executor.advance(5);  // two late attempts, no more
  EXPECT_EQ(countOf(panel, "makeKey"), 2);

  // Lost at once: given back at 60 ms; not at all to a panel ordered out meanwhile.
  veils->bringForward();
  EXPECT_EQ(countOf(panel, "makeKey"), 3);
  panel.isKey = false;
  executor.advance(0.065);
  EXPECT_EQ(countOf(panel, "makeKey"), 4);
  veils->orderOutAll();
  executor.advance(0.2);
  EXPECT_EQ(countOf(panel, "makeKey"), 4);
}

TEST_F(AppVeilsTest, LiftingFadesEveryPanelAndThenOrdersItOut) {
  makeFrontmost(pid);
  addWindow(11, {100, 100, 800, 600});
  addWindow(12, {300, 200, 700, 500});
  auto veils = makeVeils();
  present(*veils);
  ASSERT_EQ(panels.made.size(), 2u);

  veils->lift(true);
  EXPECT_FALSE(veils->isShowingReach());
  EXPECT_TRUE(veils->frames().empty());
  for (auto& panel : panels.made) {
    EXPECT_EQ(panel->calls.back(), "animateAlpha 0 0.4");
    EXPECT_TRUE(panel->isVisible());
  }
  // The service drops lifted veils at once; the fade still ends.
  veils.reset();
  executor.advance(0.39);
  EXPECT_EQ(visiblePanels(), 2u);
  executor.advance(0.02);
  EXPECT_EQ(visiblePanels(), 0u);
  for (auto& panel : panels.made) EXPECT_EQ(panel->calls.back(), "orderOut");
}

TEST_F(AppVeilsTest, ASecondLiftFindsNothing) {
  makeFrontmost(pid);
  addWindow(11, {100, 100, 400, 300});  // a room
  auto veils = makeVeils();
  present(*veils);
  veils->lift(true);
  executor.advance(1);
  const auto calls = made(0).calls;
  EXPECT_EQ(calls.back(), "orderOut");
  veils->lift(true);
  veils->lift(false);
  executor.advance(1);
  EXPECT_EQ(made(0).calls, calls);
  // Lifted veils start afresh: a new reach gets a new room.
  present(*veils);
  EXPECT_EQ(panels.made.size(), 2u);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::blocking::testing
