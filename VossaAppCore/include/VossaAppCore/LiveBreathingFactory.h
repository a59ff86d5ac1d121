#pragma once
// The breathing factory of the live run (VossaAppCoreLive, linked only by programs): each breath
// gets a new session audio on a new engine from the factory's audio parts (the sound server's in
// the application), a new screen-reader announcer speaking the factory's words, the
// session library's script, the default wall clock, and a new MPRIS now-playing entry showing the
// factory's artwork.
//
// Made after the QCoreApplication, on the main thread, and used there only.

#include <VossaBreathing/LiveAudio.h>
#include <VossaBreathing/SessionPorts.h>

#include <Foundation/MainExecutor.h>

#include <QImage>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vossa::appcore {

class LiveBreathingFactory final : public breathing::BreathingFactory {
 public:
  using Announce = std::function<std::string(breathing::BreathCue)>;

  // The catalogue's words for each cue: nothing for `none`, else Copy.Announce's inhale, hold and
  // exhale texts in the interface language.
  static std::string catalogueAnnouncement(breathing::BreathCue cue);

  // `executor` must outlive the factory and everything it makes. Without an engine maker in
  // `audio`, breaths get no audio and run on their clock; without a route they count as heard on
  // speakers.
  LiveBreathingFactory(MainExecutor& executor, Announce announce, std::optional<QImage> artwork,
                       breathing::LiveAudio::Parts audio = {});

  std::shared_ptr<breathing::SessionAudio> makeAudio() override;
  // A VoiceOverAnnouncer with the factory's announce function as its words.
  std::shared_ptr<breathing::PhaseAnnouncer> makeAnnouncer() override;
  using breathing::BreathingFactory::script;
  breathing::SessionScript script(const domain::SessionKey& key, breathing::SessionVariant variant) override;
  // A LiveNowPlaying with the factory's artwork.
  std::shared_ptr<breathing::NowPlayingCenter> makeNowPlaying() override;

  const Announce& announce() const { return announce_; }
  const std::optional<QImage>& artwork() const { return artwork_; }

 private:
  MainExecutor& executor_;
  Announce announce_;
  std::optional<QImage> artwork_;
  breathing::LiveAudio::Parts audio_;
};

}  // namespace vossa::appcore
