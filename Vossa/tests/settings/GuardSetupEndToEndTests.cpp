// The Blocking tab and the guard sheet in the real application on a private X server with openbox
// and a private session bus (labels "x11", "dbus"), reached as a person would, under
// vossa-fixture's firm Block: the settings window opened by vossa://settings, Ctrl+Tab to the
// Blocking tab, which shows the lock's banner; Shift+Tab to "Set it up…", the tab's last control
// (the guard stays usable under the lock), and Space bring up the guard sheet on its explain page
// over the settings window; Escape ("Not Now") closes it, the settings window is active again and
// the button asks again. The tab's and the sheet's pictures are kept in review/.

#include "DemoFixture.h"

#include <VossaCopy/Copy.h>
#include <VossaDesign/Palette.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
namespace Copy = vossa::copy::Copy;

class GuardSetupEndToEnd : public demotest::RealProgramTest {
 protected:
  GuardSetupEndToEnd()
      : RealProgramTest(VOSSA_APP_PROGRAM, {VOSSA_FIXTURE_PROGRAM, "--website", "example.com"}) {}

  std::string active() {
    const auto lines = xdotool({"getactivewindow"});
    return lines.empty() ? "" : lines.front();
  }
  // The active window when it is a sheet: a window other than `under`, 520 points wide.
  std::string activeSheet(const std::string& under) {
    const std::string window = active();
    if (window.empty() || window == under) return "";
    for (const std::string& line : xdotool({"getwindowgeometry", window}))
      if (line.find("Geometry: 520x") != std::string::npos) return window;
    return "";
  }
  static QImage picture(const std::string& window) {
    return QApplication::primaryScreen()->grabWindow(std::stoul(window)).toImage();
  }
  // Whether the picture holds the lock's banner: a line of its plate's fill at least 300 pixels
  // long (nothing else in the tab is drawn in that colour).
  static bool showsBanner(const QImage& image) {
    const QRgb fill = vossa::design::Palette::noticeFill.color(false, false, false).rgb();
    for (int y = 0; y < image.height(); ++y) {
      int run = 0;
      for (int x = 0; x < image.width(); ++x) {
        run = (image.pixel(x, y) & 0xffffff) == (fill & 0xffffff) ? run + 1 : 0;
        if (run >= 300) return true;
      }
    }
    return false;
  }
};

TEST_F(GuardSetupEndToEnd, TheBlockingTabShowsTheLockAndItsSetUpOpensTheGuardSheetAndNotNowClosesIt) {
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();

  const std::string settings = openSettings(Copy::Settings::general());
  ASSERT_FALSE(settings.empty()) << "no settings window on General\n" << vossa->standardError();

  ASSERT_TRUE(key("ctrl+Tab"));
  ASSERT_TRUE(eventually([&] { return titled(Copy::Settings::blocking()).size() == 1; }))
      << "Ctrl+Tab did not reach the Blocking tab";
  ASSERT_TRUE(activate(settings));
  QDir().mkpath("review");
  QImage blocking;
  EXPECT_TRUE(eventually([&] { return showsBanner(blocking = picture(settings)); })) << "no lock banner";
  EXPECT_TRUE(blocking.save("review/settings-blocking-real.png"));
  // "Set it up…" is the tab's last control: the guard is not registered in the session.
  ASSERT_TRUE(key("shift+Tab"));
  ASSERT_TRUE(key("space"));
  std::string sheet;
  ASSERT_TRUE(eventually([&] { return !(sheet = activeSheet(settings)).empty(); }))
      << "no sheet came up\n" << vossa->standardError();
  QImage shown;
  ASSERT_TRUE(eventually([&] { return !(shown = picture(sheet)).isNull() && shown.width() >= 500; }));
  EXPECT_TRUE(shown.save("review/guard-setup-real.png"));
  EXPECT_EQ(picture(settings).isNull(), false);

  // Escape is the sheet's "Not Now".
  ASSERT_TRUE(key("Escape"));
  EXPECT_TRUE(eventually([&] { return active() == settings; })) << "the sheet did not close";
  EXPECT_TRUE(titled(Copy::Settings::blocking()).size() == 1);
  const auto visible = xdotool({"search", "--onlyvisible", "--pid", std::to_string(vossa->pid())});
  EXPECT_EQ(std::count(visible.begin(), visible.end(), sheet), 0) << "the sheet still shows";

  // The offer stands: the button asks again.
  ASSERT_TRUE(key("space"));
  EXPECT_TRUE(eventually([&] { return !activeSheet(settings).empty(); })) << "the card asked nothing";
  ASSERT_TRUE(key("Escape"));
  EXPECT_TRUE(eventually([&] { return active() == settings; }));
}

}  // namespace VOSSA_FILE
}  // namespace
