/*
 * Carries out intents by steering the app's router and model, and lets callers wait for the shared
 * instance to appear. Plain requests go straight to the router or the model, while a breathing
 * request is first turned into a session key. registerShared hands the instance to the intent host
 * registry; until then awaitShared keeps looking, and its callback gets the instance or a failure.
 */
#include <VossaIntents/IntentServices.h>

#include <VossaCopy/Generated/Copy.Shortcuts.h>

#include <utility>

namespace vossa::app {

const std::string& IntentNotReady::errorDescription() { return copy::Copy::Shortcuts::notReady(); }

void IntentServices::openBreathe(std::optional<std::string> style, std::optional<std::int64_t> minutes) {
  router.show(appcore::Router::Window::breathe(sessionKey(style, minutes)));
}

void IntentServices::showFocus() { router.show(appcore::Router::Section::today, appcore::Router::Sheet::focus()); }

std::optional<std::string> IntentServices::endFocus() { return model.focusControlOff(); }

void IntentServices::showToday() { router.show(appcore::Router::Section::today); }

domain::SessionKey IntentServices::sessionKey(const std::optional<std::string>& style,
                                              std::optional<std::int64_t> minutes) const {
  return sessionKey(*model.settings, style, minutes);
}

domain::SessionKey IntentServices::sessionKey(const appcore::MacSettings& settings,
                                              const std::optional<std::string>& style,
                                              std::optional<std::int64_t> minutes) {
  // Starts from the settings' session, so a missing or unknown value falls back instead of
  // failing: minutes that match no BreathLength keep the settings' length, while a valid style
  // still applies.
  domain::SessionKey key = settings.session();
  if (style) {
    if (auto named = domain::fromRawValue<domain::BreathStyle>(std::string_view(*style))) key.style = *named;
  }
  if (minutes) {
    if (auto length = domain::fromRawValue<domain::BreathLength>(*minutes)) key.length = *length;
  }
  return key;
}

// Null when no host is registered, and also when the host is of another type, as the cast then
// fails.
std::shared_ptr<IntentServices> IntentServices::shared() {
  return std::dynamic_pointer_cast<IntentServices>(shared::IntentHosting::host());
}

void IntentServices::registerShared(std::shared_ptr<IntentServices> services) {
  shared::IntentHosting::registerHost(std::move(services));
}

void IntentServices::resetShared() { shared::IntentHosting::setHost(nullptr); }

std::shared_ptr<shared::IntentHosting::Looking> IntentServices::awaitShared(MainExecutor& executor,
                                                                            std::function<void(SharedAnswer)> done) {
  using shared::IntentHosting::LookOutcome;
  return shared::IntentHosting::lookFor(
      executor, longestWait, [] { return shared() != nullptr; },
      [done = std::move(done)](LookOutcome outcome) {
        if (outcome == LookOutcome::cancelled) return done(unexpected(IntentFailure(IntentCancelled{})));
        // Looked up again because the outcome carries no instance; a host gone by now ends as not
        // ready.
        if (auto services = shared()) return done(SharedAnswer(services));
        done(unexpected(IntentFailure(IntentNotReady{})));
      });
}

}  // namespace vossa::app
