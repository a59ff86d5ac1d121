#pragma once
// What the Qt panels' X tests share: the desktop's window system and screens for a test,
// running Qt's loop until something holds, driving windows with xdotool, and reading where a window
// stands on the root window.

#include <VossaBlocking/QtScreens.h>
#include <VossaBlocking/QtVeilPanel.h>

#include <Platform/Geometry.h>
#include <Platform/Screens.h>
#include <Platform/WindowSystem.h>
#include <Platform/X11Connection.h>
#include <Platform/X11WindowSystem.h>

#include <support/QtRunUntil.h>
#include <QApplication>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::blocking::testing {

// The X11 window system over `x` and Qt's screens, as the program hands them to the blocking
// code. `x` must outlive it.
struct LiveDesktop {
  explicit LiveDesktop(platform::X11Connection& x) : windows(std::make_shared<platform::X11WindowSystem>(x)) {}
  const std::shared_ptr<platform::X11WindowSystem> windows;
  const std::shared_ptr<QtScreens> screens = std::make_shared<QtScreens>();
};

// Runs Qt's loop until `done` holds; waits generously (with a `done` that never holds, it lets
// events settle for `milliseconds`).
template <class F>
bool spinUntil(F done, int milliseconds = 20000) {
  return testsupport::runEventsUntil(done, milliseconds / 1000.0);
}

// Runs Qt's loop until `done` has held at every look for a stretch of `steadyMilliseconds`, so that
// a state the window manager passes through on its way elsewhere does not count; waits generously.
template <class F>
bool spinUntilSteady(F done, int steadyMilliseconds = 1000, int milliseconds = 30000) {
  std::optional<std::chrono::steady_clock::time_point> holdingSince;
  return testsupport::runEventsUntil(
      [&] {
        if (!done()) {
          holdingSince.reset();
          return false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!holdingSince) holdingSince = now;
        return now - *holdingSince >= std::chrono::milliseconds(steadyMilliseconds);
      },
      milliseconds / 1000.0);
}

inline void xdotool(const std::string& arguments) {
  ASSERT_EQ(std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()), 0) << arguments;
}

// The window's place on the root window, without any frame; empty when it cannot be read.
inline platform::QuartzRect rootGeometry(xcb_connection_t* c, xcb_window_t root, xcb_window_t window) {
  auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  auto* t = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
  platform::QuartzRect r{};
  if (g && t) r = {double(t->dst_x), double(t->dst_y), double(g->width), double(g->height)};
  std::free(g);
  std::free(t);
  return r;
}

// The Qt panels, kept here as well so the test can look at them.
class KeptPanels final : public VeilPanelFactory {
 public:
  std::shared_ptr<VeilPanel> makePanel(VeilPanel::Kind kind, bool activating) override {
    auto panel = std::dynamic_pointer_cast<QtVeilPanel>(qt_.makePanel(kind, activating));
    made.push_back(panel);
    return panel;
  }
  std::vector<std::shared_ptr<QtVeilPanel>> made;

 private:
  QtVeilPanelFactory qt_{[] {}, std::make_shared<QtScreens>()};
};

}  // namespace vossa::blocking::testing
