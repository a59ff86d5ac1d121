#include <VossaBreathing/LiveSessionAudio.h>

#include <VossaBreathing/AudioRoute.h>

#include <VossaIdentity.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <system_error>

namespace vossa::breathing {

LiveSessionAudio::LiveSessionAudio(MainExecutor& executor, std::shared_ptr<platform::AudioEngine> engine,
                                   std::shared_ptr<const AudioRouteReader> route)
    : LiveSessionAudio(executor, std::move(engine), SessionLibrary::resources(), std::move(route)) {}

LiveSessionAudio::LiveSessionAudio(MainExecutor& executor, std::shared_ptr<platform::AudioEngine> engine,
                                   SessionResources resources, std::shared_ptr<const AudioRouteReader> route)
    : executor_(executor),
      engine_(std::move(engine)),
      resources_(std::move(resources)),
      log_(std::string(identity::identifierPrefix), "Audio"),
      route_(std::move(route)) {
  // The engine tells of a new output configuration on its own thread; the change is handled on
  // the main thread, and not at all once this object is gone.
  engine_->setConfigurationChangeHandler([executor = &executor_, changed = guarded(alive_, [this] {
                                                                   configurationChanged();
                                                                 })] { executor->post(changed); });
}

LiveSessionAudio::~LiveSessionAudio() {
  fadeTimer_.cancel();
  fade_.reset();
  engine_->setConfigurationChangeHandler(nullptr);
  engine_->stop();
}

Expected<void, std::string> LiveSessionAudio::prepare(const domain::SessionKey& session, SessionVariant variant,
                                                      domain::Voice voice, domain::Ambience ambience) {
  const auto voiceURL = resources_.voiceURL(session, voice, variant);
  if (!voiceURL) return unexpected(std::error_code(ENOENT, std::generic_category()).message());
  auto opened = engine_->openFile(*voiceURL);
  if (!opened) return unexpected(opened.error());
  voiceFile_ = *opened;
  length_ = voiceFile_->sampleRate > 0 ? static_cast<double>(voiceFile_->frameCount) / voiceFile_->sampleRate : 0;
  engine_->connect(Node::voice, voiceFile_->sampleRate, voiceFile_->channels);

  // A session without its tones track simply has none.
  tonesFile_.reset();
  if (const auto tonesURL = resources_.tonesURL(session)) {
    if (auto tones = engine_->openFile(*tonesURL)) {
      tonesFile_ = *tones;
      engine_->connect(Node::tones, tonesFile_->sampleRate, tonesFile_->channels);
    }
  }

  const bool changed = ambience != ambience_;
  ambience_ = ambience;
  if (changed || !ambienceBuffer_) startAmbience();
  engine_->prepare();
  return {};
}

void LiveSessionAudio::startAmbience() {
  engine_->stop(Node::ambience);
  ambienceQueued_ = false;
  ambienceBuffer_.reset();
  const auto url = resources_.ambienceURL(ambience_);
  if (!url) return;
  // A loop that is missing, unreadable or too long for one buffer leaves the ambience silent.
  const auto file = engine_->openFile(*url);
  if (!file) return;
  const std::int64_t frames = (*file)->frameCount;
  if (frames < 0 || frames > std::numeric_limits<std::uint32_t>::max()) return;
  const auto buffer = engine_->readAll(**file, static_cast<std::uint32_t>(frames));
  if (!buffer) return;
  ambienceBuffer_ = *buffer;
  engine_->connect(Node::ambience, ambienceBuffer_->sampleRate, ambienceBuffer_->channels);
  engine_->setVolume(Node::ambience, 0);
  engine_->scheduleLoop(Node::ambience, ambienceBuffer_);
  ambienceQueued_ = true;
  if (running_) {
    if (!engine_->isRunning()) (void)engine_->start();
    engine_->play(Node::ambience);
    fade(nullptr, ambienceVolume);
  }
}

void LiveSessionAudio::playAmbience() {
  // A stopped node has dropped its loop (the end of a stop): queue it again before playing.
  if (!ambienceQueued_) {
    engine_->scheduleLoop(Node::ambience, ambienceBuffer_);
    ambienceQueued_ = true;
  }
  engine_->play(Node::ambience);
}

void LiveSessionAudio::fade(std::function<void()> completion, float target) {
  fadeTimer_.cancel();
  fade_ = Fade{engine_->volume(Node::ambience), target, 0, executor_.now(), std::move(completion)};
  armFadeStep();
}

void LiveSessionAudio::armFadeStep() {
  // Each step is due at its own offset from the fade's start, so the steps do not drift.
  const double due = fade_->began + fadeDuration * (fade_->step + 1) / fadeSteps;
  fadeTimer_ = executor_.oneShot(due - executor_.now(), 0, [this] { fadeStep(); });
}

void LiveSessionAudio::fadeStep() {
  if (!fade_) return;
  Fade& fade = *fade_;
  ++fade.step;
  const float volume =
      fade.step >= fadeSteps
          ? fade.target
          : static_cast<float>(fade.start + (double(fade.target) - fade.start) * fade.step / fadeSteps);
  engine_->setVolume(Node::ambience, volume);
  if (fade.step < fadeSteps) return armFadeStep();
  auto completion = std::move(fade.completion);
  fade_.reset();
  if (completion) completion();
}

void LiveSessionAudio::startEngine() {
  if (engine_->isRunning()) return;
  const auto started = engine_->start();
  if (started) {
    startedOnHeadphones_ = AudioRoute::headphonesConnected(route_.get());
  } else {
    log_.error("Audio didn't start: %{public}s", started.error());
  }
}

void LiveSessionAudio::play(double from) {
  if (!voiceFile_) return;
  const int generation = ++generation_;
  engine_->stop(Node::voice);
  engine_->stop(Node::tones);
  scheduleOffset_ = from;

  const std::int64_t first = static_cast<std::int64_t>(from * voiceFile_->sampleRate);
  const std::int64_t count = voiceFile_->frameCount - first;
  if (count < 1) {
    segmentEnded(generation);
    return;
  }
  // The completion comes on the engine's thread; the main thread decides whether it still counts.
  engine_->scheduleSegment(Node::voice, voiceFile_, first, count,
                           [executor = &executor_, completed = guarded(alive_, [this, generation] {
                                                     segmentCompleted(generation);
                                                   })] { executor->post(completed); });
  segmentFrames_ = count;
  if (tonesFile_) {
    const std::int64_t tonesFirst = static_cast<std::int64_t>(from * tonesFile_->sampleRate);
    const std::int64_t tonesCount = tonesFile_->frameCount - tonesFirst;
    if (tonesCount > 0) engine_->scheduleSegment(Node::tones, tonesFile_, tonesFirst, tonesCount, nullptr);
  }
  const platform::HostTime at = engine_->hostTime() + platform::hostTicks(startLead);
  engine_->play(Node::voice, at);
  if (tonesFile_) engine_->play(Node::tones, at);
}

void LiveSessionAudio::segmentCompleted(int generation) {
  // A node that is stopped or reset (a new output configuration drops what was scheduled) calls
  // the completion too, without a new schedule moving the generation on: only a segment the
  // voice node has rendered to its last frame ends the session.
  const auto time = engine_->playerTime(Node::voice);
  if (!time || time->sampleTime < segmentFrames_) return;
  segmentEnded(generation);
}

void LiveSessionAudio::segmentEnded(int generation) {
  if (generation != generation_ || !running_ || ended_) return;
  ended_ = true;
  furthest_ = length_;
  // The session may drop this object inside the callback.
  if (auto finished = onFinished) finished();
}

void LiveSessionAudio::noteProgress() const {
  if (!running_ || ended_) return;
  const auto time = engine_->playerTime(Node::voice);
  if (!time || time->sampleRate <= 0) return;
  const double position = static_cast<double>(time->sampleTime) / time->sampleRate + scheduleOffset_;
  furthest_ = std::min(std::max(furthest_, position), length_);
}

double LiveSessionAudio::elapsed() const {
  noteProgress();
  return furthest_;
}

void LiveSessionAudio::start() {
  furthest_ = 0;
  ended_ = false;
  playFrom(0);
}

void LiveSessionAudio::playFrom(double position) {
  startEngine();
  running_ = true;
  const auto alive = alive_.weak();
  play(position);
  // Finishing at once may have dropped this object; an ended session plays no ambience.
  if (alive.expired() || ended_) return;
  if (ambienceBuffer_) {
    playAmbience();
    fade(nullptr, ambienceVolume);
  }
}

void LiveSessionAudio::pause() {
  noteProgress();
  running_ = false;
  ++generation_;
  engine_->pause(Node::voice);
  engine_->pause(Node::tones);
  fade([this] { engine_->pause(Node::ambience); }, 0);
}

void LiveSessionAudio::resume() {
  if (ended_) return;
  playFrom(furthest_);
}

void LiveSessionAudio::stop() {
  noteProgress();
  running_ = false;
  ++generation_;
  engine_->stop(Node::voice);
  engine_->stop(Node::tones);
  fade(
      [this] {
        engine_->stop(Node::ambience);
        ambienceQueued_ = false;
        engine_->stop();
      },
      0);
}

void LiveSessionAudio::setVoiceOn(bool on) {
  isVoiceOn_ = on;
  engine_->setVolume(Node::voice, on ? 1.0f : 0.0f);
}

void LiveSessionAudio::setAmbience(domain::Ambience ambience) {
  const bool changed = ambience != ambience_;
  ambience_ = ambience;
  if (changed || !ambienceBuffer_) startAmbience();
}

void LiveSessionAudio::configurationChanged() {
  if (!running_) return;
  noteProgress();
  if (!startedOnHeadphones_ || AudioRoute::headphonesConnected(route_.get())) {
    startEngine();
    const auto alive = alive_.weak();
    play(furthest_);
    if (alive.expired() || ended_) return;
    if (ambienceBuffer_) {
      // The new configuration dropped the loop: queue it again and go on at the volume reached.
      engine_->stop(Node::ambience);
      ambienceQueued_ = false;
      playAmbience();
    }
    return;
  }
  running_ = false;
  ++generation_;
  engine_->stop(Node::voice);
  engine_->stop(Node::tones);
  engine_->pause(Node::ambience);
  if (auto interrupted = onInterruption) interrupted(AudioInterruption::routeLost());
}

}  // namespace vossa::breathing
