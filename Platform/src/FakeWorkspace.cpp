/*
 * Keeps running applications in a list, changes their state on request and emits the matching
 * signal once the change is made. Requests to activate, hide, open or launch are also recorded,
 * including those that fail.
 */
#include <Platform/FakeWorkspace.h>

namespace vossa::platform {

RunningApp* FakeWorkspace::find(std::int32_t pid) {
  for (auto& app : apps_)
    if (app.pid == pid) return &app;
  return nullptr;
}

std::optional<RunningApp> FakeWorkspace::frontmostApplication() const {
  for (const auto& app : apps_)
    if (app.isActive) return app;
  return std::nullopt;
}

bool FakeWorkspace::activate(std::int32_t pid) {
  activated.push_back(pid);
  if (!find(pid)) return false;
  for (auto& app : apps_) app.isActive = app.pid == pid;
  RunningApp* app = find(pid);
  app->isHidden = false;
  // Slots get a copy, since one that adds or ends an app could invalidate the pointer into apps_.
  RunningApp copy = *app;
  didActivate.emit(copy);
  return true;
}

bool FakeWorkspace::hide(std::int32_t pid) {
  hidden.push_back(pid);
  RunningApp* app = find(pid);
  if (!app) return false;
  app->isHidden = true;
  // No other app takes over, so frontmostApplication may be empty after this.
  app->isActive = false;
  RunningApp copy = *app;
  didHide.emit(copy);
  return true;
}

std::optional<std::string> FakeWorkspace::installedPath(const std::string& identifier) const {
  if (auto it = installed_.find(identifier); it != installed_.end()) return it->second;
  return std::nullopt;
}

bool FakeWorkspace::open(const std::string& url) {
  opened.push_back(url);
  return opens;
}

// Records the request only: no app joins the list and nothing is emitted. Tests for a running app
// need addApp.
bool FakeWorkspace::launch(const std::string& identifier, bool hide) {
  launched.push_back({identifier, hide});
  return launches;
}

void FakeWorkspace::addApp(RunningApp app) {
  // Done before the new app joins, so that slots of didLaunch already find it frontmost.
  if (app.isActive)
    for (auto& other : apps_) other.isActive = false;
  apps_.push_back(app);
  didLaunch.emit(app);
  if (app.isActive) didActivate.emit(app);
}

void FakeWorkspace::terminate(std::int32_t pid) {
  for (auto it = apps_.begin(); it != apps_.end(); ++it) {
    if (it->pid != pid) continue;
    RunningApp gone = *it;
    apps_.erase(it);
    didTerminate.emit(gone);
    // Erasing invalidated the iterator, so the loop must not go on.
    return;
  }
}

void FakeWorkspace::unhide(std::int32_t pid) {
  RunningApp* app = find(pid);
  if (!app || !app->isHidden) return;
  app->isHidden = false;
  RunningApp copy = *app;
  didUnhide.emit(copy);
}

}  // namespace vossa::platform
