// The app model's setup and settings operations: browser coverage and the login item, the
// notification permission, the settings panes and links, the hot keys' outcome, the lock a firm
// commitment puts on the settings, the end of the first run, and erasing all data.
#include <VossaAppCore/AppModel.h>

#include "AppModelKeys.h"

namespace vossa::appcore {

std::vector<blocking::KnownBrowser> AppModel::uncoveredBrowsers() const {
  std::vector<blocking::KnownBrowser> uncovered;
  for (const blocking::BrowserCoverage& coverage : health->browsers) {
    if (coverage.state == blocking::BrowserCoverage::State::notCoveredYet) uncovered.push_back(coverage.browser);
  }
  return uncovered;
}

bool AppModel::opensAtLogin() const { return health->loginItem == blocking::LoginItemState::enabled; }

void AppModel::setOpenAtLogin(bool on, std::function<void()> done) {
  executor_.assertMainThread();
  // While quitting is refused the login item stays: it brings the application back after a
  // restart. The re-check puts the interface's switch back to the real state.
  if (!on && quitDecision().isRefused()) {
    env_.blocking->recheckHealth();
    if (done) done();
    return;
  }
  env_.setup->setLoginItem(on, guarded(alive_, [this, done = std::move(done)](LoginItemState) {
                             executor_.assertMainThread();
                             env_.blocking->recheckHealth();
                             if (done) done();
                           }));
}

void AppModel::askForNotifications(std::function<void(NotificationPermission)> done) {
  executor_.assertMainThread();
  env_.notifier->requestPermission(guarded(alive_, [this, done = std::move(done)](bool) mutable {
    recheckNotifications([this, done = std::move(done)] {
      if (done) done(*notificationPermission);
    });
  }));
}

void AppModel::recheckNotifications(std::function<void()> done) {
  executor_.assertMainThread();
  env_.notifier->permission(guarded(alive_, [this, done = std::move(done)](NotificationPermission answer) {
    executor_.assertMainThread();
    if (notificationPermission.value_.set(answer)) changed.emit();
    if (done) done();
  }));
}

void AppModel::openSystemSettings(SystemSettingsPane pane) {
  executor_.assertMainThread();
  env_.setup->open(pane);
}

void AppModel::openLink(const std::string& url) {
  executor_.assertMainThread();
  env_.setup->open(url);
}

void AppModel::noteShortcutRegistrations(const ShortcutRegistrations& registrations) {
  executor_.assertMainThread();
  if (*shortcutRegistrations == registrations) return;
  shortcutRegistrations.value_.set(registrations);
  changed.emit();
}

std::optional<domain::ActiveSource> AppModel::settingsLock() const {
  const domain::ActiveSource* lock = nullptr;
  for (const domain::ActiveSource& source : plan->sources()) {
    if (source.strictness == domain::Strictness::gentle) continue;
    // Strictly stricter, or as strict and ending strictly later: the earlier in the plan stays on a tie.
    if (lock == nullptr || source.strictness > lock->strictness ||
        (source.strictness == lock->strictness && source.interval.end() > lock->interval.end())) {
      lock = &source;
    }
  }
  if (lock == nullptr) return std::nullopt;
  return *lock;
}

void AppModel::completeFirstRun() {
  executor_.assertMainThread();
  MacSettings next = *settings;
  next.firstRunCompleted = true;
  if (next == *settings) return;
  settings.value_.set(next);
  env_.store->set(MacSettings::key(), next);
  // No pass: nothing that blocks depends on it.
  if (onRefresh) onRefresh();
  changed.emit();
}

bool AppModel::resetAllData() {
  executor_.assertMainThread();
  if (settingsLock()) return false;

  env_.store->eraseEverything();
  blocks.value_.set({});
  lists.value_.set({});
  focus.value_.set(std::nullopt);
  grants.value_.set({});
  endedOccurrences.value_.set({});
  runs.value_.set({});
  events.value_.set({});
  screenTime.value_.set(domain::ScreenTime{});
  focusMemory.value_.set(domain::FocusMemory({}, domain::FocusSession::Duration::medium, true));
  lastUnlockWindow.value_.set(domain::UnlockWindow::ten);

  settings.value_.set(MacSettings{});
  env_.store->set(MacSettings::key(), *settings);
  firstUse_ = env_.clocks->now();
  env_.store->set(modelkeys::firstUse(), *firstUse_);
  breatheBreak_ = BreatheBreakTracker{};

  // The emergency exits, the Focus filter, the trusted checkpoint and the notes of bypasses and
  // switched-off login items are the machine's record, not the user's data: they stay. The pass
  // stores the checkpoint again.
  refresh();
  return true;
}

}  // namespace vossa::appcore
