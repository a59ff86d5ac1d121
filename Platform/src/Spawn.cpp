/*
 * Starts other programs and finds out whether they can be started. spawnDetached leaves a program
 * running in a session of its own; runAndWait gathers its output through a pipe until it ends or
 * the time is up. Both reset the child's signals through setCleanSignals and report failure as
 * text. systemdRunCommand only builds an argument list, and isOnPath and userManagerRuns only look
 * at the environment and the file system.
 */
#include <Platform/Spawn.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace vossa::platform {

// Blocked and ignored signals would otherwise pass into the new program. Setting the flags
// replaces the whole set, so the caller's own have to come in through flags.
void setCleanSignals(posix_spawnattr_t& attributes, short flags) {
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
}

Expected<std::int32_t, std::string> spawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return unexpected(std::string("no program to start"));
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_init(&actions);
  setCleanSignals(attr, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return unexpected(argv[0] + ": " + std::strerror(rc));
  // Nobody else waits for it: a small thread does, so the ended child leaves no zombie.
  std::thread([pid] {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  // The child may already have ended and been reaped, so the number doesn't prove that it still
  // runs.
  return static_cast<std::int32_t>(pid);
}

Expected<std::pair<int, std::string>, std::string> runAndWait(const std::vector<std::string>& argv, RunLimits limits) {
  if (argv.empty() || argv[0].empty()) return unexpected(std::string("no program to run"));
  int pipeFds[2];
  // Close-on-exec keeps both ends out of programs started elsewhere at the same time; a stray
  // write end would delay end of file here. The dup2 copies on 1 and 2 don't carry the flag and
  // survive the exec.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return unexpected(std::string("cannot make a pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The application blocks its quit signals; the program starts without that block, in a process
  // group of its own so that what it starts is stopped with it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Group 0 means a new group numbered like the child's pid, which kill(-pid) below relies on.
  posix_spawnattr_setpgroup(&attributes, 0);
  setCleanSignals(attributes, POSIX_SPAWN_SETPGROUP);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    return unexpected("cannot start " + argv[0] + ": " + std::strerror(spawned));
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limits.seconds);
  bool stopped = false;
  std::string output;
  char buffer[4096];
  for (;;) {
    // Zero or fewer seconds means no deadline: the read then blocks until data or end of file.
    if (limits.seconds > 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd entry{pipeFds[0], POLLIN, 0};
      // One wait lasts a minute at most: with 90 seconds left, poll gets 60000 ms, returns 0 if
      // nothing came, and the loop goes round with about 30000 left. Less than a millisecond is
      // cut to 0 and counts as time up.
      const int ready = left > 0 ? ::poll(&entry, 1, static_cast<int>(std::min<long long>(left, 60'000))) : 0;
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0 && left <= 0) {
        ::kill(-pid, SIGKILL);
        stopped = true;
        break;
      }
      if (ready <= 0) continue;
    }
    ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // End of file comes only when every holder of the write end has closed it, including programs
    // the child started.
    if (n <= 0) break;
    // Beyond the cap, data is still read but dropped, or the child would block on a full pipe.
    // With a cap of 5000, a first read of 4096 is kept whole and then 904 bytes more.
    if (output.size() < limits.outputCap)
      output.append(buffer, std::min(static_cast<std::size_t>(n), limits.outputCap - output.size()));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Checked first, since a program ended by the SIGKILL would otherwise get the less exact message
  // below.
  if (stopped) return unexpected(argv[0] + " did not end in time and was stopped");
  if (!WIFEXITED(status)) return unexpected(argv[0] + " was killed");
  return std::pair{WEXITSTATUS(status), output};
}

bool userManagerRuns() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return false;
  struct stat st {};
  return ::stat((std::string(runtime) + "/systemd/private").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

std::vector<std::string> systemdRunCommand(const TransientUnit& unit, const std::vector<std::string>& command) {
  std::vector<std::string> out{unit.systemdRun, "--user", unit.waitForExec ? "--quiet" : "--no-block", "--collect"};
  if (unit.waitForExec) out.push_back("--service-type=exec");
  for (const auto& entry : unit.environment) out.push_back("--setenv=" + entry);
  // Ends the options, so that a command word starting with a dash isn't taken as one of
  // systemd-run's.
  out.push_back("--");
  out.insert(out.end(), command.begin(), command.end());
  return out;
}

bool isOnPath(std::string_view program) {
  // A name with a slash is a path, which a PATH search doesn't apply to.
  if (program.empty() || program.find('/') != std::string_view::npos) return false;
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string_view rest(path);
  while (!rest.empty()) {
    auto colon = rest.find(':');
    std::string_view folder = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (folder.empty()) continue;  // the current folder is never searched
    std::string candidate = std::string(folder) + "/" + std::string(program);
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return true;
  }
  return false;
}

}  // namespace vossa::platform
