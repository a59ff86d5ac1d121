#pragma once
// The workspace of an X11 desktop with a window manager that follows the EWMH conventions.
//
// The running applications are the processes that own managed windows (_NET_CLIENT_LIST). A
// window's process is the one the X server vouches for (the X-Resource extension's client pid);
// _NET_WM_PID, which any client may write, counts only when the server gives none. An application
// is regular when it has a normal window not marked skip-taskbar, hidden when every window is
// iconic, active when it owns _NET_ACTIVE_WINDOW. Its identity comes from the naming rule
// (AppNaming.h) over its first window's properties and the process's executable.
//
// Notifications come from property changes on the root and client windows (each change re-reads
// the whole picture, pipelined, and compares), process exits (a pidfd per process) and RandR. An
// application whose identifier changes (its desktop entry came or went) is reported as launched.

#include <Foundation/MainExecutor.h>
#include <Platform/ApplicationDirectory.h>
#include <Platform/Workspace.h>
#include <Platform/X11Connection.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace vossa::platform {

class X11Workspace final : public Workspace {
 public:
  X11Workspace(X11Connection& x, MainExecutor& executor, ApplicationDirectory directory);
  ~X11Workspace() override;

  std::vector<RunningApp> runningApplications() const override;
  std::optional<RunningApp> frontmostApplication() const override;
  bool activate(std::int32_t pid) override;
  bool hide(std::int32_t pid) override;
  std::optional<std::string> installedPath(const std::string& identifier) const override;
  bool open(const std::string& url) override;
  bool launch(const std::string& identifier, bool hidden) override;

  // Takes the directory of installed applications read anew (after entries changed) and names the
  // running applications by it: one named anew (its entry installed while it runs) is reported
  // as launched under its new identifier.
  void setDirectory(ApplicationDirectory directory);

  // One application with its windows, bottom to top where the stacking order is known.
  struct Snapshot {
    RunningApp app;
    std::vector<xcb_window_t> windows;
    std::vector<bool> iconic;
  };
  // Reads the whole picture from the server now.
  std::vector<Snapshot> snapshot() const;

 private:
  void update();
  void onEvent(const xcb_generic_event_t& event);
  void watchWindows(const std::vector<Snapshot>& apps);
  void watchExit(std::int32_t pid);
  void processExited(std::int32_t pid);
  void iconify(xcb_window_t window);
  void remember(const RunningApp& app);

  X11Connection& x_;
  MainExecutor& executor_;
  ApplicationDirectory directory_;
  Connection eventConnection_, lostConnection_;
  // What the last update saw, by pid; exits are tracked for every pid seen.
  std::map<std::int32_t, RunningApp> known_;
  // The order in which applications were first seen: the list keeps launch order.
  std::map<std::int32_t, std::uint64_t> seenOrder_;
  std::uint64_t nextOrder_ = 0;
  std::map<std::int32_t, std::pair<int, WatchHandle>> exitWatches_;
  std::set<xcb_window_t> watchedWindows_;
  std::int32_t activePid_ = 0;
  std::optional<std::uint32_t> currentDesktop_;
  // Identifiers launched hidden whose first window has not appeared yet.
  std::vector<std::string> launchHidden_;
};

}  // namespace vossa::platform
