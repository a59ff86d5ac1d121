/*
 * Runs the first-run flow as a state machine on the main thread, from the opening breath through
 * the setup steps to the first Block. Public calls check the current step, ask the app model or
 * the system setup, then move on through `go` or `next`. `next` walks the setup order and passes
 * steps that already hold. Later answers from timers, the breath player and permission requests
 * come back through the `alive_` token, so they leave a destroyed model alone.
 */
#include <VossaFeatures/FirstRun/FirstRunModel.h>

#include <VossaAppCore/AppModel.h>
#include <VossaCopy/Copy.h>

#include <DomainModel/Breathing.h>
#include <Foundation/Fatal.h>

#include <algorithm>
#include <utility>

namespace vossa::features {

// ---- Draft

FirstBlockDraft::FirstBlockDraft(domain::BlockTemplate blockTemplate, std::vector<domain::ReadyMadeListID> lists,
                                 domain::Mode mode)
    : mode(mode), template_(blockTemplate) {
  // Keeps the first of each list and its place: {a, b, a} becomes {a, b}. `toggle` erases a single
  // entry, so it relies on there being no duplicates.
  for (domain::ReadyMadeListID list : lists)
    if (std::find(lists_.begin(), lists_.end(), list) == lists_.end()) lists_.push_back(list);
}

FirstBlockDraft FirstBlockDraft::standard() {
  return FirstBlockDraft(domain::BlockTemplate::deepWork, domain::suggestedLists(domain::BlockTemplate::deepWork),
                         domain::Mode::firm);
}

void FirstBlockDraft::toggle(domain::ReadyMadeListID list) {
  auto found = std::find(lists_.begin(), lists_.end(), list);
  if (found != lists_.end()) {
    lists_.erase(found);
  } else {
    // A list that is switched off and on again goes to the end: from {a, b}, toggling a twice
    // gives {b, a}.
    lists_.push_back(list);
  }
}

// ---- Model

FirstRunModel::FirstRunModel(appcore::AppModel& model, std::optional<Step> start, PauseTiming timing,
                             TimeInterval pollInterval)
    : model_(model),
      executor_(model.executor()),
      timing_(timing),
      pollInterval_(pollInterval),
      step_(start.value_or(Step::breath)) {
  executor_.assertMainThread();
  // A poll without a wait would never give the main thread back.
  if (!(pollInterval_ > 0)) fatal("FirstRunModel: the poll interval must be above zero");
  // A flow that resumes while waiting for access has had no `allowAccessibility` call to start the
  // poll.
  if (*step_ == Step::accessibilityWaiting) startPolling();
}

FirstRunModel::~FirstRunModel() {
  executor_.assertMainThread();
  // A player still breathing keeps its session going; it must not call back into a dead model.
  alive_.end();
}

void FirstRunModel::setDraft(FirstBlockDraft draft) {
  executor_.assertMainThread();
  draft_.set(std::move(draft));
}

void FirstRunModel::editDraft(const std::function<void(FirstBlockDraft&)>& edit) {
  executor_.assertMainThread();
  draft_.modify(edit);
}

bool FirstRunModel::canClose() const { return *step_ != Step::breath && *step_ != Step::breathing; }

FirstRunModel::Phase FirstRunModel::phase(Step step) {
  switch (step) {
    case Step::breath:
    case Step::breathing: return Phase::breathe;
    case Step::setup:
    case Step::accessibility:
    case Step::accessibilityWaiting:
    case Step::browsers:
    case Step::login:
    case Step::notifications: return Phase::thisMac;
    case Step::block:
    case Step::done: return Phase::firstBlock;
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler that
  // checks switches can point out a newly added step.
  return Phase::breathe;
}

FirstRunModel::Phase FirstRunModel::phase() const { return phase(*step_); }

bool FirstRunModel::notificationsDenied() const {
  return *model_.notificationPermission == appcore::NotificationPermission::denied;
}

void FirstRunModel::go(Step step) {
  // Read before the step changes, because `canClose` looks at `step_`. Going from breathing to
  // setup turns false into true and calls `onClosableChange(true)`; going from setup to
  // accessibility stays true and calls nothing.
  const bool closable = canClose();
  step_.set(step);
  if (canClose() != closable && onClosableChange) onClosableChange(canClose());
}

// ---- The breath

void FirstRunModel::begin() {
  executor_.assertMainThread();
  if (*step_ != Step::breath) return;
  auto player = BreathPlayerModel::make(domain::SessionKey{domain::BreathStyle::calm, domain::BreathLength::one},
                                        domain::BreathEntry::firstRun, model_);
  // The callback, the player and the step are all in place before `start`, so even a finish
  // reported during `start` would reach `breathEnded` with the step at breathing.
  player->onFinish = guarded(alive_, [this](const domain::BreathRecord& record) { breathEnded(record); });
  player_.setAndNotify(player);
  go(Step::breathing);
  player->start();
}

void FirstRunModel::skipBreath() {
  executor_.assertMainThread();
  if (*step_ == Step::breath) go(Step::setup);
}

void FirstRunModel::endBreath() {
  executor_.assertMainThread();
  if (*step_ != Step::breathing || !*player_) return;
  // Keeps the player while its session finishes, whatever the finish does to `player`.
  std::shared_ptr<BreathPlayerModel> player = *player_;
  player->session().end();
}

void FirstRunModel::breathEnded(const domain::BreathRecord& record) {
  // Set before the move to setup, since the setup page picks its title from this value.
  breathFinished_.set(record.completed);
  // Only a completed breath earns the rest. With a rest of 2, the step stays at breathing for 2
  // seconds more; a breath ended early gives 0 and moves on at once.
  const TimeInterval rest = record.completed ? timing_.restBeforeCheckIn : 0;
  // Not above zero (NaN included): at once.
  if (!(rest > 0)) {
    go(Step::setup);
    return;
  }
  pending_.detach();
  pending_ = executor_.oneShot(rest, 0, guarded(alive_, [this] { restEnded(); }));
}

void FirstRunModel::restEnded() {
  // The step is checked again because the flow may have left breathing while the rest ran.
  if (*step_ == Step::breathing) go(Step::setup);
}

// ---- Moving on

bool FirstRunModel::isSatisfied(Step step) const {
  // Decides which steps `next` passes over. Having no browsers counts as not satisfied, although
  // `all_of` alone would be true for an empty list. Steps that fall to the default are not
  // skipped.
  switch (step) {
    case Step::accessibility:
      // Asked afresh: the health the model keeps may not have seen a change yet.
      return model_.env().setup->isAccessibilityTrusted();
    case Step::browsers: {
      const auto& browsers = model_.browsers();
      return !browsers.empty() && std::all_of(browsers.begin(), browsers.end(), [](const blocking::BrowserCoverage& c) {
        return c.state == blocking::BrowserCoverage::State::covered;
      });
    }
    case Step::login: return model_.opensAtLogin();
    case Step::notifications: return *model_.notificationPermission == appcore::NotificationPermission::allowed;
    case Step::block: return !model_.blocks->empty();
    default: return false;
  }
}

void FirstRunModel::next() {
  executor_.assertMainThread();
  // Waiting is a sub-state of the accessibility step, so it takes that step's place in the order.
  // On a step outside `setupOrder` the call returns before it touches the poll.
  const Step current = *step_ == Step::accessibilityWaiting ? Step::accessibility : *step_;
  auto position = std::find(setupOrder.begin(), setupOrder.end(), current);
  if (position == setupOrder.end()) return;
  polling_.cancel();
  // Starts after the current step, so the flow moves on even when that step is still unsatisfied.
  // If login already holds and notifications do not, leaving the step before login lands on
  // notifications.
  for (auto candidate = std::next(position); candidate != setupOrder.end(); ++candidate) {
    if (!isSatisfied(*candidate)) {
      go(*candidate);
      return;
    }
  }
  go(Step::done);
}

// ---- Window access

void FirstRunModel::allowAccessibility() {
  executor_.assertMainThread();
  if (*step_ != Step::accessibility) return;
  model_.env().setup->promptAccessibility();
  go(Step::accessibilityWaiting);
  startPolling();
}

void FirstRunModel::openAccessibilitySettings() {
  executor_.assertMainThread();
  model_.env().setup->open(appcore::SystemSettingsPane::accessibility);
}

bool FirstRunModel::checkAccessibility() {
  executor_.assertMainThread();
  // The step is tested first, so outside the waiting step the app model is not asked. True means
  // the flow has moved on.
  if (*step_ != Step::accessibilityWaiting || !model_.checkAccessibility()) return false;
  next();
  return true;
}

void FirstRunModel::startPolling() {
  // Cancels the earlier timer first, so that two chains of polls cannot run side by side.
  polling_.cancel();
  polling_ = executor_.oneShot(pollInterval_, 0, guarded(alive_, [this] { pollFired(); }));
}

void FirstRunModel::pollFired() {
  executor_.assertMainThread();
  // The poll looks only while the user is in the settings, and keeps going on any other step.
  if (*step_ == Step::accessibilityWaiting && model_.checkAccessibility()) {
    next();
    return;
  }
  polling_ = executor_.oneShot(pollInterval_, 0, guarded(alive_, [this] { pollFired(); }));
}

// ---- Browsers, login item, notifications

void FirstRunModel::allow(const blocking::KnownBrowser& browser, std::function<void()> done) {
  executor_.assertMainThread();
  // One request at a time. A second call starts nothing, but its `done` still runs at once, so a
  // caller waiting for it is not left hanging.
  if (*asking_) {
    if (done) done();
    return;
  }
  asking_.set(browser);
  // The app model asks and then has the health re-checked before it answers.
  model_.allow(browser, [this, alive = alive_.weak(), done = std::move(done)](blocking::BrowserCoverage::State) {
    if (!alive.expired()) asking_.set(std::nullopt);
    if (done) done();
  });
}

void FirstRunModel::openAutomationSettings() {
  executor_.assertMainThread();
  model_.env().setup->open(appcore::SystemSettingsPane::automation);
}

void FirstRunModel::turnOnLogin(std::function<void()> done) {
  executor_.assertMainThread();
  model_.setOpenAtLogin(true, [this, alive = alive_.weak(), done = std::move(done)] {
    // The flow moves on whether or not the login item took.
    if (!alive.expired() && *step_ == Step::login) next();
    if (done) done();
  });
}

void FirstRunModel::allowNotifications(std::function<void()> done) {
  executor_.assertMainThread();
  model_.askForNotifications([this, alive = alive_.weak(), done = std::move(done)](appcore::NotificationPermission) {
    // Moves on only when the model's own permission says allowed; after a denial the step stays,
    // so the page can tell the user.
    if (!alive.expired() && *step_ == Step::notifications &&
        *model_.notificationPermission == appcore::NotificationPermission::allowed)
      next();
    if (done) done();
  });
}

void FirstRunModel::openNotificationSettings() {
  executor_.assertMainThread();
  model_.env().setup->open(appcore::SystemSettingsPane::notifications);
}

// ---- The first Block

bool FirstRunModel::saveBlock() {
  executor_.assertMainThread();
  if (*step_ != Step::block) return false;
  const FirstBlockDraft draft = *draft_;
  // Checked before `readyMadeList` is called, so an empty draft leaves the app model untouched.
  if (draft.lists().empty()) return false;
  std::vector<UUID> listIDs;
  for (domain::ReadyMadeListID list : draft.lists()) listIDs.push_back(model_.readyMadeList(list).id);
  domain::Block block = domain::makeBlock(draft.blockTemplate(), copy::Copy::Blocks::deepWork(), std::move(listIDs),
                                          model_.now->wall, UUID());
  // Gentle also clears Ultra Hard and its pending turn-off.
  block.setMode(draft.mode);
  // A refusal is told by the app model; the lists made for the draft stay.
  if (!model_.save(block)) return false;
  next();
  return true;
}

void FirstRunModel::setUpLater() {
  executor_.assertMainThread();
  // Goes on without saving, by the same route as a successful save.
  if (*step_ == Step::block) next();
}

// ---- The window

void FirstRunModel::finish() {
  executor_.assertMainThread();
  // The poll re-arms itself on other steps too, so it has to be stopped here.
  polling_.cancel();
  model_.completeFirstRun();
}

void FirstRunModel::windowClosed() {
  executor_.assertMainThread();
  polling_.cancel();
  // A rest cut short still moves on, as its end would.
  if (pending_.isActive()) {
    pending_.cancel();
    restEnded();
  }
  if (*step_ == Step::breathing && *player_) {
    std::shared_ptr<BreathPlayerModel> player = *player_;
    player->session().end();
  }
}

}  // namespace vossa::features
