// The ending sheet in the real application on a private X server with openbox and a private
// session bus, on a session's own folders with vossa-fixture's firm Block "Try blocking" running,
// driven through X with xdotool as a person would: opened on Blocks through vossa-intent at
// 1280 x 800, a right click on the running Block's row and its menu's End Early chosen with the
// keys bring up the sheet with its 3-minute breath; Escape ends the breath and closes the sheet,
// and the Block still runs (labels "x11", "dbus"). Its picture is kept in review/.

#include "DemoFixture.h"

#include <VossaCopy/Copy.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using demotest::Process;
namespace Copy = vossa::copy::Copy;

class EndingSheetEndToEnd : public demotest::RealProgramTest {
 protected:
  EndingSheetEndToEnd() : RealProgramTest(VOSSA_APP_PROGRAM, {VOSSA_FIXTURE_PROGRAM, "--website", "example.com"}) {}

  std::string output(std::vector<std::string> argv) {
    Process run(session.root, argv, env);
    if (run.wait() != 0) return {};
    return run.standardOutput();
  }
  // What vossa-intent answers when asked whether a Block runs.
  std::string blockRunning() { return output({VOSSA_INTENT_CLIENT, "is-block-running"}); }
};

TEST_F(EndingSheetEndToEnd, TheRunningBlocksMenuOpensTheBreathThatEscapeEnds) {
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();
  const std::string runningBefore = blockRunning();
  ASSERT_FALSE(runningBefore.empty());

  const std::string main = openMainWindow(VOSSA_INTENT_CLIENT, "blocks", Copy::Window::blocks());
  ASSERT_FALSE(main.empty()) << "the main window did not come up\n" << vossa->standardError();
  const std::vector<std::string> before = windows();

  // A right click on the first row, the running firm Block: its menu (Start as Focus, Edit,
  // Duplicate, End Early, Delete); the fourth item by the keys.
  const auto [x, y] = origin(main);
  ASSERT_TRUE(demotest::xdotool(session, env, {"mousemove", "--sync", std::to_string(x + 220 + 32 + 120),
                                               std::to_string(y + 52 + 8 + 6 + 30)}));
  ASSERT_TRUE(demotest::xdotool(session, env, {"click", "3"}));
  ASSERT_TRUE(eventually([&] { return windows().size() == before.size() + 1; })) << "no menu after a right click";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(key("Down"));
  ASSERT_TRUE(key("Return"));

  // The sheet: one new window over the main one, 520 wide.
  std::vector<std::string> now;
  ASSERT_TRUE(eventually([&] {
    now = windows();
    return now.size() == before.size() + 1;
  })) << "no sheet after End Early";
  std::string sheet;
  for (const std::string& window : now)
    if (std::find(before.begin(), before.end(), window) == before.end()) sheet = window;
  ASSERT_FALSE(sheet.empty());
  int width = 0, height = 0;
  for (const std::string& line : xdotool({"getwindowgeometry", "--shell", sheet})) {
    if (line.starts_with("WIDTH=")) width = std::stoi(line.substr(6));
    if (line.starts_with("HEIGHT=")) height = std::stoi(line.substr(7));
  }
  EXPECT_EQ(width, 520);
  EXPECT_GT(height, 300);  // the breath's orb and ring, not a one-line stand-in
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  QDir().mkpath("review");
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(sheet)).save("review/ending-sheet-real.png"));

  // Escape ends the breath and closes the sheet; the Block runs on.
  ASSERT_TRUE(activate(sheet));
  ASSERT_TRUE(key("Escape"));
  EXPECT_TRUE(eventually([&] { return windows().size() == before.size(); })) << "the sheet stayed after Escape";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(blockRunning(), runningBefore);
}

}  // namespace VOSSA_FILE
}  // namespace
