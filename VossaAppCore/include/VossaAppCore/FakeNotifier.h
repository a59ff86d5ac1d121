#pragma once
// A notifier that only records what it was asked, for seeded runs and tests. It answers before
// the call returns and drops nothing: a past date is recorded like any other.

#include <VossaAppCore/Notifier.h>

namespace vossa::appcore {

class FakeNotifier final : public Notifier {
 public:
  explicit FakeNotifier(NotificationPermission permission) : granted(permission) {}

  void permission(std::function<void(NotificationPermission)> answer) override;
  // notAsked becomes allowed; answers whether the permission is allowed.
  void requestPermission(std::function<void(bool)> answer) override;
  void schedule(const VossaNotification& notification) override;
  void cancel(const std::vector<std::string>& ids) override;

  const std::vector<VossaNotification>& scheduled() const { return scheduled_; }
  const std::vector<std::string>& cancelled() const { return cancelled_; }
  const std::vector<VossaNotification>& sent() const { return sent_; }

  // The permission it reports.
  NotificationPermission granted;

 private:
  std::vector<VossaNotification> scheduled_;  // pending now: one per identifier, in scheduling order
  std::vector<std::string> cancelled_;        // every identifier ever cancelled, repeats kept
  std::vector<VossaNotification> sent_;       // every notification ever scheduled
};

}  // namespace vossa::appcore
