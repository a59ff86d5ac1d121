/*
 * Performs the system's controls on the application's intent host or, when the lookup yields none,
 * by opening a matching link. Both performs pass a callback to IntentHosting::current and answer
 * through `done` from inside it. The context is captured by reference, so it must stay alive until
 * that callback has run.
 */
#include <VossaIntents/ControlIntents.h>

#include <SharedState/VossaLink.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace vossa::app {

namespace {
namespace VOSSA_FILE {

void openLink(ControlIntentContext& context, const shared::VossaLink& link) {
  (void)context.workspace.open(link.url(shared::VossaLink::scheme()));
}

void continueInForeground(ControlIntentContext& context) {
  // The hook may be unset, in which case the perform goes on without it.
  if (context.continueInForeground) context.continueInForeground();
}

}  // namespace VOSSA_FILE
}  // namespace

void OpenBreatheIntent::perform(ControlIntentContext& context, IntentDone done) const {
  shared::IntentHosting::current(
      context.executor, hostWait, context.inAppProcess,
      [&context, style = style, minutes = minutes, done = std::move(done)](std::shared_ptr<shared::VossaIntentHost> host) {
        if (host) {
          host->openBreathe(style, minutes);
        } else {
          VOSSA_FILE::openLink(context, shared::VossaLink::breathe(style, minutes));
        }
        done(EmptyIntentResult{});
      });
}

void FocusNowControlIntent::perform(ControlIntentContext& context, FocusControlDone done) const {
  shared::IntentHosting::current(
      context.executor, hostWait, context.inAppProcess,
      [&context, on = value, done = std::move(done)](std::shared_ptr<shared::VossaIntentHost> host) {
        if (!host) {
          // Without a host there is no model on which to end a focus, so turning off only opens
          // Today.
          const shared::VossaLink link = on ? shared::VossaLink(shared::VossaLink::Focus{})
                                            : shared::VossaLink(shared::VossaLink::Today{});
          VOSSA_FILE::openLink(context, link);
        } else if (on) {
          VOSSA_FILE::continueInForeground(context);
          host->showFocus();
        } else if (std::optional<std::string> refusal = host->endFocus()) {
          // The refusal is already the model's toast: bring Today forward to show it.
          VOSSA_FILE::continueInForeground(context);
          host->showToday();
          // Returning here keeps `done` from running a second time with the empty result below.
          return done(unexpected(std::move(*refusal)));
        }
        done(EmptyIntentResult{});
      });
}

}  // namespace vossa::app
