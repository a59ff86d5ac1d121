#pragma once
// The application's only way to post local notifications and to learn whether it may.
//
// The app model decides what to say and when; a notifier turns each call into one request to the
// desktop's notification service. The live side is SystemNotifier, the fake side FakeNotifier.

#include <DomainModel/RawValue.h>
#include <Foundation/Date.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vossa::appcore {

// One local notification request. Identifiers the application uses: "breatheBreak", "recap",
// "relaunch", "loginItems.switchedOff", "focus.<session id>" and "unlock.<grant id>".
struct VossaNotification {
  std::string id;            // the request's identifier, also the key by which it is cancelled
  std::string title;
  std::string body;
  std::optional<Date> at;    // when to deliver; absent means now

  bool operator==(const VossaNotification&) const = default;
};

enum class NotificationPermission { notAsked, allowed, denied };

// Main thread only. The asynchronous requirements answer exactly once, on the main thread, through
// the callback (while the notifier lives).
class Notifier {
 public:
  virtual ~Notifier() = default;

  // The permission now in force.
  virtual void permission(std::function<void(NotificationPermission)> answer) = 0;
  // Asks the user where the desktop still may; answers true when notifications are allowed.
  virtual void requestPermission(std::function<void(bool)> answer) = 0;
  // Delivers now (no `at`) or at `at`; a notification of an identifier already scheduled
  // replaces the pending one. Never fails.
  virtual void schedule(const VossaNotification& notification) = 0;
  // Drops pending and delivered notifications with these whole identifiers. Never fails.
  virtual void cancel(const std::vector<std::string>& ids) = 0;
};

}  // namespace vossa::appcore

namespace vossa::domain {
template <>
struct RawValues<appcore::NotificationPermission> {
  static constexpr std::string_view typeName = "NotificationPermission";
  static constexpr std::array<std::pair<appcore::NotificationPermission, std::string_view>, 3> table{{
      {appcore::NotificationPermission::notAsked, "notAsked"},
      {appcore::NotificationPermission::allowed, "allowed"},
      {appcore::NotificationPermission::denied, "denied"},
  }};
};
}  // namespace vossa::domain
