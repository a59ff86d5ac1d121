#pragma once
// What a sheet's breath view shows at one moment: the orb's pose, the share of the breath done,
// the phase cue and its opacity, the caption and the seconds left. A plain value built from a
// breath session, either live (the session's clock now) or frozen at a preview time; it only
// reads the session and its script. No Qt, so every rule here is tested without widgets.
//
// Live (no preview time): the session's live pose, `liveProgress`, its cue word, `liveCueOpacity`,
// caption and `remaining`.
// Preview at t seconds (t is clamped into 0...duration; NaN counts as 0): the script's pose at t,
// t / duration (1 at the end or for a script of no length), the cue of the phase located at t
// (none on a natural-breathing marker, for a settling phase, or where the script has no markers)
// at full opacity, the caption at t when the session's captions are on, and duration - t left.
//
// Names: BreathFrame(session:previewElapsed:) is BreathFrame::make(session, previewElapsed).
// The breathing engine's orb pose is copied field by field into the design system's.

#include <VossaBreathing/BreathPhase.h>
#include <VossaDesign/OrbPose.h>

#include <optional>
#include <string>

namespace vossa::breathing {
class BreathSession;
struct OrbPose;
}

namespace vossa::features {

// The breathing engine's orb pose as the design system's, field by field.
design::OrbPose orbPoseOf(const breathing::OrbPose& pose);

struct BreathFrame {
  design::OrbPose pose;
  double progress = 0;             // 0...1, 1 at or after the end
  std::optional<std::string> cue;  // the catalogue's in, hold or out word; none when no cue is due
  double cueOpacity = 0;           // 0...1
  std::optional<std::string> caption;
  double remaining = 0;            // seconds, never below 0

  friend bool operator==(const BreathFrame&, const BreathFrame&) = default;

  static BreathFrame make(const breathing::BreathSession& session, std::optional<double> previewElapsed);

  // The catalogue's word for a cue: none for `none`.
  static std::optional<std::string> cueWord(breathing::BreathCue cue);
};

}  // namespace vossa::features
