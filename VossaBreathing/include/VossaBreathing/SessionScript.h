#pragma once
// The timeline of one guided breath: which phase runs at every moment, how it is guided, and which
// caption is on screen; and the queries the breath session and the orb ask of it on every tick.
//
// JSON forms (keys the decoder does not know are ignored; the encoder writes sorted keys):
//   SessionScript {"key": SessionKey, "duration": n, "markers": [PhaseMarker], "captions": [CaptionMarker],
//                  "variant": s?}
//   PhaseMarker   {"t": n, "phase": BreathPhase, "d": n?, "section": s?, "breath": integer?,
//                  "natural": bool (absent reads false), "spoken": bool (absent reads false)};
//                  "natural" and "spoken" are always written
//   CaptionMarker {"t": n, "until": n, "text": s}
// A missing required key, a value of the wrong type or an unknown phase fails the whole script.
//
// Names: locate(_:) is locate(t); caption(at:) is caption(t), answering a pointer into the script
// (null for none); previousPhase(before:) is previousPhase(index); length(of:) is length(index);
// pose(at:) is pose(t). The stored fields are read through accessors of the same names.

#include <VossaBreathing/BreathPhase.h>
#include <VossaBreathing/OrbPose.h>

#include <DomainModel/Breathing.h>
#include <Foundation/JSON.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vossa::breathing {

// The start of one phase.
struct PhaseMarker {
  double t = 0;  // seconds from the start of the session
  BreathPhase phase = BreathPhase::settle;
  std::optional<double> d;               // the phase's own length, when not the gap to the next marker
  std::optional<std::string> section;    // "meditate" marks a meditation section
  std::optional<std::int64_t> breath;    // carried as is
  bool isNatural = false;  // natural breathing: no cue, and the orb moves only half-way
  bool isSpoken = false;   // a phase whose cue is spoken

  bool isMeditation() const { return section == "meditate"; }

  bool operator==(const PhaseMarker&) const = default;

  static PhaseMarker fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

// One caption, shown from `t` until just before `until`.
struct CaptionMarker {
  double t = 0;
  double until = 0;
  std::string text;

  bool operator==(const CaptionMarker&) const = default;

  static CaptionMarker fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

// Where a moment falls: the marker's index and phase, the span's start and length (never below
// 0.0001 when there are markers) and the progress 0...1 through it.
struct PhasePosition {
  std::ptrdiff_t index = 0;
  BreathPhase phase = BreathPhase::settle;
  double start = 0;
  double duration = 0;
  double progress = 0;

  bool operator==(const PhasePosition&) const = default;
};

class SessionScript {
 public:
  SessionScript() = default;
  // Sorts the markers and the captions by `t`, keeping the given order of equal times.
  SessionScript(domain::SessionKey key, double duration, std::vector<PhaseMarker> markers,
                std::vector<CaptionMarker> captions, std::optional<std::string> variant = std::nullopt);

  const domain::SessionKey& key() const { return key_; }
  double duration() const { return duration_; }  // seconds; the last phase lasts until then
  const std::vector<PhaseMarker>& markers() const { return markers_; }  // ascending `t`
  const std::vector<CaptionMarker>& captions() const { return captions_; }
  const std::optional<std::string>& variant() const { return variant_; }

  // The marker at an index; an index outside the markers reads as a marker with no flags.
  const PhaseMarker& marker(std::ptrdiff_t index) const;

  // The position of a time in seconds. Any time is accepted: it is clamped into 0...duration
  // (NaN counts as 0); before the first marker it is that marker's start. Without markers:
  // index 0, settle, start 0, the whole duration, progress 0. Of markers sharing a time the
  // later one is found. No allocation.
  PhasePosition locate(double t) const;
  // The caption shown at a time (of overlapping ones the later in the list; gone at exactly its
  // `until`), or null. The pointer lives as long as the script.
  const CaptionMarker* caption(double t) const;
  // The phase of the marker before an index; nothing for the first marker or an index outside.
  std::optional<BreathPhase> previousPhase(std::ptrdiff_t index) const;
  // A phase's length in seconds: its own `d`, else the gap to the next marker (to the duration
  // for the last one); 0 for an index outside the markers.
  double length(std::ptrdiff_t index) const;
  // The orb's pose at a time in seconds. No allocation.
  OrbPose pose(double t) const;

  bool operator==(const SessionScript&) const = default;

  // Decoding keeps the file's order of markers and captions.
  static SessionScript fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;

 private:
  // Where the span of marker i ends: the next marker's start, or the duration after the last.
  double spanEnd(std::size_t i) const;

  domain::SessionKey key_;
  double duration_ = 0;
  std::vector<PhaseMarker> markers_;
  std::vector<CaptionMarker> captions_;
  std::optional<std::string> variant_;
};

}  // namespace vossa::breathing
