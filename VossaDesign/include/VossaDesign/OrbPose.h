#pragma once
// The orb's pose (one instant of a breath), its named poses and how a phase moves between them.
// Plain values without Qt, so code that only computes what the orb shows (a breath's frame) needs
// no widgets; the orb itself is in Orb.h.

#include <Foundation/Date.h>

#include <array>

namespace vossa::design {

// The kind of phase a pose is computed for.
enum class BreathMotion { inhale, exhale, holdIn, holdOut, firstInhale, topUp };

namespace BreathMotions {
inline constexpr std::array<BreathMotion, 6> allCases{BreathMotion::inhale,  BreathMotion::exhale,
                                                      BreathMotion::holdIn,  BreathMotion::holdOut,
                                                      BreathMotion::firstInhale, BreathMotion::topUp};
}  // namespace BreathMotions

struct OrbPose {
  double scale = 1;        // of the disc (1 = its nominal diameter)
  double brightness = 1;   // multiplier of the disc's colours
  double poolScale = 1;    // of the pool behind the disc
  double poolOpacity = 1;  // 0...1

  static const OrbPose rest;
  static const OrbPose exhaled;
  static const OrbPose inhaled;
  static const OrbPose firstInhale;
  static const OrbPose paused;

  // Field by field from + (to - from) x amount, the amount clamped to 0...1 (NaN counts as 0).
  static OrbPose mix(const OrbPose& from, const OrbPose& to, double amount);
  // The pose at a progress 0...1 through a phase (clamped; NaN counts as 0). The moving phases
  // follow the breath curve; the holds dim linearly over the raw progress.
  static OrbPose breathing(BreathMotion motion, double progress);
  // A resting orb's slow breath at a date: exhaled to inhaled by the menu bar's 11-second breath
  // level (without reduced motion) of the seconds since the reference date, fully exhaled at each
  // multiple of 11 s and inhaled half-way between. Pure, so every surface breathes in step. A date
  // that is no moment at all (NaN, infinite, or at or beyond the distant past or future) gives
  // `rest`.
  static OrbPose idleBreath(Date at);

  friend bool operator==(const OrbPose&, const OrbPose&) = default;
};

inline constexpr OrbPose OrbPose::rest{1.0, 1.0, 1.0, 1.0};
inline constexpr OrbPose OrbPose::exhaled{0.94, 0.82, 0.8, 0.55};
inline constexpr OrbPose OrbPose::inhaled{1.04, 1.08, 1.1, 1.0};
inline constexpr OrbPose OrbPose::firstInhale{1.01, 1.02, 1.01, 0.865};
inline constexpr OrbPose OrbPose::paused{1.0, 0.6, 1.0, 0.5};

}  // namespace vossa::design
