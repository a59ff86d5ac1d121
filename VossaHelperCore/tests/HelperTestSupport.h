#pragma once
// Temporary folders for the helper's tests. Their names begin with "vossa-helpertest-" so that
// scripts/services/clear-immutable.sh can clear the immutable flag on what a failed run left.

#include <support/TempFolder.h>

#include <sys/stat.h>

#include <optional>
#include <string>

namespace helpertest {

// /tmp when it keeps inode flags, else /var/tmp when that does; absent when neither does.
inline std::optional<std::string> immutableCapableRoot() {
  for (const char* root : {"/tmp", "/var/tmp"})
    if (vossa::testsupport::supportsImmutable(root)) return std::string(root);
  return std::nullopt;
}

// A fresh folder "<root>/vossa-helpertest-XXXXXX"; the immutable flags inside are cleared before
// it is removed.
struct TempFolder : vossa::testsupport::TempFolder {
  explicit TempFolder(const std::string& root = "/tmp")
      : vossa::testsupport::TempFolder({.root = root, .prefix = "vossa-helpertest", .clearImmutable = true}) {}
};

inline mode_t permissions(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

}  // namespace helpertest
