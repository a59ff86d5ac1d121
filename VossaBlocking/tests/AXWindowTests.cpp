/*
 * Checks window reading, window observation and the accessibility permission against a fake
 * desktop. Tests put window records into the fake, read them back through handles that pair an
 * element number with a window system pointer, and change the records to see the answers change.
 * The observer tests send named notifications through the fake and compare two things: what the
 * handler received and which registrations the fake still lists. Absence is an ordinary answer
 * throughout: an unknown element, a null window system or a refused observation gives an empty
 * optional, false, an empty list or a null observer.
 */
#include "WindowSystemTesting.h"

#include <VossaBlocking/AXWindow.h>
#include <VossaBlocking/AXWindowObserver.h>
#include <VossaBlocking/AccessibilityPermission.h>

#include <support/Scoped.h>

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace vossa::blocking {
namespace {
namespace VOSSA_FILE {

using platform::QuartzRect;
using AXEvent = AXWindowObserver::Event;
using Registration = std::tuple<std::int32_t, std::uint32_t, std::string>;
// Owner of windows 5 and 8 in the first test; window 6 belongs to pid 7 so that filtering by
// process has something to leave out.
constexpr std::int32_t kPid = 42;

TEST(AXWindowTest, ReadsLiveAndAnswersAbsenceForWhatCannotBeRead) {
  testing::FakeDesktop fakes;
  // A reference into the fake, so later edits through it are what the next read sees.
  auto& windows = fakes.windows->windowsFrontToBack;
  windows = {{.id = 5, .pid = kPid, .frame = {10, 20, 300, 200}, .subrole = "AXDialog", .fullScreen = true},
             {.id = 6, .pid = 7, .frame = {0, 0, 50, 50}, .subrole = std::nullopt, .minimized = true},
             {.id = 8,
              .pid = kPid,
              .frame = {1, 2, 3, 4},
              .minimized = true,
              .toolbars = {QuartzRect{1, 2, 3, 1}, QuartzRect{9, 9, 9, 9}}}};
  platform::WindowSystem* system = fakes.windows.get();
  // No record has element 99, so reads through that handle must come back absent.
  const AXWindow dialog{5, system}, untyped{6, system}, standard{8, system}, gone{99, system};

  EXPECT_EQ(dialog.frame(), (QuartzRect{10, 20, 300, 200}));
  EXPECT_EQ(dialog.subrole(), "AXDialog");
  EXPECT_FALSE(dialog.isStandard());
  EXPECT_TRUE(dialog.isFullScreen());
  EXPECT_FALSE(dialog.hasToolbar());
  EXPECT_EQ(dialog.toolbarFrame(), std::nullopt);
  EXPECT_FALSE(untyped.isStandard());  // no subrole
  EXPECT_TRUE(untyped.isMinimized());
  // Window 8 was given no subrole, unlike window 6 with its explicit nullopt, so the fake's
  // default has to count as standard.
  EXPECT_TRUE(standard.isStandard());
  EXPECT_TRUE(standard.hasToolbar());
  EXPECT_EQ(standard.toolbarFrame(), (QuartzRect{1, 2, 3, 1}));  // the first in child order
  // An unreadable first toolbar must not make the answer fall through to the second one, whose
  // frame is readable.
  windows[2].toolbars = {std::nullopt, QuartzRect{9, 9, 9, 9}};
  EXPECT_EQ(standard.toolbarFrame(), std::nullopt);  // the first one's frame cannot be read

  EXPECT_EQ(gone.frame(), std::nullopt);
  EXPECT_EQ(gone.subrole(), std::nullopt);
  EXPECT_FALSE(gone.isMinimized());
  EXPECT_FALSE(gone.isFullScreen());

  // Nothing is cached: a change shows at the next read.
  windows[0].frame = {0, 0, 10, 10};
  EXPECT_EQ(dialog.frame(), (QuartzRect{0, 0, 10, 10}));

  // Windows come back in the front to back order of the list: 5, then 8, with 6 dropped for its
  // pid.
  EXPECT_EQ(AXApp::windows(system, kPid), (std::vector<AXWindow>{dialog, standard}));
  // Nothing has been put into the focused map yet, and the answer is the app's frontmost window.
  // Once the map names 8, that entry wins over the order.
  EXPECT_EQ(AXApp::focusedWindow(system, kPid), dialog);
  EXPECT_EQ(AXApp::focusedWindow(system, kPid)->system, system) << "it reads through the same window system";
  fakes.windows->focused[kPid] = 8;
  EXPECT_EQ(AXApp::focusedWindow(system, kPid), standard);
  EXPECT_EQ(AXApp::focusedWindow(system, 1234), std::nullopt);
}

TEST(AXWindowTest, WithoutAWindowSystemEverythingIsAbsent) {
  EXPECT_TRUE(AXApp::windows(nullptr, kPid).empty());
  EXPECT_EQ(AXApp::focusedWindow(nullptr, kPid), std::nullopt);
  // A handle built from the element alone has no window system and reads as absent.
  EXPECT_EQ(AXWindow{5}.frame(), std::nullopt);
  EXPECT_FALSE(AXWindow{5}.isMinimized());
  EXPECT_EQ(AXWindowObserver::make(nullptr, kPid, [](AXEvent, const AXWindow&) {}), nullptr);
}

TEST(AXWindowObserverTest, EventsHaveTheirNamesAsRawValues) {
  // Each pair is checked in both directions. The loop sees only the listed rows, so a new event
  // needs its own row here.
  const std::vector<std::pair<AXEvent, const char*>> table = {
      {AXEvent::moved, "moved"},
      {AXEvent::resized, "resized"},
      {AXEvent::destroyed, "destroyed"},
      {AXEvent::miniaturized, "miniaturized"},
      {AXEvent::deminiaturized, "deminiaturized"},
      {AXEvent::created, "created"},
      {AXEvent::focusedWindowChanged, "focusedWindowChanged"},
      {AXEvent::appHidden, "appHidden"},
      {AXEvent::appShown, "appShown"}};
  for (const auto& [event, raw] : table) {
    EXPECT_EQ(AXWindowObserver::rawValue(event), raw);
    EXPECT_EQ(AXWindowObserver::eventFromRaw(raw), event);
  }
  // Matching is exact in case and spacing. The notification name AXMoved is refused too, because
  // raw values and notification names are separate sets.
  for (const char* other : {"Moved", "moved ", "", "AXMoved"}) EXPECT_EQ(AXWindowObserver::eventFromRaw(other), std::nullopt);
}

class AXWindowObserverFakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    observer_ = AXWindowObserver::make(fakes_.windows.get(), kPid,
                                       [this](AXEvent e, const AXWindow& w) { seen_.emplace_back(e, w.element); });
    // A fatal failure in SetUp skips the test body, so the tests may use observer_ without
    // checking it for null.
    ASSERT_NE(observer_, nullptr);
  }
  std::vector<Registration> registrations() const { return fakes_.windows->registrations(); }

  // Declared before observer_ so that it is destroyed after it: the observer was made with a raw
  // pointer to this window system.
  testing::FakeDesktop fakes_;
  std::unique_ptr<AXWindowObserver> observer_;
  std::vector<std::pair<AXEvent, std::uint32_t>> seen_;
  int calls_ = 0;
};

// Element 0 stands for the application itself. These four entries exist as soon as the observer is
// made, before any window is watched.
const std::vector<Registration> kApplicationRegistrations = {{kPid, 0, "AXWindowCreated"},
                                                             {kPid, 0, "AXFocusedWindowChanged"},
                                                             {kPid, 0, "AXApplicationHidden"},
                                                             {kPid, 0, "AXApplicationShown"}};

// The application's four entries followed by five for the window, nine in all. Vectors compare in
// order, so the names must stay in the order the fake lists them.
std::vector<Registration> withWindow(std::uint32_t window) {
  auto out = kApplicationRegistrations;
  for (const char* name :
       {"AXMoved", "AXResized", "AXUIElementDestroyed", "AXWindowMiniaturized", "AXWindowDeminiaturized"})
    out.emplace_back(kPid, window, name);
  return out;
}

TEST_F(AXWindowObserverFakeTest, WatchesEachWindowOnceAndUnwatchesOnlyWatchedOnes) {
  EXPECT_EQ(registrations(), kApplicationRegistrations);
  observer_->watch(AXWindow{5});
  // The repeated watch must add nothing: nine registrations remain, not fourteen.
  observer_->watch(AXWindow{5});
  EXPECT_EQ(registrations(), withWindow(5));
  EXPECT_EQ(observer_->watched(), std::vector<AXWindow>{AXWindow{5}});

  // Window 6 was never watched, so this must leave the entries of window 5 alone.
  observer_->unwatch(AXWindow{6});
  EXPECT_EQ(registrations(), withWindow(5));
  EXPECT_EQ(observer_->watched().size(), 1u);

  observer_->unwatch(AXWindow{5});
  EXPECT_EQ(registrations(), kApplicationRegistrations);
  EXPECT_TRUE(observer_->watched().empty());
}

TEST_F(AXWindowObserverFakeTest, HandsKnownNotificationsOnAndDropsOthers) {
  observer_->watch(AXWindow{5});
  auto& system = *fakes_.windows;
  system.notify(kPid, 5, "AXMoved");
  system.notify(kPid, 5, "AXWindowMiniaturized");
  // Window 9 is not watched; the event arrives through the application's registration and carries
  // the new window's element.
  system.notify(kPid, 9, "AXWindowCreated");  // the element is the new window
  system.notify(kPid, 0, "AXApplicationHidden");
  system.notify(kPid, 6, "AXMoved");  // not watched
  system.deliverUnchecked(kPid, 5, "AXTitleChanged");
  // This is an event's raw value, not a notification name, so it is dropped like the unknown title
  // change before it.
  system.deliverUnchecked(kPid, 5, "moved");
  using P = std::pair<AXEvent, std::uint32_t>;
  // Seven notifications were sent and four arrive, in sending order.
  EXPECT_EQ(seen_, (std::vector<P>{{AXEvent::moved, 5}, {AXEvent::miniaturized, 5}, {AXEvent::created, 9},
                                   {AXEvent::appHidden, 0}}));
}

TEST_F(AXWindowObserverFakeTest, InvalidateEndsEveryRegistrationAndDelivery) {
  observer_->watch(AXWindow{5});
  observer_->watch(AXWindow{6});
  observer_->invalidate();
  EXPECT_TRUE(registrations().empty());
  EXPECT_TRUE(observer_->watched().empty());
  // Sent although no registration is left, as a late notification would be; the handler must still
  // stay silent.
  fakes_.windows->deliverUnchecked(kPid, 5, "AXMoved");
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(fakes_.windows->observationCount(), 0u);
}

TEST_F(AXWindowObserverFakeTest, AHandlerMayDropItsObserver) {
  observer_ = AXWindowObserver::make(fakes_.windows.get(), kPid, [this](AXEvent, const AXWindow&) {
    observer_->invalidate();
    observer_.reset();
    // Runs after reset() has destroyed the observer and still reads the captured this, so delivery
    // has to keep the handler alive until it returns.
    ++calls_;
  });
  observer_->watch(AXWindow{5});
  fakes_.windows->notify(kPid, 5, "AXResized");
  EXPECT_EQ(calls_, 1);
  EXPECT_EQ(observer_, nullptr);
  fakes_.windows->deliverUnchecked(kPid, 5, "AXResized");
  EXPECT_EQ(calls_, 1);
}

TEST(AXWindowObserverTest, AProcessThatCannotBeObservedGetsNoObserverAndLeavesNothing) {
  testing::FakeDesktop fakes;
  // Makes the fake refuse this process. The later checks make sure that the failed attempt leaves
  // no observation or registration behind.
  fakes.windows->unobservable.insert(kPid);
  EXPECT_EQ(AXWindowObserver::make(fakes.windows.get(), kPid, [](AXEvent, const AXWindow&) {}), nullptr);
  EXPECT_EQ(fakes.windows->observationCount(), 0u);
  EXPECT_TRUE(fakes.windows->registrations().empty());
}

TEST(AccessibilityPermissionTest, WaylandSessionsAreNeverTrusted) {
  struct Case {
    std::optional<std::string_view> session;
    bool trusted;
    bool granted;
  };
  // Granted needs both trust and a session other than Wayland: trusted on "wayland" gives false,
  // while trusted with the session unset gives true.
  const Case cases[] = {{"x11", true, true},      {std::nullopt, true, true}, {"wayland", true, false},
                        {"x11", false, false},    {"tty", false, false}};
  for (const auto& c : cases)
    EXPECT_EQ(AccessibilityPermission::grantedIn(c.session, c.trusted), c.granted)
        << c.session.value_or("(unset)") << " " << c.trusted;

  // The window system's trust answers, in a session that is not Wayland's.
  vossa::testsupport::ScopedEnv session("XDG_SESSION_TYPE", "x11");
  testing::FakeDesktop fakes;
  EXPECT_TRUE(AccessibilityPermission::isGranted(fakes.windows.get()));
  fakes.windows->trusted = false;
  // Prompting does not itself grant anything: the answer stays false while the window system
  // reports no trust.
  AccessibilityPermission::prompt();
  EXPECT_FALSE(AccessibilityPermission::isGranted(fakes.windows.get()));
  EXPECT_FALSE(AccessibilityPermission::isGranted(nullptr));  // no window system
  EXPECT_EQ(AccessibilityPermission::settingsURL().topic, platform::SystemSettingsPane::accessibility);
  EXPECT_EQ(AccessibilityPermission::settingsURL().ownPane, "blocking");
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::blocking
