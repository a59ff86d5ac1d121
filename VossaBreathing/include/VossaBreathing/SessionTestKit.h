#pragma once
// Stand-ins for a breath session's ports, for tests of the session and of its owners: a clock the
// test reads out by hand, a scripted audio port, and an announcer and a now-playing entry that
// record what they are told. Each port that calls back copies the callback first, so the session
// (and the port with it) may be dropped inside it.

#include <VossaBreathing/SessionPorts.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vossa::breathing::testkit {

// A clock whose reading the test sets; it records the calls it gets.
class ManualSessionClock : public SessionClock {
 public:
  double reading = 0;  // what elapsed() answers
  bool ended = false;  // what hasEnded() answers
  std::vector<std::string> calls;  // "start", "pause", "resume", "stop", in order

  double elapsed() const override { return reading; }
  bool hasEnded() const override { return ended; }
  void start() override { calls.emplace_back("start"); }
  void pause() override { calls.emplace_back("pause"); }
  void resume() override { calls.emplace_back("resume"); }
  void stop() override { calls.emplace_back("stop"); }
};

// Makes ManualSessionClocks and keeps them, in the order made, for the test to reach.
struct ClockShelf {
  std::vector<std::shared_ptr<ManualSessionClock>> made;

  std::function<std::shared_ptr<SessionClock>()> maker() {
    return [this] {
      made.push_back(std::make_shared<ManualSessionClock>());
      return made.back();
    };
  }
};

// An audio port whose preparation succeeds or fails as the test says, and which raises
// interruptions, route loss and the end of its voice track on demand.
class ScriptedSessionAudio : public SessionAudio {
 public:
  struct Prepared {
    domain::SessionKey session;
    SessionVariant variant;
    domain::Voice voice;
    domain::Ambience ambience;
    bool operator==(const Prepared&) const = default;
  };

  bool failsToPrepare = false;
  std::optional<Prepared> prepared;  // what prepare was last given
  ManualSessionClock clock;  // the playback position, set by the test, and the calls it got
  bool voiceOn = true;
  domain::Ambience currentAmbience = domain::Ambience::none;

  Expected<void, std::string> prepare(const domain::SessionKey& session, SessionVariant variant, domain::Voice voice,
                                      domain::Ambience ambience) override {
    prepared = Prepared{session, variant, voice, ambience};
    currentAmbience = ambience;
    if (failsToPrepare) return unexpected(std::string("the voice track is missing"));
    return {};
  }
  double elapsed() const override { return clock.elapsed(); }
  bool hasEnded() const override { return clock.hasEnded(); }
  void start() override { clock.start(); }
  void pause() override { clock.pause(); }
  void resume() override { clock.resume(); }
  void stop() override { clock.stop(); }
  bool isVoiceOn() const override { return voiceOn; }
  void setVoiceOn(bool on) override { voiceOn = on; }
  domain::Ambience ambience() const override { return currentAmbience; }
  void setAmbience(domain::Ambience ambience) override { currentAmbience = ambience; }

  // Reports an interruption, as the live audio does after stopping its playback.
  void raise(const AudioInterruption& report) {
    if (auto callback = onInterruption) callback(report);
  }
  // The voice track played to its end.
  void finishTrack() {
    clock.ended = true;
    if (auto callback = onFinished) callback();
  }
};

class RecordingAnnouncer : public PhaseAnnouncer {
 public:
  std::vector<BreathCue> announced;
  void announce(BreathCue cue) override { announced.push_back(cue); }
};

// Records every update and clear in order (a clear as an absent entry) and sends remote commands.
class RecordingNowPlaying : public NowPlayingCenter {
 public:
  std::vector<std::optional<NowPlayingInfo>> events;

  void update(const NowPlayingInfo& info) override { events.emplace_back(info); }
  void clear() override { events.emplace_back(std::nullopt); }
  void send(RemoteCommand command) {
    if (auto callback = onCommand) callback(command);
  }
};

}  // namespace vossa::breathing::testkit
