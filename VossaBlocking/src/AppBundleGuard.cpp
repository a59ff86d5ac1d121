#include <VossaBlocking/AppBundleGuard.h>

#include <Foundation/Files.h>
#include <Platform/Trash.h>
#include <VossaIdentity.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace vossa::blocking {

namespace {
namespace VOSSA_FILE {

// The path with ".", ".." and repeated slashes taken out and no trailing slash, as a standardised
// file URL has it.
std::string standardised(const std::string& path) {
  std::string out = std::filesystem::path(path).lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

bool hasComponent(const std::string& path, std::string_view name) {
  for (const auto& part : std::filesystem::path(path)) {
    if (part == name) return true;
  }
  return false;
}

// Owns a descriptor until the end of the scope.
struct ScopedFd {
  int fd;
  ~ScopedFd() {
    if (fd >= 0) ::close(fd);
  }
};

// The bundle folder, a final symbolic link not followed; -1 when it cannot be opened.
int openFolder(const std::string& path) {
  if (path.find('\0') != std::string::npos) return -1;
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A file manager that puts "<trash>/files/<name>" into the freedesktop Trash writes what it knows
// of the item into its information file; the entry must go when the item leaves.
void removeTrashInfo(const std::string& itemPath) {
  if (auto info = platform::trashInfoPathFor(itemPath); !info.empty()) ::unlink(info.c_str());
}

}  // namespace VOSSA_FILE
}  // namespace

AppBundleGuard::AppBundleGuard(const std::string& bundlePath, TimeInterval deliberateAfter, UserDefaults& defaults,
                               MainExecutor& executor, Clock now)
    : isReleased_(defaults.boolean(releasedKey)),
      home_(VOSSA_FILE::standardised(bundlePath)),
      deliberateAfter_(deliberateAfter),
      defaults_(defaults),
      log_(std::string(identity::identifierPrefix), "AppGuard"),
      executor_(executor),
      now_(std::move(now)) {
  if (home_.find('\0') == std::string::npos)
    reference_ = ::open(home_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

AppBundleGuard::~AppBundleGuard() {
  dropWatch();
  if (reference_ >= 0) ::close(reference_);
}

bool AppBundleGuard::isInstalled() const { return VOSSA_FILE::hasComponent(home_, "Applications") || isInBin(home_); }

std::string AppBundleGuard::currentURL() const {
  if (reference_ < 0) return home_;
  char target[PATH_MAX];
  std::string link = "/proc/self/fd/" + std::to_string(reference_);
  ssize_t length = ::readlink(link.c_str(), target, sizeof target);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target || target[0] != '/') return home_;
  std::string path(target, static_cast<std::size_t>(length));
  // The kernel names a removed item "<old path> (deleted)", and another item may stand at a path
  // it names: only a path that leads to the bundle itself counts.
  struct stat held {}, named {};
  if (::fstat(reference_, &held) != 0 || ::lstat(path.c_str(), &named) != 0 || !VOSSA_FILE::sameFile(held, named)) return home_;
  return path;
}

bool AppBundleGuard::isInTrash() const { return isInBin(currentURL()); }

bool AppBundleGuard::isAtHome(const std::string& current) const {
  if (current == home_ || reference_ < 0) return true;
  struct stat held {}, atHome {};
  return ::fstat(reference_, &held) == 0 && ::lstat(home_.c_str(), &atHome) == 0 && VOSSA_FILE::sameFile(held, atHome);
}

bool AppBundleGuard::isLocked(const std::string& path) {
  VOSSA_FILE::ScopedFd folder{VOSSA_FILE::openFolder(path)};
  struct stat st {};
  if (folder.fd < 0 || ::fstat(folder.fd, &st) != 0) return false;
  return (st.st_mode & S_IWUSR) == 0;
}

bool AppBundleGuard::setLocked(bool locked, const std::string& path) {
  VOSSA_FILE::ScopedFd folder{VOSSA_FILE::openFolder(path)};
  struct stat st {};
  if (folder.fd < 0 || ::fstat(folder.fd, &st) != 0) return true;
  mode_t mode = st.st_mode & 07777;
  mode_t wanted = locked ? (mode & ~mode_t(S_IWUSR)) : (mode | S_IWUSR);
  if (wanted == mode) return true;
  if (::fchmod(folder.fd, wanted) != 0) {
    log_.error("Couldn't %{public}s Vossa: errno %d", locked ? "lock" : "unlock", errno);
    return false;
  }
  return true;
}

void AppBundleGuard::guardApp(bool on) {
  executor_.assertMainThread();
  if (!isInstalled()) return;
  if (on) {
    if (isGuarding_ || isReleased_) return;
    isGuarding_ = true;
    unlockedAt_.reset();
    setLocked(true, currentURL());
    defaults_.set(lockedByVossaKey, true);
    watch();
    return;
  }
  bool lockedByVossa = defaults_.boolean(lockedByVossaKey);
  if (!isGuarding_ && !isReleased_ && !lockedByVossa) return;
  isGuarding_ = false;
  isReleased_ = false;
  dropWatch();
  // When the bit cannot be restored, both keys stay so that a later call tries again.
  if (lockedByVossa && !setLocked(false, currentURL())) return;
  defaults_.remove(lockedByVossaKey);
  defaults_.remove(releasedKey);
}

void AppBundleGuard::dropWatch() {
  if (!source_) return;
  source_->handle.cancel();
  ::close(source_->fd);
  source_.reset();
}

void AppBundleGuard::watch() {
  // Each watch is a new inotify instance: closing the old one drops the events that the guard's
  // own changes (unlock, move, lock) queued there, which would otherwise come back as changes of
  // the bundle, and after a failed move back start the same failing move again, for ever.
  dropWatch();
  int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return;
  std::string path = currentURL();
  if (path.find('\0') != std::string::npos ||
      ::inotify_add_watch(fd, path.c_str(), IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF | IN_DONT_FOLLOW) < 0) {
    ::close(fd);
    return;
  }
  source_.emplace();
  source_->fd = fd;
  source_->handle = executor_.watchReadable(fd, [this] { readEvents(); });
}

void AppBundleGuard::readEvents() {
  // Whatever the events were, the bundle is looked at once after all of them are read.
  alignas(struct inotify_event) char buffer[4096];
  bool any = false;
  for (;;) {
    ssize_t n = ::read(source_->fd, buffer, sizeof buffer);
    if (n > 0) {
      any = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  if (any) bundleChanged();
}

void AppBundleGuard::bundleChanged() {
  if (!isGuarding_) return;
  std::string current = currentURL();
  if (!isLocked(current) && !unlockedAt_) unlockedAt_ = now_();
  // A bundle that has not left home has not been moved into the Bin, even when home lies there.
  if (isInBin(current) && !isAtHome(current)) {
    if (unlockedAt_ && now_() - *unlockedAt_ >= deliberateAfter_)
      release();
    else
      moveBack(current);
    return;
  }
  if (isLocked(current)) unlockedAt_.reset();
  changed();
}

void AppBundleGuard::release() {
  isGuarding_ = false;
  isReleased_ = true;
  defaults_.set(releasedKey, true);
  defaults_.remove(lockedByVossaKey);
  dropWatch();
  log_.notice("Vossa was unlocked and moved to the Bin during Ultra Hard mode");
  changed();
}

void AppBundleGuard::moveBack(const std::string& from) {
  setLocked(false, from);
  // Never replaces what now stands at home, not even an empty folder.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, home_.c_str(), RENAME_NOREPLACE) == 0) {
    setLocked(true, home_);
    unlockedAt_.reset();
    VOSSA_FILE::removeTrashInfo(from);
    log_.notice("Vossa was moved to the Bin during Ultra Hard mode and put itself back");
  } else {
    int error = errno;
    setLocked(true, from);
    log_.error("Vossa couldn't move itself back: %{public}s", std::strerror(error));
  }
  watch();
  changed();
}

void AppBundleGuard::changed() {
  if (onChange_) onChange_();
}

}  // namespace vossa::blocking
