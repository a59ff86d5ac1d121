/*
 * Builds the values that one drawn frame of a breath needs: orb pose, progress, cue word, caption
 * and time left. Given an elapsed time, the frame is computed from the session's script at that
 * moment; without one it is read from the session's live state. Both paths convert the pose and
 * the cue through the same two helpers, so a preview and a live frame have the same form.
 */
#include <VossaFeatures/BreathFrame.h>

#include <VossaBreathing/BreathSession.h>
#include <VossaBreathing/SessionScript.h>
#include <VossaCopy/Copy.h>

#include <cstddef>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

// A preview time within 0...duration; NaN counts as 0 (both comparisons are false for it).
double clampedTime(double t, double duration) {
  // For a duration of 60, a request of -5 gives 0 and one of 75 gives 60. A negative or NaN
  // duration counts as 0, so the result is 0.
  const double from = t > 0 ? t : 0;
  const double end = duration > 0 ? duration : 0;
  return from < end ? from : end;
}

BreathFrame preview(const breathing::BreathSession& session, double requested) {
  const breathing::SessionScript& script = session.script();
  const double duration = script.duration();
  const double t = clampedTime(requested, duration);
  const breathing::PhasePosition position = script.locate(t);
  const auto& markers = script.markers();
  // The index is checked at both ends before use; a position without a marker counts as not
  // natural and keeps its cue.
  const bool natural = position.index >= 0 && static_cast<std::size_t>(position.index) < markers.size() &&
                       markers[static_cast<std::size_t>(position.index)].isNatural;

  BreathFrame frame;
  frame.pose = orbPoseOf(script.pose(t));
  // A script without length counts as complete, which also avoids dividing by zero.
  const double share = duration > 0 ? t / duration : 1;
  frame.progress = share < 1 ? share : 1;
  frame.cue = natural ? std::nullopt : BreathFrame::cueWord(breathing::cue(position.phase));
  frame.cueOpacity = 1;
  if (session.captionsOn()) {
    if (const breathing::CaptionMarker* shown = script.caption(t)) frame.caption = shown->text;
  }
  const double left = duration - t;
  frame.remaining = left > 0 ? left : 0;
  return frame;
}

BreathFrame live(const breathing::BreathSession& session) {
  BreathFrame frame;
  frame.pose = orbPoseOf(session.livePose());
  frame.progress = session.liveProgress();
  frame.cue = BreathFrame::cueWord(session.cue());
  frame.cueOpacity = session.liveCueOpacity();
  frame.caption = session.caption();
  frame.remaining = session.remaining();
  return frame;
}

}  // namespace VOSSA_FILE
}  // namespace

design::OrbPose orbPoseOf(const breathing::OrbPose& pose) {
  return design::OrbPose{pose.scale, pose.brightness, pose.poolScale, pose.poolOpacity};
}

// Presence decides, not the value: a preview at 0 is still a preview.
BreathFrame BreathFrame::make(const breathing::BreathSession& session, std::optional<double> previewElapsed) {
  return previewElapsed ? VOSSA_FILE::preview(session, *previewElapsed) : VOSSA_FILE::live(session);
}

std::optional<std::string> BreathFrame::cueWord(breathing::BreathCue cue) {
  namespace Sheets = copy::Copy::Sheets;
  switch (cue) {
    case breathing::BreathCue::inhale: return Sheets::cueIn();
    case breathing::BreathCue::hold: return Sheets::cueHold();
    case breathing::BreathCue::exhale: return Sheets::cueOut();
    case breathing::BreathCue::none: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace vossa::features
