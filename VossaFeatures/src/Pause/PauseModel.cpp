/*
 * Runs one pause as a small state machine: picking a breath length, breathing, checking in and
 * staying off, or starting from an unlock that has just ended. An operation acts only in the steps
 * it belongs to and otherwise returns without effect. The breath reports back through a callback,
 * which stores its record and the check-in options before the check-in step appears. Texts are
 * composed on demand from the app model's present context, so they follow its changes without a
 * cache here.
 */
#include <VossaFeatures/Pause/PauseModel.h>

#include "StepChoices.h"

#include <VossaAppCore/AppModel.h>
#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>

#include <DomainModel/RawValue.h>

#include <algorithm>
#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

using Variant = domain::PauseContext::Variant;

bool isStrict(Variant variant) { return variant == Variant::firm || variant == Variant::ultraHard; }

// An unlock that has just ended for this reach takes precedence over the picker, and its window
// travels in the step so the view can name its length.
PauseModel::Step initialStep(appcore::AppModel& model, const blocking::Reach& reach) {
  if (std::optional<domain::UnlockGrant> ended = model.unlockJustEnded(reach))
    return PauseModel::Step::ended(ended->window);
  return PauseModel::Step::picker();
}

}  // namespace VOSSA_FILE
}  // namespace

// The operations call shared_from_this and weak_from_this, which work only on an object owned by a
// shared_ptr, so instances are made here.
std::shared_ptr<PauseModel> PauseModel::make(blocking::Reach reach, appcore::AppModel& model, PauseTiming timing) {
  return std::make_shared<PauseModel>(Made{}, std::move(reach), model, timing);
}

// The first step is worked out from the member reach_, because the parameter has already been
// moved from by then; reach_ must therefore stay declared before step_. Until a breath has
// finished, the options offer staying off only.
PauseModel::PauseModel(Made, blocking::Reach reach, appcore::AppModel& model, PauseTiming timing)
    : reach_(std::move(reach)),
      model_(model),
      timing_(timing),
      step_(VOSSA_FILE::initialStep(model, reach_)),
      length_(model.lastPauseLength()),
      player_(nullptr),
      record_(std::nullopt),
      mood_(std::nullopt),
      options_(domain::CheckInOptions::stayOffOnly()),
      outcome_(std::nullopt) {
  model_.executor().assertMainThread();
}

// ---- Texts

domain::PauseContext PauseModel::context() const { return model_.pauseContext(reach_); }

std::string PauseModel::targetName() const { return model_.name(model_.target(reach_)); }

std::string PauseModel::title() const {
  namespace Pause = copy::Copy::Pause;
  return VOSSA_FILE::isStrict(context().variant) ? Pause::notRightNow() : Pause::breatheFirst();
}

std::string PauseModel::contextLine() const {
  namespace Pause = copy::Copy::Pause;
  using VOSSA_FILE::Variant;
  const domain::PauseContext c = context();
  const std::string target = targetName();
  // Open-ended blocks are handled before the name and time are required below: one without an end
  // time would otherwise be described as not blocked.
  if (c.isOpenEnded && c.variant != Variant::notBlocked)
    return c.variant == Variant::gentle ? copy::Copy::FocusFilter::blocked(target)
                                        : copy::Copy::FocusFilter::firmContext();
  if (!c.sourceName || !c.until) return Pause::notBlocked(target);
  if (VOSSA_FILE::isStrict(c.variant)) return Pause::firmContext(*c.sourceName, time(*c.until));
  if (c.variant == Variant::gentle) return Pause::blocked(target, time(*c.until), *c.sourceName);
  return Pause::notBlocked(target);
}

std::string PauseModel::arrivalAnnouncement() const {
  return copy::Copy::Pause::arrival(contextLine(), title());
}

// The early-ending note is tried first, then the one with an end time, whose wording differs for
// ultraHard. A footnote of neither kind gives no line.
std::optional<std::string> PauseModel::checkInFootnote() const {
  namespace Pause = copy::Copy::Pause;
  const domain::CheckInOptions::Footnote& footnote = options().footnote;
  if (footnote.isNeedsFullBreath()) return Pause::endedEarly(targetName());
  if (const auto* endsAt = footnote.asEndsAt()) {
    return context().variant == VOSSA_FILE::Variant::ultraHard ? Pause::endsAtUltraHard(endsAt->name, time(endsAt->at))
                                                               : Pause::endsAt(endsAt->name, time(endsAt->at));
  }
  return std::nullopt;
}

std::optional<std::string> PauseModel::restsAgainLine() const {
  const domain::PauseContext c = context();
  if (!c.until) return std::nullopt;
  return copy::Copy::Pause::restsAgain(targetName(), time(*c.until));
}

// Once a player exists, its session's own caption switch counts rather than the app model's. With
// sound off and captions off, the line still reads captions on, sound off.
std::string PauseModel::statusLine() const {
  namespace Pause = copy::Copy::Pause;
  const bool sound = model_.settings->soundOn();
  // A breath without sound always shows its captions.
  const bool captions = !sound || (player() ? player()->session().captionsOn() : model_.captionsOn());
  return Pause::status(captions ? Pause::captionsOn() : Pause::captionsOff(),
                       sound ? Pause::soundOn() : Pause::soundOff());
}

std::string PauseModel::time(Date date) const {
  const appcore::AppEnvironment& env = model_.env();
  return copy::Format::time(date, env.locale(), env.calendar().timeZone());
}

// ---- Operations

void PauseModel::select(domain::BreathLength length) {
  model_.executor().assertMainThread();
  if (!step().is<Step::Picker>()) return;
  // A listener to changed may drop the last outside reference to this model; the local one keeps
  // it alive until the method returns.
  const std::shared_ptr<PauseModel> keep = shared_from_this();
  if (length_.set(length)) changed.emit();
}

void PauseModel::selectKey(int position) {
  if (const std::optional<domain::BreathLength> length = lengthAt(position)) select(*length);
}

void PauseModel::moveLength(int offset) {
  model_.executor().assertMainThread();
  if (!step().is<Step::Picker>()) return;
  select(movedCase(length(), offset));
}

void PauseModel::begin() {
  model_.executor().assertMainThread();
  if (!step().is<Step::Picker>()) return;
  const std::shared_ptr<PauseModel> keep = shared_from_this();
  std::shared_ptr<BreathPlayerModel> breath = BreathPlayerModel::make(
      domain::SessionKey{domain::BreathStyle::calm, length()}, domain::BreathEntry::pause, model_);
  // The model holds the player and the player holds this callback, so a strong capture would keep
  // both alive in a cycle.
  breath->onFinish = [weak = weak_from_this()](const domain::BreathRecord& record) {
    if (auto self = weak.lock()) self->breathFinished(record);
  };
  // The order matters: the screen builds the player step when the step changes and needs the
  // player by then. The breath starts once both are in place.
  player_.setAndNotify(breath);
  step_.set(Step::player());
  breath->start();
  changed.emit();
}

void PauseModel::togglePause() {
  model_.executor().assertMainThread();
  if (!step().is<Step::Player>() || !player()) return;
  const std::shared_ptr<BreathPlayerModel> breath = player();
  breath->togglePause();
}

// Only ends the session; the step is left alone here, and the move to the check-in is made by
// breathFinished.
void PauseModel::abandon() {
  model_.executor().assertMainThread();
  if (!step().is<Step::Player>() || !player()) return;
  const std::shared_ptr<BreathPlayerModel> breath = player();
  breath->session().end();
}

void PauseModel::endBreath() { abandon(); }

// A completed breath rests in the player step first: with restBeforeCheckIn at 2, the check-in
// comes 2 seconds later. An abandoned one has a wait of 0 and goes there at once.
void PauseModel::breathFinished(const domain::BreathRecord& record) {
  model_.executor().assertMainThread();
  const std::shared_ptr<PauseModel> keep = shared_from_this();
  record_.set(record);
  // Set before the step changes, so that the check-in is built with the options this breath
  // earned.
  options_.set(model_.checkInOptions(reach_, record.completed));
  const TimeInterval wait = record.completed ? timing_.restBeforeCheckIn : 0;
  if (!(wait > 0)) {
    if (step().is<Step::Player>()) step_.set(Step::checkIn());
  } else {
    pending_ = model_.executor().oneShot(wait, 0, [weak = weak_from_this()] {
      const std::shared_ptr<PauseModel> self = weak.lock();
      // The step may have changed during the wait, so it is checked again when the timer fires.
      if (!self || !self->step().is<Step::Player>()) return;
      self->step_.set(Step::checkIn());
      self->changed.emit();
    });
  }
  changed.emit();
}

void PauseModel::setMood(std::optional<domain::Mood> mood) {
  model_.executor().assertMainThread();
  if (!step().is<Step::CheckIn>()) return;
  const std::shared_ptr<PauseModel> keep = shared_from_this();
  mood_.set(mood);
  if (const std::optional<domain::BreathRecord> breath = record()) model_.setMood(mood, *breath);
  changed.emit();
}

void PauseModel::moveMood(int offset) {
  model_.executor().assertMainThread();
  if (!step().is<Step::CheckIn>()) return;
  setMood(movedMood(mood(), offset));
}

void PauseModel::open(domain::UnlockWindow window) {
  model_.executor().assertMainThread();
  if (!step().is<Step::CheckIn>() || outcome()) return;
  const std::vector<domain::UnlockWindow>& offered = options().lengths;
  if (std::find(offered.begin(), offered.end(), window) == offered.end()) return;
  const std::shared_ptr<PauseModel> keep = shared_from_this();
  // The outcome is stored before the app model is told, so a second open or stayOff arriving
  // during that call is turned away by the outcome check.
  outcome_.set(Outcome::opened(window));
  model_.open(reach_, window);
  changed.emit();
}

void PauseModel::stayOff() {
  model_.executor().assertMainThread();
  if (outcome()) return;
  domain::StayedOffSource source;
  // Staying off from the ended step is reported as coming from the picker. During a breath, or
  // once already stayed off, the call does nothing.
  if (step().is<Step::CheckIn>())
    source = domain::StayedOffSource::checkIn;
  else if (step().is<Step::Picker>() || step().is<Step::Ended>())
    source = domain::StayedOffSource::picker;
  else
    return;
  const std::shared_ptr<PauseModel> keep = shared_from_this();
  outcome_.set(Outcome::stayedOff(source));
  // Read before the report, so the count includes this stay-off.
  step_.set(Step::stayedOff(model_.today().stayedOff + 1));
  // Without a hold the report is made at once, but still after the count was read: with 2
  // stay-offs so far today, the step shows 3 either way.
  if (!(timing_.stayOffHold > 0)) {
    model_.stayOff(reach_, source);
  } else {
    // The report outlives the pause model and the veil; only the app model's end drops it.
    model_.executor()
        .oneShot(timing_.stayOffHold, 0,
                 [model = &model_, alive = model_.lifetime(), reach = reach_, source] {
                   if (!alive.expired()) model->stayOff(reach, source);
                 })
        .detach();
  }
  changed.emit();
}

void PauseModel::breatheAgain() {
  model_.executor().assertMainThread();
  if (!step().is<Step::Ended>()) return;
  const std::shared_ptr<PauseModel> keep = shared_from_this();
  step_.set(Step::picker());
  changed.emit();
}

}  // namespace vossa::features
