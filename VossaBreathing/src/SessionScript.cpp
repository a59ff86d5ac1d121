/*
 * Holds a session's timeline of breath phases and captions and answers what applies at a given
 * second. locate() finds the marker in force and how far it has run, and pose() turns that into
 * the orb's look by blending between fixed poses. Both depend on markers ordered by start time. A
 * marker normally lasts until the next one starts, the last one until the script's duration.
 */
#include <VossaBreathing/SessionScript.h>

#include <algorithm>
#include <utility>

namespace vossa::breathing {

// Only the start and the phase are read as required; absent flags become false, and the other
// absent fields stay empty.
PhaseMarker PhaseMarker::fromJSON(const json::Decoder& d) {
  PhaseMarker m;
  m.t = d.decode<double>("t");
  m.phase = d.decode<BreathPhase>("phase");
  m.d = d.decodeIfPresent<double>("d");
  m.section = d.decodeIfPresent<std::string>("section");
  m.breath = d.decodeIfPresent<std::int64_t>("breath");
  m.isNatural = d.decodeIfPresent<bool>("natural").value_or(false);
  m.isSpoken = d.decodeIfPresent<bool>("spoken").value_or(false);
  return m;
}

void PhaseMarker::toJSON(json::Encoder& e) const {
  e.encode("t", t);
  e.encode("phase", phase);
  e.encodeIfPresent("d", d);
  e.encodeIfPresent("section", section);
  e.encodeIfPresent("breath", breath);
  e.encode("natural", isNatural);
  e.encode("spoken", isSpoken);
}

CaptionMarker CaptionMarker::fromJSON(const json::Decoder& d) {
  return {d.decode<double>("t"), d.decode<double>("until"), d.decode<std::string>("text")};
}

void CaptionMarker::toJSON(json::Encoder& e) const {
  e.encode("t", t);
  e.encode("until", until);
  e.encode("text", text);
}

SessionScript::SessionScript(domain::SessionKey key, double duration, std::vector<PhaseMarker> markers,
                             std::vector<CaptionMarker> captions, std::optional<std::string> variant)
    : key_(key),
      duration_(duration),
      markers_(std::move(markers)),
      captions_(std::move(captions)),
      variant_(std::move(variant)) {
  // locate() searches by halving and needs ascending starts. The stable sort keeps markers with
  // equal starts in the order given, and the last of them is the one locate() finds.
  std::stable_sort(markers_.begin(), markers_.end(), [](const auto& a, const auto& b) { return a.t < b.t; });
  std::stable_sort(captions_.begin(), captions_.end(), [](const auto& a, const auto& b) { return a.t < b.t; });
}

// An index outside the list gives a shared default marker, so pose() can ask for the one after the
// last without a check.
const PhaseMarker& SessionScript::marker(std::ptrdiff_t index) const {
  static const PhaseMarker none;
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(markers_.size())) return none;
  return markers_[static_cast<std::size_t>(index)];
}

PhasePosition SessionScript::locate(double t) const {
  if (markers_.empty()) return {0, BreathPhase::settle, 0, duration_, 0};

  // Written so that NaN lands on 0: a comparison with NaN is false.
  double h = t > 0 ? t : 0;
  if (duration_ < h) h = duration_;

  // The last marker whose start is at most h (index 0 when h lies before the first).
  std::ptrdiff_t lo = 0;
  std::ptrdiff_t hi = static_cast<std::ptrdiff_t>(markers_.size()) - 1;
  while (lo < hi) {
    // The middle is rounded up because lo = mid must make progress: with lo 0 and hi 1, rounding
    // down would give 0 again and never end. For starts 0, 4, 8 and h = 5, mid is 1 (lo becomes
    // 1), then 2 (hi becomes 1), so index 1 is found.
    const std::ptrdiff_t mid = lo + (hi - lo + 1) / 2;
    if (h >= markers_[static_cast<std::size_t>(mid)].t)
      lo = mid;
    else
      hi = mid - 1;
  }

  const auto i = static_cast<std::size_t>(lo);
  const double start = markers_[i].t;
  const double span = spanEnd(i) - start;
  // The lower bound avoids a division by zero when two markers share a start or the last one
  // begins at the script's end.
  const double duration = span > 0.0001 ? span : 0.0001;  // also NaN
  const double raw = (h - start) / duration;
  const double progress = raw > 0 ? (raw < 1 ? raw : 1) : 0;  // also NaN
  return {lo, markers_[i].phase, start, duration, progress};
}

double SessionScript::spanEnd(std::size_t i) const {
  return i + 1 < markers_.size() ? markers_[i + 1].t : duration_;
}

// Searched from the back, so of overlapping captions the one that starts later wins. The end is
// exclusive: at t equal to until the caption is gone.
const CaptionMarker* SessionScript::caption(double t) const {
  for (auto it = captions_.rbegin(); it != captions_.rend(); ++it)
    if (it->t <= t && t < it->until) return &*it;
  return nullptr;
}

std::optional<BreathPhase> SessionScript::previousPhase(std::ptrdiff_t index) const {
  // An index equal to the number of markers is allowed and gives the phase of the last one.
  if (index < 1 || index > static_cast<std::ptrdiff_t>(markers_.size())) return std::nullopt;
  return markers_[static_cast<std::size_t>(index - 1)].phase;
}

double SessionScript::length(std::ptrdiff_t index) const {
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(markers_.size())) return 0;
  const auto i = static_cast<std::size_t>(index);
  // A stated length wins over the gap to the next marker. With t = 4, d = 3 and the next start at
  // 8 this gives 3, while locate() still spreads its progress over 4.
  if (markers_[i].d) return *markers_[i].d;
  return spanEnd(i) - markers_[i].t;
}

OrbPose SessionScript::pose(double t) const {
  const PhasePosition at = locate(t);
  const double p = at.progress;
  const double e = EaseBreath::value(p);
  // Without markers the position is the settle of index 0, which reads as a marker with no flags.
  if (marker(at.index).isNatural) {
    // Natural breaths move only between low and halfway; phases other than inhale and exhale rest
    // at low.
    switch (at.phase) {
      case BreathPhase::inhale: return OrbPose::low.interpolated(OrbPose::halfway, e);
      case BreathPhase::exhale: return OrbPose::halfway.interpolated(OrbPose::low, e);
      default: return OrbPose::low;
    }
  }

  switch (at.phase) {
    case BreathPhase::settle: return OrbPose::low;
    case BreathPhase::inhale: {
      // Before a top-up the inhale stops at resetFirst, the pose the top-up starts from, so the
      // orb does not jump between the two.
      const bool toppedUp = marker(at.index + 1).phase == BreathPhase::topUp;
      return OrbPose::low.interpolated(toppedUp ? OrbPose::resetFirst : OrbPose::high, e);
    }
    case BreathPhase::topUp: return OrbPose::resetFirst.interpolated(OrbPose::high, e);
    case BreathPhase::holdIn: {
      OrbPose pose = OrbPose::high;
      // Brightness follows the plain progress, not the eased one: 1.08 at the start, 1.06 halfway,
      // 1.04 at the end.
      pose.brightness = 1.08 - 0.04 * p;
      return pose;
    }
    case BreathPhase::exhale: {
      // An exhale after a hold starts from the brightness the hold ended at.
      const double b = previousPhase(at.index) == BreathPhase::holdIn ? 1.04 : 1.08;
      return OrbPose{1.04, b, 1.1, 1.0}.interpolated(OrbPose::low, e);
    }
    case BreathPhase::holdOut: {
      OrbPose pose = OrbPose::low;
      pose.brightness = 0.82 - 0.02 * p;
      return pose;
    }
  }
  return OrbPose::low;
}

// The fields are set directly, without the constructor's sorting, so markers and captions keep
// their order in the JSON; locate() needs the markers ascending by t.
SessionScript SessionScript::fromJSON(const json::Decoder& d) {
  SessionScript s;
  s.key_ = d.decode<domain::SessionKey>("key");
  s.duration_ = d.decode<double>("duration");
  s.markers_ = d.decode<std::vector<PhaseMarker>>("markers");
  s.captions_ = d.decode<std::vector<CaptionMarker>>("captions");
  s.variant_ = d.decodeIfPresent<std::string>("variant");
  return s;
}

void SessionScript::toJSON(json::Encoder& e) const {
  e.encode("key", key_);
  e.encode("duration", duration_);
  e.encode("markers", markers_);
  e.encode("captions", captions_);
  e.encodeIfPresent("variant", variant_);
}

}  // namespace vossa::breathing
