#pragma once
// Keeps the application's bundle out of the Bin while an Ultra Hard commitment holds, on the
// user's side and without privileges.
//
// The lock is the bundle folder's owner write bit, cleared: without it the owner can neither move
// the folder into another folder (the Bin) nor delete what is inside. Root ignores the bit; the
// privileged helper's own lock covers that case. The guard watches the bundle (inotify) and, when
// it lands in the Bin, either moves it back to where it was installed or, when the user had
// unlocked it well before moving it, accepts the removal and remembers that the application was
// released ("vossa.appReleased").
//
// Main thread only: the guard runs on the executor it is given and reads "now" from the clock it
// is given.

#include <Foundation/Date.h>
#include <Foundation/Logger.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/UserDefaults.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vossa::blocking {

class AppBundleGuard {
 public:
  using Clock = std::function<Date()>;

  // True while the guard has cleared the bundle's write bit; survives a restart, so that turning
  // the guard off in a later run restores a bit that an earlier run cleared.
  static constexpr std::string_view lockedByVossaKey = "vossa.appLockedByVossa";
  // True once the guard accepted a removal; cleared when the guard is turned off.
  static constexpr std::string_view releasedKey = "vossa.appReleased";

  // Takes the bundle's path (standardised: no ".", ".." or repeated slashes), how long before a
  // move into the Bin the unlock must have happened for the move to count as the user's own (the
  // application uses 2 s), the defaults that hold the two keys, the main executor and the clock.
  // Watches nothing and changes no file. The defaults and the executor must outlive the guard.
  AppBundleGuard(const std::string& bundlePath, TimeInterval deliberateAfter, UserDefaults& defaults,
                 MainExecutor& executor, Clock now);
  ~AppBundleGuard();
  AppBundleGuard(const AppBundleGuard&) = delete;
  AppBundleGuard& operator=(const AppBundleGuard&) = delete;

  // The guard has locked the bundle and watches it.
  bool isGuarding() const { return isGuarding_; }
  // The user unlocked the bundle and moved it into the Bin during a commitment, and the guard let
  // it go; nothing is guarded until the guard is turned off.
  bool isReleased() const { return isReleased_; }

  // Called after every change the guard makes or sees.
  const std::function<void()>& onChange() const { return onChange_; }
  void setOnChange(std::function<void()> callback) { onChange_ = std::move(callback); }

  // Where the bundle was installed when the guard was made.
  const std::string& home() const { return home_; }
  // The first moment, while guarding, at which the bundle was seen unlocked.
  std::optional<Date> unlockedAt() const { return unlockedAt_; }
  TimeInterval deliberateAfter() const { return deliberateAfter_; }

  // A folder named "Applications" holds the bundle, or the bundle lies in the Bin.
  bool isInstalled() const;
  // Where the bundle is now: followed through moves and renames on its volume; `home` when the
  // bundle could not be followed or no longer exists.
  std::string currentURL() const;
  // The bundle lies in the Bin now.
  bool isInTrash() const;

  // true turns the guard on, false turns it off.
  void guardApp(bool on);

  // The folder at `path` (a final symbolic link not followed) has its owner write bit cleared.
  // A status that cannot be read counts as unlocked.
  static bool isLocked(const std::string& path);
  // Clears (locked true) or sets the owner write bit of the folder at `path`, changing no other
  // bit and making no change when the bit is already as wanted. A folder whose status cannot be
  // read is left alone and counts as success; a failed change is logged and gives false.
  bool setLocked(bool locked, const std::string& path);

 private:
  // The inotify instance that watches the bundle, and its watch on the executor.
  struct Source {
    int fd = -1;
    WatchHandle handle;
  };

  void watch();
  void dropWatch();
  void readEvents();
  void bundleChanged();
  void release();
  void moveBack(const std::string& from);
  // The bundle has not left `home` (a path that resolves elsewhere only through a symbolic link
  // in a parent folder still counts as home).
  bool isAtHome(const std::string& current) const;
  void changed();

  bool isGuarding_ = false;
  bool isReleased_;
  std::function<void()> onChange_;
  std::string home_;
  int reference_ = -1;  // an O_PATH descriptor of the bundle, -1 when none
  std::optional<Source> source_;
  std::optional<Date> unlockedAt_;
  TimeInterval deliberateAfter_;
  UserDefaults& defaults_;
  Logger log_;
  MainExecutor& executor_;
  Clock now_;
};

}  // namespace vossa::blocking
