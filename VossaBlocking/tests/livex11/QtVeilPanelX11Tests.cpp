// Veil panels as real X windows under openbox: stacking, window states, the work area, focus and
// the keys typed into a panel, beside real windows of vossa-testapp.

#include "LiveX11Testing.h"

#include <support/PrivateDisplay.h>
#include <support/TestAppProcess.h>

#include <VossaBlocking/QtScreens.h>
#include <VossaBlocking/QtVeilPanel.h>
#include <VossaBlocking/WindowInfo.h>

#include <Foundation/PollExecutor.h>
#include <Platform/QtViewRecipe.h>
#include <Platform/X11WindowSystem.h>

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vossa::blocking {
namespace {
namespace VOSSA_FILE {

using platform::QuartzRect;
using testing::spinUntil;
using testing::spinUntilSteady;
using testing::xdotool;

class QtVeilPanelX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    auto connection = platform::X11Connection::open(loop_);
    ASSERT_TRUE(connection) << connection.error();
    x_ = std::move(*connection);
    desktop_ = std::make_unique<testing::LiveDesktop>(*x_);
  }
  void TearDown() override { desktop_.reset(); }

  xcb_connection_t* c() const { return x_->raw(); }
  xcb_atom_t atom(const char* name) {
    auto* r = xcb_intern_atom_reply(c(), xcb_intern_atom(c(), 0, std::uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : 0;
    std::free(r);
    return a;
  }
  std::vector<std::uint32_t> windowsIn(xcb_window_t window, const char* property, xcb_atom_t type) {
    std::vector<std::uint32_t> out;
    auto* r = xcb_get_property_reply(c(), xcb_get_property(c(), 0, window, atom(property), type, 0, 4096), nullptr);
    if (r) {
      auto* values = static_cast<std::uint32_t*>(xcb_get_property_value(r));
      out.assign(values, values + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
  }
  std::vector<std::uint32_t> stacking() { return windowsIn(x_->root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW); }
  std::uint32_t activeWindow() {
    auto list = windowsIn(x_->root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    return list.empty() ? 0 : list.front();
  }
  bool hasState(std::uint32_t window, const char* state) {
    auto states = windowsIn(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
    return std::find(states.begin(), states.end(), atom(state)) != states.end();
  }
  // The window's place on the root window, without any frame.
  QuartzRect rootGeometry(std::uint32_t window) { return testing::rootGeometry(c(), x_->root(), window); }
  // The test app's first window as the window list gives it.
  std::optional<WindowInfo> testAppWindow(std::int32_t pid) {
    std::optional<WindowInfo> found;
    spinUntil([&] {
      auto own = WindowList::appWindows(pid, WindowList::onScreen(desktop_->windows.get()));
      if (!own.empty()) found = own.front();
      return found.has_value();
    });
    return found;
  }
  static std::string describe(const std::vector<std::uint32_t>& list) {
    std::string out;
    for (auto w : list) out += std::to_string(w) + " ";
    return out;
  }

  PollExecutor loop_;
  std::unique_ptr<platform::X11Connection> x_;
  std::unique_ptr<testing::LiveDesktop> desktop_;
};

TEST_F(QtVeilPanelX11Test, NormalLevelPanelStandsDirectlyAboveItsWindowWithItsFrame) {
  testsupport::TestAppProcess app(VOSSA_TESTAPP, {"--id", "veiled", "--window", "800x600:Work"});
  ASSERT_TRUE(app.ready());
  auto window = testAppWindow(app.pid());
  ASSERT_TRUE(window);
  // Another window on top, so that "directly above" is not simply "on top".
  testsupport::TestAppProcess other(VOSSA_TESTAPP, {"--id", "other", "--window", "300x200:Other"});
  ASSERT_TRUE(other.ready());

  QtVeilPanel panel(VeilPanel::Kind::veil, false, {}, desktop_->screens);
  panel.place(window->frame, 0, desktop_->screens.get());
  ASSERT_TRUE(panel.orderAbove(window->id));
  const std::uint32_t id = panel.windowNumber();
  ASSERT_NE(id, 0u);
  // Where the panel stays once the window manager is done with it.
  EXPECT_TRUE(spinUntilSteady([&] {
    auto list = stacking();
    auto at = std::find(list.begin(), list.end(), window->id);
    return at != list.end() && at + 1 != list.end() && *(at + 1) == id;
  })) << describe(stacking()) << " window " << window->id << " panel " << id;
  EXPECT_TRUE(spinUntil([&] { return rootGeometry(id) == window->frame; }))
      << rootGeometry(id).x << "," << rootGeometry(id).y << " " << rootGeometry(id).width << "x"
      << rootGeometry(id).height;
  EXPECT_TRUE(spinUntil([&] { return hasState(id, "_NET_WM_STATE_SKIP_TASKBAR") && hasState(id, "_NET_WM_STATE_SKIP_PAGER"); }));
  EXPECT_FALSE(hasState(id, "_NET_WM_STATE_ABOVE"));

  // A window that has gone: the panel stays where it was.
  EXPECT_FALSE(panel.orderAbove(0x7ffffff));
  EXPECT_EQ(panel.level(), VeilPanel::normalLevel);
  EXPECT_TRUE(panel.isVisible());
}

// A background panel is placed by ordering it in and then directly above its window, the first
// time before the window manager has answered its map (a busy window manager answers late). It is
// never withdrawn on the way: a withdrawal that reached openbox after it took the panel made it
// drop the map that followed, and the panel stayed unmapped for good while it counted as shown.
// Placed again over the same window, it is not withdrawn either.
TEST_F(QtVeilPanelX11Test, APanelPlacedAboveItsWindowIsNeverWithdrawnOnTheWay) {
  testsupport::TestAppProcess app(VOSSA_TESTAPP, {"--id", "veiled", "--window", "800x600:Work"});
  ASSERT_TRUE(app.ready());
  auto window = testAppWindow(app.pid());
  ASSERT_TRUE(window);
  const pid_t manager = testsupport::windowManagerPid();
  ASSERT_GT(manager, 0);

  QtVeilPanel panel(VeilPanel::Kind::veil, false, {}, desktop_->screens);
  panel.place(window->frame, 0, desktop_->screens.get());
  // A connection of its own hears every unmap of the panel's window.
  xcb_connection_t* watch = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(watch), 0);
  auto placeAsTheVeilsDo = [&] {
    panel.setLevel(VeilPanel::normalLevel);
    panel.orderFrontRegardless();
    const std::uint32_t events[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_change_window_attributes(watch, panel.windowNumber(), XCB_CW_EVENT_MASK, events);
    xcb_flush(watch);
    return panel.orderAbove(window->id);
  };
  {
    // The window manager answers nothing until both requests are made.
    ::kill(manager, SIGSTOP);
    struct Resume {
      pid_t pid;
      ~Resume() { ::kill(pid, SIGCONT); }
    } resume{manager};
    ASSERT_TRUE(placeAsTheVeilsDo());
  }
  const std::uint32_t id = panel.windowNumber();
  auto directlyAbove = [&] {
    auto list = stacking();
    auto at = std::find(list.begin(), list.end(), window->id);
    return at != list.end() && at + 1 != list.end() && *(at + 1) == id;
  };
  EXPECT_TRUE(spinUntilSteady(directlyAbove)) << describe(stacking()) << " window " << window->id << " panel " << id;
  ASSERT_TRUE(placeAsTheVeilsDo());
  EXPECT_TRUE(spinUntilSteady(directlyAbove)) << describe(stacking()) << " window " << window->id << " panel " << id;

  int unmaps = 0;
  std::free(xcb_get_input_focus_reply(watch, xcb_get_input_focus(watch), nullptr));  // every event is in
  while (xcb_generic_event_t* event = xcb_poll_for_event(watch)) {
    if ((event->response_type & 0x7F) == XCB_UNMAP_NOTIFY) ++unmaps;
    std::free(event);
  }
  xcb_disconnect(watch);
  EXPECT_EQ(unmaps, 0);
  EXPECT_TRUE(panel.isVisible());
}

TEST_F(QtVeilPanelX11Test, FloatingLevelIsAboveAndARoomFillsTheWorkArea) {
  QtVeilPanel panel(VeilPanel::Kind::room, false, {}, desktop_->screens);
  panel.place(QuartzRect{50, 60, 700, 500}, 16, desktop_->screens.get());
  panel.setLevel(VeilPanel::floatingLevel);
  panel.orderFrontRegardless();
  const std::uint32_t id = panel.windowNumber();
  EXPECT_TRUE(spinUntil([&] { return hasState(id, "_NET_WM_STATE_ABOVE"); }));
  EXPECT_FALSE(panel.widget().mask().isEmpty());  // rounded by a shape: no compositing manager here

  auto screen = desktop_->screens->mainScreen();
  ASSERT_TRUE(screen);
  panel.place(*screen, true);
  const QuartzRect workArea = ScreenCoordinates::quartzRect(screen->visibleFrame, desktop_->screens.get());
  EXPECT_TRUE(spinUntil([&] { return rootGeometry(id) == workArea; }));
  EXPECT_TRUE(panel.widget().mask().isEmpty());  // square corners after the rounded placement

  panel.setLevel(VeilPanel::normalLevel);
  EXPECT_TRUE(spinUntil([&] { return !hasState(id, "_NET_WM_STATE_ABOVE"); }));
}

TEST_F(QtVeilPanelX11Test, KeyPanelTakesFocusAndRoutesCtrlKeys) {
  testsupport::TestAppProcess app(VOSSA_TESTAPP, {"--id", "focused", "--window", "600x400:Busy"});
  ASSERT_TRUE(app.ready());

  int quits = 0, saves = 0;
  std::vector<std::string> heard;
  QtVeilPanel panel(
      VeilPanel::Kind::veil, false, [&] { ++quits; }, desktop_->screens);
  panel.setContent(platform::QtViewRecipe::view([&](QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* button = new QPushButton("Save", box);
    button->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QObject::connect(button, &QPushButton::clicked, [&] { ++saves; });
    (new QVBoxLayout(box))->addWidget(button);
    return box;
  }));
  panel.keyEventHook = [&](const VeilKeyEvent& key) {
    heard.push_back((key.command ? "ctrl+" : "") + key.charactersIgnoringModifiers);
  };
  panel.place(QuartzRect{100, 100, 640, 480}, 0, desktop_->screens.get());
  panel.setLevel(VeilPanel::floatingLevel);
  panel.orderFrontRegardless();
  panel.makeKey();
  const std::uint32_t id = panel.windowNumber();
  ASSERT_TRUE(spinUntil([&] { return activeWindow() == id && QApplication::activeWindow() == &panel.widget(); }));

  xdotool("key ctrl+q");
  EXPECT_TRUE(spinUntil([&] { return quits == 1; }));
  // Ctrl+W reaches nothing; the Ctrl+S after it reaches the button, so Ctrl+W has been handled.
  xdotool("key ctrl+w");
  xdotool("key ctrl+shift+q");
  xdotool("key ctrl+s");
  EXPECT_TRUE(spinUntil([&] { return saves == 1; }));
  QApplication::processEvents();
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(heard, (std::vector<std::string>{"ctrl+q", "ctrl+w", "ctrl+Q", "ctrl+s"}));
  EXPECT_TRUE(panel.isVisible());
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::blocking
