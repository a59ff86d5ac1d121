// The agent's live ports on real files and processes.

#include "KeeperFixture.h"
#include "ProcessSupport.h"

#include <VossaKeepAlive/ExpectedApplication.h>
#include <VossaKeepAlive/LivePorts.h>

#include <Foundation/PollExecutor.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>

namespace keepalivetest {

using vossa::keepalive::BundleLauncher;
using vossa::keepalive::LaunchEnvironment;
namespace fs = std::filesystem;

// Puts the real launcher behind a real keeper, with a runner that only records its arguments, so
// nothing is started. A request and a start are checked apart: the keeper records a launch once
// something exists at the path, and the launcher may still refuse it.
TEST(BundleLauncher, StartsOnlyTheApplicationsBundleWhateverThePathInTheFileNames) {
  TempFolder t;
  const std::string genuine = t / "Applications/Vossa.app";
  makeBundle(genuine, appID, "/bin/true");
  // Other.app has the wrong identifier; Vossa has the right one but no .app ending.
  makeBundle(t / "Other.app", "app.example.Other", "/bin/true");
  makeBundle(t / "Vossa", appID, "/bin/true");
  makeBundle(t / "ShellInside.app", appID, "/bin/true");
  // The executable is swapped for a link to /bin/sh while the bundle keeps the right identifier,
  // so only the check of the file's type can refuse it.
  fs::remove(t / "ShellInside.app/Contents/MacOS/Vossa");
  fs::create_symlink("/bin/sh", t / "ShellInside.app/Contents/MacOS/Vossa");
  makeBundle(t / "FolderInside.app", appID, "/bin/true");
  fs::remove(t / "FolderInside.app/Contents/MacOS/Vossa");
  fs::create_directory(t / "FolderInside.app/Contents/MacOS/Vossa");
  // Link.app resolves to the genuine bundle and is accepted; UsrBin.app ends in .app only until it
  // is resolved to /usr/bin.
  fs::create_directory_symlink(genuine, t / "Link.app");
  fs::create_directory_symlink("/usr/bin", t / "UsrBin.app");

  struct Case {
    std::string appPath;
    std::optional<std::string> started;  // the executable started
    bool requested;                      // an open request was made (lastLaunch set)
  };
  const std::string genuineExecutable = genuine + "/Contents/MacOS/Vossa";
  // Only Missing.app brings no request, because something exists at every other path.
  const Case cases[] = {
      {genuine, genuineExecutable, true},
      {t / "Link.app", genuineExecutable, true},
      {t / "UsrBin.app", std::nullopt, true},
      {t / "Other.app", std::nullopt, true},
      {t / "Vossa", std::nullopt, true},
      {t / "ShellInside.app", std::nullopt, true},
      {t / "FolderInside.app", std::nullopt, true},
      {t / "Missing.app", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.appPath);
    std::vector<std::vector<std::string>> runs;
    ManualExecutor executor;
    FakeState state;
    FakeProbe probe;
    FakeControl control{executor, probe};
    FakeExits exits;
    BundleLauncher launcher(appID, LaunchEnvironment{},
                            [&](const std::vector<std::string>& argv) { runs.push_back(argv); });
    state.value = holding(0, c.appPath);
    // The ports are declared before the keeper, so they are still there when it is destroyed.
    Keeper keeper(executor, {state, probe, control, exits, launcher, [&] { return wallAtStart + executor.now(); }});
    keeper.start();
    if (c.started) {
      // The recorded path is the resolved one, also when the state names the link.
      EXPECT_EQ(runs, (std::vector<std::vector<std::string>>{{*c.started, "-vossaRelaunchedAfterQuit", "YES"}}));
    } else {
      EXPECT_TRUE(runs.empty());
    }
    EXPECT_EQ(keeper.lastLaunch().has_value(), c.requested);
  }
}

// Unsets an environment variable for the test and restores it afterwards.
struct ScopedUnset {
  std::string name;
  std::optional<std::string> previous;
  explicit ScopedUnset(std::string n) : name(std::move(n)) {
    // The value is copied before the variable is unset, as the pointer from getenv() may not
    // outlast the change.
    if (const char* v = std::getenv(name.c_str())) previous = v;
    ::unsetenv(name.c_str());
  }
  ~ScopedUnset() {
    // A variable that was unset before the test stays unset.
    if (previous) ::setenv(name.c_str(), previous->c_str(), 1);
  }
};

// Takes the same folder through three stages: empty, with a plain file under the socket's name,
// and with a real socket. Only the last counts as a user manager.
TEST(LaunchEnvironment, AUserManagerRunsTheApplicationInAUnitOfItsOwnWithTheDisplaySet) {
  TempFolder t;
  // An empty runtime folder keeps a manager running on the test machine from being found.
  ScopedEnv runtime("XDG_RUNTIME_DIR", t.path());
  ScopedEnv display("DISPLAY", ":99");
  // Inherited from a desktop session, these two would add entries to the expected display list.
  ScopedUnset xauthority("XAUTHORITY");
  ScopedUnset wayland("WAYLAND_DISPLAY");
  const std::string exe = "/opt/Applications/Vossa.app/Contents/MacOS/Vossa";
  const std::vector<std::string> direct{exe, "-vossaRelaunchedAfterQuit", "YES"};

  // No manager's socket: the application is started directly.
  EXPECT_EQ(vossa::keepalive::launchEnvironmentOfThisProcess(), (LaunchEnvironment{false, {"DISPLAY=:99"}}));
  fs::create_directories(t / "systemd");
  writeText(t / "systemd/private", "not a socket");
  EXPECT_EQ(vossa::keepalive::relaunchCommand(exe, vossa::keepalive::launchEnvironmentOfThisProcess()), direct);

  // bind() fails if the name is already taken, so the plain file has to go first.
  fs::remove(t / "systemd/private");
  int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = t / "systemd/private";
  // sun_path is a short fixed array. Strictly less leaves room for the closing zero, which the
  // empty braces above have already set.
  ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  // The socket is bound but nobody listens on it, and that is enough here. What follows "--" is
  // the application's own command line.
  EXPECT_EQ(vossa::keepalive::relaunchCommand(exe, vossa::keepalive::launchEnvironmentOfThisProcess()),
            (std::vector<std::string>{"/usr/bin/systemd-run", "--user", "--no-block", "--collect",
                                      "--setenv=DISPLAY=:99", "--", exe, "-vossaRelaunchedAfterQuit", "YES"}));
  ::close(listener);

  // The list keeps a fixed order, DISPLAY, XAUTHORITY, WAYLAND_DISPLAY, whatever the order in the
  // environment.
  ScopedEnv xauth("XAUTHORITY", "/run/user/1000/gdm/Xauthority");
  ScopedEnv waylandSet("WAYLAND_DISPLAY", "wayland-0");
  EXPECT_EQ(vossa::keepalive::launchEnvironmentOfThisProcess().display,
            (std::vector<std::string>{"DISPLAY=:99", "XAUTHORITY=/run/user/1000/gdm/Xauthority",
                                      "WAYLAND_DISPLAY=wayland-0"}));
}

TEST(ExpectedApplication, IsTheAgentsIdentifierWithoutItsKeepAliveEnding) {
  // The ending is matched by case and removed once. A missing identifier, or one that is not a
  // string, falls back to the built-in one, which loses its ending in the same way.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"CFBundleIdentifier":"app.vossa.Vossa.keepalive"})", "app.vossa.Vossa"},
      {R"({"CFBundleIdentifier":"com.example.Other.keepalive"})", "com.example.Other"},
      {R"({"CFBundleIdentifier":"app.vossa.Vossa"})", "app.vossa.Vossa"},
      {R"({"CFBundleIdentifier":"a.keepalive.keepalive"})", "a.keepalive"},
      {R"({"CFBundleIdentifier":"app.vossa.Vossa.Keepalive"})", "app.vossa.Vossa.Keepalive"},
      {R"({})", "app.vossa.Vossa"},
      {R"({"CFBundleIdentifier":7})", "app.vossa.Vossa"},
  };
  for (const auto& [info, expected] : cases)
    EXPECT_EQ(vossa::keepalive::expectedApplicationIdentifier(*vossa::InfoDictionary::parse(info)), expected) << info;
}

// Starts real processes and stops them in TearDown, which also runs after a failed ASSERT.
class LiveProcessProbeTest : public ::testing::Test {
 protected:
  TempFolder t;
  std::vector<pid_t> started;
  void TearDown() override {
    for (pid_t pid : started) stop(pid);
  }
  pid_t run(const std::string& executable) {
    pid_t pid = start({executable, "1000"});
    // Noted before the wait, so that the process is stopped even if the wait fails.
    started.push_back(pid);
    // Wait until the process runs the program, no longer the test's own image.
    std::error_code ec;
    const auto self = fs::read_symlink("/proc/self/exe", ec);
    EXPECT_TRUE(eventually([&] {
      std::error_code error;
      auto image = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
      // A link that can't be read counts as not yet, and the question is asked again.
      return !error && image != self;
    }));
    return pid;
  }
};

TEST_F(LiveProcessProbeTest, APidIsTheApplicationOnlyWhileItRunsTheExpectedBundle) {
  vossa::keepalive::LiveProcessProbe probe(appID);
  const std::string genuine = makeBundle(t / "Applications/Vossa.app", appID);
  const std::string other = makeBundle(t / "Other.app", "app.example.Other");
  const std::string replaced = makeBundle(t / "Replaced.app", appID);
  const std::string dying = makeBundle(t / "Dying.app", appID);

  pid_t app = run(genuine);
  EXPECT_TRUE(probe.isApplication(app));
  // The identifier is compared exactly, so the spelling in small letters is refused.
  EXPECT_FALSE(vossa::keepalive::LiveProcessProbe("app.vossa.vossa").isApplication(app));
  EXPECT_FALSE(probe.isApplication(run(other)));
  EXPECT_FALSE(probe.isApplication(run("/bin/sleep")));

  // An application whose executable was replaced since it started still runs the bundle.
  pid_t updated = run(replaced);
  // Linux shows the executable of such a process with " (deleted)" after its path, and the bundle
  // has to be recognised all the same.
  fs::remove(replaced);
  EXPECT_TRUE(probe.isApplication(updated));

  // Ended but not yet reaped, then reaped.
  pid_t ended = run(dying);
  ::kill(ended, SIGKILL);
  // A killed child keeps its pid as a zombie until its parent waits for it, so the pid's existence
  // alone proves nothing.
  ASSERT_TRUE(eventually([&] { return statFields(ended).at(0) == "Z"; }));
  EXPECT_FALSE(probe.isApplication(ended));
  stop(ended);
  EXPECT_FALSE(probe.isApplication(ended));
  // For kill() zero and negative numbers mean groups of processes, so they must not pass as an
  // application.
  EXPECT_FALSE(probe.isApplication(0));
  EXPECT_FALSE(probe.isApplication(-1));
}

TEST_F(LiveProcessProbeTest, TheApplicationStoppedIsSeenSoAndTheSignalsReachIt) {
  vossa::keepalive::LiveProcessProbe probe(appID);
  vossa::keepalive::LiveProcessControl control;
  pid_t app = run(makeBundle(t / "Applications/Vossa.app", appID));
  EXPECT_FALSE(probe.isStopped(app));
  ASSERT_EQ(::kill(app, SIGSTOP), 0);
  // The signal takes effect some time after kill() returns, so the test waits for the state letter
  // T, stopped, before it asks the probe.
  ASSERT_TRUE(eventually([&] { return statFields(app).at(0) == "T"; }));
  EXPECT_TRUE(probe.isStopped(app));
  // The keeper asks isStopped() only after isApplication() has said yes, so a no here would lead
  // to a relaunch instead of a resume.
  EXPECT_TRUE(probe.isApplication(app)) << "still the application, though it serves nothing";
  control.resume(app);
  EXPECT_TRUE(eventually([&] { return !probe.isStopped(app); }));
  control.end(app);
  EXPECT_TRUE(eventually([&] { return statFields(app).at(0) == "Z"; }));
  EXPECT_FALSE(probe.isStopped(app));
}

// The spawned stub is a child of the test process itself, so its exit status can be collected here
// and the reaper's work checked.
TEST(SpawnInNewSession, StartsExactlyTheArgumentsInASessionOfItsOwnAndTheReaperCollectsIt) {
  TempFolder t;
  // The stub inherits this variable through the spawn and leaves its pid and arguments in the
  // folder.
  ScopedEnv records("VOSSA_STUB_RECORDS", t.path());
  auto pid = vossa::keepalive::spawnInNewSession({VOSSA_KEEPALIVE_STUB_APP, "-vossaRelaunchedAfterQuit", "YES"});
  ASSERT_TRUE(pid.has_value());
  ASSERT_TRUE(eventually([&] { return !stubStarts(t.path()).empty(); }));
  auto starts = stubStarts(t.path());
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].pid, *pid);
  EXPECT_EQ(starts[0].arguments, (std::vector<std::string>{"-vossaRelaunchedAfterQuit", "YES"}));
  // Counted from the state letter as 0, field 3 of /proc/PID/stat is the session id, which equals
  // the pid for a session's leader.
  EXPECT_EQ(statFields(*pid).at(3), std::to_string(*pid));  // it leads its own session

  vossa::PollExecutor executor;
  vossa::keepalive::PollExitWatcher exits(executor);
  vossa::keepalive::ChildReaper reaper(exits);
  reaper.adopt(*pid);
  ::kill(*pid, SIGKILL);
  // The reaper drops its entry after it has called waitpid(), so an empty reaper means the exit
  // was handled and the loop can end.
  auto check = executor.repeating(0.05, 0, [&] {
    if (reaper.pending() == 0) executor.stop();
  });
  // If the exit is never reported, the loop ends after 30 s and the expectation below fails,
  // instead of the test hanging.
  auto guard = executor.oneShot(30, 0, [&] { executor.stop(); });
  executor.run();
  EXPECT_EQ(reaper.pending(), 0u);
  errno = 0;
  // ECHILD says there is no such child left to wait for. A return of 0 would mean it still runs,
  // and its pid that it was an uncollected zombie until now.
  EXPECT_EQ(::waitpid(*pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);

  // The relative name is refused before anything is spawned; the missing absolute path below gets
  // as far as posix_spawn(), which reports the failure.
  EXPECT_FALSE(vossa::keepalive::spawnInNewSession({"relative/program"}).has_value());
  EXPECT_FALSE(vossa::keepalive::spawnInNewSession({(t / "missing").c_str()}).has_value());
}

}  // namespace keepalivetest
