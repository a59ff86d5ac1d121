#include <VossaHelperCore/ChflagsFileFlags.h>

#include "HelperLog.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace vossa::helper {

namespace {
namespace VOSSA_FILE {

// What a flag value stands for on Linux.
struct Meaning {
  bool immutable;       // the inode flag FS_IMMUTABLE_FL
  bool ownerReadOnly;   // the owner's write permission taken away
  bool any() const { return immutable || ownerReadOnly; }
};

Meaning meaningOf(std::uint32_t flag) {
  return {(flag & ChflagsFileFlags::systemImmutable) != 0, (flag & ChflagsFileFlags::userImmutable) != 0};
}

bool hasZeroByte(const std::string& path) { return path.find('\0') != std::string::npos; }

// Opens the path without following a symbolic link in any component: every folder on the way
// with O_NOFOLLOW | O_DIRECTORY relative to the one before, the last entry with O_NOFOLLOW.
// Gives -1 with errno set on failure (ELOOP or ENOTDIR where a symbolic link stands).
int openWithoutSymlinks(const std::string& path) {
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  std::vector<std::string> parts;
  for (std::size_t pos = 0; pos < path.size();) {
    auto slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    if (slash > pos) parts.push_back(path.substr(pos, slash - pos));
    pos = slash + 1;
  }
  int dir = open(path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  const int finalFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (parts.empty()) {
    int fd = openat(dir, ".", finalFlags);
    int error = errno;
    close(dir);
    errno = error;
    return fd;
  }
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    int next = openat(dir, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int error = errno;
    close(dir);
    if (next < 0) {
      errno = error;
      return -1;
    }
    dir = next;
  }
  int fd = openat(dir, parts.back().c_str(), finalFlags);
  int error = errno;
  close(dir);
  errno = error;
  return fd;
}

// The inode flags of an open file; 0 where the file system keeps none.
bool readInodeFlags(int fd, int& flags) {
  flags = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) return true;
  if (errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL) {
    flags = 0;
    return true;
  }
  return false;
}

// Only directories and regular files are opened: opening a device or a FIFO as root may have
// effects of its own.
bool isOpenable(mode_t mode) { return S_ISDIR(mode) || S_ISREG(mode); }

}  // namespace VOSSA_FILE
}  // namespace

LockState ChflagsFileFlags::state(const std::string& path) {
  using namespace VOSSA_FILE;
  if (hasZeroByte(path)) return LockState::missing;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return LockState::missing;
  Meaning meaning = meaningOf(flag_);
  // A symbolic link, a device or a FIFO carries no flag that can be read without following or
  // opening it.
  if (!meaning.any() || !isOpenable(st.st_mode)) return LockState::unlocked;
  bool carries = true;
  if (meaning.ownerReadOnly) carries = carries && (st.st_mode & S_IWUSR) == 0;
  if (meaning.immutable) {
    int fd = openWithoutSymlinks(path);
    if (fd < 0) return LockState::missing;
    struct stat opened {};
    int flags = 0;
    bool ok = fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino &&
              readInodeFlags(fd, flags);
    close(fd);
    if (!ok) return LockState::missing;
    carries = carries && (flags & FS_IMMUTABLE_FL) != 0;
  }
  return carries ? LockState::locked : LockState::unlocked;
}

bool ChflagsFileFlags::setLocked(bool locked, const std::string& path) {
  using namespace VOSSA_FILE;
  if (hasZeroByte(path)) return false;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;

  const auto& log = detail::helperLog();
  const char* verb = locked ? "lock" : "unlock";
  auto failed = [&](int error) {
    log.error("Couldn't %{public}s Vossa: errno %d", verb, error);
    return false;
  };

  Meaning meaning = meaningOf(flag_);
  if (!meaning.any()) return locked ? failed(EOPNOTSUPP) : true;
  // A symbolic link (or a device, a FIFO) carries no flag: clearing is already done, setting is
  // refused, so that root never changes whatever the link points to.
  if (!isOpenable(st.st_mode)) return locked ? failed(S_ISLNK(st.st_mode) ? ELOOP : EOPNOTSUPP) : true;

  std::lock_guard guard(mutex_);
  int fd = openWithoutSymlinks(path);
  if (fd < 0) return failed(errno);
  struct fdCloser {
    int fd;
    ~fdCloser() { close(fd); }
  } closer{fd};

  struct stat opened {};
  if (fstat(fd, &opened) != 0) return failed(errno);
  FileID id{opened.st_dev, opened.st_ino};
  // The path must still name the inode lstat examined, and the one this adapter locked.
  if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) return failed(ESTALE);
  if (auto it = lockedFiles_.find(path); it != lockedFiles_.end() && !(it->second == id)) return failed(ESTALE);

  int flags = 0;
  if (meaning.immutable && !readInodeFlags(fd, flags)) return failed(errno);
  int wantedFlags = flags;
  if (meaning.immutable) wantedFlags = locked ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  mode_t mode = opened.st_mode & 07777;
  mode_t wantedMode = mode;
  if (meaning.ownerReadOnly) wantedMode = locked ? (mode & ~S_IWUSR) : (mode | S_IWUSR);

  if (wantedFlags != flags || wantedMode != mode) {
    // The mode cannot change while the inode is immutable: change it first when locking and
    // last when unlocking.
    if (locked && wantedMode != mode && fchmod(fd, wantedMode) != 0) return failed(errno);
    if (wantedFlags != flags && ioctl(fd, FS_IOC_SETFLAGS, &wantedFlags) != 0) return failed(errno);
    if (!locked && wantedMode != mode && fchmod(fd, wantedMode) != 0) return failed(errno);
  }
  if (locked)
    lockedFiles_[path] = id;
  else
    lockedFiles_.erase(path);
  return true;
}

}  // namespace vossa::helper
