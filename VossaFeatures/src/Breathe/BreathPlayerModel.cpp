/*
 * Creates a breath session from the current settings and drives it to its end. The factory
 * function makes the player and connects the session's finish callback, after which start() ticks
 * the session at an interval of 0.1 through a repeating driver. Pausing and resuming go straight
 * to the session. When it finishes, the driver is cancelled, the record is stored and passed to
 * the model, and the owner's callback runs last.
 */
#include <VossaFeatures/Breathe/BreathPlayerModel.h>

#include <VossaAppCore/AppModel.h>
#include <VossaBreathing/WallClock.h>
#include <VossaCopy/Copy.h>

#include <DomainModel/RawValue.h>

#include <utility>
#include <variant>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

// The session's now-playing title: the style's case name with a capital ("Ground"), " · ", the
// minutes and " min".
std::string nowPlayingTitle(const domain::SessionKey& key) {
  // Just a first letter from a to z is changed, so an empty name is kept as it is. The style
  // "ground" with 5 minutes gives "Ground · 5 min".
  std::string style(domain::rawValue(key.style));
  if (!style.empty() && style[0] >= 'a' && style[0] <= 'z') style[0] = static_cast<char>(style[0] - 'a' + 'A');
  return style + " · " + std::to_string(domain::minutes(key.length)) + " min";
}

std::unique_ptr<breathing::BreathSession> makeSession(const domain::SessionKey& key, domain::BreathEntry entry,
                                                      appcore::AppModel& model) {
  const std::shared_ptr<breathing::BreathingFactory> factory = model.env().breathing;
  const appcore::MacSettings& settings = *model.settings;
  const breathing::SessionVariant variant =
      entry == domain::BreathEntry::pause ? breathing::SessionVariant::pause : breathing::SessionVariant::standard;
  breathing::SessionScript script = factory->script(key, variant);
  const bool captionsOn = model.captionsOn();
  const bool soundOn = settings.soundOn();

  std::shared_ptr<breathing::SessionAudio> audio;
  std::shared_ptr<breathing::PhaseAnnouncer> announcer;
  std::shared_ptr<breathing::NowPlayingCenter> nowPlaying;
  if (soundOn) {
    audio = factory->makeAudio();
    announcer = factory->makeAnnouncer();
    nowPlaying = factory->makeNowPlaying();
  } else {
    announcer = factory->makeAnnouncer();
    nowPlaying = std::make_shared<breathing::SilentNowPlaying>();
  }

  // The clock callback holds the factory by shared pointer, so the factory lives at least as long
  // as that callback.
  auto session = std::make_unique<breathing::BreathSession>(
      model.executor(), std::move(script), entry, settings.voice.value_or(domain::Voice::lower), settings.ambience,
      soundOn, captionsOn, std::move(audio), std::move(announcer), std::move(nowPlaying), nowPlayingTitle(key),
      [factory] { return factory->makeClock(); }, model.env().clocks->now());
  // An unset voice setting means off. The constructor then received the lower voice as a plain
  // value, and the false passed here is what tells the session that no voice was chosen.
  session->setVoice(settings.voice.has_value());
  return session;
}

}  // namespace VOSSA_FILE
}  // namespace

std::shared_ptr<BreathPlayerModel> BreathPlayerModel::make(domain::SessionKey key, domain::BreathEntry entry,
                                                           appcore::AppModel& model) {
  // The callback is connected after construction because a weak pointer needs an existing shared
  // owner. A strong one would make a cycle, player to session to callback to player. The lock also
  // supplies the strong reference that finished() relies on.
  auto player = std::make_shared<BreathPlayerModel>(Made{}, key, entry, model);
  player->session_->onFinish = [weak = std::weak_ptr<BreathPlayerModel>(player)](const domain::BreathRecord& record) {
    if (auto self = weak.lock()) self->finished(record);
  };
  return player;
}

// The model is held as a raw pointer beside its lifetime token, since a player may outlive the
// model; finished() tests the token before using the pointer.
BreathPlayerModel::BreathPlayerModel(Made, domain::SessionKey key, domain::BreathEntry entry,
                                     appcore::AppModel& model)
    : key_(key),
      entry_(entry),
      model_(&model),
      modelAlive_(model.lifetime()),
      executor_(model.executor()),
      session_(VOSSA_FILE::makeSession(key, entry, model)) {
  executor_.assertMainThread();
}

void BreathPlayerModel::start() {
  executor_.assertMainThread();
  // The strong reference first: the session may finish inside its own start.
  std::shared_ptr<BreathPlayerModel> self = shared_from_this();
  session_->start();
  if (session_->isFinished()) {
    // Never a driver for a finished breath: it would keep the player alive for nothing.
    driver_.cancel();
    return;
  }
  // The driver's callback holds the player strongly, so a running breath survives its owner
  // letting go. Cancelling the driver in finished() breaks that cycle.
  driver_ = executor_.repeating(0.1, 0, [self] {
    self->executor_.assertMainThread();
    self->session_->tick();
  });
}

void BreathPlayerModel::pause() {
  executor_.assertMainThread();
  session_->pause();
}

void BreathPlayerModel::resume() {
  executor_.assertMainThread();
  session_->resume();
}

// Tells whether the toggle did anything: false means the session was neither paused, counting in
// nor running.
bool BreathPlayerModel::togglePause() {
  executor_.assertMainThread();
  const breathing::BreathSession::State& state = session_->state();
  if (state.isPaused()) {
    session_->resume();
  } else if (state.isCountingIn() || state.isRunning()) {
    session_->pause();
  } else {
    return false;
  }
  return true;
}

void BreathPlayerModel::finished(const domain::BreathRecord& record) {
  executor_.assertMainThread();
  // The caller holds a strong reference for the whole handling, so nothing below can free the
  // player: not the cancelled driver, nor an owner letting go in a slot or in onFinish.
  driver_.cancel();
  // The record is set before the model and the callback hear of it, so both find it in place. If
  // the model is gone, the record stays in the player and the callback still runs.
  record_.set(record);
  if (!modelAlive_.expired()) model_->recordBreath(record);
  // The callback is copied first, so a handler may replace or clear onFinish while it runs.
  if (auto callback = onFinish) callback(record);
}

std::optional<std::string> cueLine(const breathing::BreathSession& session) {
  namespace Pause = copy::Copy::Pause;
  const auto& state = session.state().value;
  // Paused is tested before the phase, so a paused breath shows the pause text and not its last
  // cue. Counting in shows the number, and states other than these and running show nothing.
  if (std::holds_alternative<breathing::BreathSession::State::Paused>(state)) return Pause::cuePaused();
  if (const auto* counting = std::get_if<breathing::BreathSession::State::CountingIn>(&state))
    return std::to_string(counting->shown);
  if (!std::holds_alternative<breathing::BreathSession::State::Running>(state)) return std::nullopt;
  switch (session.cue()) {
    case breathing::BreathCue::inhale: return Pause::cueIn();
    case breathing::BreathCue::hold: return Pause::cueHold();
    case breathing::BreathCue::exhale: return Pause::cueOut();
    case breathing::BreathCue::none: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace vossa::features
