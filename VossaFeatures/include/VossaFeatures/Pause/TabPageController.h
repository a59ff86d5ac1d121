#pragma once
// Joins the live blocking service's pause-page server to the app model: the page for a reach, what
// the page's events do, and the bytes of the resources the page loads.
//
// The constructor installs three handlers on the service, replacing what was there:
//   tabPageHTML      the renderer's page for the reach with this controller's model; an empty page
//                    once the controller is gone
//   onTabPageEvent   the event's operation on the model (below); nothing once it is gone
//   tabPageResource  resource(path, query): static, so it outlives the controller
// The page and event handlers hold the controller weakly; they are called on the main thread.
//
// Events come from any local process that knows the server's token, so only what the page offered
// is taken:
//   begin     nothing
//   finished  minutes 1, 3 or 5 (any other: nothing): a calm breath of that length from the pause,
//             its seconds (0 when not finite or negative, at most the length) ending now; logged
//             and held for the reach
//   stayOff   the held breath is dropped; the stay-off is logged from the check-in or the picker
//   mood      "calmer", "same" or "restless" with a held breath: set on that breath (a later mood
//             replaces it); otherwise nothing
//   open      the held breath is dropped; 5, 10 or 15 minutes after a completed held breath open
//             the site for that long (the page offers lengths only then); otherwise nothing more
// At most `maxHeldBreaths` breaths are held; a new reach beyond that drops the oldest.
//
// Names: init(model:blocking:) is the constructor; the resource operation is resource(path, query).

#include <VossaBlocking/BrowserWatcher.h>
#include <VossaBlocking/Reach.h>
#include <VossaBlocking/TabPageEvent.h>
#include <VossaBlocking/TabPageServer.h>
#include <VossaBreathing/SessionLibrary.h>

#include <DomainModel/BreathRecord.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/UUID.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vossa::appcore {
class AppModel;
}

namespace vossa::features {

class TabPageController {
 public:
  static constexpr std::size_t maxHeldBreaths = 64;

  // The model and the service outlive the controller (the start-up keeps it after the model).
  TabPageController(appcore::AppModel& model, blocking::BrowserWatcherOwner& blocking);
  TabPageController(const TabPageController&) = delete;
  TabPageController& operator=(const TabPageController&) = delete;

  // Acts on an event the page posted for a reach (what the installed handler calls).
  void handle(const blocking::Reach& reach, const blocking::TabPageEvent& event);

  // The breath held for a reach: the one last logged from its page and not yet ended.
  const domain::BreathRecord* heldBreath(const UUID& reach) const;

  // ---- Resources: any thread; they touch no model state and read only the bundles' files ----

  // Where the resources are read from.
  struct ResourcePlaces {
    breathing::SessionResources sessions;  // the breathing bundle in the session language
    std::string applicationFonts;          // the application's "Fonts" folder (the Japanese faces)
    std::string featureFonts;              // "Fonts" of the features' bundle (the web fonts)

    // The running program's places.
    static const ResourcePlaces& process();
  };

  // The answer for a resource path (after the server's token) and its query; none when there is no
  // such resource or it cannot be read:
  //   /timeline        session          the session script as JSON        application/json
  //   /audio/voice     session, voice   the voice stem ("lower"/"higher") audio/mp4
  //   /audio/tones     session          the tones stem (any variant)      audio/mp4
  //   /audio/ambience  name             the loop converted to WAV         audio/wav
  //   /fonts/<file>                     a ".woff2" of the features' fonts font/woff2
  //                                     or "MPLUSRounded1c-*.ttf"         font/ttf
  static std::optional<blocking::TabPageServer::Response> resource(const std::string& path,
                                                                   const std::map<std::string, std::string>& query);
  static std::optional<blocking::TabPageServer::Response> resource(const std::string& path,
                                                                   const std::map<std::string, std::string>& query,
                                                                   const ResourcePlaces& places);

  // A session named as in "calm-3" or "calm-3-pause": exactly the file stem of one of the nine
  // keys, with "-pause" selecting the pause variant; none otherwise.
  static std::optional<std::pair<domain::SessionKey, breathing::SessionVariant>> session(std::string_view name);

  // ---- WAV (16-bit integer PCM, little-endian) ----

  // The 44-byte header for `frames` frames of `channels` channels at `rate` Hz (fraction dropped);
  // none when the data would not fit the 32-bit sizes (D + 36 above 0xFFFFFFFF), the channel count
  // is 0 or above 65535, or the rate is not above 0 (or does not fit).
  static std::optional<std::string> wavHeader(std::uint64_t frames, int channels, double rate);
  // One float sample as a 16-bit one: 32767 from 1 up, else max(x, -1) x 32767 rounded half away
  // from zero; NaN gives 0.
  static std::int16_t wavSample(float x);
  // Appends the interleaved samples to `out`, two bytes each, little-endian.
  static void appendWAVSamples(std::span<const float> samples, std::string& out);
  // The WAV file of an audio file at its own rate and channels (read with the audio decoder); none
  // when it cannot be read or is too long.
  static std::optional<std::string> wavFile(const std::string& path);

 private:
  void finished(const blocking::Reach& reach, const blocking::TabPageEvent::Finished& event);
  void hold(const UUID& reach, const domain::BreathRecord& record);
  std::optional<domain::BreathRecord> release(const UUID& reach);

  appcore::AppModel& model_;
  // Oldest first.
  std::vector<std::pair<UUID, domain::BreathRecord>> breaths_;
  LifetimeToken alive_;
};

}  // namespace vossa::features
