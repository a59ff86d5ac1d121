#pragma once
// The two intents behind the breathe button and the focus toggle, as both programs run them. Each
// waits up to 5 s for the application's intent host; with one it asks the host (only inside the
// application's process), without one it takes the route of the process it runs in: the
// application opens the matching deep link through the workspace (which in its own process comes
// back as a hand-over to the primary), the widget host hands the intent to the application over
// the session bus.
//
// perform() starts on any turn of the main thread and answers through `done` exactly once, on the
// main thread; the context must outlive that answer.
//
// Names: the ports the platform gives an App Intent (the host lookup, the request to continue in
// the foreground, where the intent goes without a host) are the context's members.

#include <SharedState/IntentHosting.h>
#include <SharedState/VossaLink.h>

#include <Foundation/Expected.h>
#include <Foundation/MainExecutor.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vossa::shared {

// The empty result of an intent that answers nothing (no value, no dialog).
struct EmptyIntentResult {
  bool operator==(const EmptyIntentResult&) const = default;
};

struct ControlIntentContext;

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

  // The breathe link with the values given (an absent one leaves out its query item).
  VossaLink link() const { return VossaLink::breathe(style, minutes); }
  void perform(ControlIntentContext& context, IntentDone done) const;

  bool operator==(const OpenBreatheIntent&) const = default;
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

  // On: the focus link; off: the today link.
  VossaLink link() const { return value ? VossaLink::focus() : VossaLink::today(); }
  void perform(ControlIntentContext& context, FocusControlDone done) const;

  bool operator==(const FocusNowControlIntent&) const = default;
};

using ControlIntent = std::variant<OpenBreatheIntent, FocusNowControlIntent>;

// The deep link standing for the intent.
VossaLink deepLink(const ControlIntent& intent);

// Where an intent goes when no host takes it; `done` runs exactly once, on the main thread, when
// the route has finished (the intent then answers).
using ControlIntentRoute = std::function<void(const ControlIntent& intent, std::function<void()> done)>;

// What the control intents use of the process they run in.
struct ControlIntentContext {
  using HostLookup = std::function<void(MainExecutor&, double seconds, IntentHosting::Completion)>;

  MainExecutor& executor;
  // Where an intent goes without a host.
  ControlIntentRoute route;
  // Asks to go on in the foreground (no dialog, no forced confirmation); unset where the system
  // offers no such request. A refusal is the requester's to drop: the intent goes on regardless.
  std::function<void()> continueInForeground;
  // Finds the host, waiting up to the seconds: IntentHosting::current for this process.
  HostLookup hostLookup = lookupIn(IntentHosting::isAppProcess());

  // IntentHosting::current as a process of that kind (outside an application: none at once).
  static HostLookup lookupIn(bool inAppProcess);
};

// Opens the link in VossaLink::scheme() through `open`; its answer is ignored. A link whose parts
// do not form a URL is not opened (the file-system root would open in its place): a log line says
// why and nothing else happens.
void openDeepLink(const VossaLink& link, const std::function<bool(const std::string& url)>& open);

}  // namespace vossa::shared
