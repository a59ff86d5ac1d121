// The real application's main window on a private X server with openbox and a private session
// bus, on a session's own folders with vossa-fixture's List and Block, read and driven through X
// with xdotool: vossa-intent opens it on Blocks, the View menu's keys retitle it, Ctrl+N opens one
// sheet transient for it that Escape closes, and after the window manager closed it, vossa://main
// brings it back on the same section and range (labels "x11", "dbus"). Its picture is kept in
// review/.

#include "DemoFixture.h"

#include <VossaCopy/Copy.h>
#include <support/OtherXClient.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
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

// A session with vossa-fixture's data and Vossa started on it, and the ways to drive both.
class MainWindowEndToEnd : public demotest::RealProgramTest {
 protected:
  MainWindowEndToEnd() : RealProgramTest(VOSSA_APP_PROGRAM, {VOSSA_FIXTURE_PROGRAM, "--website", "example.com"}) {}

  // What a program prints, line by line, when it ends with 0; nothing otherwise.
  std::vector<std::string> output(std::vector<std::string> argv) {
    Process run(session.root, argv, env);
    if (run.wait() != 0) return {};
    return apptest::lines(run.standardOutput());
  }

  // The title of a window; "" when it has none or is gone.
  std::string titleOf(const std::string& window) {
    const auto name = xdotool({"getwindowname", window});
    return name.empty() ? "" : name.front();
  }
  // The visible windows of Vossa that are transient for `window`.
  std::vector<std::string> transientFor(const std::string& window) {
    std::vector<std::string> out;
    for (const std::string& id : xdotool({"search", "--onlyvisible", "--pid", std::to_string(vossa->pid())})) {
      const auto property = output({"/usr/bin/xprop", "-id", id, "WM_TRANSIENT_FOR"});
      const std::string prefix = "WM_TRANSIENT_FOR(WINDOW): window id # ";
      if (!property.empty() && property.front().starts_with(prefix) &&
          std::stoul(property.front().substr(prefix.size()), nullptr, 16) == std::stoul(window))
        out.push_back(id);
    }
    return out;
  }
  // The picture of a window's top right corner, where the toolbar holds the section's controls.
  static QImage toolbar(const std::string& window) {
    const QImage whole = QApplication::primaryScreen()->grabWindow(std::stoul(window)).toImage();
    return whole.copy(QRect(whole.width() - 360, 0, 360, 80));
  }
};

TEST_F(MainWindowEndToEnd, OpenedOnBlocksRetitledByKeysASheetOfItsOwnAndBackWithItsState) {
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();

  // Opened on Blocks through the intent, titled by the section.
  Process open(session.root, {VOSSA_INTENT_CLIENT, "open", "--view", "blocks"}, env);
  ASSERT_EQ(open.wait(), 0) << open.standardError();
  std::vector<std::string> found;
  ASSERT_TRUE(eventually([&] { return !(found = titled(Copy::Window::blocks())).empty(); }))
      << vossa->standardError();
  ASSERT_EQ(found.size(), 1u);
  const std::string main = found.front();
  ASSERT_TRUE(activate(main));

  // The View menu's key selects Today; the same window takes its title.
  ASSERT_TRUE(key("ctrl+1"));
  EXPECT_TRUE(eventually([&] { return titleOf(main) == Copy::Window::today(); })) << titleOf(main);

  // New Block: one sheet, a window of its own transient for the main window; Escape closes it.
  ASSERT_TRUE(transientFor(main).empty());
  ASSERT_TRUE(key("ctrl+n"));
  std::vector<std::string> sheets;
  EXPECT_TRUE(eventually([&] { return !(sheets = transientFor(main)).empty(); })) << "no sheet after Ctrl+N";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(transientFor(main).size(), 1u);
  ASSERT_EQ(sheets.size(), 1u);
  ASSERT_TRUE(activate(sheets.front()));
  ASSERT_TRUE(key("Escape"));
  EXPECT_TRUE(eventually([&] { return transientFor(main).empty(); })) << "the sheet stayed after Escape";

  // Insights over 30 days, then the window closed by the window manager: Vossa keeps running.
  ASSERT_TRUE(activate(main));
  ASSERT_TRUE(key("ctrl+5"));
  ASSERT_TRUE(eventually([&] { return titleOf(main) == Copy::Window::insights(); })) << titleOf(main);
  // The toolbar's range picker holds the last control of the window: Shift+Tab from the sidebar's
  // list reaches its last segment, 30 days, Space chooses it, and Tab takes the focus back round to
  // the list, so the picker shows no focus ring.
  const QImage week = demotest::steadyPicture([&] { return toolbar(main); });
  for (const std::string keys : {"shift+Tab", "space", "Tab"}) ASSERT_TRUE(key(keys));
  EXPECT_TRUE(eventually([&] { return toolbar(main) != week; })) << "the range did not change";
  const QImage thirtyDays = demotest::steadyPicture([&] { return toolbar(main); });
  QDir().mkpath("review");
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(main)).save("review/main-window-real.png"));

  vossa::testsupport::OtherXClient x;
  x.closeThroughWindowManager(static_cast<std::uint32_t>(std::stoul(main)));
  ASSERT_TRUE(eventually([&] { return titled(Copy::Window::insights()).empty(); })) << "the window stayed";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_FALSE(vossa->status()) << vossa->standardError();

  // The link brings the window back, on the same section and range.
  Process link(session.root, {VOSSA_APP_PROGRAM, "vossa://main"}, env);
  EXPECT_EQ(link.wait(), 0) << link.standardError();
  std::vector<std::string> back;
  ASSERT_TRUE(eventually([&] { return (back = titled(Copy::Window::insights())).size() == 1; }))
      << "no window \"" << Copy::Window::insights() << "\" after vossa://main";
  EXPECT_TRUE(eventually([&] { return toolbar(back.front()) == thirtyDays; })) << "the range is not the one left";
  EXPECT_TRUE(toolbar(back.front()).save("review/main-window-real-toolbar.png"));
}

// The Lists section in the real program, 1280 x 800: Ctrl+F puts the keys in the toolbar's search
// field, the fixture's list stays for its first letters and "zzz" gives the no-match page; a click
// on the list's row and Down and Return open one sheet; Edit > Delete on the list, which the
// running firm Block holds, asks first and is refused after Delete (the list stays, a toast says
// why). Grabs are kept in review/.
TEST_F(MainWindowEndToEnd, TheListsSectionSearchesOpensTheEditorAndRefusesToDeleteAHeldList) {
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();
  const std::string main = openMainWindow(VOSSA_INTENT_CLIENT, "lists", Copy::Window::lists());
  ASSERT_FALSE(main.empty()) << "the main window did not come up\n" << vossa->standardError();
  // The section below the toolbar row.
  const auto section = [&] {
    const QImage whole = QApplication::primaryScreen()->grabWindow(std::stoul(main)).toImage();
    return whole.copy(QRect(240, 64, whole.width() - 240, whole.height() - 64));
  };
  ASSERT_TRUE(eventually([&] { return section().width() >= 1000; })) << "the window kept its size";
  const QImage table = demotest::steadyPicture(section);
  ASSERT_FALSE(table.isNull()) << "the Lists section kept changing";
  QDir().mkpath("review");

  ASSERT_TRUE(key("ctrl+f"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(demotest::xdotool(session, env, {"type", "--delay", "40", "Try"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(eventually([&] { return section() == table; })) << "the list's first letters keep it";
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(main)).save("review/lists-real-search.png"));
  ASSERT_TRUE(key("ctrl+a"));
  ASSERT_TRUE(demotest::xdotool(session, env, {"type", "--delay", "40", "zzz"}));
  EXPECT_TRUE(eventually([&] { return section() != table; })) << "no no-match page for zzz";
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(main)).save("review/lists-real-no-match.png"));
  ASSERT_TRUE(key("ctrl+a"));
  ASSERT_TRUE(key("BackSpace"));
  EXPECT_TRUE(eventually([&] { return section() == table; })) << "the table is back with the search cleared";

  // A click on the list's row (the only one, under the "Yours" heading) gives the table the keys.
  ASSERT_TRUE(demotest::xdotool(session, env, {"mousemove", "--sync", "--window", main, "460", "104", "click", "1"}));
  ASSERT_TRUE(transientFor(main).empty());
  ASSERT_TRUE(key("Down"));
  ASSERT_TRUE(key("Return"));
  std::vector<std::string> sheets;
  EXPECT_TRUE(eventually([&] { return !(sheets = transientFor(main)).empty(); })) << "no sheet after Return";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(transientFor(main).size(), 1u);
  ASSERT_TRUE(activate(transientFor(main).front()));
  ASSERT_TRUE(key("Escape"));
  ASSERT_TRUE(eventually([&] { return transientFor(main).empty(); })) << "the sheet stayed after Escape";

  // Edit > Delete on the selected list: the alert, then Delete; the running firm Block keeps it.
  ASSERT_TRUE(activate(main));
  const QImage before = demotest::steadyPicture(section);
  ASSERT_TRUE(key("ctrl+BackSpace"));
  std::vector<std::string> alerts;
  ASSERT_TRUE(eventually([&] { return !(alerts = transientFor(main)).empty(); })) << "no alert";
  ASSERT_TRUE(activate(alerts.front()));
  ASSERT_TRUE(key("Return"));
  ASSERT_TRUE(eventually([&] { return transientFor(main).empty(); })) << "the alert stayed";
  EXPECT_TRUE(eventually([&] { return section() != before; })) << "no toast";
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(main)).save("review/lists-real-refused.png"));
  const std::vector<std::string> lists = output({VOSSA_INTENT_CLIENT, "lists"});
  EXPECT_TRUE(std::any_of(lists.begin(), lists.end(),
                          [](const std::string& line) { return line.find("Try blocking") != std::string::npos; }))
      << "the held list was deleted";
}

// The demonstration run pictures the main window with its root at the window's first size; the
// error seed's picture shows the sidebar's setup-problem footer. Both are kept for review.
TEST(MainWindowDemoPictures, TheRunningAndErrorSeedsPictureTheMainWindowAtItsFirstSize) {
  for (const std::string seed : {"running", "error"}) {
    SCOPED_TRACE(seed);
    Session session;
    std::filesystem::create_directories(session.root / "home");
    const std::string pictures = session.root / "pictures";
    Process demo(session.root, {VOSSA_DEMO_PROGRAM, "--seed", seed, "--screenshots", pictures},
                 demotest::onDisplay(session));
    ASSERT_EQ(demotest::waitLong(demo), 0) << demo.standardError();
    const QImage main(QString::fromStdString(pictures + "/" + seed + "-01-main.png"));
    EXPECT_EQ(main.size(), QSize(1100, 740));
    QDir().mkpath("review");
    EXPECT_TRUE(main.save(QString::fromStdString("review/main-window-" + seed + ".png")));
  }
}

}  // namespace VOSSA_FILE
}  // namespace
