#pragma once
// The now-playing entry of sessions with sound: an MPRIS 2 player on the session bus.
//
// The first update() owns the name org.mpris.MediaPlayer2.vossa (the product's MPRIS name, from the
// build's identity) and exports the object /org/mpris/MediaPlayer2 with the interfaces
// org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player; later updates change its properties
// and announce each change
// (PropertiesChanged, and Seeked when an update moves the position). Play, Pause and PlayPause
// are delivered to onCommand as play, pause and toggle, posted to the main executor so they run
// after the call has been answered; the other transport methods answer and do nothing. clear()
// says "Stopped" with empty metadata, then gives the object and the name back; the next update()
// publishes again.
//
// The name is never taken from another program that owns it: the entry is then not shown (logged
// once, category "Audio"), and each later update tries again. MPRIS has no rate 0, so a paused
// session is said by the status "Paused" and the rate stays 1.0. The artwork, when given, is
// written once as a PNG into the runtime folder and named by its file URL.
//
// Served with sd-bus on the process's shared session-bus connection (platform::BusConnection), which
// it holds from its first publication on: sd-bus answers introspection and the properties interface from the
// object's tables. Main thread only.

#include <VossaBreathing/SessionPorts.h>

#include <Foundation/MainExecutor.h>
#include <VossaIdentity.h>

#include <QImage>

#include <memory>
#include <optional>
#include <string_view>

namespace vossa::breathing {

class LiveNowPlaying final : public NowPlayingCenter {
 public:
  static constexpr std::string_view serviceName = identity::mprisBusName;
  static constexpr std::string_view objectPath = "/org/mpris/MediaPlayer2";
  // An update whose elapsed time differs from where the position had got to by more than this
  // many seconds moved the position (a jump, not the drift of two clocks).
  static constexpr double seekTolerance = 0.5;
  // The file the artwork is written to, in the runtime folder.
  static constexpr std::string_view artworkFileName = "NowPlayingArtwork.png";

  // `executor` runs the delivered commands and tells the time the position counts on.
  explicit LiveNowPlaying(MainExecutor& executor, std::optional<QImage> artwork = std::nullopt);
  ~LiveNowPlaying() override;
  LiveNowPlaying(const LiveNowPlaying&) = delete;
  LiveNowPlaying& operator=(const LiveNowPlaying&) = delete;

  void update(const NowPlayingInfo& info) override;
  void clear() override;

  // Whether the object and the name are on the bus now.
  bool isPublished() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vossa::breathing
