#pragma once
// The breathing orb: its sizes per surface, its pose (one instant of a breath), the named poses
// and how a phase moves between them, the orb itself (a lit disc over a wide glow, the pool), the
// blooming orb that flashes when a counter changes, and the thin progress ring of the players.
//
// The orb never decides when to breathe: callers hand it a pose each frame. The widgets are
// hidden from accessibility and take no pointer input; the pool, and a disc that a pose grows past
// the orb's frame, overflow that frame and are drawn by a companion widget under it in the same
// parent.

#include <VossaDesign/Environment.h>
#include <VossaDesign/OrbPose.h>

#include <Foundation/Date.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>

class QPainter;

namespace vossa::design {

// Orb diameters in points.
namespace OrbSize {
inline constexpr double capsule = 26;
inline constexpr double emptyState = 64;
inline constexpr double resting = 56;
inline constexpr double floating = 92;
inline constexpr double veilPicker = 112;
inline constexpr double veilPlayer = 196;
inline constexpr double veilCheckIn = 84;
inline constexpr double veilEnded = 96;
inline constexpr double roomPicker = 168;
inline constexpr double roomPlayer = 280;
inline constexpr double roomCheckIn = 120;
inline constexpr double roomEnded = 140;
inline constexpr double tabPicker = 100;
inline constexpr double tabPlayer = 180;
inline constexpr double tabCheckIn = 80;
inline constexpr double tabEnded = 88;
inline constexpr double breathePicker = 120;
inline constexpr double breathePlayer = 200;
}  // namespace OrbSize

// What the orb reads from its environment.
struct OrbLook {
  bool dark = false;
  bool reduceMotion = false;        // the record's or the system's
  bool reduceTransparency = false;  // the record's or the system's

  static OrbLook from(const EnvironmentValues& environment);
};

// The parts of the orb, drawn into a square.
namespace OrbDisc {
// The pool side relative to the orb's size.
inline constexpr double poolRatio = 2.33;
// The disc's colour stops (location, colour) for an appearance and brightness; each colour's red,
// green and blue are multiplied by the brightness and capped at 1 (a negative brightness counts as 0).
std::array<std::pair<double, QColor>, 6> stops(bool dark, double brightness);
// A circle of the square's side (the smaller of the rectangle's sides), centred in `rect`.
void paint(QPainter& painter, const QRectF& rect, bool dark, double brightness);
}  // namespace OrbDisc

namespace OrbPool {
std::array<std::pair<double, QColor>, 3> stops(bool dark);
void paint(QPainter& painter, const QRectF& rect, bool dark);
}  // namespace OrbPool

class Orb : public QWidget {
 public:
  Orb(double size, const OrbPose& pose = OrbPose::rest, bool showsPool = true, QWidget* parent = nullptr);

  double orbSize() const { return size_; }
  const OrbPose& pose() const { return pose_; }
  bool showsPool() const { return showsPool_; }
  void setOrbSize(double size);
  void setPose(const OrbPose& pose);
  void setShowsPool(bool shows);

  QSize sizeHint() const override;

  // The orb of `size` centred on `center`: the pool (when shown and transparency is not reduced)
  // and the disc, scaled by the pose unless motion is reduced. `brightnessLift` is added to every
  // colour channel of the disc (the blooming orb's flash).
  static void paint(QPainter& painter, const QPointF& center, double size, const OrbPose& pose, bool showsPool,
                    const OrbLook& look, double brightnessLift = 0);
  static void paintPool(QPainter& painter, const QPointF& center, double size, const OrbPose& pose,
                        bool showsPool, const OrbLook& look);
  static void paintDisc(QPainter& painter, const QPointF& center, double size, const OrbPose& pose,
                        const OrbLook& look, double brightnessLift = 0);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // Places and repaints the companion for the pose; `reset` fits its margins anew (a new size,
  // pool or parent) where a breath's frames only let them grow.
  void updatePool(bool reset);

  double size_;
  OrbPose pose_;
  bool showsPool_;
  QPointer<QWidget> pool_;
  QMargins poolMargins_;
  QRect poolDrawing_;  // where the companion drew last, in the orb's coordinates
};

// A resting orb without a pool that plays a 1.6 s flourish whenever its trigger changes: the pool
// flashes to full opacity and fades while growing to 1.6 times, and the disc brightens by a fifth
// and returns. Under reduce motion or reduce transparency (from the record) only the flash plays.
class BloomingOrb : public QWidget {
 public:
  struct Values {
    double brightness = 1;
    double bloomScale = 1;
    double bloomOpacity = 0;
    friend bool operator==(const Values&, const Values&) = default;
  };
  static constexpr double duration = 1.6;  // seconds

  // The keyframed values at a time (seconds) since the flourish started; before the start the
  // initial values, after the end the final ones.
  static Values values(double seconds);

  BloomingOrb(double size, int trigger = 0, QWidget* parent = nullptr);

  int trigger() const { return trigger_; }
  // A different trigger restarts the flourish from the initial values.
  void setTrigger(int trigger);
  // The values shown now.
  Values current() const { return current_; }
  // Shows the values at a time of the flourish (previews, tests); stops the running flourish.
  void showAt(double seconds);

  QSize sizeHint() const override;

  static void paint(QPainter& painter, const QPointF& center, double size, const Values& values,
                    const EnvironmentValues& environment);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void tick();
  void updatePool();

  double size_;
  int trigger_;
  Values current_;
  QTimer timer_;
  QElapsedTimer clock_;
  QPointer<QWidget> pool_;
};

// A thin ring: a full track and, over it, the progress from 12 o'clock clockwise.
class ProgressRing : public QWidget {
 public:
  ProgressRing(double progress, double diameter, double lineWidth, QWidget* parent = nullptr);

  void setProgress(double progress);
  double progress() const { return progress_; }
  QSize sizeHint() const override;

  // The progress clamped to 0...1 (NaN counts as 0).
  static double clampedProgress(double progress);
  static void paint(QPainter& painter, const QRectF& square, double progress, double lineWidth,
                    const EnvironmentValues& environment);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double progress_;
  double diameter_;
  double lineWidth_;
};

}  // namespace vossa::design
