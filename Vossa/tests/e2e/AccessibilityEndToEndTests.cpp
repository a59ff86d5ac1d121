// The real application read as a screen reader reads it: the session's accessibility turned on the
// way a desktop's setting does (before Vossa starts), Vossa started on a fresh account on a private
// X server with openbox and a private session bus. Its first-run window and the Begin button are
// found by their names over AT-SPI, where the X server has the window; a click at the button's
// middle through XTEST begins the first breath. The main window, opened by a vossa:// link, has its
// File menu opened by name: its items show where the menu stands, New Block enabled and Edit
// Block… not, while no Block is chosen. New Block, then New List… and choose an app… in the sheets
// bring up the app chooser, a pop-up, whose filter field is found by its name too (labels "x11",
// "dbus").

#include "Accessibility.h"
#include "DemoFixture.h"
#include "XTree.h"

#include <VossaCopy/Copy.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using demotest::Process;
namespace Copy = vossa::copy::Copy;
using Clock = std::chrono::steady_clock;

constexpr double patient = 60;  // a fresh start under the sanitizers on a busy machine

class AccessibilityEndToEnd : public demotest::RealProgramTest {
 protected:
  AccessibilityEndToEnd() : RealProgramTest(VOSSA_APP_PROGRAM, {}) {}

  void SetUp() override {
    accessible = e2e::enableAccessibility(session.runtime);
    started = Clock::now();
    RealProgramTest::SetUp();
  }

  // A click at the middle of an element, through XTEST as a person's mouse.
  bool click(const e2e::Element& element) {
    const auto [x, y] = element.centre();
    return demotest::xdotool(session, env, {"mousemove", "--sync", std::to_string(x), std::to_string(y)}) &&
           demotest::xdotool(session, env, {"click", "1"});
  }
  static bool inside(const e2e::Element& inner, const e2e::Element& outer) {
    const auto& i = inner.extents;
    const auto& o = outer.extents;
    return i.width > 0 && i.height > 0 && i.x >= o.x && i.y >= o.y && i.x + i.width <= o.x + o.width &&
           i.y + i.height <= o.y + o.height;
  }
  double seconds() const { return std::chrono::duration<double>(Clock::now() - started).count(); }

  bool accessible = false;
  Clock::time_point started;
};

TEST_F(AccessibilityEndToEnd, TheFirstRunIsFoundAndBegunByItsAccessibleNames) {
  ASSERT_TRUE(accessible) << "the session's accessibility did not come on";
  const pid_t pid = vossa->pid();
  const std::string title = Copy::FirstRun::windowLabel();

  // The first-run window's Begin button, in the window's container of the same name.
  const auto begin = e2e::findInWithin(patient, pid, title, Copy::FirstRun::begin(), "push button");
  ASSERT_TRUE(begin) << e2e::dump(pid) << vossa->standardError();
  std::printf("[ a11y ] Begin found %.2f s after the start\n", seconds());
  const auto container = e2e::findIn(pid, title, title, "panel");
  ASSERT_TRUE(container) << e2e::dump(pid);
  EXPECT_TRUE(inside(*begin, *container)) << e2e::dump(pid);
  EXPECT_TRUE(begin->isEnabled());

  // The window as AT-SPI places it is where the X server has it (inside openbox's frame).
  const auto top = e2e::findIf(pid, [&](const e2e::Element& e) { return e.depth == 0 && e.name == title; });
  const std::vector<std::string> windows = titled(title);
  ASSERT_TRUE(top && windows.size() == 1u) << e2e::dump(pid);
  apptest::XTree x;
  const auto placed = x.geometry(std::stoul(windows.front()));
  EXPECT_EQ(top->extents, (e2e::ScreenRect{placed.x, placed.y, placed.width, placed.height})) << e2e::dump(pid);

  // A click at Begin's middle begins the breath: Begin goes, the hint on ending the breath comes.
  ASSERT_TRUE(click(*begin));
  const auto hint = e2e::findInWithin(patient, pid, title, Copy::FirstRun::breathingHint());
  EXPECT_TRUE(hint) << "the breath did not begin\n" << e2e::dump(pid);
  EXPECT_FALSE(e2e::findIn(pid, title, Copy::FirstRun::begin(), "push button")) << e2e::dump(pid);

  // The main window from a link; its File menu opened by name. A menu item's name carries its
  // shortcut after a tab.
  Process link(session.root, {VOSSA_APP_PROGRAM, "vossa://today"}, env);
  ASSERT_EQ(link.wait(), 0) << link.standardError();
  const auto file = e2e::findWithin(patient, pid, Copy::Menus::file(), "menu item");
  ASSERT_TRUE(file) << e2e::dump(pid);
  ASSERT_TRUE(click(*file));
  auto item = [&](const std::string& name) {
    return e2e::findIfWithin(patient, pid, [&](const e2e::Element& e) {
      return e.role == "menu item" && e.name.starts_with(name + "\t") && e.window == file->window;
    });
  };
  const auto newBlock = item(Copy::Menus::newBlock());
  const auto editBlock = item(Copy::Menus::editBlock());
  ASSERT_TRUE(newBlock && editBlock) << e2e::dump(pid);
  EXPECT_TRUE(newBlock->isEnabled());
  EXPECT_FALSE(editBlock->isEnabled()) << "Edit Block… is enabled with no Block chosen";
  EXPECT_GE(newBlock->extents.y, file->extents.y + file->extents.height) << "the menu's items are not below File";

  // New Block from the menu, New List… in its sheet, choose an app… in the list's: the app chooser
  // is a pop-up, no child of the application, found through the focus its filter field takes.
  ASSERT_TRUE(click(*newBlock));
  const auto newList = e2e::findWithin(patient, pid, Copy::Blocks::newList(), "push button");
  ASSERT_TRUE(newList) << e2e::dump(pid);
  ASSERT_TRUE(click(*newList));
  const auto chooseApp = e2e::findWithin(patient, pid, Copy::Lists::chooseApp(), "push button");
  ASSERT_TRUE(chooseApp) << e2e::dump(pid);
  ASSERT_TRUE(click(*chooseApp));
  const auto filter = e2e::findWithin(patient, pid, Copy::Lists::filterApps(), "text");
  ASSERT_TRUE(filter) << "no app chooser\n" << e2e::dump(pid);
  EXPECT_TRUE(filter->has(e2e::Element::focused)) << e2e::dump(pid);
  EXPECT_GT(filter->extents.y, chooseApp->extents.y) << "the chooser is not below its button";
  // Escape closes the pop-up: it is found no more.
  ASSERT_TRUE(demotest::xdotool(session, env, {"key", "Escape"}));
  EXPECT_TRUE(vossa::testsupport::eventually([&] { return !e2e::find(pid, Copy::Lists::filterApps(), "text"); }))
      << e2e::dump(pid);
}

}  // namespace VOSSA_FILE
}  // namespace
