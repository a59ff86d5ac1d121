/*
 * Builds the live parts of a breathing session: audio, announcer, script and now-playing centre.
 * The audio, announcer and now-playing objects share the executor given to the constructor, and
 * the factory keeps its announce function, artwork and audio parts so that each make call can
 * build a fresh object from them.
 */
#include <VossaAppCore/LiveBreathingFactory.h>

#include <VossaBreathing/LiveNowPlaying.h>
#include <VossaBreathing/LiveSessionAudio.h>
#include <VossaBreathing/SessionLibrary.h>
#include <VossaBreathing/VoiceOverAnnouncer.h>
#include <VossaCopy/Generated/Copy.Announce.h>

#include <utility>

namespace vossa::appcore {

std::string LiveBreathingFactory::catalogueAnnouncement(breathing::BreathCue cue) {
  namespace Announce = copy::Copy::Announce;
  switch (cue) {
    case breathing::BreathCue::inhale: return Announce::inhale();
    case breathing::BreathCue::hold: return Announce::hold();
    case breathing::BreathCue::exhale: return Announce::exhale();
    case breathing::BreathCue::none: return {};
  }
  // Reached for a value outside the enumerators; it gives the same empty text as the none cue.
  return {};
}

LiveBreathingFactory::LiveBreathingFactory(MainExecutor& executor, Announce announce, std::optional<QImage> artwork,
                                           breathing::LiveAudio::Parts audio)
    : executor_(executor), announce_(std::move(announce)), artwork_(std::move(artwork)), audio_(std::move(audio)) {}

std::shared_ptr<breathing::SessionAudio> LiveBreathingFactory::makeAudio() {
  // Null tells the caller there is no audio, either because no engine maker was given or because
  // the maker returned nothing.
  if (!audio_.engine) return nullptr;
  auto engine = audio_.engine();
  if (!engine) return nullptr;
  // The new engine is handed over to this session, while route is passed without a move and stays
  // for the next call.
  return std::make_shared<breathing::LiveSessionAudio>(executor_, std::move(engine), audio_.route);
}

std::shared_ptr<breathing::PhaseAnnouncer> LiveBreathingFactory::makeAnnouncer() {
  return std::make_shared<breathing::VoiceOverAnnouncer>(executor_, announce_);
}

breathing::SessionScript LiveBreathingFactory::script(const domain::SessionKey& key,
                                                      breathing::SessionVariant variant) {
  return breathing::SessionLibrary::script(key, variant);
}

std::shared_ptr<breathing::NowPlayingCenter> LiveBreathingFactory::makeNowPlaying() {
  return std::make_shared<breathing::LiveNowPlaying>(executor_, artwork_);
}

}  // namespace vossa::appcore
