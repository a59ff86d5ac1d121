/*
 * Creates a uniquely named folder and, in the destructor, opens up its tree before deleting it.
 * The walk restores owner rights and, if asked, clears inode flags; remove_all then does the
 * deleting, with its error dropped because a destructor has nowhere to report it. A separate probe
 * tells tests whether the immutable flag can be set in a given folder.
 */
#include "TempFolder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace vossa::testsupport {

namespace fs = std::filesystem;

namespace {
namespace VOSSA_FILE {

constexpr int keepingFlags = FS_IMMUTABLE_FL | FS_APPEND_FL;

// Clears the flags that keep a file or folder from being changed; without following symlinks.
void clearFlags(const fs::path& path) {
  // O_NOFOLLOW makes opening a symlink fail, and O_NONBLOCK keeps a FIFO without a writer from
  // hanging the cleanup.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & keepingFlags) != 0) {
    flags &= ~keepingFlags;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  ::close(fd);
}

// Makes every folder under root (and root) writable and searchable by its owner, and clears the
// keeping flags when asked; parents before children, so the walk can go on.
void prepareForRemoval(const fs::path& root, bool clearImmutable) {
  std::error_code ec;
  std::vector<fs::path> pending{root};
  while (!pending.empty()) {
    fs::path folder = pending.back();
    pending.pop_back();
    // Flags go first: an immutable folder refuses the permission change on the next line.
    if (clearImmutable) clearFlags(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      // Skipping links keeps the walk inside root, since is_directory would follow them.
      if (it->is_symlink(ec)) continue;
      if (it->is_directory(ec))
        pending.push_back(it->path());
      else if (clearImmutable)
        clearFlags(it->path());
    }
    ec.clear();
  }
}

}  // namespace VOSSA_FILE
}  // namespace

TempFolder::TempFolder(TempFolderOptions options) : clearImmutable_(options.clearImmutable) {
  std::string pattern = options.root + "/" + options.prefix + "-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
  path_ = pattern;
}

TempFolder::~TempFolder() {
  VOSSA_FILE::prepareForRemoval(path_, clearImmutable_);
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

bool supportsImmutable(const std::string& folder) {
  std::string probe = folder + "/vossa-immutable-probe-" + std::to_string(::getpid());
  if (::mkdir(probe.c_str(), 0700) != 0) return false;
  bool ok = false;
  int fd = ::open(probe.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      // Setting the flag for real tests both file system support and privilege. The old flags go
      // back before rmdir, which an immutable folder would refuse.
      int set = flags | FS_IMMUTABLE_FL;
      if (::ioctl(fd, FS_IOC_SETFLAGS, &set) == 0) {
        ok = true;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
    }
    ::close(fd);
  }
  ::rmdir(probe.c_str());
  return ok;
}

}  // namespace vossa::testsupport
