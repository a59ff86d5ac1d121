// The Blocks section in the real application on a private X server with openbox and a private
// session bus, on a session's own folders with vossa-fixture's List, its firm Block and two gentle
// ones, driven through X with xdotool as a person would: opened on Blocks through vossa-intent at
// 1280 x 800, the table walked with the keys into one sheet, a row's context menu, and Edit ›
// Delete on a gentle Block (removed) and on the running firm one (refused) (labels "x11",
// "dbus"). Its picture is kept in review/.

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
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using demotest::Process;
using demotest::Session;
namespace Copy = vossa::copy::Copy;

class BlocksEndToEnd : public demotest::RealProgramTest {
 protected:
  BlocksEndToEnd()
      : RealProgramTest(VOSSA_APP_PROGRAM, {VOSSA_FIXTURE_PROGRAM, "--website", "example.com", "--block", "Reading",
                                            "--block", "Evening"}) {}

  std::string output(std::vector<std::string> argv) {
    Process run(session.root, argv, env);
    if (run.wait() != 0) return {};
    return run.standardOutput();
  }
  // The Blocks named by vossa-intent among these names.
  std::vector<std::string> named(const std::vector<std::string>& names) {
    const std::string listed = output({VOSSA_INTENT_CLIENT, "blocks"});
    std::vector<std::string> out;
    for (const std::string& name : names)
      if (listed.find(name) != std::string::npos) out.push_back(name);
    return out;
  }
  // The visible windows of Vossa.
  std::vector<std::string> windows() {
    return xdotool({"search", "--onlyvisible", "--pid", std::to_string(vossa->pid())});
  }
};

TEST_F(BlocksEndToEnd, TheTableIsWalkedWithKeysAndAGentleBlockDeletedButNotTheRunningFirmOne) {
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();
  const std::vector<std::string> all{"Try blocking", "Reading", "Evening"};
  ASSERT_EQ(named(all), all);

  const std::string main = openMainWindow(VOSSA_INTENT_CLIENT, "blocks", Copy::Window::blocks());
  ASSERT_FALSE(main.empty()) << "the main window did not come up\n" << vossa->standardError();
  QDir().mkpath("review");
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(main)).save("review/blocks-real.png"));

  // Down from the first Block (in effect on the wide window) to the next, Return: one sheet.
  const std::vector<std::string> before = windows();
  ASSERT_TRUE(key("Down"));
  ASSERT_TRUE(key("Return"));
  std::vector<std::string> now;
  EXPECT_TRUE(eventually([&] { return (now = windows()).size() == before.size() + 1; })) << "no sheet after Return";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(windows().size(), before.size() + 1);
  std::string sheet;
  for (const std::string& window : now)
    if (std::find(before.begin(), before.end(), window) == before.end()) sheet = window;
  ASSERT_FALSE(sheet.empty());
  ASSERT_TRUE(activate(sheet));
  ASSERT_TRUE(key("Escape"));
  ASSERT_TRUE(eventually([&] { return windows().size() == before.size(); })) << "the sheet stayed after Escape";

  // A right click on the first row opens its context menu; Escape closes it.
  ASSERT_TRUE(activate(main));
  const auto [x, y] = origin(main);
  // The sidebar (220 pt), the table's margin (32 pt); below the toolbar row, the first row.
  ASSERT_TRUE(demotest::xdotool(session, env, {"mousemove", "--sync", std::to_string(x + 220 + 32 + 120),
                                               std::to_string(y + 52 + 8 + 6 + 30)}));
  ASSERT_TRUE(demotest::xdotool(session, env, {"click", "3"}));
  EXPECT_TRUE(eventually([&] { return windows().size() == before.size() + 1; })) << "no menu after a right click";
  ASSERT_TRUE(key("Escape"));
  ASSERT_TRUE(eventually([&] { return windows().size() == before.size(); })) << "the menu stayed after Escape";

  // Edit › Delete on the gentle Block selected by Down, confirmed with Return: gone.
  ASSERT_TRUE(activate(main));
  ASSERT_TRUE(key("ctrl+BackSpace"));
  EXPECT_TRUE(eventually([&] { return windows().size() == before.size() + 1; })) << "no alert after Ctrl+Backspace";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(key("Return"));
  EXPECT_TRUE(eventually([&] { return named(all).size() == 2; })) << "nothing deleted";
  const std::vector<std::string> left = named(all);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left.front(), "Try blocking");

  // The running firm Block, first in the table: Edit › Delete refuses it.
  ASSERT_TRUE(eventually([&] { return windows().size() == before.size(); }));
  ASSERT_TRUE(activate(main));
  ASSERT_TRUE(key("Up"));
  ASSERT_TRUE(key("ctrl+BackSpace"));
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  if (windows().size() > before.size()) {
    ASSERT_TRUE(key("Return"));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(named(all), left) << "the firm running Block was deleted";
}

}  // namespace VOSSA_FILE
}  // namespace
