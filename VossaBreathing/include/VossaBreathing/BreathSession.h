#pragma once
// The engine of one guided breath: runs a session script against a clock and gives the views
// everything they draw (state, time breathed, position, cue and its fade, caption, orb pose). It
// announces each new phase, keeps the now-playing entry in step, pauses itself when the audio is
// interrupted or loses its route, obeys remote play/pause/toggle, and hands a BreathRecord to its
// owner when it finishes.
//
// It has no timer: the owner calls tick() (every 0.1 s in the breath player), and animating views
// read the live values between ticks, which ask the clock directly. With sound the clock is the
// audio port (session time is the voice track's position); without sound, or when the voice could
// not be prepared, it is a clock from the `wallClock` maker. A second such clock times the
// 3-second count-in before every resume.
//
// Main thread only: every entry point asserts it. Observed fields notify only on a real change;
// `changed` is emitted after every operation, tick and port callback that leaves the session
// alive. The owner may drop the session inside onFinish or a `changed` slot; callbacks that reach
// a dropped session do nothing.
//
// Names: BreathSession.State's cases are State::Ready, Running, CountingIn, Paused and Finished;
// setVoice(on:) is setVoice(on); record(completed:mood:) is record(completed, mood); level(for:)
// is level(marker). The init takes the main executor first.

#include <VossaBreathing/OrbPose.h>
#include <VossaBreathing/SessionPorts.h>
#include <VossaBreathing/SessionScript.h>

#include <DomainModel/BreathRecord.h>
#include <DomainModel/Breathing.h>
#include <Foundation/Date.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Observed.h>
#include <Foundation/Signal.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace vossa::breathing {

class BreathSession {
 public:
  enum class PauseCause { person, interruption, routeLost };
  // How prominently the current marker's cue is shown.
  enum class CueLevel { none, full, quieter, meditation };

  struct State {
    struct Ready {
      bool operator==(const Ready&) const = default;
    };
    struct Running {
      bool operator==(const Running&) const = default;
    };
    struct CountingIn {
      int shown = 3;  // 3, 2 or 1
      bool operator==(const CountingIn&) const = default;
    };
    struct Paused {
      PauseCause cause = PauseCause::person;
      bool operator==(const Paused&) const = default;
    };
    struct Finished {
      bool completed = false;
      bool operator==(const Finished&) const = default;
    };
    std::variant<Ready, Running, CountingIn, Paused, Finished> value;

    bool isReady() const { return std::holds_alternative<Ready>(value); }
    bool isRunning() const { return std::holds_alternative<Running>(value); }
    bool isCountingIn() const { return std::holds_alternative<CountingIn>(value); }
    bool isPaused() const { return std::holds_alternative<Paused>(value); }
    bool isFinished() const { return std::holds_alternative<Finished>(value); }

    bool operator==(const State&) const = default;
  };

  using ClockMaker = std::function<std::shared_ptr<SessionClock>()>;

  BreathSession(MainExecutor& executor, SessionScript script, domain::BreathEntry entry, domain::Voice voice,
                domain::Ambience ambience, bool soundOn, bool captionsOn, std::shared_ptr<SessionAudio> audio,
                std::shared_ptr<PhaseAnnouncer> announcer, std::shared_ptr<NowPlayingCenter> nowPlaying,
                std::string nowPlayingTitle, ClockMaker wallClock, Date now);
  BreathSession(const BreathSession&) = delete;
  BreathSession& operator=(const BreathSession&) = delete;

  // ---- Fields
  const SessionScript& script() const { return script_; }
  const State& state() const { return state_.get(); }
  double elapsed() const { return elapsed_.get(); }  // as of the last tick or transition
  const PhasePosition& position() const { return position_.get(); }
  bool voiceUnavailable() const { return voiceUnavailable_.get(); }
  bool soundOn() const { return soundOn_; }
  bool captionsOn() const { return captionsOn_.get(); }
  void setCaptionsOn(bool on);
  bool isForeground() const { return isForeground_.get(); }
  const std::shared_ptr<SessionAudio>& audio() const { return audio_; }
  const std::string& nowPlayingTitle() const { return nowPlayingTitle_; }
  domain::BreathEntry entry() const { return entry_; }
  Date startedAt() const { return startedAt_; }
  std::optional<std::ptrdiff_t> lastIndex() const { return lastIndex_; }

  // Emitted with the new value after a real change.
  Signal<State>& stateChanged() { return state_.changed; }
  Signal<double>& elapsedChanged() { return elapsed_.changed; }
  Signal<PhasePosition>& positionChanged() { return position_.changed; }
  Signal<bool>& voiceUnavailableChanged() { return voiceUnavailable_.changed; }
  Signal<bool>& captionsOnChanged() { return captionsOn_.changed; }
  Signal<bool>& isForegroundChanged() { return isForeground_.changed; }
  // After every operation, tick and port callback.
  Signal<> changed;

  // Receives the record when the session finishes; the owner may drop the session inside it.
  std::function<void(const domain::BreathRecord&)> onFinish;

  // ---- Operations
  void start();
  void tick();
  void pause();
  void resume();
  void end();
  void setVoice(bool on);
  void setAmbience(domain::Ambience ambience);
  void movedToBackground();
  void movedToForeground();
  domain::BreathRecord record(bool completed, std::optional<domain::Mood> mood) const;
  static CueLevel level(const PhaseMarker& marker);

  // ---- Derived reads
  double progress() const;   // elapsed / duration, at most 1; 1 for a duration not above 0
  double remaining() const;  // duration - elapsed, never below 0
  BreathPhase phase() const { return position().phase; }
  BreathCue cue() const;
  CueLevel cueLevel() const;
  std::optional<std::string> caption() const;
  OrbPose pose() const;
  double liveElapsed() const;
  OrbPose livePose() const;
  double liveProgress() const;
  double liveCueOpacity() const;
  bool isFinished() const { return state().isFinished(); }

 private:
  // Runs one entry point: asserts the main thread, then emits `changed` when the session is
  // still alive afterwards.
  template <class F>
  void act(F&& body);
  void tickBody();
  void pauseBody();
  void resumeBody();
  void finish(bool completed);
  void updateNowPlaying();
  void interrupted(const AudioInterruption& report);
  void audioFinished();
  void handle(RemoteCommand command);
  void setState(State state);
  void moveTo(double elapsed);  // sets elapsed and the position located there
  double clockElapsed() const;  // the clock's elapsed, at most the duration
  const PhaseMarker& currentMarker() const { return script_.marker(position().index); }

  MainExecutor& executor_;
  SessionScript script_;
  Observed<State> state_;
  Observed<double> elapsed_;
  Observed<PhasePosition> position_;
  Observed<bool> voiceUnavailable_;
  bool soundOn_ = false;
  Observed<bool> captionsOn_;
  std::shared_ptr<SessionAudio> audio_;
  std::shared_ptr<NowPlayingCenter> nowPlaying_;
  std::string nowPlayingTitle_;
  std::shared_ptr<SessionClock> clock_;
  std::shared_ptr<SessionClock> countInClock_;
  std::shared_ptr<PhaseAnnouncer> announcer_;
  std::optional<std::ptrdiff_t> lastIndex_;
  domain::BreathEntry entry_;
  Date startedAt_;
  Observed<bool> isForeground_{true};
  LifetimeToken alive_;
};

}  // namespace vossa::breathing
