// The window coordinator's windows under a window manager: an opened window becomes the active
// one through the window manager, the floating orb is shown on every desktop, and the program's
// breathe window runs a real breath until the window manager closes it.

#include "windows/WindowFixture.h"

#include <VossaFeatures/Breathe/BreatheWindowModel.h>

#include <support/OtherXClient.h>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using appcore::Router;

// A second client of the display that reads what the window manager wrote.
class Observer {
 public:
  Observer() : c_(xcb_connect(nullptr, nullptr)) {}
  ~Observer() { xcb_disconnect(c_); }

  xcb_atom_t atom(const std::string& name) const {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
                              nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }
  std::vector<std::uint32_t> cardinals(xcb_window_t window, const std::string& property, xcb_atom_t type) const {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, atom(property), type, 0, 64), nullptr),
        &std::free);
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<std::uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
  }
  xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }
  // Whether the window manager manages the window (its WM_STATE is NormalState).
  bool managed(xcb_window_t window) const {
    auto state = cardinals(window, "WM_STATE", atom("WM_STATE"));
    return !state.empty() && state.front() == 1;
  }
  xcb_window_t activeWindow() const {
    auto v = cardinals(root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    return v.empty() ? static_cast<xcb_window_t>(XCB_WINDOW_NONE) : v.front();
  }

 private:
  xcb_connection_t* c_;
};

class WindowCoordinatorX11Test : public ::testing::Test, public windowtest::WindowFixture {};

TEST_F(WindowCoordinatorX11Test, openedWindowsBecomeActiveAndTheOrbStaysOnEveryDesktop) {
  Observer x;
  router.show(Router::Window::main());
  const auto mainId = static_cast<xcb_window_t>(coordinator->mainWindow()->winId());
  EXPECT_TRUE(eventually([&] { return x.activeWindow() == mainId; }));
  EXPECT_TRUE(eventually([&] { return coordinator->isKey(Router::Window::main()); }));

  router.show(Router::Window::keyboardShortcuts());
  const auto shortcutsId = static_cast<xcb_window_t>(coordinator->keyboardShortcutsWindow()->winId());
  EXPECT_TRUE(eventually([&] { return x.activeWindow() == shortcutsId; }));

  // Back to the main window, which is behind the other now.
  router.show(Router::Window::main());
  EXPECT_TRUE(eventually([&] { return x.activeWindow() == mainId; }));

  router.shrinkBreatheWindow();
  QWidget* orb = coordinator->floatingOrb();
  ASSERT_NE(orb, nullptr);
  const auto orbId = static_cast<xcb_window_t>(orb->winId());
  const xcb_atom_t above = x.atom("_NET_WM_STATE_ABOVE");
  auto hasState = [&](xcb_atom_t wanted) {
    for (auto a : x.cardinals(orbId, "_NET_WM_STATE", XCB_ATOM_ATOM))
      if (a == wanted) return true;
    return false;
  };
  auto onEveryDesktop = [&] {
    auto desktop = x.cardinals(orbId, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL);
    return !desktop.empty() && desktop.front() == 0xFFFFFFFFu;
  };
  // Openbox keeps a window on every desktop by its desktop number alone: it writes the window's
  // state afresh when it manages it, without the sticky state the window asked for.
  EXPECT_TRUE(eventually([&] { return hasState(above); }));
  EXPECT_TRUE(eventually(onEveryDesktop));

  // Expanded and shrunk again at a person's pace: the window manager has taken the orb before it
  // hides, and let it go before it shows again. Still on every desktop.
  auto managed = [&] { return x.managed(orbId); };
  EXPECT_TRUE(eventually(managed));
  router.shrinkBreatheWindow();
  EXPECT_TRUE(eventually([&] { return !orb->isVisible() && !managed(); }));
  router.shrinkBreatheWindow();
  EXPECT_TRUE(eventually([&] { return orb->isVisible(); }));
  EXPECT_TRUE(eventually(onEveryDesktop));
  for (auto d : x.cardinals(orbId, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL)) fprintf(stderr, "DBG desktop %x\n", d);
  for (auto d : x.cardinals(orbId, "WM_STATE", x.atom("WM_STATE"))) fprintf(stderr, "DBG wmstate %x\n", d);
}

TEST_F(WindowCoordinatorX11Test, theProgramsBreatheWindowRunsItsBreathUntilTheWindowManagerClosesIt) {
  // The program's own contents in place of the fixture's recording ones.
  coordinator.reset();
  coordinator = std::make_unique<WindowCoordinator>(*model, router, nullptr, defaults, WindowContents::placeholders());
  Observer x;
  const domain::SessionKey resetThree{domain::BreathStyle::reset, domain::BreathLength::three};
  router.show(Router::Window::breathe(resetThree));
  auto* breathe = dynamic_cast<features::BreatheWindowModel*>(coordinator->breatheModel());
  ASSERT_NE(breathe, nullptr);
  EXPECT_EQ(breathe->step(), BreatheWindowStep::player);
  EXPECT_EQ(breathe->key(), resetThree);
  ASSERT_NE(breathe->player(), nullptr);
  EXPECT_TRUE(breathe->player()->session().state().isRunning());
  kit.exec.advance(2);

  const auto windowId = static_cast<xcb_window_t>(coordinator->breatheWindow()->winId());
  ASSERT_TRUE(eventually([&] { return x.managed(windowId); }));
  testsupport::OtherXClient().closeThroughWindowManager(windowId);
  ASSERT_TRUE(eventually([&] { return coordinator->breatheModel() == nullptr; }));
  EXPECT_EQ(coordinator->breatheWindow(), nullptr);

  std::vector<domain::BreathRecord> breaths;
  for (const domain::ActivityEvent& event : *model->events)
    if (const auto* breath = event.as<domain::ActivityEvent::Breath>()) breaths.push_back(breath->record);
  ASSERT_EQ(breaths.size(), 1u);
  EXPECT_FALSE(breaths[0].completed);
  EXPECT_EQ(breaths[0].session, resetThree);
  EXPECT_EQ(breaths[0].entry, domain::BreathEntry::breathe);
  EXPECT_EQ(model->settings->session(), resetThree);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
