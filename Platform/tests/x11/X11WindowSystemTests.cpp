// The X11 window system's reading of layers, opacity and frames from windows of this test
// process, including property values that other clients may write in a wrong form.

#include <support/RunUntil.h>

#include <Foundation/PollExecutor.h>
#include <Platform/X11WindowSystem.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vossa::platform {
namespace {
namespace VOSSA_FILE {

using testsupport::runUntil;

class X11WindowSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto connection = X11Connection::open(loop_);
    ASSERT_TRUE(connection) << connection.error();
    x_ = std::move(*connection);
    system_ = std::make_unique<X11WindowSystem>(*x_);
  }

  // A mapped 300x200 window of this process with the given atom-list properties set first.
  xcb_window_t window(const std::vector<std::pair<xcb_atom_t, std::vector<xcb_atom_t>>>& atomLists = {}) {
    xcb_connection_t* c = x_->raw();
    xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, x_->root(), 50, 60, 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    for (const auto& [property, atoms] : atomLists)
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, XCB_ATOM_ATOM, 32, atoms.size(), atoms.data());
    xcb_map_window(c, w);
    x_->flush();
    windows_.push_back(w);
    return w;
  }
  void set(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, std::uint8_t format, const void* data,
           std::uint32_t count) {
    xcb_change_property(x_->raw(), XCB_PROP_MODE_REPLACE, w, property, type, format, count, data);
    x_->flush();
  }
  std::map<std::uint32_t, WindowEntry> listed() {
    std::map<std::uint32_t, WindowEntry> out;
    for (const auto& e : system_->windowList())
      if (e.number) out[*e.number] = e;
    return out;
  }

  PollExecutor loop_;
  std::unique_ptr<X11Connection> x_;
  std::unique_ptr<X11WindowSystem> system_;
  std::vector<xcb_window_t> windows_;
};

TEST_F(X11WindowSystemTest, ReadsLayersAndOpacityAndTakesOnlyWellFormedValues) {
  const X11Atoms& a = x_->atoms();
  const xcb_window_t normal = window(), dock = window({{a.netWmWindowType, {a.netWmWindowTypeDock}}}),
                     above = window({{a.netWmState, {a.netWmStateAbove}}}),
                     below = window({{a.netWmState, {a.netWmStateBelow}}}), faded = window(), odd = window();
  ASSERT_TRUE(runUntil(loop_, [&] { return listed().size() >= 6; }));
  const std::uint32_t half = 0x7FFFFFFF;
  set(faded, a.netWmWindowOpacity, XCB_ATOM_CARDINAL, 32, &half, 1);
  const std::uint8_t bytes[4] = {1, 2, 3, 4};
  set(odd, a.netWmWindowOpacity, XCB_ATOM_CARDINAL, 8, bytes, 4);  // wrong format
  const std::uint32_t extents[3] = {1, 1, 20};
  set(odd, a.netFrameExtents, XCB_ATOM_CARDINAL, 32, extents, 3);  // wrong length

  auto entries = listed();
  EXPECT_EQ(entries[normal].layer, 0);
  EXPECT_EQ(entries[dock].layer, 20);
  EXPECT_EQ(entries[above].layer, 3);
  EXPECT_EQ(entries[below].layer, -1);
  EXPECT_EQ(entries[normal].alpha, std::nullopt);
  EXPECT_NEAR(*entries[faded].alpha, 0.5, 1e-6);
  EXPECT_EQ(entries[odd].alpha, std::nullopt);
  for (xcb_window_t w : windows_) EXPECT_EQ(entries[w].ownerPID, ::getpid());

  // Malformed extents count as none: the frame is the bare window. A decorated one is larger.
  ASSERT_TRUE(entries[odd].bounds);
  EXPECT_EQ(entries[odd].bounds->width, 300);
  EXPECT_EQ(entries[odd].bounds->height, 200);
  EXPECT_GT(entries[normal].bounds->height, 200);

  EXPECT_EQ(system_->subrole(normal), "AXStandardWindow");
  EXPECT_EQ(system_->subrole(dock), "AXUnknown");
  xcb_destroy_window(x_->raw(), odd);
  x_->flush();
  EXPECT_EQ(system_->subrole(odd), std::nullopt);
  EXPECT_EQ(system_->frame(odd), std::nullopt);
  EXPECT_FALSE(system_->isFullScreen(odd));
  EXPECT_FALSE(listed().count(odd));
}

TEST_F(X11WindowSystemTest, NamesDialogsAndUtilityWindows) {
  const X11Atoms& a = x_->atoms();
  const xcb_window_t dialog = window({{a.netWmWindowType, {a.netWmWindowTypeDialog}}}),
                     utility = window({{a.netWmWindowType, {a.netWmWindowTypeUtility}}}),
                     typed = window({{a.netWmWindowType, {a.netWmWindowTypeNormal}}});
  ASSERT_TRUE(runUntil(loop_, [&] { return system_->windows(::getpid()).size() == 3; }));
  EXPECT_EQ(system_->subrole(dialog), "AXDialog");
  EXPECT_EQ(system_->subrole(utility), "AXFloatingWindow");
  EXPECT_EQ(system_->subrole(typed), "AXStandardWindow");
  EXPECT_EQ(system_->toolbarFrames(typed).size(), 0u);
}

TEST_F(X11WindowSystemTest, AnnouncesANewWindowOnceItIsOnScreenAndAgainWhenItIsMappedAgain) {
  const xcb_window_t first = window();
  ASSERT_TRUE(runUntil(loop_, [&] { return listed().count(first) > 0; }));
  // Each window announced, and whether the on-screen list held it at that moment.
  std::vector<std::pair<std::uint32_t, bool>> created;
  auto observation = system_->observe(::getpid(), [&](std::uint32_t element, const std::string& name) {
    if (name == ax::created) created.emplace_back(element, listed().count(element) > 0);
  });
  ASSERT_TRUE(observation);
  observation->add(applicationElement, ax::created);

  // Listed before it is mapped, as a window manager lists a window it is still taking: not yet.
  xcb_connection_t* c = x_->raw();
  const xcb_window_t late = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, late, x_->root(), 80, 90, 320, 240, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_change_property(c, XCB_PROP_MODE_APPEND, x_->root(), x_->atoms().netClientList, XCB_ATOM_WINDOW, 32, 1, &late);
  x_->flush();
  ASSERT_TRUE(runUntil(loop_, [&] { return system_->windows(::getpid()).size() == 2; }));
  runUntil(loop_, [] { return false; }, 0.5);
  EXPECT_TRUE(created.empty());

  // Mapped: announced once, on screen. Unmapped and mapped again: announced again.
  xcb_map_window(c, late);
  x_->flush();
  ASSERT_TRUE(runUntil(loop_, [&] { return created.size() == 1; }));
  xcb_unmap_window(c, late);
  x_->flush();
  ASSERT_TRUE(runUntil(loop_, [&] { return !listed().count(late); }));
  // The unmap has reached the connection's queue (before the list's reply), and its dispatch is
  // posted; the observation reads the window as it stands when it gets there, so it must get
  // there before the window is mapped again, or the two would read as one unbroken stay on screen.
  // Posted calls run in order: once this one has run, so has the dispatch.
  bool dispatched = false;
  loop_.post([&] { dispatched = true; });
  ASSERT_TRUE(runUntil(loop_, [&] { return dispatched; }));
  xcb_map_window(c, late);
  x_->flush();
  ASSERT_TRUE(runUntil(loop_, [&] { return created.size() == 2; }));
  runUntil(loop_, [] { return false; }, 0.5);
  const std::vector<std::pair<std::uint32_t, bool>> expected{{late, true}, {late, true}};
  EXPECT_EQ(created, expected);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::platform
