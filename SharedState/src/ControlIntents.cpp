/*
 * Carries out control intents on the host found in this process, and otherwise hands them to the
 * context's route. Each perform passes hostLookup a completion that does the work and then reports
 * through done. The completions hold the context by reference, so it must outlive a pending
 * lookup.
 */
#include <SharedState/ControlIntents.h>

#include <Foundation/Logger.h>

#include <VossaIdentity.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace vossa::shared {

namespace {
namespace VOSSA_FILE {

const Logger& log() {
  static const Logger logger(std::string(identity::identifierPrefix), "Intents");
  return logger;
}

void continueInForeground(ControlIntentContext& context) {
  if (context.continueInForeground) context.continueInForeground();
}

// Hands the intent to the route, or finishes at once without one.
void route(ControlIntentContext& context, const ControlIntent& intent, std::function<void()> done) {
  if (context.route) return context.route(intent, std::move(done));
  done();
}

}  // namespace VOSSA_FILE
}  // namespace

VossaLink deepLink(const ControlIntent& intent) {
  return std::visit([](const auto& i) { return i.link(); }, intent);
}

// Binds inAppProcess now and takes the rest per call; with false, the lookup completes with no
// host and the intent goes to the route.
ControlIntentContext::HostLookup ControlIntentContext::lookupIn(bool inAppProcess) {
  return [inAppProcess](MainExecutor& executor, double seconds, IntentHosting::Completion completion) {
    IntentHosting::current(executor, seconds, inAppProcess, std::move(completion));
  };
}

void openDeepLink(const VossaLink& link, const std::function<bool(const std::string& url)>& open) {
  const std::string scheme = VossaLink::scheme();
  std::optional<std::string> url = link.formedURL(scheme);
  if (!url) {
    VOSSA_FILE::log().error("not opening a deep link: the scheme \"%{public}s\" does not form a URL", scheme);
    return;
  }
  if (open) (void)open(*url);
}

void OpenBreatheIntent::perform(ControlIntentContext& context, IntentDone done) const {
  // The completion keeps its own copy of the intent, since the lookup can finish after this object
  // is gone.
  context.hostLookup(
      context.executor, hostWait,
      [&context, intent = *this, done = std::move(done)](std::shared_ptr<VossaIntentHost> host) mutable {
        if (host) {
          host->openBreathe(intent.style, intent.minutes);
          return done(EmptyIntentResult{});
        }
        VOSSA_FILE::route(context, intent, [done = std::move(done)] { done(EmptyIntentResult{}); });
      });
}

void FocusNowControlIntent::perform(ControlIntentContext& context, FocusControlDone done) const {
  context.hostLookup(
      context.executor, hostWait,
      [&context, intent = *this, done = std::move(done)](std::shared_ptr<VossaIntentHost> host) mutable {
        if (!host) {
          return VOSSA_FILE::route(context, intent, [done = std::move(done)] { done(EmptyIntentResult{}); });
        }
        // Turning focus on needs the app in front to show it. Turning it off stays in the
        // background unless endFocus returns a refusal, which also becomes the error given to
        // done.
        if (intent.value) {
          VOSSA_FILE::continueInForeground(context);
          host->showFocus();
        } else if (std::optional<std::string> refusal = host->endFocus()) {
          // The refusal is already the model's toast: bring Today forward to show it.
          VOSSA_FILE::continueInForeground(context);
          host->showToday();
          return done(unexpected(std::move(*refusal)));
        }
        done(EmptyIntentResult{});
      });
}

}  // namespace vossa::shared
