#pragma once
// Keeps the two global hot keys, breathe now (id 1) and focus now (id 2), registered as the
// settings record says, and suspends them while the user records a new shortcut.
//
// sync() touches only a key whose shortcut changed since the last sync: it unregisters the id,
// registers the new shortcut (when there is one) and keeps the outcome; then it always hands both
// outcomes to the model. A shortcut that another application or the desktop holds is therefore
// tried again only when it changes, or when a suspension ends. While suspended nothing is
// registered and syncs do nothing.
//
// The keys' actions read the settings at the moment of the press. Each action and the suspend
// callback do nothing once the controller is gone.
//
// Main thread only. Names: the router's setShortcutsSuspended callback is suspendCallback();
// the suspend and resume it runs is setSuspended(bool).

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaBlocking/GlobalHotKeys.h>
#include <VossaBlocking/HotKey.h>

#include <Foundation/MainExecutor.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vossa::app {

class HotKeyController {
 public:
  static constexpr std::uint32_t breatheID = 1;
  static constexpr std::uint32_t focusID = 2;

  // The shortcuts as last synced.
  struct Shortcuts {
    std::optional<blocking::HotKey> breathe;
    std::optional<blocking::HotKey> focus;
    bool operator==(const Shortcuts&) const = default;
  };

  // Nothing registered and not suspended. The model and the router must outlive the controller.
  HotKeyController(appcore::AppModel& model, appcore::Router& router, std::unique_ptr<blocking::GlobalHotKeys> keys);
  HotKeyController(const HotKeyController&) = delete;
  HotKeyController& operator=(const HotKeyController&) = delete;

  void sync();
  // Suspends (true) or resumes (false); nothing when the flag is the current one. Suspending
  // unregisters both keys and forgets the synced shortcuts but keeps the outcomes; resuming syncs,
  // so both keys are registered again.
  void setSuspended(bool suspended);
  // setSuspended for the router's setShortcutsSuspended.
  std::function<void(bool)> suspendCallback();

  const Shortcuts& registered() const { return registered_; }
  const appcore::ShortcutRegistrations& status() const { return status_; }
  bool suspended() const { return suspended_; }
  blocking::GlobalHotKeys& keys() { return *keys_; }

 private:
  // Re-registers one key when its shortcut differs from the synced one.
  void syncKey(std::uint32_t id, const std::optional<blocking::HotKey>& wanted,
               std::optional<blocking::HotKey>& synced,
               std::optional<blocking::GlobalHotKeys::Registration>& outcome);
  std::function<void()> action(std::uint32_t id);

  appcore::AppModel& model_;
  appcore::Router& router_;
  std::unique_ptr<blocking::GlobalHotKeys> keys_;
  Shortcuts registered_;
  appcore::ShortcutRegistrations status_;
  bool suspended_ = false;
  LifetimeToken alive_;
};

}  // namespace vossa::app
