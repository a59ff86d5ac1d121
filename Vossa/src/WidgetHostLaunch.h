#pragma once
// The application starts its widget host: it keeps the bus's service file
// "$XDG_DATA_HOME/dbus-1/services/app.vossa.Vossa.Widgets.service" for the host in its bundle's
// PlugIns folder (written only when its text changed), and asks the session bus to start the name
// "app.vossa.Vossa.Widgets" (StartServiceByName, not waited for). A host that runs already is left
// as it is; the bus starts it as its own child, so it outlives the application and goes on showing
// the last snapshot. Failures are logged: the application runs on without its widgets.
//
// Only the application's own entry calls it, once its widget feed runs; main thread only.

#include <Foundation/MainExecutor.h>

#include <string>

namespace vossa::app {

// The host program in the bundle that holds the application at `applicationExecutable`.
std::string widgetHostExecutable(const std::string& applicationExecutable);

void startWidgetHost(MainExecutor& executor);

}  // namespace vossa::app
