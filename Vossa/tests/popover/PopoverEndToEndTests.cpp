// The real application's status-item popover on a private X server with openbox and trayer's
// XEMBED tray and a private session bus, on a session's own folders with vossa-fixture's List and
// Block: a click on the embedded item shows the popover right under it with the Breathe now
// button, and Return there opens the breathe window and takes the popover away (labels "x11",
// "dbus"). Its picture is kept in review/.

#include "DemoFixture.h"
#include "XTree.h"

#include <VossaCopy/Copy.h>
#include <VossaDesign/Palette.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using apptest::XTree;
using demotest::Process;
using demotest::Session;
namespace Copy = vossa::copy::Copy;

// The points of a picture within a small distance of a colour.
int pointsOf(const QImage& image, const QColor& color) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - color.red()) <= 3 && std::abs(c.green() - color.green()) <= 3 &&
          std::abs(c.blue() - color.blue()) <= 3)
        ++count;
    }
  }
  return count;
}

// The viewable pop-ups of a process straight below the root, other than `except` and tooltips. A
// window the window manager frames (the first-run window a first start shows) can stand there
// for a moment before its frame takes it; it is no pop-up.
std::vector<xcb_window_t> shownWindowsOf(XTree& x, pid_t pid, xcb_window_t except) {
  std::vector<xcb_window_t> out;
  for (xcb_window_t w : x.children(x.rootWindow()))
    if (w != except && x.pidOf(w) == pid && x.isViewable(w) && x.overridesRedirect(w) &&
        !x.has(w, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_TOOLTIP"))
      out.push_back(w);
  return out;
}

TEST(PopoverEndToEnd, AClickOnTheTrayItemShowsThePopoverAndReturnOpensTheBreatheWindow) {
  XTree x;
  Session session;
  std::filesystem::create_directories(session.root / "home");
  const auto env = demotest::onDisplay(session, {"VOSSA_COLOR_SCHEME=light"});
  Process trayer(session.root,
                 {"/usr/bin/trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"},
                 env);
  ASSERT_TRUE(eventually([&] { return x.selectionOwner("_NET_SYSTEM_TRAY_S0") != XCB_WINDOW_NONE; }))
      << "trayer never took the tray";
  Process fixture(session.root, {VOSSA_FIXTURE_PROGRAM, "--website", "example.com"}, env);
  ASSERT_EQ(fixture.wait(), 0) << fixture.standardError();
  Process vossa(session.root, {VOSSA_APP_PROGRAM}, env);
  ASSERT_TRUE(eventually([&] { return x.embeds(trayer.pid(), vossa.pid()) || vossa.status(); }) && !vossa.status())
      << "no window of Vossa below trayer's\n"
      << vossa.standardError();
  const xcb_window_t icon = x.embedded(trayer.pid(), vossa.pid());
  const XTree::Rect item = x.geometry(icon);
  // Pop-ups Vossa shows at start are not the popover.
  const std::vector<xcb_window_t> before = shownWindowsOf(x, vossa.pid(), icon);

  // A click on the item, as a person would.
  const std::string centre[] = {std::to_string(item.x + item.width / 2), std::to_string(item.y + item.height / 2)};
  ASSERT_TRUE(demotest::xdotool(session, env, {"mousemove", centre[0], centre[1], "click", "1"}));
  std::optional<xcb_window_t> popover;
  ASSERT_TRUE(eventually([&] {
    for (xcb_window_t w : shownWindowsOf(x, vossa.pid(), icon))
      if (std::find(before.begin(), before.end(), w) == before.end()) popover = w;
    return popover.has_value();
  })) << "no popover after the click\n"
      << vossa.standardError();

  // Right under the item, the popover's column wide, with the Breathe now button's accent capsule.
  const XTree::Rect shown = x.geometry(*popover);
  EXPECT_EQ(shown.y, item.y + item.height) << "the popover is not under the item";
  EXPECT_EQ(shown.width, 320);
  QImage picture;
  const QColor accent = vossa::design::Palette::accentFill.color(false, false, false);
  EXPECT_TRUE(eventually([&] {
    picture = QApplication::primaryScreen()->grabWindow(*popover).toImage();
    return pointsOf(picture, accent) > 2000;
  })) << "no Breathe now button in the popover";
  QDir().mkpath("review");
  EXPECT_TRUE(picture.save("review/popover-real.png"));

  // Return with nothing focused breathes now: the breathe window opens, the popover is gone.
  ASSERT_TRUE(demotest::xdotool(session, env, {"key", "Return"}));
  std::vector<std::string> breathe;
  EXPECT_TRUE(eventually([&] {
    breathe = demotest::xdotoolLines(
        session, env, {"search", "--onlyvisible", "--name", "^" + Copy::BreatheWindow::windowTitle() + "$"});
    return !breathe.empty();
  })) << "no breathe window after Return\n"
      << vossa.standardError();
  EXPECT_TRUE(eventually([&] { return !x.isViewable(*popover); })) << "the popover stayed";
  EXPECT_FALSE(vossa.status()) << vossa.standardError();
  vossa.terminate();
}

}  // namespace VOSSA_FILE
}  // namespace
