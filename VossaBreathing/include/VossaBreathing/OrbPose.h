#pragma once
// The breathing engine's look of the orb at one moment: four factors the orb view scales its
// drawing by, where 1 is the orb's plain drawing. (The design system has a pose of its own,
// vossa::design::OrbPose; this one is what session scripts compute.)
//
// Names: interpolated(to:_:) is interpolated(other, fraction); reducedMotion is reducedMotion().

namespace vossa::breathing {

struct OrbPose {
  double scale = 1;        // size of the orb
  double brightness = 1;   // brightness of the orb
  double poolScale = 1;    // size of the pool of light around it
  double poolOpacity = 1;  // opacity of that pool

  static const OrbPose low;         // breathed out; also the pose of settling
  static const OrbPose high;        // breathed in
  static const OrbPose resetFirst;  // end of the first inhale when a top-up follows
  static const OrbPose rest;        // the plain drawing
  static const OrbPose paused;      // a paused session
  static const OrbPose halfway;     // midpoint of low and high: how far natural breathing moves

  // This pose + (other - this) x fraction, field by field; the fraction is not clamped.
  constexpr OrbPose interpolated(const OrbPose& other, double fraction) const {
    return {scale + (other.scale - scale) * fraction, brightness + (other.brightness - brightness) * fraction,
            poolScale + (other.poolScale - poolScale) * fraction,
            poolOpacity + (other.poolOpacity - poolOpacity) * fraction};
  }
  // The same pose without movement: both scales 1, brightness and pool opacity kept.
  constexpr OrbPose reducedMotion() const { return {1, brightness, 1, poolOpacity}; }

  friend constexpr bool operator==(const OrbPose&, const OrbPose&) = default;
};

inline constexpr OrbPose OrbPose::low{0.94, 0.82, 0.8, 0.55};
inline constexpr OrbPose OrbPose::high{1.04, 1.08, 1.1, 1.0};
inline constexpr OrbPose OrbPose::resetFirst{1.01, 1.02, 1.0, 0.85};
inline constexpr OrbPose OrbPose::rest{1.0, 1.0, 1.0, 1.0};
inline constexpr OrbPose OrbPose::paused{1.0, 0.6, 1.0, 0.5};
inline constexpr OrbPose OrbPose::halfway = OrbPose::low.interpolated(OrbPose::high, 0.5);

// The breath's easing: a symmetric ease-in-out cubic Bézier with control points (0.37, 0) and
// (0.63, 1).
struct EaseBreath {
  // The eased progress for a progress clamped to 0...1 (NaN counts as 0).
  static double value(double progress);
};

}  // namespace vossa::breathing
