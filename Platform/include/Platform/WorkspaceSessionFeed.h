#pragma once
// Feeds a live workspace's power and session notifications, which no window manager sends: the
// machine's sleep, wake and power off and the session switching come from the session events,
// the screens sleeping and waking from the input layer's screen saver.
//
// willSleep <- willSleep, didWake <- didWake, willPowerOff <- shutdownStarting,
// sessionDidResignActive / sessionDidBecomeActive <- activeChanged(false / true),
// screensDidSleep / screensDidWake <- the input's screensDidSleep / screensDidWake.
// Connected from construction until destruction; main thread only.

#include <Foundation/Signal.h>
#include <Platform/Input.h>
#include <Platform/SessionEvents.h>
#include <Platform/Workspace.h>

#include <vector>

namespace vossa::platform {

class WorkspaceSessionFeed {
 public:
  // `input` may be null (no screen saver to listen to).
  WorkspaceSessionFeed(Workspace& workspace, SessionEvents& session, Input* input);
  WorkspaceSessionFeed(const WorkspaceSessionFeed&) = delete;
  WorkspaceSessionFeed& operator=(const WorkspaceSessionFeed&) = delete;

 private:
  std::vector<Connection> connections_;
};

}  // namespace vossa::platform
