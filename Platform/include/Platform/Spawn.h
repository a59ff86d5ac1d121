#pragma once
// Starting helper programs (xdg-open, gio, the desktop's settings panels) without a shell.

#include <Foundation/Expected.h>

#include <spawn.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vossa::platform {

// Starts argv[0], looked up on PATH, with the remaining arguments passed as they are (no shell,
// so nothing in them is interpreted), in a new session with standard input from /dev/null, an
// empty signal mask and default signal actions. The child is reaped when it ends, so it never
// lingers as a zombie. Gives the child's process id, or why it could not start (a program that
// is missing or not executable included).
Expected<std::int32_t, std::string> spawnDetached(const std::vector<std::string>& argv);

// How long runAndWait waits and how much of the output it keeps.
struct RunLimits {
  double seconds = 0;                   // 0: until the program ends
  std::size_t outputCap = 64 * 1024;    // bytes kept of what it writes; the rest is read and dropped
};

// Runs argv[0] (looked up on PATH unless it holds a "/"; no shell) with standard input from
// /dev/null, in a process group of its own, and waits for its end; gives its exit status and what
// it wrote to standard output and error (up to the cap), or why it did not run or was killed. When
// the time is up, its process group is killed (SIGKILL, by the id of the child, which has not
// been reaped yet and so still names it) and the run is refused as stopped.
Expected<std::pair<int, std::string>, std::string> runAndWait(const std::vector<std::string>& argv,
                                                              RunLimits limits = {});

// Makes a child started with `attributes` begin with an empty signal mask and every signal at its
// default action, whatever this process blocks (the application blocks its quit signals for its
// signalfd) or handles; `flags` are further POSIX_SPAWN_* flags to set.
void setCleanSignals(posix_spawnattr_t& attributes, short flags = 0);

// Whether `program` (a bare name) is an executable file in a folder of PATH.
bool isOnPath(std::string_view program);

// Whether a systemd user manager runs for this session: its private socket,
// $XDG_RUNTIME_DIR/systemd/private, is there.
bool userManagerRuns();

// How `systemd-run --user` starts a program in a transient service unit of its own, collected
// when it ends, outside the starter's control group.
struct TransientUnit {
  // The systemd-run to run: an absolute path, or a bare name looked up on PATH by the runner.
  std::string systemdRun = "/usr/bin/systemd-run";
  // False: systemd-run returns at once (--no-block). True: it returns once the program was
  // executed, or with why it was not (--quiet --service-type=exec).
  bool waitForExec = false;
  // "NAME=value" entries the program gets (--setenv), in order.
  std::vector<std::string> environment;
};

// The argument list that starts `command` (the program and its arguments) as `unit` says:
// systemd-run --user, the waiting flags, --collect, the --setenv entries, "--", then `command`.
std::vector<std::string> systemdRunCommand(const TransientUnit& unit, const std::vector<std::string>& command);

}  // namespace vossa::platform
