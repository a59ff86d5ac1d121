/*
 * Connects the keeper to the real system: the state file, inotify, process signals and
 * posix_spawn. Each question about a pid, and each signal to one, opens the process anew, so no
 * result is carried from one call to the next. A relaunch goes from the path in the state through
 * launchableExecutable and relaunchCommand to the runner given to BundleLauncher. A child from
 * spawnInNewSession has to be handed to ChildReaper, which collects its exit status.
 */
#include <VossaKeepAlive/LivePorts.h>

#include <VossaKeepAlive/Keeper.h>

#include <VossaHelperCore/AppLocation.h>
#include <VossaHelperCore/LiveSessionProbe.h>
#include <VossaHelperCore/OpenAsUser.h>
#include <VossaHelperCore/PinnedProcess.h>

#include <Platform/Spawn.h>
#include <SharedState/LaunchReason.h>

#include <Foundation/FolderEvents.h>
#include <Foundation/Logger.h>
#include <VossaIdentity.h>

#include <signal.h>
#include <sys/inotify.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

extern char** environ;

namespace vossa::keepalive {

namespace {
namespace VOSSA_FILE {
const Logger& log() {
  static const Logger logger(std::string(identity::identifierPrefix), "KeepAlive");
  return logger;
}
}  // namespace VOSSA_FILE
}  // namespace

std::optional<shared::KeepAliveState> SharedFileStateSource::read() { return shared::KeepAliveState::file().read(); }

namespace {
namespace VOSSA_FILE {

// An inotify descriptor on one folder, calling back for events about one name in it (or about the
// folder itself, or lost events); ends when cancelled.
class FolderWatch final : public TimerControl {
 public:
  // Takes over fd: cancel() closes it, at the latest from the destructor.
  FolderWatch(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~FolderWatch() override { cancel(); }

  void start(MainExecutor& executor, MainExecutor::Task onChange) {
    onChange_ = std::move(onChange);
    watch_ = executor.watchReadable(fd_, [this] { drain(); });
  }
  void cancel() override {
    // The executor lets go of the descriptor before it is closed, since a closed number may be
    // given to another file at once. With fd_ at -1 a second cancel closes nothing.
    watch_.cancel();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool isActive() const override { return fd_ >= 0; }

 private:
  void drain() {
    if (readFolderEvents(fd_, name_) && onChange_) onChange_();
  }

  int fd_;
  std::string name_;
  MainExecutor::Task onChange_;
  WatchHandle watch_;
};

}  // namespace VOSSA_FILE
}  // namespace

// Watches the folder and not the file, because a file replaced by a rename is a new inode that a
// watch on the old one would miss. An empty handle means there is no watch.
TimerHandle SharedFileStateSource::watchChanges(MainExecutor::Task onChange) {
  if (!executor_) return {};
  const std::string& path = shared::KeepAliveState::file().path();
  const auto slash = path.rfind('/');
  // A path with no slash, or with its only slash in front as in "/state", has no folder name to
  // cut out.
  if (slash == std::string::npos || slash == 0) return {};
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return {};
  constexpr std::uint32_t mask =
      IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
  if (::inotify_add_watch(fd, path.substr(0, slash).c_str(), mask) < 0) {
    // errno is read before close(), which may overwrite it.
    VOSSA_FILE::log().info("The keep-alive file's folder can't be watched (%{public}s): checking it every %d s",
                           std::string(std::strerror(errno)), static_cast<std::int64_t>(Keeper::checkInterval));
    ::close(fd);
    return {};
  }
  // For "/a/b/state" the watched folder is "/a/b" and the name passed on is "state".
  auto watch = std::make_shared<VOSSA_FILE::FolderWatch>(fd, path.substr(slash + 1));
  watch->start(*executor_, std::move(onChange));
  return TimerHandle(watch);
}

// Accepts a pid only if its process runs under the agent's real and effective user and its bundle
// carries the expected identifier.
bool LiveProcessProbe::isApplication(std::int32_t pid) {
  auto process = helper::PinnedProcess::open(pid);
  if (!process) return false;
  auto status = process->status();
  if (!status || status->isZombie() || status->realUser != ::getuid() || status->effectiveUser != ::geteuid())
    return false;
  auto located = helper::bundleOf(*process);
  if (!located || helper::bundleIdentifierOf(located->bundle) != expected_) return false;
  // Asked last, so that a process which ended while its status and bundle were being read is
  // refused.
  return process->isAlive();
}

bool LiveProcessProbe::isStopped(std::int32_t pid) {
  auto process = helper::PinnedProcess::open(pid);
  if (!process) return false;
  auto status = process->status();
  // A process that can't be opened or read counts as not stopped, so the keeper sends it no
  // signal.
  return status && status->isStopped() && process->isAlive();
}

void LiveProcessControl::resume(std::int32_t pid) {
  auto process = helper::PinnedProcess::open(pid);
  if (process && process->signal(SIGCONT)) VOSSA_FILE::log().notice("Resumed the stopped application (%d)", static_cast<std::int64_t>(pid));
}

void LiveProcessControl::end(std::int32_t pid) {
  auto process = helper::PinnedProcess::open(pid);
  // SIGKILL ends even a stopped process, whereas SIGTERM would stay pending until it continued.
  if (process && process->signal(SIGKILL))
    VOSSA_FILE::log().notice("Ended the application (%d): it stayed stopped though it was resumed",
                            static_cast<std::int64_t>(pid));
}

TimerHandle PollExitWatcher::watchExit(std::int32_t pid, MainExecutor::Task onExit) {
  return executor_.watchProcessExit(pid, std::move(onExit));
}

LaunchEnvironment launchEnvironmentOfThisProcess() {
  LaunchEnvironment out;
  out.userManager = platform::userManagerRuns();
  for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY"}) {
    // An unset variable is left out, but one set to nothing is passed on, as "DISPLAY=".
    if (const char* value = std::getenv(name)) out.display.push_back(std::string(name) + "=" + value);
  }
  return out;
}

std::vector<std::string> relaunchCommand(const std::string& executable, const LaunchEnvironment& environment) {
  // The user manager starts the program in its own environment, so the display variables travel as
  // arguments. A direct child inherits them.
  if (environment.userManager)
    return helper::systemdRunArguments("/usr/bin/systemd-run", executable, true, environment.display);
  std::vector<std::string> argv{executable};
  for (auto& argument : shared::LaunchReason::relaunchArguments()) argv.push_back(std::move(argument));
  return argv;
}

// Every check works on the resolved path: a link to the genuine bundle yields the genuine
// executable, and a link to /usr/bin is judged as /usr/bin.
std::optional<std::string> launchableExecutable(const std::string& appPath, const std::string& expectedIdentifier) {
  if (appPath.empty()) return std::nullopt;
  // realpath() allocates the result with malloc, hence free; it returns null for a path that does
  // not exist.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(appPath.c_str(), nullptr), &std::free);
  if (!real) return std::nullopt;
  const std::string bundle = real.get();
  struct stat st {};
  if (!helper::AppLocation::isBundlePath(bundle) || ::stat(bundle.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return std::nullopt;
  if (helper::bundleIdentifierOf(bundle) != expectedIdentifier) return std::nullopt;
  std::string executable = helper::LiveSessionProbe::expectedExecutable(bundle);
  // lstat() does not follow links, so an executable that is a link, say to /bin/sh, is refused, as
  // is a folder.
  if (::lstat(executable.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return executable;
}

BundleLauncher::BundleLauncher(std::string expectedIdentifier, LaunchEnvironment environment, Runner run)
    : expected_(std::move(expectedIdentifier)), environment_(std::move(environment)), run_(std::move(run)) {}

// Looser than open(): anything at the path will do. The keeper records the launch between the two
// calls, so a path that open() then refuses still uses up the spacing.
bool BundleLauncher::exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

void BundleLauncher::open(const std::string& appPath) {
  auto executable = launchableExecutable(appPath, expected_);
  if (!executable) return;
  run_(relaunchCommand(*executable, environment_));
}

std::optional<pid_t> spawnInNewSession(const std::vector<std::string>& argv) {
  // posix_spawn() searches no PATH, and a relative name would depend on the working directory.
  if (argv.empty() || argv.front().empty() || argv.front().front() != '/') return std::nullopt;
  std::vector<char*> pointers;
  // The pointers borrow the strings of argv, which outlive the call; the null pointer added below
  // ends the list.
  for (const auto& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);

  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return std::nullopt;
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  // The handling of these two signals can't be changed, so they stay out of the set.
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  // Blocked and ignored signals survive an exec, so the child is given an empty mask and default
  // handling.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, pointers.front(), nullptr, &attributes, pointers.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) return std::nullopt;
  return pid;
}

void ChildReaper::adopt(pid_t child) {
  // The map holds the watch until the child exits. WNOHANG keeps the executor's thread from
  // blocking.
  watches_[child] = exits_.watchExit(child, [this, child] {
    int status = 0;
    ::waitpid(child, &status, WNOHANG);
    // Drops the watch whose callback is running, so it comes last.
    watches_.erase(child);
  });
}

}  // namespace vossa::keepalive
