/*
 * Turns the windows of an X11 display into a list of running applications and reports how that
 * list changes. A snapshot reads window lists and properties afresh, groups the windows by process
 * id and names each process through the application directory. update compares it with the
 * remembered state in known_ and activePid_ and emits launch, hide, unhide and activation notices
 * from the differences. Property events on the root and client windows drive update, while the end
 * of a process arrives separately through a watched pidfd, so an application stays known after its
 * last window closes.
 */
#include <Platform/AppNaming.h>
#include <Platform/DesktopLaunch.h>
#include <Platform/X11Hints.h>
#include <Platform/X11Workspace.h>

#include <xcb/randr.h>
#include <xcb/res.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

// readlink writes no terminating zero, so the returned length bounds the string. A failed read,
// for instance after the process has gone, gives an empty one.
std::string executableOf(std::int32_t pid) {
  char buffer[PATH_MAX];
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace VOSSA_FILE
}  // namespace

X11Workspace::X11Workspace(X11Connection& x, MainExecutor& executor, ApplicationDirectory directory)
    : x_(x), executor_(executor), directory_(std::move(directory)) {
  addEventMask(x_, {x_.root()}, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  if (x_.randrEventBase())
    xcb_randr_select_input(x_.raw(), x_.root(), XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
  eventConnection_ = x_.event.connect([this](const xcb_generic_event_t& e) { onEvent(e); });
  // The picture as it is now is the starting point: no notifications for what already runs.
  auto apps = snapshot();
  watchWindows(apps);
  x_.flush();
  for (const auto& s : apps) {
    remember(s.app);
    if (s.app.isActive) activePid_ = s.app.pid;
  }
  // Events start last, once known_ and activePid_ are filled: an update run against an empty
  // known_ would announce the applications already running as launched.
  x_.startEvents();
}

X11Workspace::~X11Workspace() {
  for (auto& [pid, watch] : exitWatches_) {
    // The watch ends before its descriptor closes, so the executor isn't left watching a number
    // the system may hand out again.
    watch.second.cancel();
    ::close(watch.first);
  }
}

// Builds one Snapshot per process. Each readProperties result runs parallel to the windows passed
// in, so index i means the same window in all the arrays below. A lost connection gives an empty
// list.
std::vector<X11Workspace::Snapshot> X11Workspace::snapshot() const {
  X11Connection& x = x_;
  const X11Atoms& a = x.atoms();
  if (x.isLost()) return {};
  auto rootProps = std::vector<xcb_window_t>{x.root()};
  auto stacking = windowIDs(readProperties(x, rootProps, a.netClientListStacking, 65536)[0]);
  auto clients = windowIDs(readProperties(x, rootProps, a.netClientList, 65536)[0]);
  // Bottom-to-top order where the window manager gives it; the client list covers the rest.
  std::vector<xcb_window_t> windows = stacking;
  // With a stacking list of A, B and a client list of B, C the result is A, B, C. A window missing
  // from the stacking list thus counts as topmost, which matters to activate, where the last
  // window is chosen.
  for (xcb_window_t w : clients)
    if (std::find(windows.begin(), windows.end(), w) == windows.end()) windows.push_back(w);
  auto active = windowIDs(readProperties(x, rootProps, a.netActiveWindow)[0]);
  xcb_window_t activeWindow = active.empty() ? xcb_window_t{XCB_WINDOW_NONE} : active[0];

  auto pids = windowPids(x, windows);
  auto types = readProperties(x, windows, a.netWmWindowType);
  auto states = readProperties(x, windows, a.netWmState);
  auto wmStates = readProperties(x, windows, a.wmState, 2);
  auto classes = readProperties(x, windows, XCB_ATOM_WM_CLASS, 256);
  auto gtkIDs = readProperties(x, windows, a.gtkApplicationID, 256);
  auto kdeFiles = readProperties(x, windows, a.kdeDesktopFile, 256);
  auto bamfHints = readProperties(x, windows, a.bamfDesktopFileHint, 1024);

  std::vector<Snapshot> apps;
  std::map<std::int32_t, std::size_t> byPid;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const std::int32_t pid = pids[i];
    if (pid == 0) continue;
    bool iconic = false;
    if (wmStates[i])
      if (auto items = wmStates[i]->cardinals(a.wmState); items && !items->empty()) iconic = (*items)[0] == x11::iconicState;
    bool normal = true;
    // A window without a type counts as normal. Where several types are listed, the first alone
    // decides.
    if (types[i])
      if (auto items = types[i]->cardinals(XCB_ATOM_ATOM); items && !items->empty())
        normal = (*items)[0] == a.netWmWindowTypeNormal;
    bool skipTaskbar = false;
    if (states[i])
      if (auto items = states[i]->cardinals(XCB_ATOM_ATOM))
        skipTaskbar = std::find(items->begin(), items->end(), a.netWmStateSkipTaskbar) != items->end();

    // The map holds an index into apps, not a pointer, because push_back may move the elements.
    // For windows of pids 7, 9, 7 it maps 7 to 0 and 9 to 1, and the third window joins apps[0].
    auto [it, isNew] = byPid.try_emplace(pid, apps.size());
    if (isNew) {
      Snapshot s;
      s.app.pid = pid;
      s.app.activationPolicy = ActivationPolicy::accessory;
      AppEvidence evidence;
      evidence.executablePath = VOSSA_FILE::executableOf(pid);
      if (gtkIDs[i]) evidence.gtkApplicationID = gtkIDs[i]->text(a.utf8String).value_or("");
      if (kdeFiles[i]) evidence.kdeDesktopFile = kdeFiles[i]->text(a.utf8String).value_or("");
      if (bamfHints[i]) evidence.bamfDesktopFileHint = bamfHints[i]->text(a.utf8String).value_or("");
      if (classes[i])
        if (auto parts = classes[i]->texts()) {
          if (parts->size() > 0) evidence.windowClassInstance = (*parts)[0];
          if (parts->size() > 1) evidence.windowClassName = (*parts)[1];
        }
      if (auto naming = nameApplication(evidence, directory_)) {
        s.app.bundleIdentifier = naming->bundleID;
        s.app.localizedName = naming->name;
        s.app.category = naming->category;
        s.app.bundlePath = naming->entryPath;
      }
      apps.push_back(std::move(s));
    }
    Snapshot& s = apps[it->second];
    s.windows.push_back(windows[i]);
    // Kept in step with windows, so iconic.back() in activate speaks of windows.back(). The
    // application counts as hidden when all of these are true; one open window is enough to show
    // it.
    s.iconic.push_back(iconic);
    if (normal && !skipTaskbar) s.app.activationPolicy = ActivationPolicy::regular;
    if (windows[i] == activeWindow) s.app.isActive = true;
  }
  for (auto& s : apps)
    s.app.isHidden = std::all_of(s.iconic.begin(), s.iconic.end(), [](bool b) { return b; });
  // Launch order: applications already seen keep the order they were first seen in; for the rest
  // the lowest pid first is the best guess a snapshot allows.
  auto order = [this](std::int32_t pid) {
    // Pairs compare by first-seen number, then pid. If pid 50 was seen as number 3 and pid 90 as
    // number 1, with pid 20 new, the order is 90, 50, 20.
    auto it = seenOrder_.find(pid);
    return std::make_pair(it == seenOrder_.end() ? UINT64_MAX : it->second, pid);
  };
  std::sort(apps.begin(), apps.end(),
            [&](const Snapshot& l, const Snapshot& r) { return order(l.app.pid) < order(r.app.pid); });
  return apps;
}

std::vector<RunningApp> X11Workspace::runningApplications() const {
  std::vector<RunningApp> out;
  for (auto& s : snapshot()) out.push_back(std::move(s.app));
  return out;
}

std::optional<RunningApp> X11Workspace::frontmostApplication() const {
  for (auto& s : snapshot())
    if (s.app.isActive) return std::move(s.app);
  return std::nullopt;
}

bool X11Workspace::activate(std::int32_t pid) {
  for (const auto& s : snapshot()) {
    if (s.app.pid != pid || s.windows.empty()) continue;
    // The top window: the last of the application's windows in stacking order.
    x11::sendToWindowManager(x_.raw(), x_.root(), s.windows.back(), x_.atoms().netActiveWindow,
                             {x11::sourcePager, XCB_CURRENT_TIME});
    // An iconic window is restored by the activation request; for managers that only raise, a map
    // request (redirected to the manager) asks for the normal state as the window's own client would.
    if (s.iconic.back()) xcb_map_window(x_.raw(), s.windows.back());
    return x_.flush();
  }
  return false;
}

// Only queues the request; hide and update flush the connection after the last window.
void X11Workspace::iconify(xcb_window_t window) {
  x11::sendToWindowManager(x_.raw(), x_.root(), window, x_.atoms().wmChangeState, {x11::iconicState});
}

bool X11Workspace::hide(std::int32_t pid) {
  for (const auto& s : snapshot()) {
    if (s.app.pid != pid) continue;
    for (xcb_window_t w : s.windows) iconify(w);
    return x_.flush();
  }
  return false;
}

// Running applications are named anew at once. One whose identifier changes with the new directory
// is announced by update through didLaunch.
void X11Workspace::setDirectory(ApplicationDirectory directory) {
  directory_ = std::move(directory);
  update();
}

std::optional<std::string> X11Workspace::installedPath(const std::string& identifier) const {
  if (const auto* app = directory_.installed(identifier)) return app->path;
  return std::nullopt;
}

bool X11Workspace::open(const std::string& url) { return openURL(url).has_value(); }

bool X11Workspace::launch(const std::string& identifier, bool hidden) {
  const auto* app = directory_.installed(identifier);
  if (!app) return false;
  if (!launchDesktopFile(app->path)) return false;
  // update compares this id with the bundleIdentifier of newly seen applications, so the
  // directory's own spelling is stored and not the caller's. Two hidden launches of one id leave
  // two entries, each used up by one new process.
  if (hidden) launchHidden_.push_back(app->id);
  return true;
}

void X11Workspace::remember(const RunningApp& app) {
  known_[app.pid] = app;
  seenOrder_.try_emplace(app.pid, nextOrder_++);
  watchExit(app.pid);
}

void X11Workspace::watchExit(std::int32_t pid) {
  if (exitWatches_.count(pid)) return;
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return;
  WatchHandle watch = executor_.watchReadable(fd, [this, pid] {
    // Ending the watch below may destroy this closure: use copies of what it holds.
    X11Workspace* self = this;
    self->processExited(std::int32_t(pid));
  });
  exitWatches_.emplace(pid, std::make_pair(fd, std::move(watch)));
}

void X11Workspace::processExited(std::int32_t pid) {
  {
    auto it = exitWatches_.find(pid);
    if (it == exitWatches_.end()) return;
    int ownFd = it->second.first;
    // The handle is moved out and the map entry erased before cancel, so nothing goes back to the
    // iterator once the callback now running may have been destroyed.
    auto handle = std::move(it->second.second);
    exitWatches_.erase(it);
    handle.cancel();
    ::close(ownFd);
  }
  auto known = known_.find(pid);
  if (known == known_.end()) return;
  RunningApp app = known->second;
  known_.erase(known);
  seenOrder_.erase(pid);
  // Left in place, a later process given the same pid would look active already, and update would
  // skip its didActivate.
  if (activePid_ == pid) activePid_ = 0;
  didTerminate.emit(app);
}

void X11Workspace::onEvent(const xcb_generic_event_t& event) {
  // The top bit marks events another client sent through SendEvent; without the mask those would
  // match no type.
  const std::uint8_t type = event.response_type & 0x7F;
  if (x_.randrEventBase() && type == x_.randrEventBase() + XCB_RANDR_SCREEN_CHANGE_NOTIFY) {
    screenParametersDidChange.emit();
    return;
  }
  if (type != XCB_PROPERTY_NOTIFY) return;
  const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
  const X11Atoms& a = x_.atoms();
  if (e.window == x_.root() && e.atom == a.netCurrentDesktop) {
    auto value = readProperties(x_, {x_.root()}, a.netCurrentDesktop)[0];
    std::optional<std::uint32_t> desktop;
    if (value)
      if (auto items = value->cardinals(XCB_ATOM_CARDINAL); items && items->size() == 1) desktop = (*items)[0];
    if (desktop != currentDesktop_) {
      bool first = !currentDesktop_;
      currentDesktop_ = desktop;
      if (!first) activeSpaceDidChange.emit();
    }
    return;
  }
  // The root window tells of the application list and the active window, a client window of its
  // own iconic state. Other properties cause no new snapshot, which takes many property reads.
  if (e.window == x_.root() ? (e.atom == a.netClientList || e.atom == a.netActiveWindow) : e.atom == a.wmState)
    update();
}

void X11Workspace::watchWindows(const std::vector<Snapshot>& apps) {
  // Client windows tell of their own iconic state changes.
  std::set<xcb_window_t> windows;
  std::vector<xcb_window_t> added;
  for (const auto& s : apps)
    for (xcb_window_t w : s.windows) {
      windows.insert(w);
      if (!watchedWindows_.count(w)) added.push_back(w);
    }
  addEventMask(x_, added, XCB_EVENT_MASK_PROPERTY_CHANGE);
  // Replacing the set forgets closed windows, so a window id the server hands out again is
  // selected anew.
  watchedWindows_ = std::move(windows);
}

// Brings known_ in line with a fresh snapshot. Known applications absent from it are left alone,
// since they may merely have no window at the moment; processExited is what removes them.
void X11Workspace::update() {
  auto apps = snapshot();
  watchWindows(apps);

  std::int32_t activePid = 0;
  for (const auto& s : apps) {
    const RunningApp& app = s.app;
    if (app.isActive) activePid = app.pid;
    auto it = known_.find(app.pid);
    if (it == known_.end()) {
      remember(app);
      auto hiddenLaunch = app.bundleIdentifier
                              ? std::find(launchHidden_.begin(), launchHidden_.end(), *app.bundleIdentifier)
                              : launchHidden_.end();
      if (hiddenLaunch != launchHidden_.end()) {
        launchHidden_.erase(hiddenLaunch);
        for (xcb_window_t w : s.windows) iconify(w);
      }
      didLaunch.emit(app);
      continue;
    }
    if (it->second.bundleIdentifier != app.bundleIdentifier) {
      // Named anew: to everyone asking about identifiers, an application that was not there.
      it->second = app;
      didLaunch.emit(app);
      continue;
    }
    const bool wasHidden = it->second.isHidden;
    it->second = app;
    if (!wasHidden && app.isHidden) didHide.emit(app);
    if (wasHidden && !app.isHidden) didUnhide.emit(app);
  }
  // Compared after the loop, so an application both new and active is announced by didLaunch
  // before didActivate. When no application is active, zero is stored and nothing is emitted.
  if (activePid != activePid_) {
    activePid_ = activePid;
    if (auto it = known_.find(activePid); activePid != 0 && it != known_.end()) didActivate.emit(it->second);
  }
  x_.flush();
}

}  // namespace vossa::platform
