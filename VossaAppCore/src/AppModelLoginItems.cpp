// The app model's watch over the login items while an Ultra Hard commitment holds.
//
// Switching the keep-alive agent (or the helper) off in the login items and then killing the
// application is the last way out of an Ultra Hard commitment. While a hold is wanted the model
// looks every 3 s; a switch from allowed to off is noted as a bypass once per hold, announced once
// per hold, and written into the keep-alive record. At launch, the record the previous run left
// tells whether it was stopped that way while the application was closed.
#include <VossaAppCore/AppModel.h>

#include "AppModelKeys.h"

#include <VossaCopy/Copy.h>

#include <utility>

namespace vossa::appcore {

namespace {
namespace VOSSA_FILE {

constexpr TimeInterval watchInterval = 3.0;
constexpr TimeInterval watchTolerance = 0.5;
// Without a hold, a note within this long counts for the commitment that just held.
constexpr TimeInterval noteWindow = 86'400;

}  // namespace VOSSA_FILE
}  // namespace

// ---- Looking at the switch ----

BackgroundItems AppModel::readBackgroundItems(bool noteHelper) {
  const LoginItemState agent = env_.setup->keepAliveAgentState();
  const HelperState helperNow = env_.setup->helperState();
  if (noteHelper && helperNow == HelperState::enabled) switchWatch_.helperWasOn = true;
  // The system reports an item the user switched off as waiting for approval.
  if (agent == LoginItemState::requiresApproval) return BackgroundItems::switchedOff;
  if (switchWatch_.helperWasOn && helperNow == HelperState::requiresApproval) return BackgroundItems::switchedOff;
  if (helperNow != HelperState::enabled && agent != LoginItemState::enabled) return BackgroundItems::unknown;
  return BackgroundItems::allowed;
}

void AppModel::lookAtLoginItems() {
  executor_.assertMainThread();
  SwitchWatch& watch = switchWatch_;
  const Date wall = env_.clocks->now();
  if (watch.foundAtLaunch && !env_.calendar().isDate(*watch.foundAtLaunch, wall)) watch.foundAtLaunch.reset();

  if (ultraHardHold()) {
    armSwitchWatch();
    const BackgroundItems state = readBackgroundItems(true);
    const std::optional<BackgroundItems> old = std::exchange(watch.last, state);
    if (state == BackgroundItems::switchedOff) {
      switchedOff.value_.set(SwitchedOffNotice::whileRunning);
    } else {
      watch.foundAtLaunch.reset();
      switchedOff.value_.set(std::nullopt);
    }
    // The first look of a hold only records what it sees: no change from allowed was seen.
    if (old == BackgroundItems::allowed && state == BackgroundItems::switchedOff) {
      switchedOffWhileRunning();
    } else if (old == BackgroundItems::switchedOff && state == BackgroundItems::allowed) {
      switchedBackOn();
    }
    return;
  }

  watch.timer.cancel();
  if (watch.foundAtLaunch) {
    const BackgroundItems state = readBackgroundItems(false);
    const std::optional<BackgroundItems> old = std::exchange(watch.last, std::nullopt);
    if (state == BackgroundItems::switchedOff) {
      switchedOff.value_.set(SwitchedOffNotice::whileClosed);
    } else {
      watch.foundAtLaunch.reset();
      switchedOff.value_.set(std::nullopt);
    }
    if (old == BackgroundItems::switchedOff && state == BackgroundItems::allowed) switchedBackOn();
    return;
  }

  watch.last.reset();
  watch.helperWasOn = false;
  switchedOff.value_.set(std::nullopt);
}

void AppModel::armSwitchWatch() {
  if (switchWatch_.timer.isActive()) return;
  switchWatch_.timer = executor_.repeating(VOSSA_FILE::watchInterval, VOSSA_FILE::watchTolerance,
                                           guarded(alive_, [this] { lookAtLoginItems(); }));
}

bool AppModel::helperSwitchedOff() const {
  return switchWatch_.helperWasOn && *helper == HelperState::requiresApproval;
}

void AppModel::turnBackOnInLoginItems() {
  executor_.assertMainThread();
  env_.setup->open(SystemSettingsPane::loginItems);
}

// ---- What a switch sets off ----

void AppModel::switchedOffWhileRunning() {
  noteBypassUnlessNoted();
  if (!notedForCurrentHold(switchNotifiedAt_)) {
    const Date wall = env_.clocks->now();
    switchNotifiedAt_ = wall;
    env_.store->set(modelkeys::switchNotified(), wall);
    namespace Notifications = copy::Copy::Notifications;
    env_.notifier->schedule(VossaNotification{std::string(switchedOffNotification), Notifications::switchedOffTitle(),
                                              Notifications::switchedOffBody(switchedOffSubject()), std::nullopt});
  }
  writeKeepAlive(false);
  env_.blocking->recheckHealth();
}

void AppModel::switchedBackOn() {
  env_.notifier->cancel({std::string(switchedOffNotification)});
  stepHelperSync();
  env_.blocking->recheckHealth();
}

std::string AppModel::switchedOffSubject() const {
  const domain::QuitDecision decision = quitDecision();
  if (const domain::QuitRefusal* refusal = decision.refusal(); refusal != nullptr && refusal->isUltraHard) {
    return refusal->name;
  }
  for (const domain::ActiveSource& source : plan->sources()) {
    if (source.strictness == domain::Strictness::ultraHard) return source.name;
  }
  return copy::Copy::focusName();
}

// ---- Bypass notes ----

bool AppModel::notedForCurrentHold(std::optional<Date> date) const {
  if (!date) return false;
  std::optional<UltraHardHold> hold = ultraHardHold();
  const Date threshold = hold ? hold->started : env_.clocks->now() - VOSSA_FILE::noteWindow;
  return *date >= threshold;
}

void AppModel::noteBypassUnlessNoted() {
  if (!notedForCurrentHold(bypassNotedAt_)) noteUltraHardBypass();
}

void AppModel::noteUltraHardBypass() {
  const Date wall = env_.clocks->now();
  bypassNotedAt_ = wall;
  env_.store->set(modelkeys::bypassNoted(), wall);
  record(domain::ActivityEvent::ultraHardBypassed(wall));
  // The next write must not be skipped: it carries the note.
  lastKeepAlive_.reset();
}

// ---- The launch check ----

void AppModel::noticeHowLastRunEnded(const std::optional<shared::KeepAliveState>& previous, bool relaunchedByAgent) {
  executor_.assertMainThread();
  const Date wall = env_.clocks->now();
  if (!previous || !previous->wasBypassed(relaunchedByAgent, wall)) return;
  switchWatch_.foundAtLaunch = wall;
  if (!previous->bypassNoted) noteUltraHardBypass();
}

void AppModel::noticeHowLastRunEnded(bool relaunchedByAgent) {
  executor_.assertMainThread();
  if (env_.isSeeded) return;
  noticeHowLastRunEnded(shared::KeepAliveState::file().read(), relaunchedByAgent);
}

}  // namespace vossa::appcore
