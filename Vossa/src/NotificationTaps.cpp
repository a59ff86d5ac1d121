/*
 * Turns a tapped notification's identifier into a window or section request on the router, through
 * a handler that stays on the notifier while this object lives.
 */
#include "NotificationTaps.h"

namespace vossa::app {

NotificationTaps::NotificationTaps(appcore::AppModel& model, appcore::Router& router) : model_(model), router_(router) {
  auto notifier = std::dynamic_pointer_cast<appcore::SystemNotifier>(model.env().notifier);
  // With no desktop notifier, notifier_ stays empty and the destructor has nothing to clear.
  if (!notifier) return;
  notifier_ = notifier;
  notifier->setTapHandler(guarded(alive_, [this](const std::string& id) { route(id); }));
}

NotificationTaps::~NotificationTaps() {
  if (auto notifier = notifier_.lock()) notifier->setTapHandler(nullptr);
}

void NotificationTaps::route(const std::string& id) {
  using Router = appcore::Router;
  if (id == appcore::AppModel::breatheBreakNotification) {
    router_.show(Router::Window::breathe(model_.breatheBreakSession()));
  } else if (id == recapNotification) {
    router_.show(Router::Section::insights);
  } else if (id.starts_with(focusNotificationPrefix) || id == switchedOffNotification) {
    // "focus.1" matches the prefix; a bare "focus" opens nothing.
    router_.show(Router::Section::today);
  }
}

}  // namespace vossa::app
