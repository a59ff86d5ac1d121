#pragma once
// What a breath session touches of the outside world: a clock, an audio engine that is also a
// clock, a now-playing entry, a phase announcer, and the factory that makes them and loads the
// session script. Implementations are shared objects the session keeps for its life; the
// callbacks it installs on them hold it weakly. Everything runs on the main thread.
//
// Callbacks a port calls (onInterruption, onFinished, onCommand) may drop the session and with it
// the port itself: a port copies the callback before calling it and touches nothing of its own
// afterwards.
//
// Names: prepare(session:variant:voice:ambience:) answers a value instead of throwing (an
// implementation that throws is caught by the session); isVoiceOn and ambience are read and
// written through isVoiceOn()/setVoiceOn() and ambience()/setAmbience(); script(for:variant:) is
// script(key, variant) and script(for:) is script(key).

#include <VossaBreathing/BreathPhase.h>
#include <VossaBreathing/SessionLibrary.h>
#include <VossaBreathing/SessionScript.h>

#include <DomainModel/Breathing.h>
#include <Foundation/Expected.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace vossa::breathing {

// The now-playing entry of a session.
struct NowPlayingInfo {
  std::string title;   // the session's display title
  std::string artist;  // the product name, "Vossa"
  double duration = 0;  // seconds: the script's length
  double elapsed = 0;   // seconds already breathed
  bool isPlaying = false;  // only while the session runs

  // duration - elapsed, never below 0.
  double remaining() const {
    const double left = duration - elapsed;
    return left > 0 ? left : 0;
  }

  bool operator==(const NowPlayingInfo&) const = default;
};

// What the audio reports: playback was interrupted, the interruption ended (and whether playback
// may go on by itself), or the output it started on went away.
struct AudioInterruption {
  struct Began {
    bool operator==(const Began&) const = default;
  };
  struct Ended {
    bool shouldResume = false;
    bool operator==(const Ended&) const = default;
  };
  struct RouteLost {
    bool operator==(const RouteLost&) const = default;
  };
  std::variant<Began, Ended, RouteLost> value;

  static AudioInterruption began() { return {Began{}}; }
  static AudioInterruption ended(bool shouldResume) { return {Ended{shouldResume}}; }
  static AudioInterruption routeLost() { return {RouteLost{}}; }

  bool operator==(const AudioInterruption&) const = default;
};

enum class RemoteCommand { play, pause, toggle };

// Session time.
class SessionClock {
 public:
  virtual ~SessionClock() = default;
  // Seconds of session time counted so far.
  virtual double elapsed() const = 0;
  // Whether the material behind the clock has run out; a plain clock never ends by itself.
  virtual bool hasEnded() const { return false; }
  virtual void start() = 0;   // count from zero
  virtual void pause() = 0;   // stop counting, keep the total
  virtual void resume() = 0;  // continue from the kept total
  virtual void stop() = 0;    // stop for good; the total stays readable
};

// The session's sound; its clock is the playback position of the voice track.
class SessionAudio : public SessionClock {
 public:
  // Finds and opens the tracks of one session; fails (with a reason) when the voice track is
  // missing or cannot be opened. Called once, right after the session is made.
  virtual Expected<void, std::string> prepare(const domain::SessionKey& session, SessionVariant variant,
                                              domain::Voice voice, domain::Ambience ambience) = 0;
  // Whether the voice is heard; muting does not stop the voice track, which keeps the time.
  virtual bool isVoiceOn() const = 0;
  virtual void setVoiceOn(bool on) = 0;
  // The loop under the voice; changing it swaps the loop.
  virtual domain::Ambience ambience() const = 0;
  virtual void setAmbience(domain::Ambience ambience) = 0;

  // Called when playback is interrupted or its route is lost (playback already stopped).
  std::function<void(const AudioInterruption&)> onInterruption;
  // Called once when the voice track has played to its end.
  std::function<void()> onFinished;
};

class NowPlayingCenter {
 public:
  virtual ~NowPlayingCenter() = default;
  virtual void update(const NowPlayingInfo& info) = 0;  // publish the entry
  virtual void clear() = 0;  // withdraw it and stop answering remote commands
  // Where remote commands are delivered.
  std::function<void(RemoteCommand)> onCommand;
};

class PhaseAnnouncer {
 public:
  virtual ~PhaseAnnouncer() = default;
  // A new phase began; what to do with `none` is the announcer's affair.
  virtual void announce(BreathCue cue) = 0;
};

class BreathingFactory {
 public:
  virtual ~BreathingFactory() = default;
  // A fresh audio port, or null where the environment has no sound.
  virtual std::shared_ptr<SessionAudio> makeAudio() = 0;
  virtual std::shared_ptr<PhaseAnnouncer> makeAnnouncer() = 0;
  virtual SessionScript script(const domain::SessionKey& key, SessionVariant variant) = 0;
  // A fresh clock for timing without sound and for count-ins: by default a WallClock on the
  // system's wall clock.
  virtual std::shared_ptr<SessionClock> makeClock();
  // By default a SilentNowPlaying.
  virtual std::shared_ptr<NowPlayingCenter> makeNowPlaying();
  // The standard variant of the key.
  SessionScript script(const domain::SessionKey& key) { return script(key, SessionVariant::standard); }
};

}  // namespace vossa::breathing
