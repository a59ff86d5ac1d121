// The safety check in the real application on a private X server with openbox and a private
// session bus (labels "x11", "dbus"), reached as a person would until the Block editor is built:
// the Blocks section opened through vossa-intent, Down and Return open the "Evenings" Block's edit
// sheet, whose Ultra Hard button (Tab, Space) brings the safety check up over it, 520 points wide. Return
// does nothing while the box is unticked; Space ticks it and Return turns Ultra Hard mode on, which
// closes the check and leaves the edit sheet active. The check's picture is kept in review/.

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
  std::vector<std::string> windows() {
    return xdotool({"search", "--onlyvisible", "--pid", std::to_string(vossa->pid())});
  }
  // The window that shows now and did not before.
  std::string added(const std::vector<std::string>& before) {
    for (const std::string& window : windows())
      if (std::find(before.begin(), before.end(), window) == before.end()) return window;
    return "";
  }
};

TEST_F(SafetyCheckEndToEnd, AnEditSheetsUltraHardButtonShowsTheCheckWhichConfirmsOnlyOnceTicked) {
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();
  Process open(session.root, {VOSSA_INTENT_CLIENT, "open", "--view", "blocks"}, env);
  ASSERT_EQ(open.wait(), 0) << open.standardError();
  std::vector<std::string> found;
  ASSERT_TRUE(eventually([&] { return (found = titled(Copy::Window::blocks())).size() == 1; })) << vossa->standardError();
  const std::string main = found.front();
  ASSERT_TRUE(demotest::xdotool(session, env, {"windowsize", "--sync", main, "1280", "800"}));
  ASSERT_TRUE(activate(main));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  // Down to "Evenings", Return: its edit sheet.
  const std::vector<std::string> mainOnly = windows();
  ASSERT_TRUE(key("Down"));
  ASSERT_TRUE(key("Return"));
  std::string edit;
  ASSERT_TRUE(eventually([&] { return !(edit = added(mainOnly)).empty() && active() == edit; }))
      << "no edit sheet\n" << vossa->standardError();

  // The focus starts on Cancel; Tab reaches the Ultra Hard button, Space presses it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  QDir().mkpath("review");
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(edit)).save("review/safety-check-edit-real.png"));
  const std::vector<std::string> withEdit = windows();
  ASSERT_TRUE(key("Tab"));
  ASSERT_TRUE(key("space"));
  std::string check;
  ASSERT_TRUE(eventually([&] { return !(check = added(withEdit)).empty() && active() == check; }))
      << "no safety check came up\n" << vossa->standardError();
  EXPECT_EQ(width(check), "520");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(check)).save("review/safety-check-real.png"));

  // Unticked, Return does nothing.
  ASSERT_TRUE(key("Return"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(active(), check) << "Return acted before the box was ticked";
  const auto shown = windows();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), check), 1);

  // The box has the focus: Space ticks it, Return confirms, and the check closes over the edit sheet.
  ASSERT_TRUE(key("space"));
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
