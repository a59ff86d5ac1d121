// Window list, window elements, observers and the accessibility check against a real X server
// (the test process's private Xvfb with openbox) and real windows of vossa-testapp.

#include <support/RunUntil.h>
#include <support/Scoped.h>
#include <support/TestAppProcess.h>

#include <VossaBlocking/AXWindowObserver.h>
#include <VossaBlocking/AccessibilityPermission.h>
#include <VossaBlocking/WindowInfo.h>

#include <Foundation/PollExecutor.h>
#include <Platform/X11WindowSystem.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace vossa::blocking {
namespace {
namespace VOSSA_FILE {

using platform::QuartzRect;
using testsupport::runUntil;
using Event = AXWindowObserver::Event;

class TestApp : public testsupport::TestAppProcess {
 public:
  explicit TestApp(std::vector<std::string> args) : TestAppProcess(VOSSA_TESTAPP, std::move(args)) {}
};

// Tests drive real windows through xdotool, then turn loop_ with runUntil until the window system
// or the observer shows the change. Observer callbacks land in seen_ as (event, element) pairs,
// which count() queries.
class WindowGeometryX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    auto connection = platform::X11Connection::open(loop_);
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null x_ or
    // system_.
    ASSERT_TRUE(connection) << connection.error();
    x_ = std::move(*connection);
    system_ = std::make_shared<platform::X11WindowSystem>(*x_);
  }
  // An element of the test's window system.
  AXWindow element(std::uint32_t id) const { return AXWindow{id, system_.get()}; }

  // The managed window of `pid` titled `title`, once the window manager lists it.
  std::uint32_t windowTitled(std::int32_t pid, const std::string& title) {
    // Stays 0 when the wait runs out, so callers must check the result for 0 before using it.
    std::uint32_t found = 0;
    runUntil(loop_, [&] {
      // --all demands that both the pid and the name match. The title is pasted into a regular
      // expression inside single shell quotes, so it must hold no quotes or pattern characters;
      // the anchors keep "Main" from matching a longer title.
      std::string command =
          "xdotool search --all --onlyvisible --pid " + std::to_string(pid) + " --name '^" + title + "$' 2>/dev/null";
      FILE* out = ::popen(command.c_str(), "r");
      if (!out) return false;
      unsigned long id = 0;
      // Only the first id printed is read. No output means the window isn't there yet, and id 0
      // makes this round fail and the next one try again.
      if (std::fscanf(out, "%lu", &id) != 1) id = 0;
      ::pclose(out);
      // xdotool can find a window before the window manager lists it, so the id counts only once
      // the process's own window list has it too.
      auto own = AXApp::windows(system_.get(), pid);
      if (id != 0 && std::find(own.begin(), own.end(), AXWindow{std::uint32_t(id)}) != own.end())
        found = std::uint32_t(id);
      return found != 0;
    });
    return found;
  }
  void xdotool(const std::string& arguments) {
    // A failed ASSERT here leaves only this helper: the test is marked as failed but carries on
    // with its next line.
    ASSERT_EQ(std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()), 0) << arguments;
  }
  // The window manager's frame around `window`, read directly: the root's child holding it.
  QuartzRect decoratedGeometry(xcb_window_t window) {
    xcb_connection_t* c = x_->raw();
    // Climbs until the parent is the root. For a client inside a frame, the first pass moves to
    // the frame and the second finds the root above it and stops there. An undecorated window
    // stops at once and gives its own geometry.
    for (;;) {
      auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
      if (!tree) return {};
      const xcb_window_t parent = tree->parent;
      // The reply is malloc'd by xcb and ours to free, so the parent is copied out first.
      std::free(tree);
      if (parent == x_->root()) break;
      window = parent;
    }
    auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!g) return {};
    // X leaves the border out of width and height and draws it on both sides: a width of 400 with
    // a border of 1 covers 402. The position is already in root coordinates, as the window is the
    // root's child.
    QuartzRect r{double(g->x), double(g->y), double(g->width + 2 * g->border_width),
                 double(g->height + 2 * g->border_width)};
    std::free(g);
    return r;
  }
  std::size_t count(Event event, std::uint32_t element) const {
    return std::count(seen_.begin(), seen_.end(), std::make_pair(event, element));
  }
  void observe(std::int32_t pid) {
    // Replaces any earlier observer but keeps what seen_ holds. The result may be null, so a test
    // that goes on to use observer_ checks it first.
    observer_ = AXWindowObserver::make(system_.get(), pid,
                                       [this](Event e, const AXWindow& w) { seen_.emplace_back(e, w.element); });
  }

  // Members are destroyed in reverse order, so the observer goes before the window system it was
  // given, that before its connection, and the loop last.
  PollExecutor loop_;
  std::unique_ptr<platform::X11Connection> x_;
  std::shared_ptr<platform::X11WindowSystem> system_;
  std::unique_ptr<AXWindowObserver> observer_;
  std::vector<std::pair<Event, std::uint32_t>> seen_;
};

TEST_F(WindowGeometryX11Test, ListsTheWindowsFrontToBackWithTheirTitleBars) {
  TestApp app({"--id", "geometry", "--window", "400x300:Back", "--window", "300x200:Front"});
  ASSERT_TRUE(app.ready());
  const std::uint32_t back = windowTitled(app.pid(), "Back"), front = windowTitled(app.pid(), "Front");
  ASSERT_NE(back, 0u);
  ASSERT_NE(front, 0u);
  // Activating Back and then Front fixes the stacking, whatever order the two windows were opened
  // in.
  xdotool("windowactivate --sync " + std::to_string(back));
  xdotool("windowactivate --sync " + std::to_string(front));

  std::vector<WindowInfo> own;
  // own keeps the last snapshot taken, so the checks below look at the very list that met the
  // condition.
  ASSERT_TRUE(runUntil(loop_, [&] {
    own = WindowList::appWindows(app.pid(), WindowList::onScreen(system_.get()));
    return own.size() == 2 && own[0].id == front;
  }));
  EXPECT_EQ(own[1].id, back);
  EXPECT_LT(own[0].order, own[1].order);
  EXPECT_EQ(AXApp::windows(system_.get(), app.pid()), (std::vector<AXWindow>{{front}, {back}}));
  EXPECT_EQ(AXApp::focusedWindow(system_.get(), app.pid()), AXWindow{front});

  for (const auto& w : own) {
    SCOPED_TRACE(w.id);
    EXPECT_EQ(w.pid, app.pid());
    EXPECT_EQ(w.layer, 0);
    EXPECT_EQ(w.alpha, 1.0);
    // The decorated window: the frame the window manager draws, title bar included.
    EXPECT_EQ(element(w.id).frame(), w.frame);
    EXPECT_EQ(w.frame, decoratedGeometry(w.id));
    // The app asked for heights of 200 and 300; a strictly greater height shows that the title bar
    // is counted.
    EXPECT_GT(w.frame.height, w.id == front ? 200 : 300);
    EXPECT_EQ(element(w.id).subrole(), "AXStandardWindow");
    EXPECT_FALSE(element(w.id).isMinimized());
    EXPECT_FALSE(element(w.id).hasToolbar());
  }

  // Minimised windows leave the on-screen list but stay the process's windows.
  xdotool("windowminimize --sync " + std::to_string(back));
  ASSERT_TRUE(runUntil(
      loop_, [&] { return WindowList::appWindows(app.pid(), WindowList::onScreen(system_.get())).size() == 1; }));
  EXPECT_TRUE(element(back).isMinimized());
  EXPECT_EQ(AXApp::windows(system_.get(), app.pid()).size(), 2u);

  app.kill();
  ASSERT_TRUE(runUntil(loop_, [&] { return AXApp::windows(system_.get(), app.pid()).empty(); }));
  // A window that is gone gives no value, not its last known one.
  EXPECT_EQ(element(front).frame(), std::nullopt);
  EXPECT_EQ(element(front).subrole(), std::nullopt);
}

TEST_F(WindowGeometryX11Test, FollowsMovesResizesMinimisingNewAndClosedWindows) {
  {
    // A live process that never connects to the X server: nothing to observe.
    const pid_t windowless = ::fork();
    ASSERT_GE(windowless, 0);
    if (windowless == 0) {
      ::pause();
      ::_exit(0);
    }
    // Runs while the child is still alive. The child is killed and reaped before the check, so a
    // failure leaves no process behind.
    observe(windowless);
    ::kill(windowless, SIGKILL);
    ::waitpid(windowless, nullptr, 0);
    EXPECT_EQ(observer_, nullptr);
  }

  TestApp app({"--id", "follow", "--window", "400x300:Main"});
  ASSERT_TRUE(app.ready());
  const std::uint32_t main = windowTitled(app.pid(), "Main");
  ASSERT_NE(main, 0u);
  observe(app.pid());
  ASSERT_NE(observer_, nullptr);
  observer_->watch(element(main));
  const std::string id = std::to_string(main);

  xdotool("windowmove --sync " + id + " 200 150");
  ASSERT_TRUE(runUntil(loop_, [&] { return count(Event::moved, main) > 0; }));
  EXPECT_EQ(count(Event::resized, main), 0u);

  xdotool("windowsize --sync " + id + " 500 420");
  ASSERT_TRUE(runUntil(loop_, [&] { return count(Event::resized, main) > 0; }));
  EXPECT_GT(element(main).frame()->height, 420);

  xdotool("windowminimize --sync " + id);
  // Main is the app's only window, so minimising it hides the whole app as well. App-wide events
  // carry element 0.
  ASSERT_TRUE(runUntil(loop_, [&] { return count(Event::miniaturized, main) == 1 && count(Event::appHidden, 0) == 1; }));
  EXPECT_TRUE(element(main).isMinimized());
  xdotool("windowactivate --sync " + id);
  ASSERT_TRUE(
      runUntil(loop_, [&] { return count(Event::deminiaturized, main) == 1 && count(Event::appShown, 0) == 1; }));
  EXPECT_FALSE(element(main).isMinimized());

  app.send("window 200x100 Second");
  const std::uint32_t second = windowTitled(app.pid(), "Second");
  ASSERT_NE(second, 0u);
  ASSERT_TRUE(runUntil(loop_, [&] { return count(Event::created, second) == 1; }));
  ASSERT_TRUE(runUntil(loop_, [&] { return count(Event::focusedWindowChanged, second) > 0; }));
  // The created and focus events above came without watching this window; it is watched before the
  // close that must report it destroyed.
  observer_->watch(element(second));

  // Closing the window through the window manager, as its close button does.
  xcb_client_message_event_t close{};
  close.response_type = XCB_CLIENT_MESSAGE;
  close.format = 32;
  close.window = second;
  close.type = x_->intern("_NET_CLOSE_WINDOW");
  close.data.data32[1] = 2;  // from a pager
  // The request goes to the root with the substructure masks because that is where a window
  // manager listens for such messages; the window itself is named only inside the event.
  xcb_send_event(x_->raw(), 0, x_->root(),
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&close));
  // xcb only queues the event, so without a flush it could stay in the buffer while the loop waits
  // for its effect.
  x_->flush();
  ASSERT_TRUE(runUntil(loop_, [&] { return count(Event::destroyed, second) == 1; }));
  EXPECT_EQ(count(Event::destroyed, main), 0u);

  app.send("fullscreen");
  ASSERT_TRUE(runUntil(loop_, [&] { return element(main).isFullScreen(); }));

  // After invalidate nothing more arrives.
  observer_->invalidate();
  const auto before = seen_.size();
  xdotool("windowminimize --sync " + id);
  // The condition is never true, so this turns the loop for the whole 0.5 s and gives a late event
  // from the minimising time to show up.
  runUntil(loop_, [] { return false; }, 0.5);
  EXPECT_EQ(seen_.size(), before);
}

TEST_F(WindowGeometryX11Test, AccessibilityNeedsAnX11SessionWithAWindowManager) {
  testsupport::ScopedEnv x11("XDG_SESSION_TYPE", std::string("x11"));
  EXPECT_TRUE(AccessibilityPermission::isGranted(system_.get()));
  {
    // XWayland gives a display, but native Wayland windows cannot be followed.
    testsupport::ScopedEnv wayland("XDG_SESSION_TYPE", std::string("wayland"));
    EXPECT_FALSE(AccessibilityPermission::isGranted(system_.get()));
  }
  // Without a window manager: the root's check property missing, or naming a window that is gone.
  const xcb_atom_t check = x_->atoms().netSupportingWmCheck;
  // Kept so that the window manager's real value can be put back; one window was asked for, hence
  // the first entry.
  auto saved = platform::readProperties(*x_, {x_->root()}, check)[0];
  ASSERT_TRUE(saved);
  xcb_delete_property(x_->raw(), x_->root(), check);
  x_->flush();
  EXPECT_FALSE(AccessibilityPermission::isGranted(system_.get()));
  const std::uint32_t stale = 0x3fffff;
  xcb_change_property(x_->raw(), XCB_PROP_MODE_REPLACE, x_->root(), check, XCB_ATOM_WINDOW, 32, 1, &stale);
  x_->flush();
  EXPECT_FALSE(AccessibilityPermission::isGranted(system_.get()));
  // The length is counted in 32-bit units, not bytes: one window id is 4 bytes, so 4 / 4 = 1.
  // Putting the property back lets the last check show that permission returns with it.
  xcb_change_property(x_->raw(), XCB_PROP_MODE_REPLACE, x_->root(), check, saved->type, saved->format,
                      saved->bytes.size() / 4, saved->bytes.data());
  x_->flush();
  EXPECT_TRUE(AccessibilityPermission::isGranted(system_.get()));
  EXPECT_EQ(system_->displayBounds(), (QuartzRect{0, 0, 1920, 1080}));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::blocking
