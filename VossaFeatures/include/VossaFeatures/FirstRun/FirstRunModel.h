#pragma once
// The state and the logic of the first-run window: one guided breath, then setting this computer
// up for blocking (window access, browser consent, the login item, notifications), each step
// shown only when what it asks for is not in place yet, then a first Block made from the Deep
// Work template and ready-made lists.
//
// Threading: main thread only; every entry asserts it.
//
// Ownership and lifetime: the window coordinator owns one model per first-run window and lets it
// go after the window closed (it calls windowClosed() and then finish() first). The app model must
// outlive it. The model's two waits, the accessibility poll and the rest after a completed breath,
// are one-shot timers of the app model's executor that hold the model's lifetime token, never the
// model: destroying the model ends them without effect. The breath player holds the model the same
// way. Asynchronous operations answer through their callback exactly once, on the main thread, and
// still answer (having changed nothing) when the model went meanwhile.
//
// Observation: `step`, `breathFinished`, `asking` and a whole new `draft` notify only on a real
// change; `player` notifies on every write, and so does every in-place edit of the draft.
//
// Every operation that belongs to one step checks the step first and does nothing on any other,
// so a repeated or late call is harmless.
//
// Names: init(model:start:timing:pollInterval:) is the constructor; the draft's `template` is
// `blockTemplate()`; go(to:) is go(step); the asynchronous operations take a completion callback.

#include <VossaFeatures/Breathe/BreathPlayerModel.h>
#include <VossaFeatures/FirstRun/FirstRunControl.h>
#include <VossaFeatures/Pause/PauseTiming.h>

#include <DomainModel/Block.h>
#include <DomainModel/BlockTemplate.h>
#include <DomainModel/RawValue.h>
#include <DomainModel/ReadyMade.h>
#include <Foundation/Date.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Observed.h>
#include <Foundation/Signal.h>
#include <VossaBlocking/KnownBrowser.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vossa::appcore {
class AppModel;
}

namespace vossa::features {

// The first Block as the user chooses it: a fixed template, the ready-made lists in the order
// they were picked (never twice), and the mode.
class FirstBlockDraft {
 public:
  // Repeated lists are kept once, where they first occur.
  FirstBlockDraft(domain::BlockTemplate blockTemplate, std::vector<domain::ReadyMadeListID> lists, domain::Mode mode);
  // Deep Work with the lists it suggests (social, chat), firm.
  static FirstBlockDraft standard();

  domain::BlockTemplate blockTemplate() const { return template_; }
  const std::vector<domain::ReadyMadeListID>& lists() const { return lists_; }
  domain::Mode mode = domain::Mode::firm;

  // Removes the list where it occurs, or appends it when absent.
  void toggle(domain::ReadyMadeListID list);

  bool operator==(const FirstBlockDraft&) const = default;

 private:
  domain::BlockTemplate template_;
  std::vector<domain::ReadyMadeListID> lists_;
};

class FirstRunModel final : public FirstRunControl {
 public:
  enum class Step {
    breath,
    breathing,
    setup,
    accessibility,
    accessibilityWaiting,
    browsers,
    login,
    notifications,
    block,
    done,
  };
  enum class Phase { breathe = 0, thisMac = 1, firstBlock = 2 };

  // The steps `next` walks, in order.
  static constexpr std::array<Step, 7> setupOrder{Step::setup,         Step::accessibility, Step::browsers, Step::login,
                                                  Step::notifications, Step::block,         Step::done};
  static constexpr TimeInterval standardPollInterval = 1;

  // Starts on `start`, or on `breath` without one; on `accessibilityWaiting` the poll starts at
  // once. Only `timing.restBeforeCheckIn` is used. The poll interval must be above zero.
  explicit FirstRunModel(appcore::AppModel& model, std::optional<Step> start = std::nullopt,
                         PauseTiming timing = PauseTiming::standard, TimeInterval pollInterval = standardPollInterval);
  ~FirstRunModel() override;
  FirstRunModel(const FirstRunModel&) = delete;
  FirstRunModel& operator=(const FirstRunModel&) = delete;

  // ---- Observed state
  Step step() const { return *step_; }
  Signal<Step>& stepChanged() { return step_.changed; }
  // The driver of the first breath, once `begin` made it.
  const std::shared_ptr<BreathPlayerModel>& player() const { return *player_; }
  Signal<std::shared_ptr<BreathPlayerModel>>& playerChanged() { return player_.changed; }
  // Whether the first breath ran to its end.
  bool breathFinished() const { return *breathFinished_; }
  Signal<bool>& breathFinishedChanged() { return breathFinished_.changed; }
  // The browser whose consent is being asked for right now.
  const std::optional<blocking::KnownBrowser>& asking() const { return *asking_; }
  Signal<std::optional<blocking::KnownBrowser>>& askingChanged() { return asking_.changed; }
  const FirstBlockDraft& draft() const { return *draft_; }
  Signal<FirstBlockDraft>& draftChanged() { return draft_.changed; }
  // A whole new draft: notifies only when it differs.
  void setDraft(FirstBlockDraft draft);
  // An edit in place (a list toggled, the mode switched): always notifies.
  void editDraft(const std::function<void(FirstBlockDraft&)>& edit);

  appcore::AppModel& model() const { return model_; }
  const PauseTiming& timing() const { return timing_; }
  TimeInterval pollInterval() const { return pollInterval_; }
  // Told the new `canClose` whenever a step change flips it.
  std::function<void(bool)> onClosableChange;

  // ---- Derived state
  // False on `breath` and `breathing` only.
  bool canClose() const override;
  Phase phase() const;
  static Phase phase(Step step);
  // The app model's notification permission is `denied`.
  bool notificationsDenied() const;
  // The accessibility poll is armed.
  bool isPolling() const { return polling_.isActive(); }

  // ---- Operations
  // On `breath`: starts the first breath (calm, one minute) and moves to `breathing`.
  void begin();
  // On `breath`: moves to `setup`.
  void skipBreath();
  // On `breathing`: ends the running breath early; the flow goes on as for an unfinished breath.
  void endBreath();
  // On a step of `setupOrder` or `accessibilityWaiting`: moves to the next step whose requirement
  // is not met yet, cancelling the poll.
  void next();
  // On `accessibility`: lets the system ask, moves to `accessibilityWaiting` and polls.
  void allowAccessibility();
  void openAccessibilitySettings();
  // On `accessibilityWaiting`: when the process is trusted now, moves on and answers true.
  bool checkAccessibility();
  // Asks for consent to script the browser, then has the health re-checked; a second request
  // while one runs returns at once. Never moves the step.
  void allow(const blocking::KnownBrowser& browser, std::function<void()> done = {});
  void openAutomationSettings();
  // Switches the login item on; afterwards, still on `login`, moves on whatever came of it.
  void turnOnLogin(std::function<void()> done = {});
  // Asks for notifications; afterwards, still on `notifications` and allowed, moves on.
  void allowNotifications(std::function<void()> done = {});
  void openNotificationSettings();
  // On `block` with at least one list: makes the draft's lists, saves the Block and moves on;
  // true when the Block was saved.
  bool saveBlock();
  // On `block`: moves on without a Block.
  void setUpLater();
  // Stops the poll and marks the first run completed.
  void finish() override;
  // Stops both waits; on `breathing` ends the breath.
  void windowClosed() override;

 private:
  void go(Step step);
  // Whether the requirement of a step of `setupOrder` is met already.
  bool isSatisfied(Step step) const;
  void startPolling();
  void pollFired();
  void breathEnded(const domain::BreathRecord& record);
  void restEnded();

  appcore::AppModel& model_;
  MainExecutor& executor_;
  PauseTiming timing_;
  TimeInterval pollInterval_;
  Observed<Step> step_;
  Observed<std::shared_ptr<BreathPlayerModel>> player_;
  Observed<bool> breathFinished_{false};
  Observed<std::optional<blocking::KnownBrowser>> asking_;
  Observed<FirstBlockDraft> draft_{FirstBlockDraft::standard()};
  TimerHandle polling_;
  TimerHandle pending_;
  LifetimeToken alive_;
};

}  // namespace vossa::features

namespace vossa::domain {

template <>
struct RawValues<features::FirstRunModel::Step> {
  using Step = features::FirstRunModel::Step;
  static constexpr std::string_view typeName = "FirstRunModel.Step";
  static constexpr std::array<std::pair<Step, std::string_view>, 10> table{{
      {Step::breath, "breath"},
      {Step::breathing, "breathing"},
      {Step::setup, "setup"},
      {Step::accessibility, "accessibility"},
      {Step::accessibilityWaiting, "accessibilityWaiting"},
      {Step::browsers, "browsers"},
      {Step::login, "login"},
      {Step::notifications, "notifications"},
      {Step::block, "block"},
      {Step::done, "done"},
  }};
};

template <>
struct RawValues<features::FirstRunModel::Phase> {
  using Phase = features::FirstRunModel::Phase;
  static constexpr std::string_view typeName = "FirstRunModel.Phase";
  static constexpr std::array<std::pair<Phase, int>, 3> table{{
      {Phase::breathe, 0},
      {Phase::thisMac, 1},
      {Phase::firstBlock, 2},
  }};
};

}  // namespace vossa::domain
