#pragma once
// Where a tap on one of the application's notifications takes the user: the breathe window for
// the breathe-break reminder, Insights for the recap, Today for a finished focus and for the
// login-item notice; nothing for anything else (the relaunch notice, an unlock notice, an unknown
// identifier). Today and Insights open with no new sheet, so a sheet already presented stays.
//
// Made at start-up with the model and the router, it becomes the tap handler of the model's
// notifier when that is the desktop's (SystemNotifier); other notifiers report no taps. A
// notification is shown the same way whether or not the application is in front: the notifier
// sends every one as a banner kept in the list, without sound. Main thread only, like the
// notifier's bus.

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/SystemNotifier.h>

#include <Foundation/MainExecutor.h>

#include <memory>
#include <string>
#include <string_view>

namespace vossa::app {

class NotificationTaps {
 public:
  static constexpr std::string_view recapNotification = "recap";
  static constexpr std::string_view focusNotificationPrefix = "focus.";
  static constexpr std::string_view switchedOffNotification = appcore::AppModel::switchedOffNotification;

  // Both must outlive this object.
  NotificationTaps(appcore::AppModel& model, appcore::Router& router);
  // Stops handling taps.
  ~NotificationTaps();
  NotificationTaps(const NotificationTaps&) = delete;
  NotificationTaps& operator=(const NotificationTaps&) = delete;

  // Routes one tapped notification by its identifier.
  void route(const std::string& id);

 private:
  appcore::AppModel& model_;
  appcore::Router& router_;
  std::weak_ptr<appcore::SystemNotifier> notifier_;
  LifetimeToken alive_;
};

}  // namespace vossa::app
