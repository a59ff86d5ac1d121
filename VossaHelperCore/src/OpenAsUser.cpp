/*
 * Replaces a process that starts as root with the application, running as a given user.
 * runOpenAsUser checks its arguments, looks the user up, gives up root, and then examines the
 * session and calls execve, either on the executable itself or on a systemd-run command that
 * carries it. The identity changes before the session is examined, so the folder and X authority
 * checks already run with the user's rights. The environment is built from nothing, so no variable
 * of the calling process is passed to execve. When runOpenAsUser returns at all, the launch
 * failed, because a successful execve does not return.
 */
#include <VossaHelperCore/OpenAsUser.h>

#include <VossaHelperCore/AppLocation.h>
#include <VossaHelperCore/LiveSessionProbe.h>

#include <Foundation/Numbers.h>
#include <Platform/Spawn.h>
#include <SharedState/LaunchReason.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <systemd/sd-daemon.h>
#include <systemd/sd-login.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace vossa::helper {

namespace {
namespace VOSSA_FILE {

// sd-login hands out strings made with malloc, so they must go back through free rather than
// delete.
struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};
using CString = std::unique_ptr<char, FreeDeleter>;

struct UserRecord {
  std::string login;
  gid_t group = 0;
  std::string home;
};

// The user record of uid; absent when there is none or it lacks a login name or a home folder.
std::optional<UserRecord> lookUpUser(std::uint32_t uid) {
  // The record's strings are stored in this buffer. It starts at 16 KiB and doubles on ERANGE; six
  // doublings reach 1 MiB, where a further ERANGE ends in an absent result.
  std::vector<char> buffer(16384);
  for (;;) {
    passwd record{};
    passwd* result = nullptr;
    int rc = getpwuid_r(static_cast<uid_t>(uid), &record, buffer.data(), buffer.size(), &result);
    if (rc == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // An unknown uid is reported as rc 0 with a null result, so checking rc alone would let an
    // empty record through.
    if (rc != 0 || result == nullptr) return std::nullopt;
    if (record.pw_name == nullptr || record.pw_name[0] == '\0' || record.pw_dir == nullptr || record.pw_dir[0] == '\0')
      return std::nullopt;
    // Copies the strings, because the record's pointers die with buffer.
    return UserRecord{record.pw_name, record.pw_gid, record.pw_dir};
  }
}

// Takes on the user's identity for good; false when a step fails or the result is not exactly
// the user's identity, or root can be regained.
bool becomeUser(std::uint32_t uid, const UserRecord& user) {
  // The groups come first: setgid and initgroups need the privilege that setuid gives away. Called
  // as root, setuid replaces the real, effective and saved ids together.
  if (setgid(user.group) != 0) return false;
  if (initgroups(user.login.c_str(), user.group) != 0) return false;
  if (setuid(static_cast<uid_t>(uid)) != 0) return false;
  uid_t ruid = 0, euid = 0, suid = 0;
  gid_t rgid = 0, egid = 0, sgid = 0;
  if (getresuid(&ruid, &euid, &suid) != 0 || getresgid(&rgid, &egid, &sgid) != 0) return false;
  if (ruid != uid || euid != uid || suid != uid) return false;
  if (rgid != user.group || egid != user.group || sgid != user.group) return false;
  // Here success is the bad outcome, as it shows that root can be regained. For uid 0 it would
  // succeed too, which is one reason runOpenAsUser turns that uid away beforehand.
  if (setuid(0) == 0) return false;
  return true;
}

// A directory (not a link) owned by uid that nobody else may enter.
bool isPrivateDirectoryOf(const std::string& path, std::uint32_t uid) {
  struct stat st {};
  // The mask 077 covers all group and other bits: 0700 passes, while 0750 leaves 050 and fails.
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0;
}

// A regular file (not a link) owned by uid.
bool isFileOf(const std::string& path, std::uint32_t uid) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == uid;
}

// The local X display of the user's graphical session, as logind knows it.
std::optional<std::string> sessionDisplay(std::uint32_t uid) {
  char* rawSession = nullptr;
  if (sd_uid_get_display(static_cast<uid_t>(uid), &rawSession) < 0 || rawSession == nullptr) return std::nullopt;
  CString session(rawSession);
  uid_t owner = 0;
  if (sd_session_get_uid(session.get(), &owner) < 0 || owner != uid) return std::nullopt;
  char* rawDisplay = nullptr;
  if (sd_session_get_display(session.get(), &rawDisplay) < 0 || rawDisplay == nullptr) return std::nullopt;
  CString display(rawDisplay);
  if (!isLocalDisplay(display.get())) return std::nullopt;
  return std::string(display.get());
}

// The result borrows the characters of strings, which must stay alive and unchanged until execve.
// The closing null pointer is how execve finds the end of the list.
std::vector<char*> pointers(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (const auto& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace VOSSA_FILE
}  // namespace

std::optional<std::uint32_t> parseUserIdentifier(std::string_view text) {
  auto value = readInteger(text);
  // Checked before the narrowing cast, in which 4294967296 would turn into 0, the id of root.
  if (!value || *value < 0 || *value > 0xFFFFFFFF) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::vector<std::string> applicationArguments(bool afterQuit) {
  if (!afterQuit) return {};
  return shared::LaunchReason::relaunchArguments();
}

std::vector<std::string> systemdRunArguments(const std::string& systemdRun, const std::string& executable,
                                             bool afterQuit, const std::vector<std::string>& environment) {
  std::vector<std::string> command{executable};
  for (auto& a : applicationArguments(afterQuit)) command.push_back(std::move(a));
  return platform::systemdRunCommand({.systemdRun = systemdRun, .environment = environment}, command);
}

std::vector<std::string> launchEnvironment(const std::string& home, const std::string& login,
                                           const SessionEnvironment& session, bool withDisplay) {
  // PATH is a fixed list of system folders, whatever the caller's own PATH holds.
  std::vector<std::string> out{"HOME=" + home, "USER=" + login, "LOGNAME=" + login,
                               "PATH=/usr/bin:/bin:/usr/sbin:/sbin"};
  if (withDisplay && session.display) out.push_back("DISPLAY=" + *session.display);
  if (withDisplay && session.xauthority) out.push_back("XAUTHORITY=" + *session.xauthority);
  if (session.xdgRuntimeDir) out.push_back("XDG_RUNTIME_DIR=" + *session.xdgRuntimeDir);
  return out;
}

// Accepts a colon, a display number and optionally a dot and a screen number, each of one to nine
// digits. ":0" and ":10.1" pass; "host:0", ":", ":0." and ":1.2.3" do not.
bool isLocalDisplay(std::string_view display) {
  auto digits = [](std::string_view s) {
    return !s.empty() && s.size() <= 9 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (display.empty() || display.front() != ':') return false;
  display.remove_prefix(1);
  auto dot = display.find('.');
  if (dot == std::string_view::npos) return digits(display);
  return digits(display.substr(0, dot)) && digits(display.substr(dot + 1));
}

SessionEnvironment sessionEnvironment(std::uint32_t uid, const std::string& home) {
  using namespace VOSSA_FILE;
  SessionEnvironment out;
  std::string runtimeDir = "/run/user/" + std::to_string(uid);
  if (isPrivateDirectoryOf(runtimeDir, uid)) out.xdgRuntimeDir = runtimeDir;
  out.display = sessionDisplay(uid);
  // An authority file is only of use with a display. The candidates are tried in order, so the one
  // in the runtime folder wins over the one in the home folder.
  if (out.display) {
    std::vector<std::string> candidates;
    if (out.xdgRuntimeDir) candidates.push_back(*out.xdgRuntimeDir + "/gdm/Xauthority");
    candidates.push_back(home + "/.Xauthority");
    for (const auto& candidate : candidates) {
      if (isFileOf(candidate, uid)) {
        out.xauthority = candidate;
        break;
      }
    }
  }
  return out;
}

int runOpenAsUser(const std::vector<std::string>& args, const OpenAsUserOptions& options) {
  using namespace VOSSA_FILE;
  // args holds the uid, the bundle path and then the options. This check also keeps args.begin() +
  // 2 below within the vector.
  if (args.size() < 2) return OpenAsUserExit::usage;
  auto uid = parseUserIdentifier(args[0]);
  if (!uid || *uid == 0) return OpenAsUserExit::usage;
  const std::string& appPath = args[1];
  if (!AppLocation::isBundlePath(appPath)) return OpenAsUserExit::usage;
  auto user = lookUpUser(*uid);
  if (!user) return OpenAsUserExit::usage;
  bool afterQuit = std::find(args.begin() + 2, args.end(), "--after-quit") != args.end();

  if (!becomeUser(*uid, *user)) return OpenAsUserExit::noPermission;

  const std::string executable = LiveSessionProbe::expectedExecutable(appPath);
  SessionEnvironment session = sessionEnvironment(*uid, user->home);
  // The option, when set, replaces the real check. sd_booted returns a negative number on error,
  // which counts as not running under systemd.
  bool viaSystemd = options.systemdIsInit ? options.systemdIsInit() : sd_booted() > 0;
  std::vector<std::string> argv;
  std::vector<std::string> env;
  if (viaSystemd) {
    argv = systemdRunArguments(options.systemdRun, executable, afterQuit);
    env = launchEnvironment(user->home, user->login, session, false);
  } else {
    argv = {executable};
    for (auto& a : applicationArguments(afterQuit)) argv.push_back(std::move(a));
    env = launchEnvironment(user->home, user->login, session, true);
  }
  // From here on argv and env must not change, since a reallocation would leave these pointers
  // dangling.
  auto argvPointers = pointers(argv);
  auto envPointers = pointers(env);
  execve(argv.front().c_str(), argvPointers.data(), envPointers.data());
  return OpenAsUserExit::osError;
}

}  // namespace vossa::helper
