/*
 * Holds the state behind one breathe window: a picker for style and length, a player step while a
 * breath runs, and a done step where a mood can be set. begin() builds a player and moves to the
 * player step; the player's record comes back through breathFinished(), which moves to done at
 * once or after a short rest. Operations assert the main thread and return without effect in a
 * step where they make no sense, so views may call them freely. Views read the getters and redraw
 * on changed.
 */
#include <VossaFeatures/Breathe/BreatheWindowModel.h>

#include "StepChoices.h"

#include <VossaAppCore/AppModel.h>
#include <VossaCopy/Copy.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

// The start key when both its style and its length are ones the library has.
std::optional<domain::SessionKey> knownKey(const std::optional<domain::SessionKey>& key) {
  // A key is kept or dropped whole: a known style with an unknown length gives nothing, not a
  // half-filled key.
  if (key && isCase(key->style) && isCase(key->length)) return key;
  return std::nullopt;
}

}  // namespace VOSSA_FILE
}  // namespace

// A usable start key goes straight into begin(), so the object may leave its constructor already
// in the player step. The changed signal emitted on that path has no listeners yet, so a view must
// read the state when it is made.
BreatheWindowModel::BreatheWindowModel(appcore::AppModel& model, std::optional<domain::SessionKey> start,
                                       PauseTiming timing)
    : model_(model),
      timing_(timing),
      step_(Step::picker),
      style_(model.settings->style),
      length_(model.settings->length),
      player_(nullptr),
      record_(std::nullopt),
      mood_(std::nullopt) {
  model_.executor().assertMainThread();
  // A key the library lacks (a stale link) opens the picker with the remembered choice.
  if (const std::optional<domain::SessionKey> key = VOSSA_FILE::knownKey(start)) {
    style_.set(key->style);
    length_.set(key->length);
    begin();
  }
}

// ---- Reads

domain::SessionKey BreatheWindowModel::key() const {
  // The player is kept after its breath ends, so in the done step this still names the breath that
  // was done, whatever the picker fields hold.
  if (player()) return player()->key();
  return domain::SessionKey{style(), length()};
}

bool BreatheWindowModel::isPaused() const { return player() && player()->session().state().isPaused(); }

bool BreatheWindowModel::captionsOn() const {
  return player() ? player()->session().captionsOn() : model_.captionsOn();
}

std::string BreatheWindowModel::soundLine() const {
  namespace Pause = copy::Copy::Pause;
  return model_.settings->soundOn() ? Pause::soundOn() : Pause::soundOff();
}

std::string BreatheWindowModel::doneTitle() const {
  namespace Window = copy::Copy::BreatheWindow;
  // With no record yet the title is the ordinary one; only a record that says it was not completed
  // changes it.
  return record() && !record()->completed ? Window::endedEarlyTitle() : Window::doneTitle();
}

std::string BreatheWindowModel::doneDetail() const {
  namespace Window = copy::Copy::BreatheWindow;
  if (record() && !record()->completed) return Window::endedEarlyDetail();
  // Read after the breath was logged, so it counts; a count that misses it still reads as the first.
  return Window::breathsToday(std::max<std::int64_t>(1, model_.today().breaths));
}

// ---- Operations

void BreatheWindowModel::select(domain::BreathStyle style) {
  model_.executor().assertMainThread();
  if (step() != Step::picker || !isCase(style)) return;
  // An unchanged choice emits nothing, so picking the selected style again causes no redraw.
  if (style_.set(style)) changed.emit();
}

void BreatheWindowModel::select(domain::BreathLength length) {
  model_.executor().assertMainThread();
  if (step() != Step::picker || !isCase(length)) return;
  if (length_.set(length)) changed.emit();
}

void BreatheWindowModel::selectKey(int position) {
  if (const std::optional<domain::BreathLength> length = lengthAt(position)) select(*length);
}

void BreatheWindowModel::moveLength(int offset) {
  model_.executor().assertMainThread();
  if (step() != Step::picker) return;
  // select() checks the moved value again and emits the change.
  select(movedCase(length(), offset));
}

void BreatheWindowModel::begin() {
  model_.executor().assertMainThread();
  // Both the picker and the done step may start a breath. During the rest after a completed breath
  // the step is still player, so a second breath cannot start under the pending wait.
  if (step() == Step::player) return;
  const domain::SessionKey chosen{style(), length()};
  // Remembered for the next window; the app model saves only a real change.
  model_.update([chosen](appcore::MacSettings& s) {
    s.style = chosen.style;
    s.length = chosen.length;
  });
  std::shared_ptr<BreathPlayerModel> breath =
      BreathPlayerModel::make(chosen, domain::BreathEntry::breathe, model_);
  // The callback keeps a raw pointer for comparison only. Capturing the shared pointer here would
  // make the player own itself through its own callback and never be freed.
  breath->onFinish = [this, alive = alive_.weak(), which = breath.get()](const domain::BreathRecord& record) {
    // Only this window's current breath moves it on.
    if (!alive.expired() && player().get() == which) breathFinished(record);
  };
  // Listeners get the new player before it starts, so they can connect to its session in time. The
  // step is also set before start(), so whatever start() reports finds the player step in place
  // and is not overwritten afterwards.
  player_.setAndNotify(breath);
  record_.set(std::nullopt);
  mood_.set(std::nullopt);
  step_.set(Step::player);
  breath->start();
  changed.emit();
}

void BreatheWindowModel::togglePause() {
  model_.executor().assertMainThread();
  if (step() != Step::player || !player()) return;
  // The local copy keeps the player alive through the call even if a listener replaces player_
  // meanwhile.
  const std::shared_ptr<BreathPlayerModel> breath = player();
  if (breath->togglePause()) changed.emit();
}

void BreatheWindowModel::toggleCaptions() {
  model_.executor().assertMainThread();
  if (!player()) return;
  breathing::BreathSession& session = player()->session();
  session.setCaptionsOn(!session.captionsOn());
  changed.emit();
}

void BreatheWindowModel::endBreath() {
  model_.executor().assertMainThread();
  if (step() != Step::player || !player()) return;
  const std::shared_ptr<BreathPlayerModel> breath = player();
  // The step is not touched here; it moves on when the player hands its record to
  // breathFinished().
  breath->session().end();
}

void BreatheWindowModel::breathFinished(const domain::BreathRecord& record) {
  model_.executor().assertMainThread();
  record_.set(record);
  // With a rest of 2 seconds, a completed breath stays in the player step for 2 seconds and then
  // turns to done. One ended early has a wait of 0 and turns to done in this call.
  const TimeInterval wait = record.completed ? timing_.restBeforeCheckIn : 0;
  if (!(wait > 0)) {
    step_.set(Step::done);
  } else {
    pending_ = model_.executor().oneShot(wait, 0, [this, alive = alive_.weak()] {
      if (!alive.expired()) waitEnded();
    });
  }
  changed.emit();
}

void BreatheWindowModel::waitEnded() {
  model_.executor().assertMainThread();
  // The wait moves the window on only from the player step, so a late call cannot disturb another
  // one.
  if (step() != Step::player) return;
  step_.set(Step::done);
  changed.emit();
}

void BreatheWindowModel::setMood(std::optional<domain::Mood> mood) {
  model_.executor().assertMainThread();
  if (step() != Step::done) return;
  mood_.set(mood);
  // The mood is stored with the record of the breath just done, not with whichever breath is the
  // latest in the log.
  if (const std::optional<domain::BreathRecord> breath = record()) model_.setMood(mood, *breath);
  changed.emit();
}

void BreatheWindowModel::moveMood(int offset) {
  model_.executor().assertMainThread();
  if (step() != Step::done) return;
  setMood(movedMood(mood(), offset));
}

void BreatheWindowModel::anotherMinute() {
  model_.executor().assertMainThread();
  if (step() != Step::done) return;
  // The style stays as it was. Since begin() remembers its choice, one minute also becomes the
  // saved length.
  length_.set(domain::BreathLength::one);
  begin();
}

void BreatheWindowModel::windowClosed() {
  model_.executor().assertMainThread();
  // A wait cut short ends as if it had run out.
  if (pending_.isActive()) {
    pending_.cancel();
    waitEnded();
  }
  if (step() == Step::player && player()) {
    const std::shared_ptr<BreathPlayerModel> breath = player();
    breath->session().end();
  }
}

}  // namespace vossa::features
