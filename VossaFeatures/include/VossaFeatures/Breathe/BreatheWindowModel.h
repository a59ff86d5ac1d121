#pragma once
// The state of one breathe window: choosing a style and a length, the guided breath, and the end
// with a mood and another minute. It remembers the chosen breath in the user's settings, writes
// the mood onto the finished breath's record and gives the done step its texts.
//
// Threading: main thread only; every operation asserts it.
//
// Ownership and lifetime: the window coordinator makes one model per breathe window and keeps it
// for the life of the window, calling `windowClosed` when the window goes away. The model owns its
// player (a BreathPlayerModel, which its own driver also keeps alive while the breath runs) and
// its pending wait for the done step. The player's finish callback and the wait reach the model
// only through its lifetime token, so a model released while its breath still runs is never kept
// alive by it and is not called afterwards. The app model must outlive the window model (it lives
// for the whole run). A slot must not destroy the model while it emits; the coordinator deletes
// its windows' contents later (deferred), never inside a call.
//
// Steps and operations: `picker` until the first breath begins, `player` while it runs (and for
// the rest after a completed breath), then `done`. There is no way back to the picker. Every
// operation acts only in the steps named beside it and is otherwise ignored.
//
// Observation: each observed field has its own signal, emitted only on a real change, except that
// every new player is heard; `changed` is emitted once after every operation or timed step that
// changed something. The texts are read from the app model and the player on every access.
//
// Names: init(model:start:timing:) is the constructor; moveLength(by:) and moveMood(by:) are
// moveLength(offset) and moveMood(offset); setMood(_:) is setMood(mood); Step is
// BreatheWindowStep, the enum the window coordinator reads.

#include <VossaFeatures/Breathe/BreathPlayerModel.h>
#include <VossaFeatures/Breathe/BreatheWindowControl.h>
#include <VossaFeatures/Pause/PauseTiming.h>

#include <DomainModel/BreathRecord.h>
#include <DomainModel/Breathing.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Observed.h>
#include <Foundation/Signal.h>

#include <memory>
#include <optional>
#include <string>

namespace vossa::appcore {
class AppModel;
}

namespace vossa::features {

class BreatheWindowModel final : public BreatheWindowControl {
 public:
  using Step = BreatheWindowStep;

  // Without a start key: the picker, with the style and length of the settings. With one: that
  // style and length, and the breath begins at once (so it also becomes the remembered choice).
  BreatheWindowModel(appcore::AppModel& model, std::optional<domain::SessionKey> start,
                     PauseTiming timing = PauseTiming::standard);
  BreatheWindowModel(const BreatheWindowModel&) = delete;
  BreatheWindowModel& operator=(const BreatheWindowModel&) = delete;

  // ---- Fields
  Step step() const override { return step_.get(); }
  domain::BreathStyle style() const { return style_.get(); }
  domain::BreathLength length() const { return length_.get(); }
  // The breath of this window: kept after it ends, replaced by the next one.
  const std::shared_ptr<BreathPlayerModel>& player() const { return player_.get(); }
  // The finished breath; cleared when a new breath begins.
  const std::optional<domain::BreathRecord>& record() const { return record_.get(); }
  // The mood chosen on the done step; cleared when a new breath begins.
  std::optional<domain::Mood> mood() const { return mood_.get(); }
  appcore::AppModel& model() const { return model_; }
  const PauseTiming& timing() const { return timing_; }
  // Whether the wait for the done step is armed.
  bool isWaiting() const { return pending_.isActive(); }

  Signal<Step>& stepChanged() { return step_.changed; }
  Signal<domain::BreathStyle>& styleChanged() { return style_.changed; }
  Signal<domain::BreathLength>& lengthChanged() { return length_.changed; }
  Signal<std::shared_ptr<BreathPlayerModel>>& playerChanged() { return player_.changed; }
  Signal<std::optional<domain::BreathRecord>>& recordChanged() { return record_.changed; }
  Signal<std::optional<domain::Mood>>& moodChanged() { return mood_.changed; }
  Signal<> changed;

  // ---- Reads
  // The player's key when there is a player, else the chosen style and length.
  domain::SessionKey key() const;
  // A player exists and its session is paused.
  bool isPaused() const;
  // The player's session's captions when there is a player, else whether breaths start with them.
  bool captionsOn() const;
  // "Sound on" when the settings have a voice, or no voice and an ambience; else "Sound off". It
  // follows the settings, not the running session.
  std::string soundLine() const;
  // The done step's title and detail: the ended-early texts after a breath ended early; else the
  // done title and today's breaths (at least one, so the first of the day reads as the first).
  std::string doneTitle() const;
  std::string doneDetail() const;

  // ---- Operations
  // Picker: the style; the length; a position 1, 2 or 3 (one, three, five minutes); a move among
  // the lengths, clamped at both ends.
  void select(domain::BreathStyle style);
  void select(domain::BreathLength length);
  void selectKey(int position);
  void moveLength(int offset);
  // Any step but player: remembers the choice in the settings and starts a new breath.
  void begin();
  // Player: pauses a counting-in or running breath, resumes a paused one.
  void togglePause();
  // With a player, in any step: flips the running session's captions (the settings stay).
  void toggleCaptions();
  // Player: ends the breath early; it finishes as not completed and the done step shows at once.
  void endBreath();
  // Done: the mood (none clears it), written onto the finished breath's record.
  void setMood(std::optional<domain::Mood> mood);
  // Done: a move among calmer, same, restless, clamped; without a mood a positive offset chooses
  // calmer and any other restless.
  void moveMood(int offset);
  // Done: one more minute of the same style.
  void anotherMinute();
  // Any step: a pending wait ends now (the done step follows if the breath is still on the player
  // step); a breath still playing ends early.
  void windowClosed() override;

 private:
  void breathFinished(const domain::BreathRecord& record);
  // The rest after a completed breath is over (or cut short): the done step, if still playing.
  void waitEnded();

  appcore::AppModel& model_;
  PauseTiming timing_;
  Observed<Step> step_;
  Observed<domain::BreathStyle> style_;
  Observed<domain::BreathLength> length_;
  Observed<std::shared_ptr<BreathPlayerModel>> player_;
  Observed<std::optional<domain::BreathRecord>> record_;
  Observed<std::optional<domain::Mood>> mood_;
  TimerHandle pending_;
  LifetimeToken alive_;
};

}  // namespace vossa::features
