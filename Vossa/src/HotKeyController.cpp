/*
 * Brings the registered hot keys in line with the settings by comparing each wanted shortcut with
 * the one last synced. registered_ drives that comparison, while status_ holds the outcomes passed
 * to the model. Suspension empties the first, and the sync on resuming fills it again.
 */
#include "HotKeyController.h"

#include <utility>

namespace vossa::app {

HotKeyController::HotKeyController(appcore::AppModel& model, appcore::Router& router,
                                   std::unique_ptr<blocking::GlobalHotKeys> keys)
    : model_(model), router_(router), keys_(std::move(keys)) {}

void HotKeyController::sync() {
  if (suspended_) return;
  const auto& settings = *model_.settings;
  syncKey(breatheID, settings.breatheShortcut, registered_.breathe, status_.breathe);
  syncKey(focusID, settings.focusShortcut, registered_.focus, status_.focus);
  model_.noteShortcutRegistrations(status_);
}

void HotKeyController::syncKey(std::uint32_t id, const std::optional<blocking::HotKey>& wanted,
                               std::optional<blocking::HotKey>& synced,
                               std::optional<blocking::GlobalHotKeys::Registration>& outcome) {
  if (wanted == synced) return;
  // Recorded before the outcome is known, so a refused shortcut also counts as synced and later
  // syncs do not retry it.
  synced = wanted;
  keys_->unregister(id);
  if (!wanted) {
    outcome.reset();
    return;
  }
  outcome = keys_->registerHotKey(id, *wanted, action(id));
}

std::function<void()> HotKeyController::action(std::uint32_t id) {
  return guarded(alive_, [this, id] {
    if (id == breatheID) {
      router_.show(appcore::Router::Window::breathe(model_.settings->session()));
    } else {
      router_.show(appcore::Router::Section::today, appcore::Router::Sheet::focus());
    }
  });
}

void HotKeyController::setSuspended(bool suspended) {
  if (suspended == suspended_) return;
  // Set before sync(), which returns at once while the flag is still true.
  suspended_ = suspended;
  if (!suspended) {
    sync();
    return;
  }
  keys_->unregisterAll();
  // With the synced shortcuts forgotten, each shortcut set at resume differs from its empty record
  // and is registered anew.
  registered_ = {};
}

std::function<void(bool)> HotKeyController::suspendCallback() {
  return guarded(alive_, [this](bool suspended) { setSuspended(suspended); });
}

}  // namespace vossa::app
