// The main window's sheets in the real programs on a private X server with openbox and a private
// session bus, on a session's own folders (labels "x11", "dbus"):
// - Vossa over vossa-fixture's session: a "vossa://focus" link handed over by a second start (with
//   query items the link does not know) opens the main window on Today with the focus sheet over
//   it, 520 wide and active; Escape closes it, and the same link brings it up again, so the router let it go.
// - Vossa over vossa-fixture's session: Shift+Ctrl+N on Lists brings up New List, 560 wide; a name
//   typed, two desktop entries put on the X clipboard as file URLs by another program (xclip) and
//   Ctrl+V over the apps area add both apps in order; Return stores the list with them.
// - Vossa over vossa-fixture's session: Ctrl+N on Blocks brings up New Block, 560 wide; a name
//   typed, Saturday clicked, the fixture's list chosen from Add List's menu, and Return stores the
//   Block (vossa-intent lists it) and closes the sheet.
// - vossa-demo's pictures: with the firm seed at 10:48 on a Monday (Deep Work runs, firm) one
//   picture of each sheet after the main window's: focus, safety check and the ending sheets 520
//   wide, the editors 560 wide and as tall as each other; with the Ultra Hard seed the ending
//   sheet is the emergency exit's, its breath drawn whole. The pictures are kept in review/.

#include "DemoFixture.h"

#include <VossaCopy/Copy.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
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
using demotest::Session;
namespace Copy = vossa::copy::Copy;

class SheetHostEndToEnd : public demotest::RealProgramTest {
 protected:
  SheetHostEndToEnd() : RealProgramTest(VOSSA_APP_PROGRAM, {VOSSA_FIXTURE_PROGRAM, "--website", "example.com"}) {}

  // Hands the link to the running application as a second start does.
  bool follow(const std::string& link) {
    Process second(session.root, {VOSSA_APP_PROGRAM, link}, env);
    return second.wait() == 0;
  }
  // The visible window titled like the Today section and 520 wide: the sheet over the main window
  // (a sheet takes its window's title); "" while there is none.
  std::string focusSheet() {
    for (const std::string& window : titled(Copy::Window::today()))
      if (size(window).first == 520) return window;
    return "";
  }
};

TEST_F(SheetHostEndToEnd, TheFocusLinkShowsTheFocusSheetOverTodayAndEscapeLetsItGo) {
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();
  const std::string link = "vossa://focus?from=widget&colour=blue";
  ASSERT_TRUE(follow(link));
  std::string sheet;
  ASSERT_TRUE(eventually([&] { return !(sheet = focusSheet()).empty(); })) << "no focus sheet\n"
                                                                            << vossa->standardError();
  // Over the main window, on Today: the one other window of that title.
  const std::vector<std::string> today = titled(Copy::Window::today());
  ASSERT_EQ(today.size(), 2u);
  const std::string main = today.front() == sheet ? today.back() : today.front();
  EXPECT_GT(size(main).first, 520);
  EXPECT_GT(size(sheet).second, 400);  // the whole form
  // Over the window, not under it: the sheet has the keyboard.
  EXPECT_TRUE(eventually([&] { return xdotool({"getactivewindow"}) == std::vector<std::string>{sheet}; }))
      << "the sheet is not the active window";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  QDir().mkpath("review");
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(sheet)).save("review/sheet-host-focus-link.png"));

  ASSERT_TRUE(activate(sheet));
  ASSERT_TRUE(key("Escape"));
  EXPECT_TRUE(eventually([&] { return focusSheet().empty(); })) << "the sheet stayed after Escape";
  EXPECT_EQ(titled(Copy::Window::today()), std::vector<std::string>{main});

  // The router holds no sheet any more: the same link shows it again.
  ASSERT_TRUE(follow(link));
  EXPECT_TRUE(eventually([&] { return !focusSheet().empty(); })) << "the link did nothing the second time";
}

// The New List sheet with two applications pasted from another program: their desktop entries
// in the session's own data folder, offered on the X clipboard as file URLs.
class NewListEndToEnd : public SheetHostEndToEnd {
 protected:
  void SetUp() override {
    const std::string applications = session.data + "/applications";
    std::filesystem::create_directories(applications);
    sketch = entry(applications + "/org.example.Sketch.desktop", "Sketch Pad");
    paper = entry(applications + "/org.example.Paper.desktop", "Paper Notes");
    SheetHostEndToEnd::SetUp();
  }
  static std::string entry(const std::string& path, const std::string& name) {
    std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=true\n";
    return path;
  }
  std::string lists() {
    Process run(session.root, {VOSSA_INTENT_CLIENT, "lists"}, env);
    return run.wait() == 0 ? run.standardOutput() : "";
  }

  std::string sketch;
  std::string paper;
};

TEST_F(NewListEndToEnd, TwoPastedAppsJoinTheNewListInOrderAndReturnStoresIt) {
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();
  Process open(session.root, {VOSSA_INTENT_CLIENT, "open", "--view", "lists"}, env);
  ASSERT_EQ(open.wait(), 0) << open.standardError();
  std::vector<std::string> found;
  ASSERT_TRUE(eventually([&] { return !(found = titled(Copy::Window::lists())).empty(); })) << vossa->standardError();
  ASSERT_TRUE(activate(found.front()));
  const std::vector<std::string> before = windows();
  ASSERT_EQ(lists().find("Reading"), std::string::npos);

  ASSERT_TRUE(key("ctrl+shift+n"));
  std::string sheet;
  ASSERT_TRUE(eventually([&] {
    for (const std::string& window : windows())
      if (std::find(before.begin(), before.end(), window) == before.end()) sheet = window;
    return !sheet.empty();
  })) << "no sheet after Shift+Ctrl+N";
  EXPECT_EQ(size(sheet).first, 560);
  ASSERT_TRUE(activate(sheet));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(demotest::xdotool(session, env, {"type", "--delay", "40", "Reading"}));

  // Another program owns the clipboard, offering the two entries as a file manager copies files.
  QStringList environment;
  for (const std::string& entry : env) environment << QString::fromStdString(entry);
  QProcess xclip;
  xclip.setEnvironment(environment);
  xclip.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                        QStringLiteral("clipboard"), QStringLiteral("-t"),
                                        QStringLiteral("text/uri-list")});
  ASSERT_TRUE(xclip.waitForStarted()) << "xclip is missing (scripts/deps/VossaFeatures.apt)";
  xclip.write(QUrl::fromLocalFile(QString::fromStdString(sketch)).toEncoded() + "\r\n" +
              QUrl::fromLocalFile(QString::fromStdString(paper)).toEncoded() + "\r\n");
  // Without an event loop here the text goes out only when waited for.
  ASSERT_TRUE(xclip.waitForBytesWritten(5000));
  xclip.closeWriteChannel();
  ASSERT_TRUE(eventually([&] {
    QProcess targets;
    targets.setEnvironment(environment);
    targets.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                            QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("TARGETS")});
    targets.waitForFinished(5000);
    return targets.readAllStandardOutput().contains("text/uri-list");
  })) << "the clipboard never offered the files";

  // A click on the Apps title puts the keys there; Ctrl+V pastes.
  ASSERT_TRUE(demotest::xdotool(session, env, {"mousemove", "--window", sheet, "40", "193"}));
  ASSERT_TRUE(demotest::xdotool(session, env, {"click", "1"}));
  ASSERT_TRUE(key("ctrl+v"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  QDir().mkpath("review");
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(sheet)).save("review/sheet-host-new-list-pasted.png"));

  ASSERT_TRUE(key("Return"));
  EXPECT_TRUE(eventually([&] { return windows().size() == before.size(); })) << "the sheet stayed after Return";
  std::string stored;
  EXPECT_TRUE(eventually([&] { return (stored = lists()).find("Reading") != std::string::npos; })) << stored;
  // Stored with both apps in the order pasted: the list's record in the store's files names
  // Sketch Pad before Paper Notes.
  EXPECT_TRUE(eventually([&] {
    for (const auto& [name, contents] : demotest::snapshot(session.data)) {
      const auto first = contents.find("Sketch Pad");
      const auto second = contents.find("Paper Notes");
      if (first != std::string::npos && second != std::string::npos && first < second) return true;
    }
    return false;
  })) << "the stored list does not hold both apps in order";
  if (xclip.state() != QProcess::NotRunning) xclip.kill();
  xclip.waitForFinished(5000);
}

// New Block from the keys and the pointer: a name typed, Saturday ticked, the fixture's list
// chosen from Add List's menu, and Return.
TEST_F(SheetHostEndToEnd, NewBlockSavedWithReturnIsStoredAndTheSheetCloses) {
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();
  const std::string main = openMainWindow(VOSSA_INTENT_CLIENT, "blocks", Copy::Window::blocks());
  ASSERT_FALSE(main.empty()) << "the main window did not come up\n" << vossa->standardError();
  const std::vector<std::string> before = windows();
  const auto blocks = [&] {
    Process run(session.root, {VOSSA_INTENT_CLIENT, "blocks"}, env);
    return run.wait() == 0 ? run.standardOutput() : std::string();
  };
  ASSERT_EQ(blocks().find("Reading hours"), std::string::npos);

  ASSERT_TRUE(key("ctrl+n"));
  std::string sheet;
  ASSERT_TRUE(eventually([&] {
    for (const std::string& window : windows())
      if (std::find(before.begin(), before.end(), window) == before.end()) sheet = window;
    return !sheet.empty();
  })) << "no sheet after Ctrl+N";
  EXPECT_EQ(size(sheet).first, 560);
  ASSERT_TRUE(activate(sheet));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto click = [&](int x, int y) {
    return demotest::xdotool(session, env, {"mousemove", "--window", sheet, std::to_string(x), std::to_string(y)}) &&
           demotest::xdotool(session, env, {"click", "1"});
  };
  // The name field, then Saturday's toggle, in the form's rows.
  ASSERT_TRUE(click(300, 83));
  ASSERT_TRUE(demotest::xdotool(session, env, {"type", "--delay", "40", "Reading hours"}));
  ASSERT_TRUE(click(306, 163));
  // Add List's menu (under the overlap notice with the fixture's all-day Block), its first list.
  const std::vector<std::string> withSheet = windows();
  ASSERT_TRUE(click(58, 348));
  ASSERT_TRUE(eventually([&] { return windows().size() == withSheet.size() + 1; })) << "no menu";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(key("Down"));
  ASSERT_TRUE(key("Return"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  QDir().mkpath("review");
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(sheet)).save("review/sheet-host-new-block.png"));

  // Return saves: the sheet goes and the Block is stored.
  ASSERT_TRUE(key("Return"));
  EXPECT_TRUE(eventually([&] { return windows().size() == before.size(); })) << "the sheet stayed after Return";
  EXPECT_TRUE(eventually([&] { return blocks().find("Reading hours") != std::string::npos; })) << blocks();
}

// The sheets' pictures of a demonstration run of `seed` at Monday 12 October 2026, 10:48 in Berlin.
std::vector<std::string> sheetPictures(const std::string& seed, const std::string& folder) {
  Session session;
  std::filesystem::create_directories(session.root / "home");
  Process demo(session.root,
               {VOSSA_DEMO_PROGRAM, "--seed", seed, "--now", "2026-10-12T10:48:00+02:00", "--screenshots", folder},
               demotest::onDisplay(session));
  EXPECT_EQ(demotest::waitLong(demo), 0) << demo.standardError();
  std::vector<std::string> sheets;
  for (const std::string& name : demotest::pictures(folder))
    if (name.find("-sheet-") != std::string::npos) sheets.push_back(name);
  std::filesystem::create_directories("review");
  for (const std::string& name : sheets)
    std::filesystem::copy_file(folder + "/" + name, "review/sheet-host-" + name,
                               std::filesystem::copy_options::overwrite_existing);
  return sheets;
}

QSize pictureSize(const std::string& path) { return QImage(QString::fromStdString(path)).size(); }

TEST(SheetHostDemoEndToEnd, TheDemonstrationRunKeepsOnePictureOfEachSheet) {
  const vossa::testsupport::TempFolder root;
  const std::string firm = root / "firm";
  EXPECT_EQ(sheetPictures("firm", firm),
            (std::vector<std::string>{"firm-18-sheet-focus.png", "firm-19-sheet-safety-check.png",
                                      "firm-20-sheet-end-early-breath.png", "firm-21-sheet-end-early-question.png",
                                      "firm-22-sheet-new-block.png", "firm-23-sheet-new-list.png"}));
  for (const char* name : {"firm-18-sheet-focus.png", "firm-19-sheet-safety-check.png",
                           "firm-20-sheet-end-early-breath.png", "firm-21-sheet-end-early-question.png"})
    EXPECT_EQ(pictureSize(firm + "/" + name).width(), 520) << name;
  const QSize block = pictureSize(firm + "/firm-22-sheet-new-block.png");
  EXPECT_EQ(block.width(), 560);
  EXPECT_GE(block.height(), 320);
  EXPECT_EQ(pictureSize(firm + "/firm-23-sheet-new-list.png"), block) << "both editors take H - 50 at this height";
  // The breath is drawn whole; the question is a few lines.
  EXPECT_GT(pictureSize(firm + "/firm-20-sheet-end-early-breath.png").height(),
            pictureSize(firm + "/firm-21-sheet-end-early-question.png").height() + 150);

  const std::string ultra = root / "ultraHard";
  const std::vector<std::string> names = sheetPictures("ultraHard", ultra);
  ASSERT_EQ(names.size(), 6u) << testing::PrintToString(names);
  EXPECT_TRUE(names[2].ends_with("-sheet-emergency-exit-breath.png")) << names[2];
  EXPECT_TRUE(names[3].ends_with("-sheet-emergency-exit-question.png")) << names[3];
  const QSize breath = pictureSize(ultra + "/" + names[2]);
  EXPECT_EQ(breath.width(), 520);
  EXPECT_GT(breath.height(), pictureSize(ultra + "/" + names[3]).height() + 150);
}

}  // namespace VOSSA_FILE
}  // namespace
