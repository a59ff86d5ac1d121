#pragma once
// The two intents behind the controls, as the application performs them: the breathe button and
// the focus toggle. Each waits up to 5 s for the intent host; with one it asks the host, without
// one it opens the matching deep link in the application's scheme through the workspace (which in
// the application's own process comes back as a hand-over to the primary).
//
// perform() starts on any turn of the main thread and answers through `done` exactly once, on the
// main thread; the context must outlive that answer.

#include <VossaIntents/IntentAnswer.h>

#include <Foundation/MainExecutor.h>
#include <Platform/Workspace.h>
#include <SharedState/IntentHosting.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vossa::app {

// What the control intents use of the process they run in.
struct ControlIntentContext {
  MainExecutor& executor;
  // Opens the deep links when no host comes; its answer is ignored.
  platform::Workspace& workspace;
  // Whether this is the application's process (in any other the host wait gives none at once).
  bool inAppProcess = shared::IntentHosting::isAppProcess();
  // Asks to go on in the foreground (no dialog, no forced confirmation); unset where the system
  // offers no such request. A refusal is the requester's to drop: the intent goes on regardless.
  std::function<void()> continueInForeground;
};

using IntentDone = std::function<void(EmptyIntentResult)>;

// "Breathe Now": opens a breath of the given style and minutes (each optional, passed on as given).
struct OpenBreatheIntent {
  static constexpr std::string_view title = "Breathe Now";
  static constexpr std::string_view styleTitle = "Style";
  static constexpr std::string_view minutesTitle = "Minutes";
  // How long the intent waits for the host, in seconds.
  static constexpr double hostWait = 5.0;

  std::optional<std::string> style;
  std::optional<std::int64_t> minutes;

  void perform(ControlIntentContext& context, IntentDone done) const;
};

// The focus toggle's answer: empty, or the refusal the model also showed as its toast, so that
// the caller (vossa-intent, in place of the system's control surface) can tell it was refused.
using FocusControlDone = std::function<void(Expected<EmptyIntentResult, std::string>)>;

// "Focus Now": the toggle's new state. On opens Today with the Focus sheet (the user starts the
// focus there); off ends a gentle focus quietly, or brings Today forward with the refusal toast
// when the focus is firm, and answers the refusal.
struct FocusNowControlIntent {
  static constexpr std::string_view title = "Focus Now";
  static constexpr std::string_view valueTitle = "Focus";
  static constexpr double hostWait = OpenBreatheIntent::hostWait;

  bool value = false;

  void perform(ControlIntentContext& context, FocusControlDone done) const;
};

}  // namespace vossa::app
