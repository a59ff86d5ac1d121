// The safety check in the real application on a private X server with openbox and a private
// session bus (labels "x11", "dbus"), reached as a person would: the Blocks section opened through
// vossa-intent, Down and Return open the gentle "Evenings" Block's edit sheet; four Shift+Tabs put
// the keys on the mode cards, Right picks Firm and a click on its Ultra Hard switch brings the
// safety check up over the sheet, 520 points wide. A click on the guard card's "Set it up…" opens
// the guard sheet over the check; Not Now (Escape) returns to the check, the card still
// there. Return does nothing while the box is unticked; a click ticks it and Return turns the
// choice on, which closes the check and leaves the edit sheet active. The pictures are kept in
// review/.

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
#include <string>
#include <thread>
#include <vector>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using demotest::Process;
namespace Copy = vossa::copy::Copy;

class SafetyCheckEndToEnd : public demotest::RealProgramTest {
 protected:
  SafetyCheckEndToEnd()
      : RealProgramTest(VOSSA_APP_PROGRAM, {VOSSA_FIXTURE_PROGRAM, "--website", "example.com", "--block", "Evenings"}) {}

  std::string active() {
    const auto lines = xdotool({"getactivewindow"});
    return lines.empty() ? "" : lines.front();
  }
  std::string width(const std::string& window) {
    for (const std::string& line : xdotool({"getwindowgeometry", window}))
      if (const auto at = line.find("Geometry: "); at != std::string::npos) return line.substr(at + 10, line.find('x') - at - 10);
    return "";
  }
  // The window that shows now and did not before.
  std::string added(const std::vector<std::string>& before) {
    for (const std::string& window : windows())
      if (std::find(before.begin(), before.end(), window) == before.end()) return window;
    return "";
  }
};

TEST_F(SafetyCheckEndToEnd, TheEditSheetsUltraHardSwitchShowsTheCheckWhoseGuardCardAndBoxWork) {
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();
  const std::string main = openMainWindow(VOSSA_INTENT_CLIENT, "blocks", Copy::Window::blocks());
  ASSERT_FALSE(main.empty()) << "the main window did not come up\n" << vossa->standardError();

  // Down to "Evenings", Return: its edit sheet.
  const std::vector<std::string> mainOnly = windows();
  ASSERT_TRUE(key("Down"));
  ASSERT_TRUE(key("Return"));
  std::string edit;
  ASSERT_TRUE(eventually([&] { return !(edit = added(mainOnly)).empty() && active() == edit; }))
      << "no edit sheet\n" << vossa->standardError();

  // The keys go back to the mode cards; Right picks Firm, whose Ultra Hard switch a click turns on.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  QDir().mkpath("review");
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(key("shift+Tab"));
  ASSERT_TRUE(key("Right"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(edit)).save("review/safety-check-edit-real.png"));
  const std::vector<std::string> withEdit = windows();
  const auto [editWidth, editHeight] = size(edit);
  ASSERT_EQ(editWidth, 560);
  // The switch: at the Firm card's trailing edge, under its title (the sheet at 1280 x 800).
  ASSERT_TRUE(demotest::xdotool(session, env, {"mousemove", "--window", edit, std::to_string(editWidth - 68), "528"}));
  ASSERT_TRUE(demotest::xdotool(session, env, {"click", "1"}));
  std::string check;
  ASSERT_TRUE(eventually([&] { return !(check = added(withEdit)).empty() && active() == check; }))
      << "no safety check came up\n" << vossa->standardError();
  EXPECT_EQ(width(check), "520");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(check)).save("review/safety-check-real.png"));
  const int checkHeight = size(check).second;

  // A click on the guard card's button, over the footer: the guard sheet over the check; Not Now
  // comes back.
  const std::vector<std::string> withCheck = windows();
  ASSERT_TRUE(demotest::xdotool(
      session, env, {"mousemove", "--window", check, std::to_string(520 - 74), std::to_string(checkHeight - 129)}));
  ASSERT_TRUE(demotest::xdotool(session, env, {"click", "1"}));
  std::string guard;
  ASSERT_TRUE(eventually([&] { return !(guard = added(withCheck)).empty() && active() == guard; }))
      << "no guard sheet came up\n" << vossa->standardError();
  EXPECT_EQ(width(guard), "520");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(guard)).save("review/safety-check-guard-real.png"));
  ASSERT_TRUE(key("Escape"));
  EXPECT_TRUE(eventually([&] { return active() == check && windows().size() == withCheck.size(); }))
      << "Not Now did not return to the check";
  EXPECT_EQ(size(check).second, checkHeight) << "the guard card went";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(check)).save("review/safety-check-after-guard-real.png"));
  // Unticked, Return does nothing.
  ASSERT_TRUE(key("Return"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(active(), check) << "Return acted before the box was ticked";
  const auto shown = windows();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), check), 1);

  // A click ticks the box, Return confirms, and the check closes over the edit sheet.
  ASSERT_TRUE(demotest::xdotool(session, env,
                                {"mousemove", "--window", check, "43", std::to_string(checkHeight - 201)}));
  ASSERT_TRUE(demotest::xdotool(session, env, {"click", "1"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(key("Return"));
  EXPECT_TRUE(eventually([&] {
    const auto now = windows();
    return std::count(now.begin(), now.end(), check) == 0 && active() == edit;
  })) << "the check did not close on Return\n" << vossa->standardError();
  // The edit sheet still closes with Escape.
  ASSERT_TRUE(key("Escape"));
  EXPECT_TRUE(eventually([&] { return active() == main; }));
}

}  // namespace VOSSA_FILE
}  // namespace
