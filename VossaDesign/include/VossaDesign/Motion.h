#pragma once
// The motion vocabulary: unit timing curves, the numeric helpers of the breathing orb and its
// cues, the named animations with their reduced-motion forms, the toast transition and timing.
// Every animation of a large surface has one reduced-motion form: a 0.4 s linear crossfade.

#include <VossaDesign/Tokens.h>

#include <QEasingCurve>

namespace vossa::design {

// A cubic Bézier timing curve from (0, 0) to (1, 1), evaluated like CSS cubic-bezier: for a
// progress x, the y of the curve point whose x equals it.
class UnitCurve {
 public:
  constexpr explicit UnitCurve(const Bezier& bezier) : bezier_(bezier) {}

  const Bezier& bezier() const { return bezier_; }
  // The value at a progress clamped to 0...1 (NaN counts as 0).
  double value(double progress) const;
  // The same curve for Qt's animation classes.
  QEasingCurve easingCurve() const;

 private:
  Bezier bezier_;
};

// QEasingCurve for a Bézier timing curve (linear for Bezier::linear).
QEasingCurve easingCurve(const Bezier& bezier);

namespace VossaMotion {
inline constexpr UnitCurve breathCurve{Tokens::Easing::easeBreath};
inline constexpr UnitCurve fadeCurve{Tokens::Easing::easeFade};

// The breath curve at the progress clamped to 0...1.
double easeBreath(double progress);
// Opacity 0...1 of a breath phase's cue: fades in over the first 0.5 s and out over the last
// 0.4 s; the fade-in is checked first, so a phase shorter than 0.9 s jumps onto the fade-out.
double cueOpacity(double elapsed, double phaseDuration);
// The idle breath level 0...1 at a time in seconds (one breath every 11 s, 0 at each multiple,
// 1 at the half); 1 at every time with reduce motion; 0 for negative times.
double menuBarBreath(double at, bool reduceMotion);
}  // namespace VossaMotion

namespace ToastTiming {
inline constexpr double visible = 3.0;  // seconds a toast stays on screen
inline constexpr double fade = 0.3;     // seconds of its fade
}  // namespace ToastTiming

// A named animation: a timing curve over a duration in seconds.
struct Animation {
  Bezier curve = Bezier::linear;
  double duration = 0;

  QEasingCurve easingCurve() const;
  int durationMilliseconds() const;

  static Animation easeBreath(double duration);
  static Animation easeFade(double duration);
  // 0.12 s when the pointer enters, 0.2 s when it leaves, on the fade curve.
  static Animation vossaHover(bool isHovering);
  // The reduced-motion form of every large-surface animation: linear over 0.4 s.
  static Animation reducedCrossfade();
  static Animation veilIn(bool reduceMotion);
  static Animation veilLift(bool reduceMotion);  // the same as veilIn
  static Animation veilReturn(bool reduceMotion);
  static Animation pauseCrossfade(bool reduceMotion);  // the same as veilReturn
  static Animation orbHandoff(bool reduceMotion);

  friend bool operator==(const Animation&, const Animation&) = default;
};

// A named transition: how a view moves (offset in points) and whether it fades as it arrives
// and leaves.
struct Transition {
  double offsetX = 0;
  double offsetY = 0;
  bool fades = false;

  // Arrives from 8 pt above while fading in and leaves the same way; only the fade with reduce motion.
  static Transition vossaToast(bool reduceMotion);

  friend bool operator==(const Transition&, const Transition&) = default;
};

}  // namespace vossa::design
