// Drags onto the Lists section of the real application on a private X server with openbox and a
// private session bus (labels "x11", "dbus"), made as a person makes them: another program
// (vossa-testapp, offering a desktop entry's file URL as a file manager does) starts a drag under
// the pressed pointer, xdotool carries the pointer over a list's row in Vossa's main window and lets
// go there; the X drag-and-drop protocol carries the drop from one program to the other. The list
// then holds the application in the stored data. The other way round, a list's row pressed and
// carried out of the main window offers the list's payload to a program that takes dropped text.

#include "DemoFixture.h"

#include <VossaCopy/Copy.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using demotest::Process;
namespace Copy = vossa::copy::Copy;

class ListsDragEndToEnd : public demotest::RealProgramTest {
 protected:
  ListsDragEndToEnd() : RealProgramTest(VOSSA_APP_PROGRAM, {VOSSA_FIXTURE_PROGRAM, "--website", "example.com"}) {}

  // The main window on the Lists section, opened through vossa-intent, 1280 x 800 at the screen's
  // top left corner; "" when it did not come up.
  std::string openLists() {
    Process open(session.root, {VOSSA_INTENT_CLIENT, "open", "--view", "lists"}, env);
    if (open.wait() != 0) return "";
    std::vector<std::string> found;
    if (!eventually([&] { return !(found = titled(Copy::Window::lists())).empty(); })) return "";
    const std::string main = found.front();
    const bool placed = demotest::xdotool(session, env, {"windowsize", "--sync", main, "1280", "800"}) &&
                        demotest::xdotool(session, env, {"windowmove", "--sync", main, "0", "0"});
    return placed ? main : "";
  }
  bool point(const std::string& window, int x, int y) {
    return demotest::xdotool(session, env, {"mousemove", "--sync", "--window", window, std::to_string(x), std::to_string(y)});
  }
  // Whether a file of the application's data folder (XDG_DATA_HOME as the session sets it) holds
  // `text`.
  bool storedDataHolds(const std::string& text) {
    std::string data = session.root / "home/.local/share";
    for (const std::string& entry : env)
      if (entry.starts_with("XDG_DATA_HOME=")) data = entry.substr(14);
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(data, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file()) continue;
      std::ifstream file(it->path());
      std::stringstream contents;
      contents << file.rdbuf();
      if (contents.str().find(text) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(ListsDragEndToEnd, ADesktopEntryDraggedFromAnotherProgramOntoAListRowIsAddedToTheList) {
  const std::string entries = session.root / "entries";
  std::filesystem::create_directories(entries);
  const std::string entry = entries + "/org.example.Sketch.desktop";
  std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Sketch Pad\nExec=true\n";
  ASSERT_FALSE(storedDataHolds("Sketch Pad"));

  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();
  const std::string main = openLists();
  ASSERT_FALSE(main.empty()) << vossa->standardError();
  ASSERT_TRUE(activate(main));
  const auto picture = [&] { return QApplication::primaryScreen()->grabWindow(std::stoul(main)).toImage(); };
  ASSERT_TRUE(eventually([&] { return picture().width() >= 1280; })) << "the window kept its size";
  const QImage before = demotest::steadyPicture(picture);
  ASSERT_FALSE(before.isNull()) << "the Lists section kept changing";

  // The file manager stand-in, clear of the main window; pressed on, it starts dragging the entry.
  vossa::testsupport::TestAppProcess source(VOSSA_TESTAPP, {"--id", "org.example.Files", "--window", "240x180:Drag source"});
  ASSERT_TRUE(source.ready());
  std::vector<std::string> sources;
  ASSERT_TRUE(eventually([&] { return !(sources = titled("Drag source")).empty(); }));
  ASSERT_TRUE(demotest::xdotool(session, env, {"windowmove", "--sync", sources.front(), "1560", "860"}));
  ASSERT_TRUE(activate(sources.front()));
  ASSERT_TRUE(point(sources.front(), 120, 90));
  ASSERT_TRUE(demotest::xdotool(session, env, {"mousedown", "1"}));
  source.send("drag " + entry);
  ASSERT_EQ(source.readLine(), "dragging");

  // Over the fixture's list, the only row (under the "Yours" heading), in steps as a hand moves.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{900, 500}, {600, 300}, {470, 110}, {460, 104}}) {
    ASSERT_TRUE(point(main, x, y));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // While it hovers the row names the application it would add.
  EXPECT_TRUE(eventually([&] { return picture() != before; })) << "the row showed no drop line";
  QDir().mkpath("review");
  EXPECT_TRUE(picture().save("review/lists-real-app-drop-hover.png"));
  ASSERT_TRUE(demotest::xdotool(session, env, {"mouseup", "1"}));
  EXPECT_EQ(source.readLine(), "dropped 1") << "the source saw its copy taken";
  EXPECT_TRUE(eventually([&] { return storedDataHolds("Sketch Pad"); })) << "the list did not gain the app";
  EXPECT_TRUE(picture().save("review/lists-real-app-dropped.png"));
}

TEST_F(ListsDragEndToEnd, AListRowDraggedOutOfTheMainWindowOffersTheListsPayloadToAnotherProgram) {
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();
  Process ids(session.root, {VOSSA_INTENT_CLIENT, "--json", "lists"}, env);
  ASSERT_EQ(ids.wait(), 0) << ids.standardError();
  const std::string listed = ids.standardOutput();
  const std::string main = openLists();
  ASSERT_FALSE(main.empty()) << vossa->standardError();

  // A program that takes dropped text (as a text editor does), clear of the main window.
  vossa::testsupport::TestAppProcess editor(
      VOSSA_TESTAPP, {"--id", "org.example.Editor", "--window", "240x180:Drop here", "--accept-text-drops"});
  ASSERT_TRUE(editor.ready());
  std::vector<std::string> editors;
  ASSERT_TRUE(eventually([&] { return !(editors = titled("Drop here")).empty(); }));
  ASSERT_TRUE(demotest::xdotool(session, env, {"windowmove", "--sync", editors.front(), "1560", "860"}));
  ASSERT_TRUE(activate(main));

  // Pressed on the fixture's list row, moved out of the window in steps, released over the editor.
  ASSERT_TRUE(point(main, 460, 104));
  ASSERT_TRUE(demotest::xdotool(session, env, {"mousedown", "1"}));
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{470, 110}, {490, 120}, {700, 300}, {1100, 600}}) {
    ASSERT_TRUE(point(main, x, y));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{60, 40}, {120, 90}}) {
    ASSERT_TRUE(point(editors.front(), x, y));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(demotest::xdotool(session, env, {"mouseup", "1"}));
  const std::string received = editor.readLine();
  ASSERT_TRUE(received.starts_with("received vossa-list:")) << received;
  const std::string id = received.substr(std::string("received vossa-list:").size());
  EXPECT_EQ(id.size(), 36u);
  EXPECT_NE(listed.find(id), std::string::npos) << id << " is not among the lists: " << listed;
}

}  // namespace VOSSA_FILE
}  // namespace
