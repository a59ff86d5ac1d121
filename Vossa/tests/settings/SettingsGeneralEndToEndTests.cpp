// The real application's settings window on a private X server with openbox and a private session
// bus, on a session of vossa-fixture's data (labels "x11", "dbus"): vossa://settings opens it on
// the General tab, a click on the breathe field and Ctrl+Alt+Super+K typed through X store the new
// key, and the desktop-wide hot keys follow: the old key no longer opens the breathe window, the
// new one does. The tab's picture is kept in review/.

#include "DemoFixture.h"

#include <VossaCopy/Copy.h>
#include <VossaDesign/Palette.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using demotest::Session;
namespace Copy = vossa::copy::Copy;

class SettingsGeneralEndToEnd : public demotest::RealProgramTest {
 protected:
  SettingsGeneralEndToEnd() : RealProgramTest(VOSSA_APP_PROGRAM, {VOSSA_FIXTURE_PROGRAM, "--website", "example.com"}) {}

  static QImage picture(const std::string& window) {
    return QApplication::primaryScreen()->grabWindow(std::stoul(window)).toImage();
  }
};

TEST_F(SettingsGeneralEndToEnd, AKeyTypedIntoTheBreatheFieldIsStoredAndTheDesktopsHotKeysFollow) {
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();

  const std::string settings = openSettings(Copy::Settings::general());
  ASSERT_FALSE(settings.empty()) << "no settings window on General\n" << vossa->standardError();

  // The field sits at the trailing side of its row: 24 pt of the pane's padding, 14 of the card's
  // inset and 5 of room for its rings from the window's edge; 60 pt further in is its label.
  QImage before;
  std::optional<std::pair<int, int>> field;
  const QRgb fill = vossa::design::Palette::surface2.color(false, false, false).rgb();
  ASSERT_TRUE(eventually([&] {
    before = picture(settings);
    return (field = demotest::firstFill(before, before.width() - 43 - 60, fill)).has_value();
  })) << "no field in the picture";
  const int x = before.width() - 43 - 60;
  const int y = (field->first + field->second) / 2;
  ASSERT_TRUE(demotest::activate(session, env, settings));
  ASSERT_TRUE(demotest::xdotool(
      session, env, {"mousemove", "--sync", "--window", settings, std::to_string(x), std::to_string(y)}));
  ASSERT_TRUE(demotest::xdotool(session, env, {"click", "1"}));
  // The field says "Type a shortcut" now; the key typed then shows in its place.
  QImage recording;
  ASSERT_TRUE(eventually([&] { return (recording = picture(settings)) != before; }))
      << "the click at " << x << "," << y << " changed nothing";
  ASSERT_TRUE(key("ctrl+alt+super+k"));
  QImage stored;
  ASSERT_TRUE(eventually([&] { return (stored = picture(settings)) != recording; })) << "the key changed nothing";
  QDir().mkpath("review");
  EXPECT_TRUE(stored.save("review/settings-general-real.png"));

  // The old key no longer opens the breathe window; the new one does.
  ASSERT_TRUE(key("ctrl+alt+super+b"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_TRUE(titled(Copy::BreatheWindow::windowTitle()).empty()) << "the old key still breathes";
  ASSERT_TRUE(key("ctrl+alt+super+k"));
  EXPECT_TRUE(eventually([&] { return titled(Copy::BreatheWindow::windowTitle()).size() == 1; }))
      << "the new key opened no breathe window\n" << vossa->standardError();
}

}  // namespace VOSSA_FILE
}  // namespace
