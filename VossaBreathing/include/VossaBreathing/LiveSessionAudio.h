#pragma once
// The sound of a session: the voice track, an optional tones track that marks the phases, and an
// optional ambience loop under both, on one audio engine. The voice track is the session's clock:
// its playback position, read from the voice node's render time, is the session time, and its
// end ends the session. While playing, a change of the output configuration restarts playback
// from the furthest position, unless the session started on headphones and they are gone: then
// playback stops and `routeLost` is reported, so a guided breath never goes on out loud.
//
// Made with the main executor (the fade's timers, and the thread completions are handed to), the
// engine (the live factory passes the sound server's, tests an OfflineAudioEngine) and the output
// route's reader (none: always speakers). Main thread only. Destroying it cancels the fade, stops
// the engine and drops late completions.

#include <VossaBreathing/AudioRoute.h>
#include <VossaBreathing/SessionLibrary.h>
#include <VossaBreathing/SessionPorts.h>

#include <Foundation/Logger.h>
#include <Foundation/MainExecutor.h>
#include <Platform/AudioEngine.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace vossa::breathing {

class LiveSessionAudio final : public SessionAudio {
 public:
  // The ambience's level, and the length and number of steps of its fades.
  static constexpr float ambienceVolume = 0.794f;
  static constexpr double fadeDuration = 3.0;
  static constexpr int fadeSteps = 30;
  // A schedule starts playing this long after it is made.
  static constexpr double startLead = 0.05;

  // Looks tracks up in the process's session library.
  LiveSessionAudio(MainExecutor& executor, std::shared_ptr<platform::AudioEngine> engine,
                   std::shared_ptr<const AudioRouteReader> route = nullptr);
  LiveSessionAudio(MainExecutor& executor, std::shared_ptr<platform::AudioEngine> engine, SessionResources resources,
                   std::shared_ptr<const AudioRouteReader> route = nullptr);
  ~LiveSessionAudio() override;
  LiveSessionAudio(const LiveSessionAudio&) = delete;
  LiveSessionAudio& operator=(const LiveSessionAudio&) = delete;

  // SessionClock
  double elapsed() const override;
  bool hasEnded() const override { return ended_; }
  void start() override;
  void pause() override;
  void resume() override;
  void stop() override;

  // SessionAudio
  Expected<void, std::string> prepare(const domain::SessionKey& session, SessionVariant variant, domain::Voice voice,
                                      domain::Ambience ambience) override;
  bool isVoiceOn() const override { return isVoiceOn_; }
  void setVoiceOn(bool on) override;
  domain::Ambience ambience() const override { return ambience_; }
  void setAmbience(domain::Ambience ambience) override;

  // Seconds of voice track; 0 until prepared.
  double length() const { return length_; }
  bool isRunning() const { return running_; }

 private:
  using Node = platform::PlayerNode;

  void startAmbience();
  void fade(std::function<void()> completion, float target);
  void armFadeStep();
  void fadeStep();
  void startEngine();
  void play(double from);
  // Starts the engine and plays from a position, the ambience fading in.
  void playFrom(double position);
  void segmentCompleted(int generation);
  void segmentEnded(int generation);
  void noteProgress() const;
  void configurationChanged();
  void playAmbience();

  MainExecutor& executor_;
  std::shared_ptr<platform::AudioEngine> engine_;
  SessionResources resources_;
  std::shared_ptr<const platform::AudioFile> voiceFile_;
  std::shared_ptr<const platform::AudioFile> tonesFile_;
  double length_ = 0;
  Logger log_;
  double scheduleOffset_ = 0;
  std::int64_t segmentFrames_ = 0;  // frames in the voice segment scheduled last
  int generation_ = 0;
  bool running_ = false;
  mutable double furthest_ = 0;
  bool ended_ = false;
  std::shared_ptr<const AudioRouteReader> route_;
  bool startedOnHeadphones_ = false;
  bool isVoiceOn_ = true;
  domain::Ambience ambience_ = domain::Ambience::none;
  std::shared_ptr<const platform::AudioBuffer> ambienceBuffer_;
  bool ambienceQueued_ = false;  // the loop is scheduled on the ambience node

  // The fade under way: where it started, where it goes, how far it is and what follows it.
  struct Fade {
    float start = 0;
    float target = 0;
    int step = 0;
    TimeInterval began = 0;  // the executor's time when it started
    std::function<void()> completion;
  };
  std::optional<Fade> fade_;
  TimerHandle fadeTimer_;

  // Last: calls handed to the main thread run only while it exists.
  LifetimeToken alive_;
};

}  // namespace vossa::breathing
