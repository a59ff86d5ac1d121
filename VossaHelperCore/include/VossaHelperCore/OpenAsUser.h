#pragma once
// The reopen-as-user mode of the helper program ("--open-as-user <uid> <bundle> [--after-quit]").
//
// Started as root by the daemon's opener, it checks its arguments, takes the user's identity for
// good and starts the application as that user. Linux has no "open" command:
// - where systemd is PID 1, the process becomes "systemd-run --user --no-block --collect --
//   <bundle>/Contents/MacOS/<executable> [-vossaRelaunchedAfterQuit YES]" (the executable the
//   bundle's dictionary names, LiveSessionProbe::expectedExecutable), so the application runs in the
//   user's own service manager with the session's environment, outside the helper's control
//   group (which is stopped when the idle helper exits);
// - otherwise the process becomes the application itself.
// Either way the environment is built from scratch: HOME, USER, LOGNAME and
// PATH=/usr/bin:/bin:/usr/sbin:/sbin, plus XDG_RUNTIME_DIR (both paths) and DISPLAY and
// XAUTHORITY (direct start only) when logind and the file system confirm them for that user.
// Nothing of the caller's environment passes through, and no shell is involved.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::helper {

// The exit codes of the mode (BSD sysexits values).
struct OpenAsUserExit {
  static constexpr int usage = 64;        // bad arguments or no such user
  static constexpr int osError = 71;      // the start of the launcher or application failed
  static constexpr int noPermission = 77; // the identity change failed or did not hold
};

struct OpenAsUserOptions {
  // The program that starts the application in the user's service manager.
  std::string systemdRun = "/usr/bin/systemd-run";
  // Whether systemd is the init system; empty: ask sd_booted().
  std::function<bool()> systemdIsInit;
};

// What the logind session of a user offers to a directly started application. Every field is
// present only after its check passed.
struct SessionEnvironment {
  std::optional<std::string> display;        // a local X display, ":N" or ":N.M"
  std::optional<std::string> xauthority;     // a regular file owned by the user
  std::optional<std::string> xdgRuntimeDir;  // /run/user/<uid>: a directory owned by the user, mode 700
  bool operator==(const SessionEnvironment&) const = default;
};

// A 32-bit unsigned decimal: an optional "+" or "-", then digits only; after "-" only zeros.
std::optional<std::uint32_t> parseUserIdentifier(std::string_view text);

// The application's arguments after its executable: none, or the relaunch arguments
// ("-vossaRelaunchedAfterQuit" and "YES").
std::vector<std::string> applicationArguments(bool afterQuit);

// The full argument list that starts the application through systemd-run, in a transient unit of
// its own: "--user --no-block --collect", a "--setenv=NAME=value" for each "NAME=value" entry of
// `environment` (in order), then "--", the executable and its arguments.
std::vector<std::string> systemdRunArguments(const std::string& systemdRun, const std::string& executable,
                                             bool afterQuit, const std::vector<std::string>& environment = {});

// The environment of the started program: the four base entries, then the session's entries that
// are present, XDG_RUNTIME_DIR always, DISPLAY and XAUTHORITY only when withDisplay is true.
std::vector<std::string> launchEnvironment(const std::string& home, const std::string& login,
                                           const SessionEnvironment& session, bool withDisplay);

// True for ":N" and ":N.M" (local X displays; digits only).
bool isLocalDisplay(std::string_view display);

// Looks up and checks the session entries of uid (logind and the file system). Call it after the
// identity change, so every check runs with the user's own rights.
SessionEnvironment sessionEnvironment(std::uint32_t uid, const std::string& home);

// Runs the mode on the arguments after "--open-as-user". Returns only on failure, with the exit
// code to exit with; on success the process has become the launcher or the application.
int runOpenAsUser(const std::vector<std::string>& args, const OpenAsUserOptions& options = {});

}  // namespace vossa::helper
