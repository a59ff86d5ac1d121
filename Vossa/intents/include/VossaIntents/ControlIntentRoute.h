#pragma once
// The control intents (SharedState/ControlIntents.h) as the application runs them: with its
// intent host when one comes, and otherwise through this route, which opens the intent's deep
// link with the workspace (in the application's own process the link comes back as a hand-over
// to the primary).

#include <SharedState/ControlIntents.h>

#include <Platform/Workspace.h>

namespace vossa::app {

using shared::ControlIntentContext;
using shared::FocusControlDone;
using shared::FocusNowControlIntent;
using shared::IntentDone;
using shared::OpenBreatheIntent;

// Opens the intent's deep link with `workspace` (a link that does not form is not opened); the
// workspace must outlive the route.
shared::ControlIntentRoute deepLinkRoute(platform::Workspace& workspace);

}  // namespace vossa::app
