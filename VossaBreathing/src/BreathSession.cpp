/*
 * Runs one guided breath as a state machine whose time comes from a clock and is turned into a
 * script position on each tick. Public calls and port callbacks pass through act, which runs a
 * body and then emits changed if the session still exists; bodies call each other directly, so one
 * call gives one such signal. Leaving a pause goes through a three-second count-in on a second
 * clock before the session clock resumes. Both endings meet in finish, which hands the record to
 * the owner, who may destroy the session there, so no member may be touched after it.
 */
#include <VossaBreathing/BreathSession.h>

#include <Foundation/UUID.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace vossa::breathing {

namespace {
namespace VOSSA_FILE {

// Whole-duration ratio: at most 1, and 1 when the duration is not above 0.
double fractionOf(double part, double duration) {
  if (!(duration > 0)) return 1;
  const double f = part / duration;
  // A NaN ratio fails the comparison and reads as 1, while a negative part stays negative; 30 of
  // 120 seconds gives 0.25.
  return f < 1 ? f : 1;
}

}  // namespace VOSSA_FILE
}  // namespace

BreathSession::BreathSession(MainExecutor& executor, SessionScript script, domain::BreathEntry entry,
                             domain::Voice voice, domain::Ambience ambience, bool soundOn, bool captionsOn,
                             std::shared_ptr<SessionAudio> audio, std::shared_ptr<PhaseAnnouncer> announcer,
                             std::shared_ptr<NowPlayingCenter> nowPlaying, std::string nowPlayingTitle,
                             ClockMaker wallClock, Date now)
    : executor_(executor),
      script_(std::move(script)),
      state_(State{State::Ready{}}),
      elapsed_(0.0),
      position_(script_.locate(0)),
      voiceUnavailable_(false),
      soundOn_(soundOn && audio != nullptr),
      captionsOn_(captionsOn || !soundOn),
      audio_(soundOn ? std::move(audio) : nullptr),
      nowPlaying_(std::move(nowPlaying)),
      nowPlayingTitle_(std::move(nowPlayingTitle)),
      countInClock_(wallClock()),
      announcer_(std::move(announcer)),
      entry_(entry),
      startedAt_(now) {
  executor_.assertMainThread();
  if (soundOn_) {
    const SessionVariant variant =
        script_.variant() == "pause" ? SessionVariant::pause : SessionVariant::standard;
    bool prepared = false;
    try {
      prepared = audio_->prepare(script_.key(), variant, voice, ambience).has_value();
    } catch (...) {
      prepared = false;  // a port that throws counts as a failed preparation
    }
    if (prepared) {
      // With sound the port itself is the clock, so session time follows the voice track.
      clock_ = audio_;
    } else {
      // The session goes on with a wall clock and captions. soundOn_ keeps its value and audio_ is
      // kept too, so code that depends on working sound must also ask voiceUnavailable, as
      // updateNowPlaying does.
      voiceUnavailable_.set(true);
      clock_ = wallClock();
      captionsOn_.set(true);
    }
  } else {
    clock_ = wallClock();
  }

  if (audio_) {
    audio_->onInterruption = guarded(alive_, [this](const AudioInterruption& report) { interrupted(report); });
    audio_->onFinished = guarded(alive_, [this] { audioFinished(); });
  }
  if (nowPlaying_) nowPlaying_->onCommand = guarded(alive_, [this](RemoteCommand command) { handle(command); });
}

template <class F>
void BreathSession::act(F&& body) {
  executor_.assertMainThread();
  // Taken before the body runs, because the body may end in finish and the session may be gone
  // when it returns; then even changed is out of reach.
  const std::weak_ptr<const void> alive = alive_.weak();
  std::forward<F>(body)();
  if (!alive.expired()) changed.emit();
}

void BreathSession::setState(State state) { state_.set(std::move(state)); }

// Sets time and position together, so that the stored phase belongs to the stored time.
void BreathSession::moveTo(double elapsed) {
  elapsed_.set(elapsed);
  position_.set(script_.locate(elapsed));
}

double BreathSession::clockElapsed() const { return std::min(script_.duration(), clock_->elapsed()); }

void BreathSession::setCaptionsOn(bool on) {
  act([&] { captionsOn_.set(on); });
}

void BreathSession::start() {
  act([&] {
    if (!state().isReady()) return;
    // The clock must be counting before the calls below read it. The tick at the end can announce
    // the opening phase at once.
    clock_->start();
    setState({State::Running{}});
    updateNowPlaying();
    tickBody();
  });
}

void BreathSession::tick() {
  act([&] { tickBody(); });
}

void BreathSession::tickBody() {
  if (state().isCountingIn()) {
    const double c = countInClock_->elapsed();
    // When the count is over, control falls through to an ordinary running tick in the same call.
    if (c >= 3.0) {
      countInClock_->stop();
      setState({State::Running{}});
      lastIndex_.reset();
      clock_->resume();
      updateNowPlaying();
    } else {
      // 3 during the first second, then 2, then 1 (a negative or NaN reading shows 3).
      const int shown = c > 0 ? 3 - static_cast<int>(c) : 3;
      setState({State::CountingIn{shown}});
      return;
    }
  }
  if (!state().isRunning()) return;

  moveTo(clockElapsed());
  const PhasePosition& at = position();
  const std::ptrdiff_t i = at.index;
  if (lastIndex_ != i) {
    // Lateness matters only while no last phase is known, as after a count-in. Resuming at 14 s in
    // a phase begun at 10 s stays silent, since 10 < 13.75; resuming at 10.1 s announces it again.
    // A change seen between two running ticks is announced however late the tick is.
    const bool late = !lastIndex_ && at.start < elapsed() - 0.25;
    // Stored even when the cue is withheld, so the next tick does not try the same phase again.
    lastIndex_ = i;
    const PhaseMarker& marker = script_.marker(i);
    if (isForeground() && !marker.isNatural && !late && at.phase != BreathPhase::settle)
      announcer_->announce(breathing::cue(at.phase));
  }

  // Must stay last, since finish may destroy the session. A voice track that ends before the
  // script's duration also counts as completion.
  if (elapsed() >= script_.duration() || clock_->hasEnded()) finish(true);
}

void BreathSession::pause() {
  act([&] { pauseBody(); });
}

void BreathSession::pauseBody() {
  if (state().isRunning())
    clock_->pause();
  else if (state().isCountingIn())
    countInClock_->stop();
  else
    return;
  setState({State::Paused{PauseCause::person}});
  updateNowPlaying();
}

void BreathSession::resume() {
  act([&] { resumeBody(); });
}

void BreathSession::resumeBody() {
  if (!state().isPaused()) return;
  // Counts from zero, so pausing during a count-in costs the full three seconds again. The session
  // clock waits until tickBody sees the count through.
  countInClock_->start();
  setState({State::CountingIn{3}});
  updateNowPlaying();
}

void BreathSession::end() {
  act([&] {
    // Ready and finished sessions are left alone, so a second end delivers no second record.
    if (state().isRunning() || state().isCountingIn() || state().isPaused()) finish(false);
  });
}

void BreathSession::finish(bool completed) {
  // Completion snaps to the full length even if the voice track ended early; otherwise the clock
  // is read, as it may be ahead of the last tick.
  moveTo(completed ? script_.duration() : clockElapsed());
  clock_->stop();
  if (nowPlaying_) nowPlaying_->clear();
  setState({State::Finished{completed}});
  // Last: the owner may drop the session here. A copy runs, so the stored one can go with it.
  if (auto callback = onFinish) callback(record(completed, std::nullopt));
}

domain::BreathRecord BreathSession::record(bool completed, std::optional<domain::Mood> mood) const {
  return domain::BreathRecord(UUID(), script_.key(), entry_, startedAt_,
                              completed ? script_.duration() : elapsed(), completed, mood);
}

void BreathSession::updateNowPlaying() {
  if (!soundOn_ || voiceUnavailable() || !nowPlaying_) return;
  const bool running = state().isRunning();
  // While running, the clock is read directly: after a count-in, elapsed still holds the value
  // from before the pause.
  nowPlaying_->update(NowPlayingInfo{nowPlayingTitle_, "Vossa", script_.duration(),
                                     running ? clockElapsed() : elapsed(), running});
}

void BreathSession::interrupted(const AudioInterruption& report) {
  act([&] {
    const bool playing = state().isRunning() || state().isCountingIn();
    if (std::holds_alternative<AudioInterruption::Began>(report.value)) {
      if (!playing) return;
      // The clock is not paused here because the port has already stopped playback. A session the
      // person paused keeps that cause, so the end of an interruption does not restart it.
      setState({State::Paused{PauseCause::interruption}});
      updateNowPlaying();
    } else if (std::holds_alternative<AudioInterruption::RouteLost>(report.value)) {
      if (!playing) return;
      setState({State::Paused{PauseCause::routeLost}});
      updateNowPlaying();
    } else if (std::get<AudioInterruption::Ended>(report.value).shouldResume) {
      if (state() == State{State::Paused{PauseCause::interruption}}) resumeBody();
    }
  });
}

void BreathSession::audioFinished() {
  act([&] {
    // A tick may have finished the session already through hasEnded; this check prevents a second
    // record.
    if (state().isRunning()) finish(true);
  });
}

void BreathSession::handle(RemoteCommand command) {
  act([&] {
    const bool playing = state().isRunning() || state().isCountingIn();
    switch (command) {
      case RemoteCommand::play:
        resumeBody();
        break;
      case RemoteCommand::pause:
        if (playing) pauseBody();
        break;
      case RemoteCommand::toggle:
        if (state().isPaused())
          resumeBody();
        else if (playing)
          pauseBody();
        break;
    }
  });
}

void BreathSession::setVoice(bool on) {
  act([&] {
    if (audio_) audio_->setVoiceOn(on);
  });
}

void BreathSession::setAmbience(domain::Ambience ambience) {
  act([&] {
    if (audio_) audio_->setAmbience(ambience);
  });
}

void BreathSession::movedToBackground() {
  act([&] { isForeground_.set(false); });
}

void BreathSession::movedToForeground() {
  act([&] {
    isForeground_.set(true);
    // Background ticks store phases without announcing them. Clearing the index after the flag is
    // set and before the tick lets a phase begun within the last 0.25 s be announced.
    lastIndex_.reset();
    tickBody();
  });
}

BreathSession::CueLevel BreathSession::level(const PhaseMarker& marker) {
  // The order decides: natural wins over spoken, and spoken over meditation, so a spoken marker in
  // a "meditate" section gets the full level.
  if (marker.isNatural) return CueLevel::none;
  if (marker.isSpoken) return CueLevel::full;
  if (marker.isMeditation()) return CueLevel::meditation;
  return CueLevel::quieter;
}

double BreathSession::progress() const { return VOSSA_FILE::fractionOf(elapsed(), script_.duration()); }

double BreathSession::remaining() const {
  const double left = script_.duration() - elapsed();
  return left > 0 ? left : 0;
}

BreathCue BreathSession::cue() const {
  if (!state().isRunning() || currentMarker().isNatural) return BreathCue::none;
  return breathing::cue(position().phase);
}

BreathSession::CueLevel BreathSession::cueLevel() const { return level(currentMarker()); }

std::optional<std::string> BreathSession::caption() const {
  if (!captionsOn() || !state().isRunning()) return std::nullopt;
  if (const CaptionMarker* shown = script_.caption(elapsed())) return shown->text;
  return std::nullopt;
}

OrbPose BreathSession::pose() const {
  const State& s = state();
  if (const auto* counting = std::get_if<State::CountingIn>(&s.value)) {
    OrbPose pose = OrbPose::low;
    // The low pose brightens as the count falls: 0.6 at 3, 0.7 at 2, 0.82 at 1.
    pose.brightness = counting->shown >= 3 ? 0.6 : counting->shown == 2 ? 0.7 : 0.82;
    return pose;
  }
  if (s.isPaused()) return OrbPose::paused;
  if (s.isRunning()) return script_.pose(elapsed());
  return OrbPose::low;
}

// Reads the clock between ticks without moving the stored time or position.
double BreathSession::liveElapsed() const { return state().isRunning() ? clockElapsed() : elapsed(); }

OrbPose BreathSession::livePose() const { return state().isRunning() ? script_.pose(liveElapsed()) : pose(); }

double BreathSession::liveProgress() const {
  return VOSSA_FILE::fractionOf(liveElapsed(), script_.duration());
}

double BreathSession::liveCueOpacity() const {
  if (!state().isRunning()) return 1;
  const double t = liveElapsed();
  const PhasePosition p = script_.locate(t);
  const double a = t - p.start;
  // Fades in over 0.5 s and out over the last 0.4 s. In a 4 s phase, 0.25 s and 3.8 s both give
  // 0.5; a phase shorter than 0.9 s does not reach 1.
  const double opacity = std::min({1.0, a / 0.5, (p.duration - a) / 0.4});
  return opacity > 0 ? opacity : 0;  // also NaN
}

}  // namespace vossa::breathing
