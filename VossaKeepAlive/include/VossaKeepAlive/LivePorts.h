#pragma once
// The keeper's ports on the running system.

#include <VossaKeepAlive/KeeperPorts.h>

#include <Foundation/PollExecutor.h>

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vossa::keepalive {

// "keepalive.json" in the shared container.
class SharedFileStateSource final : public StateSource {
 public:
  std::optional<shared::KeepAliveState> read() override;
};

// A pid is the application when, pinned by a pidfd, it is no zombie, runs as this process's user,
// its executable (even one deleted since it started) lies in <bundle>.app/Contents/MacOS/, that
// bundle's Contents/Info.json names exactly the expected bundle identifier, and the process is
// still alive after all this was read.
class LiveProcessProbe final : public ProcessProbe {
 public:
  explicit LiveProcessProbe(std::string expectedIdentifier) : expected_(std::move(expectedIdentifier)) {}
  bool isApplication(std::int32_t pid) override;
  // Its state in /proc/<pid>/status is "T" or "t", read while the pidfd shows it alive.
  bool isStopped(std::int32_t pid) override;

 private:
  std::string expected_;
};

// Signals through a pidfd, with a log line for each.
class LiveProcessControl final : public ProcessControl {
 public:
  void resume(std::int32_t pid) override;
  void end(std::int32_t pid) override;
};

// Process exits through pidfds on the poll loop.
class PollExitWatcher final : public ExitWatcher {
 public:
  explicit PollExitWatcher(PollExecutor& executor) : executor_(executor) {}
  TimerHandle watchExit(std::int32_t pid, MainExecutor::Task onExit) override;

 private:
  PollExecutor& executor_;
};

// How the application is started: in its own unit of the user's systemd manager when there is
// one, else as a child of the agent in a session of its own.
struct LaunchEnvironment {
  bool userManager = false;
  // "NAME=value" for each of DISPLAY, XAUTHORITY and WAYLAND_DISPLAY that is set, in this order.
  std::vector<std::string> display;
  bool operator==(const LaunchEnvironment&) const = default;
};

// The launch environment of this process: a user manager when $XDG_RUNTIME_DIR/systemd/private is
// a socket, and the display variables that are set.
LaunchEnvironment launchEnvironmentOfThisProcess();

// The argument list that starts `executable` with the relaunch arguments: through
// /usr/bin/systemd-run with a user manager (the display variables passed on), else directly.
std::vector<std::string> relaunchCommand(const std::string& executable, const LaunchEnvironment& environment);

// The executable to start for the bundle at `appPath`: <bundle>/Contents/MacOS/Vossa, where
// <bundle> is the real path of appPath, a folder ending in ".app" whose Contents/Info.json names
// `expectedIdentifier` and whose executable is a regular file. Absent otherwise: the path comes
// from a file that any process of the user can write, and names the program to run.
std::optional<std::string> launchableExecutable(const std::string& appPath, const std::string& expectedIdentifier);

// Opens the application by starting its bundle's executable, checked by launchableExecutable.
class BundleLauncher final : public Launcher {
 public:
  // Starts an argument list; argv[0] is an absolute path.
  using Runner = std::function<void(const std::vector<std::string>& argv)>;
  BundleLauncher(std::string expectedIdentifier, LaunchEnvironment environment, Runner run);

  bool exists(const std::string& path) override;
  void open(const std::string& appPath) override;

 private:
  std::string expected_;
  LaunchEnvironment environment_;
  Runner run_;
};

// Starts argv (no shell; argv[0] an absolute path) in a new session, with this process's
// environment and default signal handling; its pid, or absent when it could not be started.
std::optional<pid_t> spawnInNewSession(const std::vector<std::string>& argv);

// Reaps the children it is given once they exit, so none stays a zombie.
class ChildReaper {
 public:
  explicit ChildReaper(ExitWatcher& exits) : exits_(exits) {}
  void adopt(pid_t child);
  std::size_t pending() const { return watches_.size(); }

 private:
  ExitWatcher& exits_;
  std::map<pid_t, TimerHandle> watches_;
};

}  // namespace vossa::keepalive
