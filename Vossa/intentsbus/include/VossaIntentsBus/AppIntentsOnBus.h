#pragma once
// The seven App Intents as the bus service performs them: each method's checked arguments become
// the intent (IntentFromValues: a value the intent does not take answers InvalidArgs), the
// intent's own perform waits for the services and acts, and its answer becomes the reply:
//
//   BreatheNow, OpenVossa         nothing
//   StartFocus, EndFocus, SetBlock the dialog                                   "s"
//   IsBlockRunning                 the truth value and the dialog                "bs"
//   GetTodaysNumbers               (breaths, minutes breathed, stayed off,
//                                   sentence) and the dialog                     "(xxxs)s"
//
// A refusal answers app.vossa.Vossa.Error.Refused with the model's sentence, services that do not
// come in time app.vossa.Vossa.Error.NotReady.

#include <VossaIntentsBus/IntentsBusService.h>

#include <map>
#include <string>

namespace vossa::app::intentsbus {

// The performs by method name, for IntentsBusService::appIntents.
std::map<std::string, AppIntentPerform> appIntentPerforms();

}  // namespace vossa::app::intentsbus
