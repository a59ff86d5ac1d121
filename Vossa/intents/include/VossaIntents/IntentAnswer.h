#pragma once
// What an intent or a query answers when it cannot do its work: the application did not become
// ready in time, or the caller gave up waiting. The bus interface and the command-line client
// turn these into the system's error and its message.

#include <Foundation/Expected.h>
#include <SharedState/ControlIntents.h>

#include <string>
#include <variant>

namespace vossa::app {

// No intent services within the wait: "Vossa isn’t ready yet. Try again in a moment."
struct IntentNotReady {
  // The catalogue's sentence (in the interface language).
  static const std::string& errorDescription();
  bool operator==(const IntentNotReady&) const = default;
};

// The caller cancelled the wait.
struct IntentCancelled {
  bool operator==(const IntentCancelled&) const = default;
};

using IntentFailure = std::variant<IntentNotReady, IntentCancelled>;

// The empty result of an intent that answers nothing (no value, no dialog).
using shared::EmptyIntentResult;

}  // namespace vossa::app
