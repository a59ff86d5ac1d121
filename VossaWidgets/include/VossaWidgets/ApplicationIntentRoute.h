#pragma once
// Where the widget host sends a control intent, since no intent host ever lives in its process:
// to the application, which performs it with its own intent host, as the system would run a
// control's intent in the application's process. The route calls the intent's method on the
// application's intents interface (OpenBreathe with its style and minutes, FocusNow with the
// toggle's state) on app.vossa.Vossa; the bus starts Vossa when it is not running (D-Bus
// activation), as the system launches an application to perform its intents.
//
// When the application cannot be reached that way (no session bus, nobody owns the name and it
// cannot be activated, the call answers an error or an answer that is not the method's, or no
// answer comes within 15 s on the executor's clock), the route opens the intent's deep link
// through the workspace instead; a link that does not form is not opened. A refused focus toggle
// counts as performed: the application has shown its refusal and brought Today forward.
//
// The route's completion runs exactly once, on the main thread, after the call has been answered
// or the link opened. Main thread only; the executor and the workspace must outlive every call.

#include <SharedState/ControlIntents.h>

#include <Foundation/Expected.h>
#include <Foundation/MainExecutor.h>
#include <Platform/BusConnection.h>
#include <Platform/Workspace.h>

#include <functional>
#include <memory>
#include <string>

namespace vossa::widgets {

// The session bus of the process, or why there is none.
using SessionBusLookup = std::function<Expected<std::shared_ptr<platform::BusConnection>, std::string>()>;

// How long the route waits for the application's answer, in seconds.
inline constexpr double applicationAnswerWait = 15;

// The route over the session bus that `bus` gives (by default the process's session bus on
// `executor`).
shared::ControlIntentRoute applicationIntentRoute(MainExecutor& executor, platform::Workspace& workspace,
                                                  SessionBusLookup bus = {});

}  // namespace vossa::widgets
