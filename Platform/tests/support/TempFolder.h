#pragma once
// A fresh folder for one test, removed with everything in it at the end.
//
//   vossa::testsupport::TempFolder folder;             // /tmp/vossa-test-XXXXXX
//   vossa::testsupport::TempFolder state({.prefix = "vossa-helpertest", .clearImmutable = true});
//   std::string file = folder / "state.json";
//
// A folder that cannot be made throws std::runtime_error naming the pattern and the reason, so the
// test that asked for it fails there (never later, on an empty path). Removal first gives the owner
// full access to every folder inside (tests take rights away) and, when asked, clears the immutable
// and append-only flags, which only root can set and which would otherwise keep the files.

#include <string>

namespace vossa::testsupport {

struct TempFolderOptions {
  std::string root = "/tmp";          // where the folder is made
  std::string prefix = "vossa-test";  // its name is "<prefix>-XXXXXX"
  bool clearImmutable = false;        // clear inode flags before removing
};

class TempFolder {
 public:
  TempFolder() : TempFolder(TempFolderOptions{}) {}
  explicit TempFolder(TempFolderOptions options);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // "<path>/<name>".
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  std::string file(const std::string& name) const { return *this / name; }

 private:
  std::string path_;
  bool clearImmutable_;
};

// Whether a folder's file system keeps the immutable inode flag and this process may set it.
bool supportsImmutable(const std::string& folder);

}  // namespace vossa::testsupport
