#pragma once
// The desktop's workspace: the running applications, the frontmost one, activating, hiding,
// opening and launching, and the notifications the blocking code and the shell listen to.
//
// Main thread only. The X11 implementation lives in VossaPlatformX11; sleep, screen, session and
// power-off notifications come from logind through the session events; FakeWorkspace scripts all
// of it for tests and demonstration runs.

#include <Foundation/Signal.h>
#include <Platform/RunningApp.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vossa::platform {

class Workspace {
 public:
  virtual ~Workspace() = default;

  // Every running application, in launch order.
  virtual std::vector<RunningApp> runningApplications() const = 0;
  // The application that owns the active window, if any.
  virtual std::optional<RunningApp> frontmostApplication() const = 0;
  // Brings the application's windows forward and makes it active; false when it cannot.
  virtual bool activate(std::int32_t pid) = 0;
  // Hides (iconifies) every window of the application; false when it cannot.
  virtual bool hide(std::int32_t pid) = 0;
  // Where the application with this identifier is installed, if it is.
  virtual std::optional<std::string> installedPath(const std::string& identifier) const = 0;
  // Opens an address with the desktop's handler for its scheme (openURL); false when it was not
  // handed on.
  virtual bool open(const std::string& url) = 0;
  // Starts the installed application with this identifier from its desktop entry
  // (launchDesktopFile, else its Exec line without field codes, in a new session); `hidden`
  // iconifies its first window as it appears. False when it is not installed or could not be
  // started.
  virtual bool launch(const std::string& identifier, bool hidden) = 0;

  // Applications.
  Signal<RunningApp> didActivate;
  Signal<RunningApp> didLaunch;
  Signal<RunningApp> didTerminate;
  Signal<RunningApp> didHide;
  Signal<RunningApp> didUnhide;
  // Desktop and screens.
  Signal<> activeSpaceDidChange;
  Signal<> screenParametersDidChange;
  // Power and session.
  Signal<> willSleep;
  Signal<> didWake;
  Signal<> screensDidSleep;
  Signal<> screensDidWake;
  Signal<> sessionDidResignActive;
  Signal<> sessionDidBecomeActive;
  Signal<> willPowerOff;
};

}  // namespace vossa::platform
