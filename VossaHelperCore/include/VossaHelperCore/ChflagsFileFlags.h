#pragma once
// The live file-flag port on Linux.
//
// The flag is named by its BSD value: the system-immutable flag (0x20000) is the inode flag
// FS_IMMUTABLE_FL, which only root may set or clear; the user-immutable flag (0x2) is the
// owner's write permission (the path "carries" it while the owner may not write). No other
// flag has a counterpart here.
//
// Root changes these flags on paths inside folders that users may write to, so every change
// goes through a descriptor opened without following a symbolic link in any component, on the
// very inode that lstat examined. The adapter remembers the (device, inode) of every path it
// locked and refuses to change the flags of a path that now names another inode.

#include <VossaHelperCore/FileFlags.h>

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace vossa::helper {

class ChflagsFileFlags final : public FileFlags {
 public:
  static constexpr std::uint32_t systemImmutable = 0x20000;  // SF_IMMUTABLE
  static constexpr std::uint32_t userImmutable = 0x2;        // UF_IMMUTABLE

  explicit ChflagsFileFlags(std::uint32_t flag) : flag_(flag) {}
  // The presets: the system-immutable flag the helper uses, and the user-immutable flag of
  // the application's own guard.
  static ChflagsFileFlags system() { return ChflagsFileFlags(systemImmutable); }
  static ChflagsFileFlags user() { return ChflagsFileFlags(userImmutable); }

  std::uint32_t flag() const { return flag_; }

  // lstat of the path itself; missing when that fails. A symbolic link carries no flag.
  LockState state(const std::string& path) override;
  // False without a message when the path cannot be examined; false with
  // "Couldn't lock Vossa: errno N" (or unlock) when the change fails or is refused.
  bool setLocked(bool locked, const std::string& path) override;

 private:
  struct FileID {
    dev_t device;
    ino_t inode;
    bool operator==(const FileID&) const = default;
  };

  std::uint32_t flag_;
  std::mutex mutex_;
  std::map<std::string, FileID> lockedFiles_;
};

}  // namespace vossa::helper
