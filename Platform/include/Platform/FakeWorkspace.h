#pragma once
// A scriptable Workspace for tests and demonstration runs: the test sets the running
// applications and fires the notifications; activate, hide, open and launch are recorded and
// change the scripted state the way the desktop would.

#include <Platform/Workspace.h>

#include <map>
#include <string>
#include <vector>

namespace vossa::platform {

class FakeWorkspace final : public Workspace {
 public:
  std::vector<RunningApp> runningApplications() const override { return apps_; }
  std::optional<RunningApp> frontmostApplication() const override;
  // Makes the application active (the others inactive) and sends didActivate; false when it is
  // not running.
  bool activate(std::int32_t pid) override;
  // Marks the application hidden and sends didHide; false when it is not running.
  bool hide(std::int32_t pid) override;
  std::optional<std::string> installedPath(const std::string& identifier) const override;
  bool open(const std::string& url) override;
  bool launch(const std::string& identifier, bool hidden) override;

  // ---- Scripting ----
  // Adds a running application (activating it when it says it is active) and sends didLaunch.
  void addApp(RunningApp app);
  // Removes the application and sends didTerminate; nothing when it is not running.
  void terminate(std::int32_t pid);
  // Shows a hidden application again and sends didUnhide.
  void unhide(std::int32_t pid);
  // Replaces the list without sending anything.
  void setRunningApplications(std::vector<RunningApp> apps) { apps_ = std::move(apps); }
  void setInstalledPath(const std::string& identifier, std::string path) { installed_[identifier] = std::move(path); }
  // What open and launch answer (true unless set).
  bool opens = true;
  bool launches = true;

  // ---- Records ----
  struct Launch {
    std::string identifier;
    bool hidden = false;
    bool operator==(const Launch&) const = default;
  };
  std::vector<std::string> opened;
  std::vector<Launch> launched;
  std::vector<std::int32_t> activated;
  std::vector<std::int32_t> hidden;

 private:
  RunningApp* find(std::int32_t pid);
  std::vector<RunningApp> apps_;
  std::map<std::string, std::string> installed_;
};

}  // namespace vossa::platform
