#pragma once
// Temporary folders for the helper's tests. Their names begin with "vossa-helpertest-" so that
// scripts/services/clear-immutable.sh can clear the immutable flag on what a failed run left.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace helpertest {

// True when the folder's file system keeps the immutable inode flag and this process may set it.
inline bool supportsImmutable(const std::string& folder) {
  std::string probe = folder + "/vossa-helpertest-probe-" + std::to_string(getpid());
  if (mkdir(probe.c_str(), 0700) != 0) return false;
  bool ok = false;
  int fd = open(probe.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      int set = flags | FS_IMMUTABLE_FL;
      if (ioctl(fd, FS_IOC_SETFLAGS, &set) == 0) {
        ok = true;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
    }
    close(fd);
  }
  rmdir(probe.c_str());
  return ok;
}

// /tmp when it keeps inode flags, else /var/tmp when that does; absent when neither does.
inline std::optional<std::string> immutableCapableRoot() {
  for (const char* root : {"/tmp", "/var/tmp"})
    if (supportsImmutable(root)) return std::string(root);
  return std::nullopt;
}

// A fresh folder "<root>/vossa-helpertest-XXXXXX"; on destruction the immutable flag is cleared
// on everything inside, then the folder is removed.
struct TempFolder {
  std::string path;
  explicit TempFolder(const std::string& root = "/tmp") {
    std::string tmpl = root + "/vossa-helpertest-XXXXXX";
    if (char* made = mkdtemp(tmpl.data())) path = made;
  }
  ~TempFolder() {
    if (path.empty()) return;
    std::string command = "chattr -R -i '" + path + "' >/dev/null 2>&1";
    (void)std::system(command.c_str());
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
};

inline mode_t permissions(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

}  // namespace helpertest
