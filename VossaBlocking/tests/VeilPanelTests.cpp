// The veil panel's key rule and the placement rules every panel shares.

#include <VossaBlocking/RecordingVeilPanel.h>
#include <VossaBlocking/ScreenCoordinates.h>

#include <gtest/gtest.h>

namespace vossa::blocking {
namespace {
namespace VOSSA_FILE {

using Route = KeyEquivalentRoute;

// The final true marks a key press. The characters are passed as they come with Shift applied, so
// Command-Shift-Q is written "Q".
VeilKeyEvent key(bool command, bool shift, std::string chars) { return {command, shift, std::move(chars), true}; }

// Command-q is settled first, then the content is asked. What it declines is swallowed with
// Command held and left unhandled without it.
TEST(VeilPanelKeyRule, RoutesEachKeyInTheRuleOrder) {
  // The content's controls declare Command-S and the plain Return key.
  auto content = [](const VeilKeyEvent& k) {
    return (k.command && k.charactersIgnoringModifiers == "s") || (!k.command && k.charactersIgnoringModifiers == "\r");
  };
  struct Case {
    const char* name;
    VeilKeyEvent key;
    Route route;
    // The answer follows from the route alone: content and swallowed give true, application and
    // unhandled give false. So Command-q answers false although it has a destination.
    bool answer;
  } cases[] = {
      {"Command-q goes to the quit action", key(true, false, "q"), Route::application, false},
      {"Command-Shift-Q is not let through", key(true, true, "Q"), Route::swallowed, true},
      {"Command-w that no control takes is swallowed", key(true, false, "w"), Route::swallowed, true},
      {"Command-h is swallowed", key(true, false, "h"), Route::swallowed, true},
      {"a Command key a control declares reaches it", key(true, false, "s"), Route::content, true},
      {"a plain key a control declares reaches it", key(false, false, "\r"), Route::content, true},
      {"a plain key nothing handles answers false", key(false, false, "x"), Route::unhandled, false},
      {"a plain q is not the quit key", key(false, false, "q"), Route::unhandled, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(routeKeyEquivalent(c.key, content), c.route);
    EXPECT_EQ(answersKeyEquivalent(c.route), c.answer);
  }
}

TEST(VeilPanelKeyRule, CommandQIsNeverOfferedToTheContent) {
  int offered = 0;
  // Counts the call and accepts whatever it is offered, so the application route cannot come from
  // the content declining the key.
  auto content = [&](const VeilKeyEvent&) { return ++offered, true; };
  EXPECT_EQ(routeKeyEquivalent(key(true, false, "q"), content), Route::application);
  EXPECT_EQ(offered, 0);
}

TEST(VeilPanel, HookHearsKeyPressesOnly) {
  RecordingVeilPanel panel(VeilPanel::Kind::veil, false);
  panel.receiveKey(key(false, false, "a"));  // no hook yet: nothing happens
  std::vector<std::string> heard;
  panel.keyEventHook = [&](const VeilKeyEvent& k) { heard.push_back(k.charactersIgnoringModifiers); };
  panel.receiveKey(key(false, false, "b"));
  VeilKeyEvent release = key(false, false, "c");
  // key() builds presses only, so a release has to be made by changing the field.
  release.isKeyDown = false;
  panel.receiveKey(release);
  EXPECT_EQ(heard, std::vector<std::string>{"b"});
}

TEST(VeilPanel, SetContentClearsTheRestingSituation) {
  RecordingVeilPanel panel(VeilPanel::Kind::veil, false);
  // Set beforehand, so the check below sees setContent clear it and not just an initial value.
  panel.restingSituation = BlockDecision::Resting::begun;
  panel.setContent({});
  EXPECT_FALSE(panel.restingSituation);
  EXPECT_TRUE(panel.content.isEmpty());
}

TEST(VeilPanel, PlacementOverAWindowAndOverAScreen) {
  auto screens = std::make_shared<platform::FakeScreens>();
  // The whole frame comes first, then the visible one, which leaves out 40 points at the bottom
  // and, as 40 + 1000 = 1040, another 40 at the top.
  screens->list = {{{0, 0, 1920, 1080}, {0, 40, 1920, 1000}}};

  RecordingVeilPanel panel(VeilPanel::Kind::room, false);
  // Over a window at the top-left of the screen: flipped into the window space, rounded.
  panel.place(platform::QuartzRect{100, 50, 800, 600}, 16, screens.get());
  // Quartz measures y down from the top and AppKit up from the bottom, so y becomes 1080 - 50 -
  // 600 = 430. The x position and the size stay as they are.
  EXPECT_EQ(panel.frame(), (platform::AppKitRect{100, 430, 800, 600}));
  EXPECT_EQ(panel.cornerRadius, 16);
  // Over the screen after a rounded placement: square corners, the visible frame or the whole.
  panel.place(screens->list[0], true);
  EXPECT_EQ(panel.frame(), screens->list[0].visibleFrame);
  // The 16 from the window placement must not survive the move to a screen.
  EXPECT_EQ(panel.cornerRadius, 0);
  panel.place(screens->list[0], false);
  EXPECT_EQ(panel.frame(), screens->list[0].frame);
}

TEST(VeilPanel, OrderingAboveAVanishedWindowLeavesThePanelWhereItWas) {
  RecordingVeilPanel panel(VeilPanel::Kind::veil, false);
  EXPECT_TRUE(panel.orderAbove(7));
  panel.vanishedWindows.insert(9);
  EXPECT_FALSE(panel.orderAbove(9));
  // The failed call keeps the window of the last successful one, 7, and does not raise the panel's
  // level as a substitute.
  EXPECT_EQ(panel.aboveWindow, 7u);
  EXPECT_EQ(panel.level(), VeilPanel::normalLevel);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::blocking
