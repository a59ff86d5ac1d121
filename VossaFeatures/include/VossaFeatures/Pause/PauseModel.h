#pragma once
// The pause a veil shows when the user reaches for something blocked: choosing a breath length, a
// guided breath, a check-in with a mood and, where the moment allows, opening the target for 5, 10
// or 15 minutes; or staying off. It answers one reach, reads every sentence afresh from the app
// model's live view of that reach, and reports the outcome to the app model.
//
// Threading: main thread only; every operation asserts it.
//
// Ownership and lifetime: pause models are made by `make` and live in a std::shared_ptr held by
// the view that shows them. The app model must outlive the pause model (it lives for the whole
// run). The breath's player is held here and, while it runs, by its driver; its finish callback
// and the check-in wait hold the pause model weakly, so a released pause model does nothing when
// they come. The stay-off report holds the app model's lifetime, a copy of the reach and the
// source, never the pause model: it reaches AppModel::stayOff after the hold even when the veil is
// gone, and is dropped only when the app model itself is gone. An operation keeps the pause model
// alive until it returns, so a slot or a report may release it meanwhile.
//
// Steps and operations: every operation acts only in the steps named beside it and is otherwise
// ignored, as are a second outcome and a window the check-in does not offer. `stayedOff` is final;
// after `open` the step stays `checkIn` and no further outcome is taken.
//
// Observation: each observed field has its own signal (emitted only on a real change, except that
// every assignment of `player` is heard), and `changed` is emitted once after every operation or
// timed step that changed something. The texts are not observed: they are read from the app model
// on every access, so views redraw them on the app model's `changed` as well.
//
// Names: init(reach:model:timing:) is make(reach, model, timing); moveLength(by:) and
// moveMood(by:) are moveLength(offset) and moveMood(offset); setMood(_:) is setMood(mood). The
// cases of Step and Outcome hold their payloads in Step::Ended, Step::StayedOff, Step::Picker,
// Step::Player, Step::CheckIn, Outcome::StayedOff and Outcome::Opened.

#include <VossaFeatures/Breathe/BreathPlayerModel.h>
#include <VossaFeatures/Pause/PauseTiming.h>

#include <VossaBlocking/Reach.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/BreathRecord.h>
#include <DomainModel/Breathing.h>
#include <DomainModel/PauseContext.h>
#include <DomainModel/UnlockWindow.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Observed.h>
#include <Foundation/Signal.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace vossa::appcore {
class AppModel;
}

namespace vossa::features {

class PauseModel : public std::enable_shared_from_this<PauseModel> {
  struct Made {};

 public:
  class Step {
   public:
    // An unlock of this target has just ended.
    struct Ended {
      domain::UnlockWindow window;
      bool operator==(const Ended&) const = default;
    };
    // Staying off; `count` is today's stays-off including this one.
    struct StayedOff {
      std::int64_t count = 0;
      bool operator==(const StayedOff&) const = default;
    };
    struct Picker {
      bool operator==(const Picker&) const = default;
    };
    struct Player {
      bool operator==(const Player&) const = default;
    };
    struct CheckIn {
      bool operator==(const CheckIn&) const = default;
    };
    using Value = std::variant<Ended, StayedOff, Picker, Player, CheckIn>;

    Step(Value value) : value_(value) {}  // NOLINT(google-explicit-constructor): cases read as values
    static Step ended(domain::UnlockWindow window) { return Step(Ended{window}); }
    static Step stayedOff(std::int64_t count) { return Step(StayedOff{count}); }
    static Step picker() { return Step(Picker{}); }
    static Step player() { return Step(Player{}); }
    static Step checkIn() { return Step(CheckIn{}); }

    const Value& value() const { return value_; }
    template <class Case>
    bool is() const {
      return std::holds_alternative<Case>(value_);
    }
    template <class Case>
    const Case* as() const {
      return std::get_if<Case>(&value_);
    }

    bool operator==(const Step&) const = default;

   private:
    Value value_;
  };

  class Outcome {
   public:
    struct StayedOff {
      domain::StayedOffSource source;
      bool operator==(const StayedOff&) const = default;
    };
    struct Opened {
      domain::UnlockWindow window;
      bool operator==(const Opened&) const = default;
    };
    using Value = std::variant<StayedOff, Opened>;

    Outcome(Value value) : value_(value) {}  // NOLINT(google-explicit-constructor): cases read as values
    static Outcome stayedOff(domain::StayedOffSource source) { return Outcome(StayedOff{source}); }
    static Outcome opened(domain::UnlockWindow window) { return Outcome(Opened{window}); }

    const Value& value() const { return value_; }
    template <class Case>
    const Case* as() const {
      return std::get_if<Case>(&value_);
    }

    bool operator==(const Outcome&) const = default;

   private:
    Value value_;
  };

  // Starts at `ended` with the window of the unlock of this target that has just ended, if any,
  // else at `picker`, with the length of the latest breath begun from a pause.
  static std::shared_ptr<PauseModel> make(blocking::Reach reach, appcore::AppModel& model,
                                          PauseTiming timing = PauseTiming::standard);
  PauseModel(Made, blocking::Reach reach, appcore::AppModel& model, PauseTiming timing);
  PauseModel(const PauseModel&) = delete;
  PauseModel& operator=(const PauseModel&) = delete;

  // ---- Fields
  const blocking::Reach& reach() const { return reach_; }
  const Step& step() const { return step_.get(); }
  domain::BreathLength length() const { return length_.get(); }
  const std::shared_ptr<BreathPlayerModel>& player() const { return player_.get(); }
  const std::optional<domain::BreathRecord>& record() const { return record_.get(); }
  std::optional<domain::Mood> mood() const { return mood_.get(); }
  const domain::CheckInOptions& options() const { return options_.get(); }
  const std::optional<Outcome>& outcome() const { return outcome_.get(); }
  appcore::AppModel& model() const { return model_; }
  const PauseTiming& timing() const { return timing_; }

  Signal<Step>& stepChanged() { return step_.changed; }
  Signal<domain::BreathLength>& lengthChanged() { return length_.changed; }
  Signal<std::shared_ptr<BreathPlayerModel>>& playerChanged() { return player_.changed; }
  Signal<std::optional<domain::BreathRecord>>& recordChanged() { return record_.changed; }
  Signal<std::optional<domain::Mood>>& moodChanged() { return mood_.changed; }
  Signal<domain::CheckInOptions>& optionsChanged() { return options_.changed; }
  Signal<std::optional<Outcome>>& outcomeChanged() { return outcome_.changed; }
  Signal<> changed;

  // ---- Texts, read from the app model on every access
  domain::PauseContext context() const;
  // The app model's name of the reach's target.
  std::string targetName() const;
  // "Not right now" at a firm or Ultra Hard moment, else "Breathe first".
  std::string title() const;
  std::string contextLine() const;
  std::string arrivalAnnouncement() const;
  // The note under the check-in, from the options' footnote; none for `none`.
  std::optional<std::string> checkInFootnote() const;
  // When the target rests again; none when the context has no end.
  std::optional<std::string> restsAgainLine() const;
  // Captions and sound as the breath has them, and how to end it.
  std::string statusLine() const;

  // ---- Operations
  // Picker: the length; a position 1, 2 or 3 (one, three, five minutes); a move among the
  // lengths, clamped at both ends.
  void select(domain::BreathLength length);
  void selectKey(int position);
  void moveLength(int offset);
  // Picker: makes and starts the breath (calm, the chosen length, entry pause).
  void begin();
  // Player: pauses a counting-in or running breath, resumes a paused one.
  void togglePause();
  // Player: ends the breath early; it finishes as not completed.
  void abandon();
  void endBreath();
  // Check-in: the mood (none clears it), written onto the finished breath's record.
  void setMood(std::optional<domain::Mood> mood);
  // Check-in: a move among calmer, same, restless, clamped; without a mood a positive offset
  // chooses calmer and any other restless.
  void moveMood(int offset);
  // Check-in, no outcome yet, a window the options offer: opens the target at once.
  void open(domain::UnlockWindow window);
  // Ended, picker or check-in, no outcome yet: stays off; the report follows after the hold.
  void stayOff();
  // Ended: back to the picker.
  void breatheAgain();

 private:
  void breathFinished(const domain::BreathRecord& record);
  // The time of day of a date, in the environment's locale and calendar zone.
  std::string time(Date date) const;

  blocking::Reach reach_;
  appcore::AppModel& model_;
  PauseTiming timing_;
  Observed<Step> step_;
  Observed<domain::BreathLength> length_;
  Observed<std::shared_ptr<BreathPlayerModel>> player_;
  Observed<std::optional<domain::BreathRecord>> record_;
  Observed<std::optional<domain::Mood>> mood_;
  Observed<domain::CheckInOptions> options_;
  Observed<std::optional<Outcome>> outcome_;
  // The check-in wait; the stay-off report runs on without a handle.
  TimerHandle pending_;
};

}  // namespace vossa::features
