// scripts/run on the build under test (never building): without a display it takes the pictures
// of a demonstration run on an X server of its own and stops what it started; with one (the
// private Xvfb of this test process) it starts the application, and a second run hands its link
// to it. And vossa-demo beside a real Vossa on that display, which it leaves alone (label "x11").

#include "DemoFixture.h"

#include <DomainModel/RawValue.h>
#include <SharedState/KeepAliveState.h>
#include <SharedState/WidgetSnapshot.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/SeedBuilder.h>
#include <support/PrivateDisplay.h>
#include <support/TestAppProcess.h>

#include <VossaIdentity.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>

#include <fstream>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using demotest::Process;
using demotest::Session;
using namespace vossa;

// The processes whose parent is this one, with their names (orphans come here: this process is
// their subreaper).
std::map<pid_t, std::string> children() {
  std::map<pid_t, std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == ::getpid() && state != 'Z')
      out[std::stoi(name)] = line.substr(line.find('(') + 1, close - line.find('(') - 1);
  }
  return out;
}

// The window rectangles of the running seed's two pretend applications on a 1920 x 1080 screen
// without panels, top-left origin.
std::vector<QRect> sampleWindows() {
  const platform::AppKitRect screen{0, 0, 1920, 1080};
  const appcore::SeedBuilder builder{appcore::Seed::running, Date(0), appcore::Seeds::calendar()};
  std::vector<QRect> out;
  for (const auto& app : builder.sampleWindows(platform::Screen{screen, screen}))
    for (const auto& frame : app.windows)
      out.emplace_back(int(frame.x), int(1080 - frame.y - frame.height), int(frame.width), int(frame.height));
  return out;
}

// Whether the window rectangle is covered by one even fill unlike the desktop around it: the
// pretend window's first placeholder line and a blank part of it read the same.
bool veiled(const QImage& screen, const QRect& window) {
  const QColor line = screen.pixelColor(window.left() + 40, window.top() + 28);
  const QColor blank = screen.pixelColor(window.left() + 40, window.bottom() - 30);
  const QColor desktop = screen.pixelColor(5, 5);
  return line == blank && line != desktop;
}

// Programs on X under the sanitizers: Qt's X libraries trip the leak report.
std::vector<std::string> withQtXAsanOptions(std::vector<std::string> environment) {
  environment = demotest::without(std::move(environment), {"ASAN_OPTIONS"});
  environment.push_back(std::string("ASAN_OPTIONS=") + testsupport::kTestAppAsanOptions);
  return environment;
}

class DemoRun : public ::testing::Test {
 protected:
  // scripts/run --no-build with `arguments` on the test's build folder and the session's folders.
  std::unique_ptr<Process> run(const std::vector<std::string>& arguments, std::vector<std::string> environment) {
    std::vector<std::string> argv{VOSSA_RUN_SCRIPT, "--no-build"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    environment.push_back("VOSSA_BUILD_DIR=" + build.path);
    return std::make_unique<Process>(session.root, argv, environment);
  }

  Session session;
  demotest::RunBuild build{session.root};
};

TEST_F(DemoRun, WithoutADisplayTakesOneSetOfPicturesAndStopsWhatItStarted) {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const auto before = children();  // this process's own X server and window manager
  const auto environment = demotest::without(withQtXAsanOptions(session.environment()), {"DISPLAY", "WAYLAND_DISPLAY"});
  std::vector<std::string> first;
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (round == 2) {
      // A picture of an earlier run is gone after the next one.
      std::ofstream(build.screenshots() + "/running-99-stale.png") << "old";
    }
    auto script = run({"--seed", "running"}, environment);
    ASSERT_EQ(demotest::waitLong(*script), 0) << script->standardError();
    EXPECT_EQ(children(), before) << "left running by scripts/run";

    const auto names = demotest::pictures(build.screenshots());
    const std::string output = script->standardOutput();
    EXPECT_NE(output.find(build.screenshots() + "/\n"), std::string::npos) << output;
    for (const auto& name : names) EXPECT_NE(output.find(build.screenshots() + "/" + name), std::string::npos) << name;
    if (round == 1) {
      first = names;
    } else {
      EXPECT_EQ(names, first);  // one set: the same pictures, nothing left of the first run
    }

    // The main window at its size, one settings picture per pane, each numbered in turn.
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "running-01-main.png");
    EXPECT_EQ(QImage(QString::fromStdString(build.screenshots() + "/running-01-main.png")).size(), QSize(1100, 740));
    for (auto pane : domain::allCases<appcore::Router::SettingsPane>()) {
      const std::string suffix = "-settings-" + std::string(domain::rawValue(pane)) + ".png";
      EXPECT_EQ(std::count_if(names.begin(), names.end(), [&](const std::string& n) { return n.ends_with(suffix); }), 1)
          << suffix;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string number = (i + 1 < 10 ? "-0" : "-") + std::to_string(i + 1) + "-";
      EXPECT_TRUE(names[i].starts_with("running" + number)) << names[i];
    }
    // The main window once more at 1280 by 800, where Today stands in two columns; then its sheets.
    const auto wide =
        std::find_if(names.begin(), names.end(), [](const std::string& n) { return n.ends_with("-main-wide.png"); });
    ASSERT_NE(wide, names.end());
    EXPECT_EQ(QImage(QString::fromStdString(build.screenshots() + "/" + *wide)).size(), QSize(1280, 800));
    EXPECT_TRUE(std::all_of(wide + 1, names.end(), [](const std::string& n) { return n.find("-sheet-") != n.npos; }))
        << testing::PrintToString(names);
    // The screen: both pretend windows under their veils.
    auto screen =
        std::find_if(names.begin(), names.end(), [](const std::string& n) { return n.ends_with("-screen.png"); });
    ASSERT_NE(screen, names.end());
    const QImage picture(QString::fromStdString(build.screenshots() + "/" + *screen));
    ASSERT_EQ(picture.size(), QSize(1920, 1080));
    const auto windows = sampleWindows();
    ASSERT_EQ(windows.size(), 2u);
    for (const QRect& window : windows) EXPECT_TRUE(veiled(picture, window)) << window.x() << "," << window.y();
    // The menu-bar orb's 24 frames, side by side.
    EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                            [](const std::string& n) { return n.ends_with("-menu-bar-glyph.png"); }));
  }
}

TEST_F(DemoRun, WithADisplayStartsTheApplicationAndASecondRunHandsItsLinkOver) {
  const auto environment = withQtXAsanOptions(session.environment());
  auto first = run({}, environment);
  // The application's start-up has run once its store exists and it serves later launches.
  ASSERT_TRUE(eventually([&] {
    return std::filesystem::exists(session.data + "/app.vossa.Vossa/Vossa.store") || first->status().has_value();
  })) << first->standardError();
  ASSERT_FALSE(first->status()) << first->standardError();
  // A fresh start shows the first-run window, not the main window (titled by its section, "Today").
  auto mainWindowShown = [&] {
    Process search(session.root, {"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^Today$"}, environment);
    return search.wait() == 0 && !search.standardOutput().empty();
  };
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_FALSE(mainWindowShown());

  auto second = run({"vossa://today"}, environment);
  EXPECT_EQ(demotest::waitLong(*second, 120), 0) << second->standardError();
  // The link opened the main window on its section ("Today") in the first.
  EXPECT_TRUE(eventually(mainWindowShown));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(first->status()) << first->standardError();
  first->terminate();
}

TEST_F(DemoRun, TheMomentGivenMovesTheSeedsStory) {
  // Monday evening: Deep Work (weekdays 9:00 to 12:00) is over and Wind Down has not begun, so the
  // running seed blocks nothing and no pretend window is veiled.
  const std::string pictures = session.root / "pictures";
  Process demo(
      session.root,
      {VOSSA_DEMO_PROGRAM, "--seed", "running", "--now", "2026-10-12T20:00:00+02:00", "--screenshots", pictures},
      withQtXAsanOptions(session.environment()));
  ASSERT_EQ(demotest::waitLong(demo), 0) << demo.standardError();
  const QImage screen(QString::fromStdString(pictures + "/running-12-screen.png"));
  ASSERT_EQ(screen.size(), QSize(1920, 1080));
  for (const QRect& window : sampleWindows()) EXPECT_FALSE(veiled(screen, window)) << window.x() << "," << window.y();
}

TEST_F(DemoRun, APictureThatCannotBeWrittenEndsTheRunWith1AndTheOthersAreSaved) {
  const std::string pictures = session.root / "pictures";
  // A folder where the main window's picture would go.
  std::filesystem::create_directories(pictures + "/fresh-01-main.png");
  Process demo(session.root, {VOSSA_DEMO_PROGRAM, "--seed", "fresh", "--screenshots", pictures},
               withQtXAsanOptions(session.environment()));
  ASSERT_EQ(demotest::waitLong(demo), 1) << demo.standardError();
  EXPECT_NE(demo.standardError().find("could not write " + pictures + "/fresh-01-main.png"), std::string::npos)
      << demo.standardError();
  const auto names = demotest::pictures(pictures);
  EXPECT_TRUE(std::find(names.begin(), names.end(), "fresh-12-first-run.png") != names.end())
      << testing::PrintToString(names);
  EXPECT_TRUE(std::find(names.begin(), names.end(), "fresh-14-menu-bar-glyph.png") != names.end())
      << testing::PrintToString(names);
  EXPECT_TRUE(std::find(names.begin(), names.end(), "fresh-16-menu-breathe.png") != names.end())
      << testing::PrintToString(names);
  EXPECT_TRUE(std::find(names.begin(), names.end(), "fresh-17-popover.png") != names.end())
      << testing::PrintToString(names);
  EXPECT_TRUE(std::find(names.begin(), names.end(), "fresh-18-main-wide.png") != names.end())
      << testing::PrintToString(names);
  // Then the sheets; with nothing running there is nothing to end.
  EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
            (std::vector<std::string>{"fresh-19-sheet-focus.png", "fresh-20-sheet-safety-check.png",
                                      "fresh-21-sheet-new-block.png", "fresh-22-sheet-new-list.png"}));
}

TEST_F(DemoRun, DemoBesideARealVossaLeavesTheRealOnesFilesAsTheyWere) {
  const auto environment = withQtXAsanOptions(session.environment());
  Process real(session.root, {VOSSA_APP_PROGRAM}, environment);
  // The real one's store, defaults file, keep-alive and widget files (in the shared container) and
  // desktop entry, once its start-up wrote them all.
  std::vector<std::string> files = {session.data + "/app.vossa.Vossa/Vossa.store",
                                    session.config + "/app.vossa.Vossa/defaults.json",
                                    session.data + "/applications/app.vossa.Vossa.desktop"};
  const std::string container = session.data + "/" + std::string(identity::appGroup);
  files.push_back(container + "/" + shared::KeepAliveState::fileName);
  files.push_back(container + "/" + shared::WidgetSnapshot::fileName);
  ASSERT_TRUE(eventually([&] {
    return std::all_of(files.begin(), files.end(), [](const std::string& f) { return std::filesystem::exists(f); }) ||
           real.status().has_value();
  })) << real.standardError();
  ASSERT_FALSE(real.status()) << real.standardError();
  // The real one holds still while the demo runs (its hold, sockets and files stay), so whatever
  // changes is the demo's doing.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_EQ(::kill(real.pid(), SIGSTOP), 0);
  std::map<std::string, std::string> before;
  for (const auto& file : files) before[file] = demotest::stamped(file);
  const auto data = demotest::snapshot(session.data);
  const auto config = demotest::snapshot(session.config);
  const auto runtime = demotest::snapshot(session.appRuntime());

  const std::string pictures = session.root / "pictures";
  Process demo(session.root, {VOSSA_DEMO_PROGRAM, "--seed", "focus", "--screenshots", pictures}, environment);
  EXPECT_EQ(demotest::waitLong(demo), 0) << demo.standardError();
  EXPECT_FALSE(demotest::pictures(pictures).empty());

  for (const auto& file : files) EXPECT_EQ(demotest::stamped(file), before[file]) << file;
  EXPECT_EQ(demotest::snapshot(session.data), data);
  EXPECT_EQ(demotest::snapshot(session.config), config);
  EXPECT_EQ(demotest::snapshot(session.appRuntime()), runtime);
  ::kill(real.pid(), SIGCONT);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(real.status()) << "the real Vossa ended: " << real.standardError();
  real.terminate();
}

}  // namespace VOSSA_FILE
}  // namespace

int main(int argc, char** argv) { return vossa::testsupport::runTestsOnPrivateDisplay(argc, argv); }
