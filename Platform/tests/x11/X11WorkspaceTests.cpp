// The X11 workspace against a real X server (the test process's private Xvfb with openbox) and
// real application processes (vossa-testapp).

#include "../EntryFolders.h"

#include <support/RunUntil.h>
#include <support/TestAppProcess.h>

#include <Foundation/PollExecutor.h>
#include <Platform/ApplicationFolderWatcher.h>
#include <Platform/X11Workspace.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

namespace vossa::platform {
namespace {
namespace VOSSA_FILE {

using testing::EntryFolders;
using testing::ScopedEnvironment;

// This id ties three things together: the fixture entry's file name without its suffix, the `--id`
// that the test app takes as its window class instance, and the bundle identifier the workspace is
// expected to report.
constexpr const char* kPuzzleID = "com.example.Puzzle";
constexpr const char* kFixtureAsanOptions = testsupport::kTestAppAsanOptions;

using testsupport::runUntil;

// A vossa-testapp process, driven through its standard input.
class TestApp : public testsupport::TestAppProcess {
 public:
  // The base class gets the path of the built test program. The arguments are those a test would
  // type after it, such as `--id` and `--window`.
  explicit TestApp(std::vector<std::string> args) : TestAppProcess(VOSSA_TESTAPP, std::move(args)) {}
};

// A fixture entry for the test app, a workspace on the private display, and the notifications.
class X11WorkspaceTest : public ::testing::Test {
 protected:
  // The entry is written before the directory over its folder is made, and the handlers are
  // connected before a test body starts an application, so no launch of a test's own process goes
  // unrecorded.
  void SetUp() override {
    // Most tests start the program directly and need this entry only for its names and category.
    // `LaunchesHidden` runs its Exec line, where `--exit-with` ends the application together with
    // this test process.
    entries_.write("applications/com.example.Puzzle.desktop",
                   "[Desktop Entry]\nType=Application\nName=Puzzle\nName[de]=Legespiel\n"
                   "Categories=Game;BoardGame;\nExec=env ASAN_OPTIONS=" + std::string(kFixtureAsanOptions) + " " +
                       std::string(VOSSA_TESTAPP) + " --id com.example.Puzzle --exit-with " +
                       std::to_string(::getpid()) + "\n");
    auto connection = X11Connection::open(loop_);
    ASSERT_TRUE(connection) << connection.error();
    x_ = std::move(*connection);
    // The German locale makes the directory choose `Name[de]`, so a test can tell the localized
    // name "Legespiel" from the plain "Puzzle".
    workspace_ = std::make_unique<X11Workspace>(
        *x_, loop_, ApplicationDirectory({entries_.path("applications")}, "de_DE.UTF-8"));
    connections_.push_back(workspace_->didActivate.connect([this](const RunningApp& a) { log("activate", a); }));
    connections_.push_back(workspace_->didLaunch.connect([this](const RunningApp& a) { log("launch", a); }));
    connections_.push_back(workspace_->didTerminate.connect([this](const RunningApp& a) { log("terminate", a); }));
    connections_.push_back(workspace_->didHide.connect([this](const RunningApp& a) { log("hide", a); }));
    connections_.push_back(workspace_->didUnhide.connect([this](const RunningApp& a) { log("unhide", a); }));
  }

  // Records one line per notification, such as "launch 4711 com.example.Puzzle", with "?" in place
  // of a missing identifier. The tests compare whole lines, so `event` has to build the same form.
  void log(const char* what, const RunningApp& app) {
    events_.push_back(std::string(what) + " " + std::to_string(app.pid) + " " + app.bundleIdentifier.value_or("?"));
  }
  std::string event(const char* what, std::int32_t pid) const {
    return std::string(what) + " " + std::to_string(pid) + " " + kPuzzleID;
  }
  // Counts exact matches, so a notification with the right pid but another identifier does not
  // count.
  std::size_t count(const std::string& e) const { return std::count(events_.begin(), events_.end(), e); }

  // Empty when the workspace does not list the process. Tests that dereference the result directly
  // first wait for a notification that shows it is listed.
  std::optional<RunningApp> app(std::int32_t pid) const {
    for (auto& a : workspace_->runningApplications())
      if (a.pid == pid) return a;
    return std::nullopt;
  }
  // True only when the process has at least one window and all of them are iconic: {true, false}
  // gives false. The check for an empty list is needed because `all_of` is true of no windows at
  // all.
  bool iconic(std::int32_t pid) const {
    for (auto& s : workspace_->snapshot())
      if (s.app.pid == pid)
        return !s.iconic.empty() && std::all_of(s.iconic.begin(), s.iconic.end(), [](bool b) { return b; });
    return false;
  }
  // The text passes through a shell, so an argument with spaces or shell characters needs quoting.
  // A failed assertion here returns from this helper only, and the calling test goes on.
  void xdotool(const std::string& arguments) {
    ASSERT_EQ(std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()), 0) << arguments;
  }

  // Members are destroyed in reverse order, so the workspace goes before the connection and the
  // loop it was built on, and the entry folder goes last.
  EntryFolders entries_;
  PollExecutor loop_;
  std::unique_ptr<X11Connection> x_;
  std::unique_ptr<X11Workspace> workspace_;
  std::vector<Connection> connections_;
  std::vector<std::string> events_;
};

TEST_F(X11WorkspaceTest, NamesTheAppOnceAndReportsItsActivation) {
  TestApp puzzle({"--id", kPuzzleID, "--window", "400x300:Board", "--window", "200x100:Scores"});
  ASSERT_TRUE(puzzle.ready());
  ASSERT_TRUE(runUntil(loop_, [&] { return count(event("launch", puzzle.pid())) == 1; }));

  // Collects every match instead of using `app`, which stops at the first and would not show an
  // application listed once per window.
  std::vector<RunningApp> listed;
  for (auto& a : workspace_->runningApplications())
    if (a.pid == puzzle.pid()) listed.push_back(a);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].bundleIdentifier, kPuzzleID);
  EXPECT_EQ(listed[0].localizedName, "Legespiel");
  EXPECT_EQ(listed[0].category, "public.app-category.board-games");
  EXPECT_EQ(listed[0].bundlePath, entries_.path("applications/com.example.Puzzle.desktop"));
  EXPECT_EQ(listed[0].activationPolicy, ActivationPolicy::regular);

  // Another app takes the focus, then xdotool gives it back: one activate notification each way.
  TestApp other({"--id", "other"});
  ASSERT_TRUE(other.ready());
  // The frontmost application may be absent while the focus moves, so it is tested before its pid
  // is read.
  ASSERT_TRUE(runUntil(loop_, [&] { return workspace_->frontmostApplication() &&
                                             workspace_->frontmostApplication()->pid == other.pid(); }));
  runUntil(loop_, [] { return false; }, 0.3);  // let the notifications of that settle
  // Clears the activations recorded while both applications were starting, so the count below
  // covers only the switch back.
  events_.clear();
  xdotool("search --onlyvisible --pid " + std::to_string(puzzle.pid()) + " --name Board windowactivate --sync");
  ASSERT_TRUE(runUntil(loop_, [&] { return count(event("activate", puzzle.pid())) == 1; }));
  // `runUntil` returns as soon as the first notification arrives. Running the loop a little longer
  // gives a duplicate the chance to show up.
  runUntil(loop_, [] { return false; }, 0.3);
  EXPECT_EQ(count(event("activate", puzzle.pid())), 1u);
  EXPECT_EQ(workspace_->frontmostApplication()->pid, puzzle.pid());
}

// The events are not cleared in this test, so the counts add up: the second hide and unhide are
// awaited as 2.
TEST_F(X11WorkspaceTest, HidesRestoresAndSeesTheAppExit) {
  auto puzzle = std::make_unique<TestApp>(
      std::vector<std::string>{"--id", kPuzzleID, "--window", "400x300:Board", "--window", "200x100:Scores"});
  ASSERT_TRUE(puzzle->ready());
  // Kept apart because the pid is still needed after the process has been killed.
  const std::int32_t pid = puzzle->pid();
  ASSERT_TRUE(runUntil(loop_, [&] { return count(event("launch", pid)) == 1; }));

  ASSERT_TRUE(workspace_->hide(pid));
  // Both windows must be iconic, yet the application as a whole reports a single hide.
  ASSERT_TRUE(runUntil(loop_, [&] { return iconic(pid) && count(event("hide", pid)) == 1; }));
  runUntil(loop_, [] { return false; }, 0.3);
  EXPECT_EQ(count(event("hide", pid)), 1u);
  EXPECT_TRUE(app(pid)->isHidden);

  // Another client maps the window here, so the unhide must come from observing the window and not
  // from a call to the workspace.
  xdotool("search --pid " + std::to_string(pid) + " --name Scores windowmap --sync");
  ASSERT_TRUE(runUntil(loop_, [&] { return count(event("unhide", pid)) == 1; }));
  EXPECT_FALSE(app(pid)->isHidden);

  // Activating a hidden application restores its top window.
  ASSERT_TRUE(workspace_->hide(pid));
  ASSERT_TRUE(runUntil(loop_, [&] { return count(event("hide", pid)) == 2; }));
  ASSERT_TRUE(workspace_->activate(pid));
  // The unhide and the change of focus may arrive in either order, so both are awaited together.
  ASSERT_TRUE(runUntil(loop_, [&] {
    auto front = workspace_->frontmostApplication();
    return count(event("unhide", pid)) == 2 && front && front->pid == pid;
  }));

  puzzle->kill();
  // The awaited line contains the identifier, so the workspace must still know the application's
  // name after its process has gone.
  ASSERT_TRUE(runUntil(loop_, [&] { return count(event("terminate", pid)) == 1; }));
  EXPECT_FALSE(app(pid));

  // A new process under the same identifier counts as a new application, with a launch of its own.
  TestApp again({"--id", kPuzzleID});
  ASSERT_TRUE(again.ready());
  ASSERT_TRUE(runUntil(loop_, [&] { return count(event("launch", again.pid())) == 1; }));
  EXPECT_NE(again.pid(), pid);
  EXPECT_EQ(app(again.pid())->bundleIdentifier, kPuzzleID);
}

TEST_F(X11WorkspaceTest, OpensAddressesThroughTheDesktop) {
  // open() hands the address, and nothing else, to xdg-open on PATH.
  const std::string record = entries_.path("opened");
  // The script writes the number of its arguments, then each on its own line. Moving the finished
  // file into place keeps the wait below from reading a half-written record.
  const std::string script = entries_.write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " + record + ".part && mv " +
                                                                record + ".part " + record + "\n");
  ::chmod(script.c_str(), 0755);
  ScopedEnvironment path("PATH", entries_.path("bin") + ":" + ::getenv("PATH"));
  // An argument starting with a dash would reach xdg-open as an option, so it must be refused.
  EXPECT_FALSE(workspace_->open("--help"));
  ASSERT_TRUE(workspace_->open("https://example.com/page?q=1&r=$(id)"));
  ASSERT_TRUE(runUntil(loop_, [&] { return std::ifstream(record).good(); }));
  std::stringstream text;
  text << std::ifstream(record).rdbuf();
  // The leading 1 shows that the address arrived as one argument. The unchanged `&` and `$(id)`
  // show that no shell interpreted it on the way.
  EXPECT_EQ(text.str(), "1\nhttps://example.com/page?q=1&r=$(id)\n");
}

// Launched through its desktop entry, the app's input is /dev/null: it lives as long as this test
// process (--exit-with in the fixture entry).
TEST_F(X11WorkspaceTest, LaunchesHidden) {
  ASSERT_TRUE(workspace_->launch(kPuzzleID, true));
  std::int32_t launched = 0;
  // `launch` gives no pid here, so the condition looks the process up by its identifier and leaves
  // the pid in `launched` for the checks that follow.
  ASSERT_TRUE(runUntil(loop_, [&] {
    for (auto& a : workspace_->runningApplications())
      if (a.bundleIdentifier == kPuzzleID) launched = a.pid;
    return launched != 0 && iconic(launched);
  }));
  runUntil(loop_, [] { return false; }, 0.3);
  EXPECT_EQ(count(event("launch", launched)), 1u);
  ::kill(launched, SIGKILL);

  EXPECT_FALSE(workspace_->launch("com.example.Missing", false));
}

TEST_F(X11WorkspaceTest, AnAppWhoseEntryIsInstalledWhileItRunsIsNamedAnewAndReportedLaunched) {
  // The folders are watched as the program watches them: each change reads the directory anew.
  const std::vector<std::string> folders{entries_.path("applications")};
  // Replaces the fixture's German directory at each change with one read in the "C" locale. The
  // callback runs from the loop, so changes take effect only while `runUntil` is running.
  ApplicationFolderWatcher watcher(loop_, folders,
                                   [&] { workspace_->setDirectory(ApplicationDirectory(folders, "C")); });
  TestApp chess({"--id", "com.example.Chess", "--window", "400x300:Board"});
  ASSERT_TRUE(chess.ready());
  // Without an entry it goes by its program's name.
  ASSERT_TRUE(runUntil(loop_, [&] { return count("launch " + std::to_string(chess.pid()) + " vossa-testapp") == 1; }));

  entries_.write("applications/com.example.Chess.desktop", "[Desktop Entry]\nType=Application\nName=Chess\nExec=chess\n");
  // The same process is reported launched a second time, now under the entry's identifier. Its
  // first report carried the program's name, so the two lines are counted separately.
  ASSERT_TRUE(
      runUntil(loop_, [&] { return count("launch " + std::to_string(chess.pid()) + " com.example.Chess") == 1; }));
  EXPECT_EQ(app(chess.pid())->localizedName, "Chess");
  // Read once more with nothing changed for it: no further report.
  entries_.write("applications/notes.txt", "not an entry");
  // Waits longer than the other pauses, since the folder change must first be noticed and the
  // directory read again before a wrong report could appear.
  runUntil(loop_, [] { return false; }, 1.5);
  EXPECT_EQ(count("launch " + std::to_string(chess.pid()) + " com.example.Chess"), 1u);
}

TEST_F(X11WorkspaceTest, TakesTheProcessTheServerVouchesFor) {
  TestApp puzzle({"--id", kPuzzleID});
  ASSERT_TRUE(puzzle.ready());
  ASSERT_TRUE(runUntil(loop_, [&] { return count(event("launch", puzzle.pid())) == 1; }));

  // A window of this test process that claims to be the test app's.
  xcb_connection_t* c = x_->raw();
  xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, x_->root(), 0, 0, 100, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  // A client writes this property itself and can put any number in it, so it proves nothing about
  // who owns the window.
  const std::uint32_t claimed = static_cast<std::uint32_t>(puzzle.pid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, x_->atoms().netWmPid, XCB_ATOM_CARDINAL, 32, 1, &claimed);
  xcb_map_window(c, window);
  x_->flush();

  const std::int32_t self = ::getpid();
  // The trailing space ends the pid, so 123 does not match 1234. The identifier is left open
  // because this window sets no class.
  const std::string selfLaunched = "launch " + std::to_string(self) + " ";
  ASSERT_TRUE(runUntil(loop_, [&] {
    return std::any_of(events_.begin(), events_.end(), [&](auto& e) { return e.rfind(selfLaunched, 0) == 0; });
  }));
  EXPECT_NE(app(self)->bundleIdentifier, kPuzzleID);
  // Listed in the order first seen, though this process has the lower pid.
  auto listed = workspace_->runningApplications();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].pid, puzzle.pid());
  EXPECT_EQ(listed[1].pid, self);
  // The test app opened one default window. Had the false claim been believed, its count would be
  // 2.
  std::size_t puzzleWindows = 0;
  for (auto& s : workspace_->snapshot())
    if (s.app.pid == puzzle.pid()) puzzleWindows = s.windows.size();
  EXPECT_EQ(puzzleWindows, 1u);
  xcb_destroy_window(c, window);
  x_->flush();
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::platform
