#pragma once
// The real application's intents on the session bus: from the start of the primary process (before
// the start-up makes the model) it serves the intents' interface and owns the name
// "app.vossa.Vossa", so calls made while it starts wait for it; and it keeps the bus's service
// file "$XDG_DATA_HOME/dbus-1/services/app.vossa.Vossa.service", so a call made while it is not
// running starts it.
//
// Only the application's own entry calls serveIntentsOnBus(); demonstration and test builds do
// not own the name.

#include "AppDelegate.h"

#include <Foundation/Expected.h>
#include <Foundation/MainExecutor.h>
#include <VossaIntentsBus/IntentsBusService.h>

#include <memory>
#include <string>
#include <string_view>

namespace vossa::app {

// "app.vossa.Vossa.service" (or the file of another name the bus starts).
std::string busServiceFileName(std::string_view name = intentsbus::busName);
// The service file's text for the executable at `executable`, started for the bus name `name`:
// its Exec line names the executable alone, in single quotes (the bus splits the line as a shell
// would), each backslash doubled (the file's own escape). Refused, with the reason, for a path
// that cannot stand in that line (a control character, invalid UTF-8).
Expected<std::string, std::string> busServiceFileText(const std::string& executable,
                                                      std::string_view name = intentsbus::busName);
// Writes the file into <dataHome>/dbus-1/services when its text differs from what is there. Gives
// whether it was written, or why it could not be.
Expected<bool, std::string> writeBusServiceFile(const std::string& executable, const std::string& dataHome,
                                                std::string_view name = intentsbus::busName);

// Exports the intents on the session bus, asks for the name and writes the service file (failures
// are logged: the application runs on without its intents). Null when the bus cannot be reached.
// The delegate gives the desktop's workspace for the controls' deep links, and takes the links
// that come before the desktop is open as hand-overs.
std::unique_ptr<intentsbus::IntentsBusService> serveIntentsOnBus(MainExecutor& executor, AppDelegate& delegate);

}  // namespace vossa::app
