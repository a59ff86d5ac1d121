// The first run's browsers page in the real application on a private X server with openbox and a
// private session bus, on fresh folders (labels "x11", "dbus"), driven by keys through X as a
// person would: vossa-testapp's window under the desktop id "chromium" is a running Chromium
// without Vossa's extension. Escape skips the breath, Return continues to the browsers (window
// access is granted on X11), Tab reaches Chromium's Allow… and Space brings up the extension
// question naming Chromium, modal over the first-run window (its transient parent). Escape is
// "Not now": the question closes, browsers.json keeps the refusal, and once the health is measured
// again the row's one button opens the settings' Browsers tab instead of asking again (so nothing
// is asking any more). The pictures are kept in review/.

#include "ChromiumProgramTest.h"

#include <VossaCopy/Copy.h>
#include <support/TestAppProcess.h>

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using demotest::Process;
namespace Copy = vossa::copy::Copy;

class FirstRunBrowsersEndToEnd : public demotest::ChromiumProgramTest {
 protected:
  FirstRunBrowsersEndToEnd() : ChromiumProgramTest(VOSSA_APP_PROGRAM, {}) {}

  static QImage still(const std::string& window) {
    const QImage held = demotest::steadyPicture([&] { return picture(window); });
    return held.isNull() ? picture(window) : held;
  }
  // The one first-run window, made active; "" when there is none.
  std::string firstRun() {
    std::vector<std::string> found;
    if (!eventually([&] { return (found = titled(Copy::FirstRun::windowLabel())).size() == 1; })) return "";
    return activate(found.front()) ? found.front() : "";
  }
  // Presses `keys` on the first-run window; whether its picture then settles on another page.
  bool pressMovesOn(const std::string& keys) {
    const std::string shown = firstRun();
    if (shown.empty()) return false;
    const QImage before = still(shown);
    if (!key(keys)) return false;
    return eventually([&] { return still(shown) != before; });
  }
  // The window the X server keeps as `window`'s transient parent (WM_TRANSIENT_FOR), in decimal.
  std::string transientParent(const std::string& window) {
    Process xprop(session.root, {"/usr/bin/xprop", "-id", window, "WM_TRANSIENT_FOR"}, env);
    if (xprop.wait() != 0) return "";
    const std::string out = xprop.standardOutput();
    const auto hash = out.find("# 0x");
    if (hash == std::string::npos) return "";
    return std::to_string(std::stoul(out.substr(hash + 2), nullptr, 16));
  }
};

TEST_F(FirstRunBrowsersEndToEnd, AllowOpensTheExtensionQuestionOverTheFirstRunWindowAndNotNowLeavesChromiumDenied) {
  vossa::testsupport::TestAppProcess chromium(VOSSA_TESTAPP, {"--id", "chromium", "--window", "640x480:Chromium"});
  ASSERT_TRUE(chromium.ready());
  std::string window = firstRun();
  ASSERT_FALSE(window.empty()) << "no first-run window at the first start\n" << vossa->standardError();

  // Skip the breath; continue from setting up this computer to the browsers.
  ASSERT_TRUE(pressMovesOn("Escape")) << "Escape did not skip the breath";
  ASSERT_TRUE(pressMovesOn("Return")) << "Continue did nothing on setting up";
  QDir().mkpath("review");
  EXPECT_TRUE(still(window).save("review/first-run-browsers-real.png"));

  // Chromium's Allow… is the page's first control.
  ASSERT_TRUE(key("Tab"));
  ASSERT_TRUE(key("space"));
  const std::string title = Copy::ExtensionPrompt::title("Chromium");
  std::vector<std::string> prompt;
  ASSERT_TRUE(eventually([&] { return (prompt = titled(title)).size() == 1; }))
      << "no extension question came up\n" << vossa->standardError();
  EXPECT_EQ(transientParent(prompt.front()), window) << "the question is not over the first-run window";
  EXPECT_TRUE(eventually([&] { return active() == prompt.front(); })) << "the question is not the active window";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(0).save("review/first-run-browsers-real-prompt.png"));

  // Escape is "Not now": the question goes and the refusal is kept.
  ASSERT_TRUE(key("Escape"));
  EXPECT_TRUE(eventually([&] { return titled(title).empty(); })) << "the question did not close";
  const std::string consent = session.config + "/app.vossa.Vossa/browsers.json";
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(consent); })) << "no browsers.json";
  EXPECT_EQ(nlohmann::json::parse(apptest::readText(consent)),
            nlohmann::json::parse(R"({"declined":["org.chromium.Chromium"]})"));
  EXPECT_TRUE(eventually([&] { return active() == window; })) << "the first-run window is not active again";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(still(window).save("review/first-run-browsers-real-denied.png"));

  // The row's button now opens the settings' Browsers tab: Chromium reads as not allowed, and no
  // request is running (a second question would come up otherwise).
  ASSERT_TRUE(key("space"));
  EXPECT_TRUE(eventually([&] { return titled(Copy::Settings::browsers()).size() == 1; }))
      << "Open Settings did not open the Browsers tab\n" << vossa->standardError();
  EXPECT_TRUE(titled(title).empty()) << "the question came up again";
}

}  // namespace VOSSA_FILE
}  // namespace
