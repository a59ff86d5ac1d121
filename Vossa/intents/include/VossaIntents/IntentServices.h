#pragma once
// The one object through which intents, entity queries and controls performed by the system reach
// the running application: the process's intent host (for the controls), and the shared instance
// that every App Intent and query waits for before it touches the app model.
//
// Start-up makes it once, right after the app model has started, and hands it to registerShared,
// which registers it as the process's intent host (IntentHosting, the one process-wide registry:
// intents the system performs have nothing else to reach the application through); `shared()` is
// that host. It lives until the process ends. Main thread only.
//
// Names: the host's showFocus() is showFocusSetup and its endFocus() is endFocusFromControl;
// awaitShared() takes the main executor and answers through a completion.

#include <VossaIntents/IntentAnswer.h>

#include <DomainModel/Breathing.h>
#include <Foundation/MainExecutor.h>
#include <SharedState/IntentHosting.h>
#include <SharedState/VossaLink.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/MacSettings.h>
#include <VossaAppCore/Router.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vossa::app {

class IntentServices final : public shared::VossaIntentHost {
 public:
  using SharedAnswer = Expected<std::shared_ptr<IntentServices>, IntentFailure>;

  IntentServices(appcore::AppModel& model, appcore::Router& router) : model(model), router(router) {}
  IntentServices(const IntentServices&) = delete;
  IntentServices& operator=(const IntentServices&) = delete;

  appcore::AppModel& model;
  appcore::Router& router;

  // The host: opens the breathe window on sessionKey(style, minutes).
  void openBreathe(std::optional<std::string> style, std::optional<std::int64_t> minutes) override;
  // The main window on Today with the Focus sheet.
  void showFocus() override;
  // Ends a gentle focus (absent); a firm or Ultra Hard one goes on, its refusal set as the model's
  // toast and answered. Absent when no focus runs.
  std::optional<std::string> endFocus() override;
  // The main window on Today; a presented sheet stays.
  void showToday() override;

  // The session a style name and a minute count ask for, each half decided on its own: exactly
  // "calm", "reset" or "ground" (case-sensitive) gives that style, and 1, 3 or 5 that length;
  // anything else, or nothing, takes that half from the settings.
  domain::SessionKey sessionKey(const std::optional<std::string>& style, std::optional<std::int64_t> minutes) const;
  // The same rule on given settings.
  static domain::SessionKey sessionKey(const appcore::MacSettings& settings, const std::optional<std::string>& style,
                                       std::optional<std::int64_t> minutes);
  // The session a breathe link asks for (the delegate's breatheSession).
  domain::SessionKey sessionKey(const shared::VossaLink::Breathe& link) const {
    return sessionKey(link.style, link.minutes);
  }

  // The shared instance: the process's intent host when that is an IntentServices; null until
  // start-up registers one.
  static std::shared_ptr<IntentServices> shared();
  // Registers `services` as the process's intent host, which makes it the shared instance.
  static void registerShared(std::shared_ptr<IntentServices> services);
  // Forgets the shared instance and the host (tests only: the application never does).
  static void resetShared();

  // The pause between two looks and the longest wait, in seconds.
  static constexpr double lookInterval = shared::IntentHosting::lookInterval;
  static constexpr double longestWait = 10.0;
  // The shared instance once it exists: looked for at once, then every 0.05 s for up to 10 s on
  // the executor's monotonic clock; then IntentNotReady. Cancelling the returned wait answers
  // IntentCancelled at once. `done` runs exactly once, on the main thread.
  static std::shared_ptr<shared::IntentHosting::Looking> awaitShared(MainExecutor& executor,
                                                                     std::function<void(SharedAnswer)> done);

  // The Focus filter of the Focus that is on now, read from its stand-in file (FocusFilterFile,
  // VossaFocusFilter.h) on the executor's next turn and handed to the model: its lists and mode
  // (no usable list clears the filter), or the filter cleared when there is no file. A file that
  // cannot be read or decoded changes nothing. Nothing at all in a seeded run, nor when the
  // services are gone by that turn. Called once, at start-up, right after registration.
  static void applyCurrentFocusFilter(std::shared_ptr<IntentServices> services, MainExecutor& executor);
  static void applyCurrentFocusFilter(std::shared_ptr<IntentServices> services, MainExecutor& executor,
                                      std::string path);
};

}  // namespace vossa::app
