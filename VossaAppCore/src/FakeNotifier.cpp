/*
 * Plays the notification system in memory: it answers at once, inside the call, and keeps what was
 * scheduled, sent and cancelled.
 */
#include <VossaAppCore/FakeNotifier.h>

#include <algorithm>

namespace vossa::appcore {

void FakeNotifier::permission(std::function<void(NotificationPermission)> answer) { answer(granted); }

void FakeNotifier::requestPermission(std::function<void(bool)> answer) {
  // Only the first request can grant; an earlier refusal stays.
  if (granted == NotificationPermission::notAsked) granted = NotificationPermission::allowed;
  answer(granted == NotificationPermission::allowed);
}

void FakeNotifier::schedule(const VossaNotification& notification) {
  // A notification with the same id is replaced among the scheduled ones, while the sent list
  // keeps both.
  std::erase_if(scheduled_, [&](const VossaNotification& n) { return n.id == notification.id; });
  scheduled_.push_back(notification);
  sent_.push_back(notification);
}

void FakeNotifier::cancel(const std::vector<std::string>& ids) {
  // Every id is noted, even one that was never scheduled.
  cancelled_.insert(cancelled_.end(), ids.begin(), ids.end());
  std::erase_if(scheduled_, [&](const VossaNotification& n) {
    return std::find(ids.begin(), ids.end(), n.id) != ids.end();
  });
}

}  // namespace vossa::appcore
