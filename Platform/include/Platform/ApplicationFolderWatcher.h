#pragma once
// Tells when the installed applications may have changed: a desktop entry written, moved in or
// out, or removed in one of the application folders (ApplicationDirectory.h) or a folder below
// one, and an application folder that appears. An installer writes many files in a burst, so the
// changes are gathered: `changed` runs once, `delay` seconds after the last change of a burst.
//
// Linux inotify, read on the main thread through the executor. A folder that does not exist yet is
// waited for at its nearest existing parent, where only the name leading to it counts. Folders
// made after the start are watched from the next `changed` on; that call reads them anyway.

#include <Foundation/MainExecutor.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vossa::platform {

class ApplicationFolderWatcher {
 public:
  static constexpr TimeInterval defaultDelay = 0.5;

  ApplicationFolderWatcher(MainExecutor& executor, std::vector<std::string> folders, std::function<void()> changed,
                           TimeInterval delay = defaultDelay);
  ~ApplicationFolderWatcher();
  ApplicationFolderWatcher(const ApplicationFolderWatcher&) = delete;
  ApplicationFolderWatcher& operator=(const ApplicationFolderWatcher&) = delete;

  // Whether inotify could be started (false: nothing is ever reported).
  bool isWatching() const { return fd_ >= 0; }

 private:
  // Adds a watch to every folder that exists now, and to the nearest parent of each one missing.
  void arm();
  void watchTree(const std::string& folder);
  void watch(const std::string& path, const std::optional<std::string>& onlyName);
  void drain();

  MainExecutor& executor_;
  std::vector<std::string> folders_;
  std::function<void()> changed_;
  TimeInterval delay_;
  int fd_ = -1;
  WatchHandle readable_;
  TimerHandle pending_;
  // What counts at each watch: every change in an application folder; at the parent of a missing
  // one, only the names leading to it.
  struct Watch {
    bool everything = false;
    std::set<std::string> names;
  };
  std::map<int, Watch> watches_;
};

}  // namespace vossa::platform
