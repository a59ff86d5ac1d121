// The focus sheet in the real application on a private X server with openbox and a private session
// bus (labels "x11", "dbus"), over vossa-fixture's session, driven as a person would: the Today
// section opened through vossa-intent at 1280 x 800, the Focus Now hot key brings the sheet up over
// the main window, 520 points wide, with the first length tile in the keys; Tab, Tab and Space
// choose 90 minutes, a real click on "Start Focus" turns the sheet into the remembered arrival
// breath, and Return (Start Now) ends the breath, starts the focus and closes the sheet. Before and
// during the breath vossa-intent's End Focus finds no focus; after, it is refused: the focus runs,
// and it is firm.
// The sheet's picture is kept in review/.

#include "DemoFixture.h"

#include <VossaCopy/Copy.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using demotest::Process;
namespace Copy = vossa::copy::Copy;

class FocusSheetEndToEnd : public demotest::RealProgramTest {
 protected:
  FocusSheetEndToEnd() : RealProgramTest(VOSSA_APP_PROGRAM, {VOSSA_FIXTURE_PROGRAM, "--website", "example.com"}) {}

  // The window that shows now and did not before.
  std::string added(const std::vector<std::string>& before) {
    for (const std::string& window : windows())
      if (std::find(before.begin(), before.end(), window) == before.end()) return window;
    return "";
  }
  // What vossa-intent's End Focus answers: its exit code, then its output and error output.
  std::pair<int, std::string> endFocus() {
    Process run(session.root, {VOSSA_INTENT_CLIENT, "end-focus"}, env);
    const std::optional<int> code = run.wait();
    return {code.value_or(-1), run.standardOutput() + run.standardError()};
  }
};

TEST_F(FocusSheetEndToEnd, TheHotKeyOpensTheSheetWhoseStartButtonStartsTheFocus) {
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();
  const auto [noneCode, none] = endFocus();
  ASSERT_EQ(noneCode, 0) << none;
  ASSERT_NE(none.find(Copy::Shortcuts::noFocus()), std::string::npos) << none;

  const std::string main = openMainWindow(VOSSA_INTENT_CLIENT, "today", Copy::Window::today());
  ASSERT_FALSE(main.empty()) << "the main window did not come up\n" << vossa->standardError();
  const std::vector<std::string> before = windows();

  // Focus Now's global hot key: the sheet, one new window over the main one, 520 wide.
  ASSERT_TRUE(key("ctrl+alt+super+f"));
  std::string sheet;
  ASSERT_TRUE(eventually([&] { return !(sheet = added(before)).empty(); })) << "no sheet after the hot key";
  const auto [width, height] = size(sheet);
  EXPECT_EQ(width, 520);
  EXPECT_GT(height, 400);  // the whole form, not a one-line stand-in
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  QDir().mkpath("review");
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(sheet)).save("review/focus-sheet-real.png"));

  // The keys start on the 25-minute tile: two Tabs and Space choose 90 minutes.
  ASSERT_TRUE(activate(sheet));
  for (const char* keys : {"Tab", "Tab", "space"}) ASSERT_TRUE(key(keys));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(sheet)).save("review/focus-sheet-real-90.png"));

  // A click on "Start Focus", at the footer's trailing end: the sheet goes and the focus runs.
  // (Placed in the sheet's own coordinates: the window manager's frame is not counted.)
  ASSERT_TRUE(demotest::xdotool(session, env, {"mousemove", "--window", sheet, std::to_string(width - 24 - 40),
                                               std::to_string(height - 32)}));
  ASSERT_TRUE(demotest::xdotool(session, env, {"click", "1"}));
  // The remembered setup takes the arrival breath first: the sheet turns into it and stays.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_EQ(windows().size(), before.size() + 1) << "the sheet went before its arrival breath";
  const auto [arriveCode, arriving] = endFocus();
  EXPECT_NE(arriving.find(Copy::Shortcuts::noFocus()), std::string::npos) << arriving;
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(sheet)).save("review/focus-sheet-real-arrive.png"));
  // Return is Start Now: the breath ends early, the focus starts and the sheet goes.
  ASSERT_TRUE(activate(sheet));
  ASSERT_TRUE(key("Return"));
  EXPECT_TRUE(eventually([&] { return windows().size() == before.size(); })) << "the sheet stayed after Start Now";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto [firmCode, firm] = endFocus();
  EXPECT_NE(firmCode, 0) << firm;
  EXPECT_EQ(firm.find(Copy::Shortcuts::noFocus()), std::string::npos) << firm;
  EXPECT_NE(firm.find(Copy::focusName()), std::string::npos) << firm;
}

}  // namespace VOSSA_FILE
}  // namespace
