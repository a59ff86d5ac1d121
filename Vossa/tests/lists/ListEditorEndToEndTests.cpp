// The list editor in the real application on a private X server with openbox and a private session
// bus (labels "x11", "dbus"), reached as a person would: the Lists section opened through
// vossa-intent, Shift+Ctrl+N brings up the New List sheet over the main window with the keyboard in
// its name field, the name typed and Return makes the list, which vossa-intent then lists. The
// sheet's picture is kept in review/.

#include "DemoFixture.h"

#include <VossaCopy/Copy.h>

#include <QApplication>
#include <QDir>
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

class ListEditorEndToEnd : public demotest::RealProgramTest {
 protected:
  ListEditorEndToEnd() : RealProgramTest(VOSSA_APP_PROGRAM, {VOSSA_FIXTURE_PROGRAM, "--website", "example.com"}) {}

  // The window that shows now and did not before.
  std::string added(const std::vector<std::string>& before) {
    for (const std::string& window : windows())
      if (std::find(before.begin(), before.end(), window) == before.end()) return window;
    return "";
  }
  std::vector<std::string> lists() {
    Process run(session.root, {VOSSA_INTENT_CLIENT, "lists"}, env);
    if (run.wait() != 0) return {};
    return apptest::lines(run.standardOutput());
  }
};

TEST_F(ListEditorEndToEnd, ShiftCtrlNMakesANewListNamedFromTheKeyboard) {
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();
  Process open(session.root, {VOSSA_INTENT_CLIENT, "open", "--view", "lists"}, env);
  ASSERT_EQ(open.wait(), 0) << open.standardError();
  std::vector<std::string> found;
  ASSERT_TRUE(eventually([&] { return !(found = titled(Copy::Window::lists())).empty(); })) << vossa->standardError();
  const std::string main = found.front();
  ASSERT_TRUE(activate(main));
  const std::vector<std::string> before = windows();
  const auto named = [&](const std::string& name) {
    const std::vector<std::string> all = lists();
    return std::any_of(all.begin(), all.end(),
                       [&](const std::string& line) { return line.find(name) != std::string::npos; });
  };
  ASSERT_FALSE(named("Reading"));

  ASSERT_TRUE(key("ctrl+shift+n"));
  std::string sheet;
  ASSERT_TRUE(eventually([&] { return !(sheet = added(before)).empty(); })) << "no sheet after Shift+Ctrl+N";
  ASSERT_TRUE(activate(sheet));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(demotest::xdotool(session, env, {"type", "--delay", "40", "Reading"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  QDir().mkpath("review");
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(sheet)).save("review/list-editor-real.png"));

  ASSERT_TRUE(key("Return"));
  EXPECT_TRUE(eventually([&] { return added(before).empty(); })) << "the sheet stayed after Return";
  EXPECT_TRUE(eventually([&] { return named("Reading"); })) << "no list named Reading";
}

}  // namespace VOSSA_FILE
}  // namespace
