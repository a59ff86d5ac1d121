/*
 * Passes session and screen signals on to the matching signals of the workspace, from construction
 * on.
 */
#include <Platform/WorkspaceSessionFeed.h>

namespace vossa::platform {

WorkspaceSessionFeed::WorkspaceSessionFeed(Workspace& workspace, SessionEvents& session, Input* input) {
  // The handlers keep this bare pointer, so the workspace must outlive the connections.
  Workspace* w = &workspace;
  connections_.push_back(session.willSleep.connect([w] { w->willSleep.emit(); }));
  connections_.push_back(session.didWake.connect([w] { w->didWake.emit(); }));
  connections_.push_back(session.shutdownStarting.connect([w] { w->willPowerOff.emit(); }));
  connections_.push_back(session.activeChanged.connect([w](bool active) {
    if (active)
      w->sessionDidBecomeActive.emit();
    else
      w->sessionDidResignActive.emit();
  }));
  // Without an input source the two screen signals of the workspace are not fed from here.
  if (input) {
    connections_.push_back(input->screensDidSleep.connect([w] { w->screensDidSleep.emit(); }));
    connections_.push_back(input->screensDidWake.connect([w] { w->screensDidWake.emit(); }));
  }
}

}  // namespace vossa::platform
