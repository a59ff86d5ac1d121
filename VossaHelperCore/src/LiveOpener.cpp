#include <VossaHelperCore/LiveOpener.h>

#include "HelperLog.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

namespace vossa::helper {

namespace {
namespace VOSSA_FILE {

// Waits for the child on a detached thread so it never stays behind as a zombie. When no thread
// can be made, the child is reaped when the helper exits.
void reapLater(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
  }
}

// Starts path with the arguments and an empty environment. The child gets no descriptor above
// standard error, an empty signal mask and default signal actions (the daemon blocks the signals
// it reads through a signalfd, and a blocked mask would otherwise pass to the child). Returns 0
// or an errno value.
int spawnClean(const std::vector<std::string>& arguments, pid_t* pid) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  char* envp[] = {nullptr};

  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  if (int rc = posix_spawnattr_init(&attr); rc != 0) return rc;
  if (int rc = posix_spawn_file_actions_init(&actions); rc != 0) {
    posix_spawnattr_destroy(&attr);
    return rc;
  }
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  int rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (rc == 0) rc = posix_spawnattr_setsigmask(&attr, &none);
  if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr, &all);
  if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (rc == 0) rc = posix_spawn(pid, arguments.front().c_str(), &actions, &attr, argv.data(), envp);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return rc;
}

}  // namespace VOSSA_FILE
}  // namespace

std::vector<std::string> LiveOpener::arguments(const std::string& appPath, std::uint32_t uid, bool afterQuit) const {
  std::vector<std::string> out{helperExecutable, "--open-as-user", std::to_string(uid), appPath};
  if (afterQuit) out.emplace_back("--after-quit");
  return out;
}

void LiveOpener::open(const std::string& appPath, std::uint32_t uid, bool afterQuit) {
  struct stat st {};
  if (appPath.find('\0') != std::string::npos || stat(appPath.c_str(), &st) != 0) return;
  int rc = ENOENT;
  pid_t pid = 0;
  if (!helperExecutable.empty() && helperExecutable.find('\0') == std::string::npos)
    rc = VOSSA_FILE::spawnClean(arguments(appPath, uid, afterQuit), &pid);
  if (rc != 0) {
    detail::helperLog().error("Couldn't open Vossa: %{public}s", std::strerror(rc));
    return;
  }
  VOSSA_FILE::reapLater(pid);
}

}  // namespace vossa::helper
