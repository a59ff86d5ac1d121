#pragma once
// The live notifier: the desktop's notification service (org.freedesktop.Notifications) on the
// session bus, through the process's shared bus connection.
//
// Notification servers do not schedule, so a notification with a future date waits on a one-shot
// timer of the main executor and is sent then; pending ones end with the process, and the app
// model plans them again on every pass. A notification whose date is now or past is dropped.
// Scheduling an identifier again drops its pending timer and, for a delivered one, asks the
// server to replace it in place. Permission is allowed while a server answers, denied when none
// does (the desktop has no per-application switch the application could ask about).
//
// Notifications carry the "default" action, so that a click comes back as ActionInvoked; a tap is
// reported only from the server connection that took the notification, and only for ids it gave
// us. Nothing ever blocks the main thread: every call is asynchronous, and a server that is absent,
// vanishes or never answers only makes schedules drop quietly.

#include <VossaAppCore/Clocks.h>
#include <VossaAppCore/Notifier.h>

#include <Foundation/MainExecutor.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vossa::appcore {

class SystemNotifier final : public Notifier {
 public:
  // Talks on the session bus of `executor`'s thread; `clocks` tell how far away a date is.
  explicit SystemNotifier(MainExecutor& executor, std::shared_ptr<const Clocks> clocks = std::make_shared<SystemClocks>());
  ~SystemNotifier() override;
  SystemNotifier(const SystemNotifier&) = delete;
  SystemNotifier& operator=(const SystemNotifier&) = delete;

  void permission(std::function<void(NotificationPermission)> answer) override;
  void requestPermission(std::function<void(bool)> answer) override;
  void schedule(const VossaNotification& notification) override;
  void cancel(const std::vector<std::string>& ids) override;

  // Called with our identifier when the user clicks one of our notifications.
  void setTapHandler(std::function<void(const std::string& id)> handler);

  // Text for a server that reads bodies as markup: "&", "<" and ">" as entities, so that a name
  // stays text.
  static std::string escapedMarkup(std::string_view text);

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vossa::appcore
