/*
 * Draws a glowing orb with a pool of light behind it, an orb that blooms when triggered, and a
 * progress ring. Poses and bloom values are computed from a time or a progress, stored in the
 * widget and read again when painting, where the accessibility settings are applied too. A widget
 * cannot draw outside its frame, so within a parent the pool and an outgrown disc are drawn by a
 * companion widget underneath. In the plain orb, updatePool() has to follow a change of size,
 * pose, pool flag or parent, to keep the companion's margins and repainted area right.
 */
#include <VossaDesign/Orb.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Motion.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Typography.h>

#include "Companion.h"
#include <VossaDesign/RadialFill.h>

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

using companion_detail::Companion;

// Infinity gives 0 like NaN, not 1, so a broken opacity hides the drawing instead of filling it
// in.
double unit(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }
double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

QColor lit(const RGBA& c, double brightness, double alpha, double lift) {
  const double b = std::max(0.0, finiteOr(brightness, 1));
  const double l = finiteOr(lift, 0);
  // The product is capped before the lift is added, so the order matters: a channel of 0.9 at
  // brightness 1.2 with lift -0.1 becomes 1.0 and then 0.9, not 0.98.
  auto channel = [&](double v) { return std::clamp(std::min(v * b, 1.0) + l, 0.0, 1.0); };
  return QColor::fromRgbF(static_cast<float>(channel(c.red)), static_cast<float>(channel(c.green)),
                          static_cast<float>(channel(c.blue)), static_cast<float>(unit(alpha)));
}

const RGBA& pick(const VossaColor& color, bool dark) { return dark ? color.pair.dusk : color.pair.dawn; }

void paintDiscWithLift(QPainter& p, const QRectF& rect, bool dark, double brightness, double lift) {
  const double side = std::min(rect.width(), rect.height());
  // Written as a negation so that a NaN side returns as well.
  if (!(side > 0)) return;
  const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
  // The centre sits slightly above the middle, so the farthest corner is 0.5 across and 0.52 down,
  // and the radius reaches exactly there. For a side of 100 the radius is about 72.1, which puts
  // the last, fully transparent stop about 52 from the centre.
  const QPointF centre(square.left() + 0.5 * side, square.top() + 0.48 * side);
  QRadialGradient gradient(centre, side * std::sqrt(0.5 * 0.5 + 0.52 * 0.52), centre);
  const RGBA& rim = pick(Palette::orbRim, dark);
  gradient.setColorAt(0, lit(pick(Palette::orbCore, dark), brightness, pick(Palette::orbCore, dark).alpha, lift));
  gradient.setColorAt(0.26, lit(pick(Palette::orbBody, dark), brightness, pick(Palette::orbBody, dark).alpha, lift));
  gradient.setColorAt(0.47, lit(pick(Palette::orbGlow, dark), brightness, pick(Palette::orbGlow, dark).alpha, lift));
  gradient.setColorAt(0.60, lit(rim, brightness, 0.62, lift));
  gradient.setColorAt(0.67, lit(rim, brightness, 0.18, lift));
  gradient.setColorAt(0.72, lit(rim, brightness, 0, lift));
  radial_fill::fillCircle(p, square, gradient);
}

QRectF squareAround(const QPointF& center, double side) {
  return QRectF(center.x() - side / 2, center.y() - side / 2, side, side);
}

// Hermite interpolation between two keyframes with the given slopes (per second).
double hermite(double v0, double v1, double m0, double m1, double dt, double s) {
  // Slopes are per second while s runs from 0 to 1, hence the factor dt on them. With both slopes
  // 0 the curve eases in and out: from 1 to 1.6, s = 0.5 gives 1.3.
  const double s2 = s * s, s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * v0 + (s3 - 2 * s2 + s) * dt * m0 + (-2 * s3 + 3 * s2) * v1 +
         (s3 - s2) * dt * m1;
}

struct Keyframe {
  double time;  // absolute end time of the keyframe's segment
  double value;
  // Applies to the segment that ends at this keyframe; false means a straight line.
  bool cubic;
};

// A track from its initial value through keyframes. A cubic segment takes its slopes from the
// neighbouring keyframes (the slope at a keyframe is the change from the one before it to the one
// after it over the time between them); the first and last keyframes have slope 0.
double trackValue(double initial, const std::vector<Keyframe>& keys, double t) {
  // The initial value takes index 0, so points[i] belongs to keys[i - 1].
  std::vector<std::pair<double, double>> points{{0.0, initial}};
  for (const auto& k : keys) points.emplace_back(k.time, k.value);
  auto slope = [&](std::size_t i) {
    if (i == 0 || i + 1 >= points.size()) return 0.0;
    // In the bloom's scale track, the keyframe at 0.01 gets (1.6 - 1) / (1.6 - 0) = 0.375 per
    // second.
    return (points[i + 1].second - points[i - 1].second) / (points[i + 1].first - points[i - 1].first);
  };
  // Also catches a NaN time.
  if (!(t > 0)) return initial;
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (t <= points[i].first) {
      const double t0 = points[i - 1].first, t1 = points[i].first, dt = t1 - t0;
      // A segment without length jumps straight to its end value, which avoids a division by zero.
      const double s = dt > 0 ? (t - t0) / dt : 1.0;
      const double v0 = points[i - 1].second, v1 = points[i].second;
      if (!keys[i - 1].cubic) return v0 + (v1 - v0) * s;
      return hermite(v0, v1, slope(i - 1), slope(i), dt, s);
    }
  }
  // After the last keyframe its value holds.
  return points.back().second;
}

// The clamp comes before the cast, because converting a double that does not fit an int is
// undefined.
int ceilInt(double v) { return static_cast<int>(std::ceil(std::clamp(finiteOr(v, 0), 0.0, 100000.0))); }

// The pool companion's margins around an orb frame of `size` for a pool scale.
// Whether a pose grows the disc past the orb's frame (a breath's top scale); reduced motion keeps
// it at its size.
bool discOverflows(const OrbPose& pose, const OrbLook& look) { return !look.reduceMotion && pose.scale > 1; }

QMargins poolMargins(double size, double poolScale) {
  // Half of the overhang goes on each side, plus a pixel for soft edges. A pool scale below 1
  // counts as 1, since reduced motion draws the pool at scale 1 whatever the pose says.
  const int m = ceilInt((OrbDisc::poolRatio * size * std::max(poolScale, 1.0) - size) / 2 + 1);
  return QMargins(m, m, m, m);
}

// The side of the square the companion may draw in for a pose, centred on the orb: the pool's
// (at its widest under either motion setting) while it shows, the disc's while it outgrows the
// frame, 0 when the companion draws nothing. Drawing settings are not known here, so it errs wide.
double companionSide(double size, const OrbPose& pose, bool showsPool) {
  double side = 0;
  if (showsPool && unit(pose.poolOpacity) > 0) side = OrbDisc::poolRatio * size * std::max(finiteOr(pose.poolScale, 1), 1.0);
  if (pose.scale > 1) side = std::max(side, size * finiteOr(pose.scale, 1));
  return side;
}

// The companion's margins around a frame of `size` for what it draws: the pool's room while the
// pool shows, else the grown disc's.
QMargins companionMargins(double size, const OrbPose& pose, bool showsPool) {
  if (showsPool) return poolMargins(size, pose.poolScale);
  // A size of 100 at scale 1.25 overhangs by 12.5 on each side; with the extra pixel that is 13.5,
  // rounded up to 14.
  const int m = ceilInt((size * std::max(finiteOr(pose.scale, 1), 1.0) - size) / 2 + 1);
  return QMargins(m, m, m, m);
}

// The pixels a drawing of `side` centred on `centre` may touch, with room for antialiasing.
QRect touched(const QPointF& centre, double side) {
  if (!(side > 0)) return QRect();
  // A side of 10.5 around (10, 10) spans 4.75 to 15.25, is aligned to 4 to 16 and then widened to
  // 3 to 17.
  return squareAround(centre, side).toAlignedRect().adjusted(-1, -1, 1, 1);
}

QMargins widest(const QMargins& a, const QMargins& b) {
  return QMargins(std::max(a.left(), b.left()), std::max(a.top(), b.top()), std::max(a.right(), b.right()),
                  std::max(a.bottom(), b.bottom()));
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Poses

OrbPose OrbPose::mix(const OrbPose& from, const OrbPose& to, double amount) {
  // The clamp keeps the result between the two poses; a NaN amount gives `from`.
  const double a = VOSSA_FILE::unit(amount);
  auto f = [a](double x, double y) { return x + (y - x) * a; };
  return OrbPose{f(from.scale, to.scale), f(from.brightness, to.brightness), f(from.poolScale, to.poolScale),
                 f(from.poolOpacity, to.poolOpacity)};
}

OrbPose OrbPose::idleBreath(Date at) {
  const double seconds = at.timeIntervalSinceReferenceDate();
  // Non-finite times and the two limit dates have no place in a breath cycle, so they show the
  // resting pose.
  if (!std::isfinite(seconds) || !(at > Date::distantPast() && at < Date::distantFuture())) return rest;
  return mix(exhaled, inhaled, VossaMotion::menuBarBreath(seconds, false));
}

OrbPose OrbPose::breathing(BreathMotion motion, double progress) {
  const double p = VOSSA_FILE::unit(progress);
  // Moving phases use the eased e, holds use the linear p. The curve's result is clamped too, so
  // an overshoot cannot push a pose past its end.
  const double e = VOSSA_FILE::unit(VossaMotion::breathCurve.value(p));
  switch (motion) {
    case BreathMotion::inhale: return mix(exhaled, inhaled, e);
    case BreathMotion::exhale: return mix(inhaled, exhaled, e);
    case BreathMotion::holdIn: {
      OrbPose pose = inhaled;
      // Brightness drifts evenly from 1.08 to 1.04 during the hold, so halfway it is 1.06; scale
      // and pool stay as inhaled.
      pose.brightness = 1.08 - 0.04 * p;
      return pose;
    }
    case BreathMotion::holdOut: {
      OrbPose pose = exhaled;
      pose.brightness = 0.82 - 0.02 * p;
      return pose;
    }
    // A top-up starts from the very pose this phase ends in, so the two join without a jump.
    case BreathMotion::firstInhale: return mix(exhaled, firstInhale, e);
    case BreathMotion::topUp: return mix(firstInhale, inhaled, e);
  }
  return rest;
}

OrbLook OrbLook::from(const EnvironmentValues& e) {
  // Either source of a setting is enough to turn it on.
  return OrbLook{e.isDark(), e.vossaAccessibility.reduceMotion || e.accessibilityReduceMotion,
                 e.vossaAccessibility.reduceTransparency || e.accessibilityReduceTransparency};
}

// ---- Disc and pool

std::array<std::pair<double, QColor>, 6> OrbDisc::stops(bool dark, double brightness) {
  using namespace VOSSA_FILE;
  // paintDiscWithLift() writes out the same positions and alphas itself, so a change to one has to
  // be made in both.
  const RGBA& rim = pick(Palette::orbRim, dark);
  return {{{0, lit(pick(Palette::orbCore, dark), brightness, pick(Palette::orbCore, dark).alpha, 0)},
           {0.26, lit(pick(Palette::orbBody, dark), brightness, pick(Palette::orbBody, dark).alpha, 0)},
           {0.47, lit(pick(Palette::orbGlow, dark), brightness, pick(Palette::orbGlow, dark).alpha, 0)},
           {0.60, lit(rim, brightness, 0.62, 0)},
           {0.67, lit(rim, brightness, 0.18, 0)},
           {0.72, lit(rim, brightness, 0, 0)}}};
}

void OrbDisc::paint(QPainter& painter, const QRectF& rect, bool dark, double brightness) {
  VOSSA_FILE::paintDiscWithLift(painter, rect, dark, brightness, 0);
}

std::array<std::pair<double, QColor>, 3> OrbPool::stops(bool dark) {
  const RGBA& c = VOSSA_FILE::pick(Palette::orbPool, dark);
  auto at = [&](double alpha) {
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                            static_cast<float>(VOSSA_FILE::unit(alpha)));
  };
  return {{{0, at(c.alpha)}, {0.34, at(0.4 * c.alpha)}, {0.62, at(0)}}};
}

void OrbPool::paint(QPainter& painter, const QRectF& rect, bool dark) {
  const double side = std::min(rect.width(), rect.height());
  if (!(side > 0)) return;
  const QRectF square = VOSSA_FILE::squareAround(rect.center(), side);
  // The radius is half the square's diagonal: a side of 100 gives about 70.7. The pool is clear
  // from 0.62 of that, about 44 from the centre, and so fades out before the square's edge at 50.
  QRadialGradient gradient(square.center(), side * 0.5 * std::sqrt(2.0), square.center());
  for (const auto& [location, color] : stops(dark)) gradient.setColorAt(location, color);
  radial_fill::fillCircle(painter, square, gradient);
}

// ---- Orb

void Orb::paintPool(QPainter& painter, const QPointF& center, double size, const OrbPose& pose, bool showsPool,
                    const OrbLook& look) {
  if (!showsPool || look.reduceTransparency) return;
  const double opacity = VOSSA_FILE::unit(pose.poolOpacity);
  if (opacity <= 0) return;
  // Reduced motion fixes the pool's size only; its opacity still follows the pose.
  const double scale = look.reduceMotion ? 1.0 : std::max(0.0, VOSSA_FILE::finiteOr(pose.poolScale, 1));
  painter.save();
  // Multiplied into the painter's own opacity so that an outer fade is kept, then restored so the
  // disc drawn next is not dimmed by it.
  painter.setOpacity(painter.opacity() * opacity);
  OrbPool::paint(painter, VOSSA_FILE::squareAround(center, OrbDisc::poolRatio * size * scale), look.dark);
  painter.restore();
}

void Orb::paintDisc(QPainter& painter, const QPointF& center, double size, const OrbPose& pose, const OrbLook& look,
                    double brightnessLift) {
  const double scale = look.reduceMotion ? 1.0 : std::max(0.0, VOSSA_FILE::finiteOr(pose.scale, 1));
  VOSSA_FILE::paintDiscWithLift(painter, VOSSA_FILE::squareAround(center, size * scale), look.dark,
                                pose.brightness, brightnessLift);
}

void Orb::paint(QPainter& painter, const QPointF& center, double size, const OrbPose& pose, bool showsPool,
                const OrbLook& look, double brightnessLift) {
  // The pool goes first so that the disc lies on top of it.
  paintPool(painter, center, size, pose, showsPool, look);
  paintDisc(painter, center, size, pose, look, brightnessLift);
}

Orb::Orb(double size, const OrbPose& pose, bool showsPool, QWidget* parent)
    : QWidget(parent), size_(std::max(0.0, VOSSA_FILE::finiteOr(size, 0))), pose_(pose), showsPool_(showsPool) {
  setObjectName(QStringLiteral("orb"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setAccessibilityHidden(this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // updatePool() takes the orb's centre from size(), so the fixed size has to be set before it.
  setFixedSize(sizeHint());
  updatePool(true);
}

QSize Orb::sizeHint() const {
  const int s = VOSSA_FILE::ceilInt(size_);
  return QSize(s, s);
}

void Orb::setOrbSize(double size) {
  size_ = std::max(0.0, VOSSA_FILE::finiteOr(size, 0));
  setFixedSize(sizeHint());
  updatePool(true);
  update();
}

void Orb::setPose(const OrbPose& pose) {
  if (pose == pose_) return;
  // Compared before pose_ is overwritten, as the old values are gone afterwards.
  const bool discChanges = pose.scale != pose_.scale || pose.brightness != pose_.brightness;
  pose_ = pose;
  updatePool(false);
  // The orb paints only the disc within its frame: a pose that moves only the pool leaves it.
  if (discChanges || !parentWidget()) update();
}

void Orb::setShowsPool(bool shows) {
  if (shows == showsPool_) return;
  showsPool_ = shows;
  // A reset lets the margins shrink again once the pool is hidden; without it they could only
  // grow.
  updatePool(true);
  update();
}

// Creates the companion when needed, fits its margins and repaints what changed. With reset the
// margins are fitted exactly; without it they only widen, so the frames of a breath do not keep
// resizing the companion.
void Orb::updatePool(bool reset) {
  using VOSSA_FILE::Companion;
  if (!parentWidget()) return;  // drawn by the orb itself, within its frame
  const QPointF centre = QRectF(QPointF(0, 0), QSizeF(size())).center();
  const QRect drawing = VOSSA_FILE::touched(centre, VOSSA_FILE::companionSide(size_, pose_, showsPool_));
  // The companion is placed in the orb's parent, so a new parent calls for a new companion.
  if (!pool_ || pool_->parentWidget() != parentWidget()) {
    delete pool_.data();
    auto* c = new Companion(this, Companion::Stacking::below, "orbPool");
    // The painter reads the orb's members when it runs, so a new pose needs a repaint but not a
    // new painter.
    c->setPainter([this](QPainter& p, const QRectF& r, const EnvironmentValues& e) {
      const OrbLook look = OrbLook::from(e);
      paintPool(p, r.center(), size_, pose_, showsPool_, look);
      // A disc grown past the orb's frame is drawn here, where it has room, rather than cut off.
      if (VOSSA_FILE::discOverflows(pose_, look)) paintDisc(p, r.center(), size_, pose_, look);
    });
    pool_ = c;
    // A new companion has no margins from here yet, and poolMargins_ may still describe the old
    // one, so the branch that sets them must run.
    reset = true;
  }
  auto* companion = static_cast<Companion*>(pool_.data());
  // Each frame of a breath repaints only the squares the companion drew in and draws in now, and
  // the companion keeps its size while a breath moves within it: whatever lies under it is
  // painted again wherever it updates.
  const QMargins needed = VOSSA_FILE::companionMargins(size_, pose_, showsPool_);
  const QMargins margins = reset ? needed : VOSSA_FILE::widest(poolMargins_, needed);
  if (margins != poolMargins_ || reset) {
    poolMargins_ = margins;
    companion->setMargins(margins);  // moves and repaints the whole companion
  } else {
    // The old square is included so that its pixels are cleared when the drawing shrinks. Both are
    // in the orb's coordinates: with margins of 25, a corner at -20 lies at 5 in the companion.
    const QRect changed = (poolDrawing_ | drawing).translated(margins.left(), margins.top());
    if (!changed.isEmpty()) companion->update(changed);
  }
  // Stored last, because the union above needs the previous square.
  poolDrawing_ = drawing;
}

bool Orb::event(QEvent* e) {
  if (e->type() == QEvent::ParentChange) updatePool(true);
  return QWidget::event(e);
}

void Orb::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const OrbLook look = OrbLook::from(environment(this));
  const QPointF centre = QRectF(rect()).center();
  if (!parentWidget()) paintPool(p, centre, size_, pose_, showsPool_, look);
  // In a parent, the companion draws a disc that outgrows the frame.
  if (!parentWidget() || !VOSSA_FILE::discOverflows(pose_, look)) paintDisc(p, centre, size_, pose_, look);
}

// ---- Blooming orb

BloomingOrb::Values BloomingOrb::values(double seconds) {
  using VOSSA_FILE::Keyframe;
  using VOSSA_FILE::trackValue;
  const double t = VOSSA_FILE::finiteOr(seconds, 0);
  // The first segment is a mere 0.01 seconds, so the pool is fully there almost at once: its
  // opacity is 0.5 at 0.005 and 1 at 0.01. It then grows to 1.6 times its size while fading out.
  static const std::vector<Keyframe> scale{{0.01, 1.0, false}, {1.6, 1.6, true}};
  static const std::vector<Keyframe> opacity{{0.01, 1.0, false}, {1.6, 0.0, true}};
  // The slope at the peak is 0, because the values on both sides are 1, so brightness rounds off
  // at 1.2. At 0.32 it is halfway up, at 1.1.
  static const std::vector<Keyframe> brightness{{0.64, 1.2, true}, {1.6, 1.0, true}};
  return Values{trackValue(1, brightness, t), trackValue(1, scale, t), trackValue(0, opacity, t)};
}

BloomingOrb::BloomingOrb(double size, int trigger, QWidget* parent)
    : QWidget(parent), size_(std::max(0.0, VOSSA_FILE::finiteOr(size, 0))), trigger_(trigger) {
  setObjectName(QStringLiteral("bloomingOrb"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setAccessibilityHidden(this);
  setFixedSize(sizeHint());
  // The interval sets only how often a frame is shown. tick() takes its time from clock_, so late
  // timeouts skip ahead and do not slow the bloom.
  timer_.setInterval(16);
  connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
  updatePool();
}

void BloomingOrb::updatePool() {
  using VOSSA_FILE::Companion;
  if (!parentWidget()) return;
  // The margins below depend only on the size, which is not changed after construction here, so a
  // companion in the right parent can stay as it is.
  if (pool_ && pool_->parentWidget() == parentWidget()) return;
  delete pool_.data();
  auto* c = new Companion(this, Companion::Stacking::below, "bloomPool");
  // Room for the largest bloom, so the companion never resizes while it runs. The 1.6 must match
  // the end of the scale track in values(), or the pool would be cut off or the room wasted.
  const int m = VOSSA_FILE::ceilInt((OrbDisc::poolRatio * size_ * 1.6 - size_) / 2 + 1);
  c->setMargins(QMargins(m, m, m, m));
  c->setPainter([this](QPainter& p, const QRectF& r, const EnvironmentValues& e) {
    const VossaAccessibility& a = e.vossaAccessibility;
    // Tested on each paint, so a setting that changes during a bloom takes effect at the next
    // repaint.
    if (a.reduceMotion || a.reduceTransparency || current_.bloomOpacity <= 0) return;
    p.setOpacity(VOSSA_FILE::unit(current_.bloomOpacity));
    OrbPool::paint(p, VOSSA_FILE::squareAround(r.center(), OrbDisc::poolRatio * size_ * current_.bloomScale),
                   e.isDark());
  });
  pool_ = c;
}

bool BloomingOrb::event(QEvent* e) {
  if (e->type() == QEvent::ParentChange) updatePool();
  return QWidget::event(e);
}

QSize BloomingOrb::sizeHint() const {
  const int s = VOSSA_FILE::ceilInt(size_);
  return QSize(s, s);
}

void BloomingOrb::setTrigger(int trigger) {
  // The trigger given to the constructor is the baseline, so a newly built orb does not bloom
  // until a different number arrives.
  if (trigger == trigger_) return;
  trigger_ = trigger;
  current_ = values(0);
  // Starting the clock again resets it, so a trigger during a bloom begins a new one from time 0.
  clock_.start();
  timer_.start();
  update();
  if (pool_) pool_->update();
}

void BloomingOrb::showAt(double seconds) {
  // The timer is stopped first, as a later tick would replace the chosen moment with the running
  // time.
  timer_.stop();
  current_ = values(seconds);
  update();
  if (pool_) pool_->update();
}

void BloomingOrb::tick() {
  const double t = static_cast<double>(clock_.elapsed()) / 1000.0;
  current_ = values(t);
  // The values were already set for this time, so the final frame lies at or past the duration
  // before the ticking ends.
  if (t >= duration) timer_.stop();
  update();
  if (pool_) pool_->update();
}

void BloomingOrb::paint(QPainter& painter, const QPointF& center, double size, const Values& v,
                        const EnvironmentValues& environment) {
  const VossaAccessibility& a = environment.vossaAccessibility;
  if (!a.reduceMotion && !a.reduceTransparency && v.bloomOpacity > 0) {
    painter.save();
    painter.setOpacity(painter.opacity() * VOSSA_FILE::unit(v.bloomOpacity));
    OrbPool::paint(painter, VOSSA_FILE::squareAround(center, OrbDisc::poolRatio * size * std::max(0.0, v.bloomScale)),
                   environment.isDark());
    painter.restore();
  }
  // The brightness goes in as a lift added to each channel, not as a factor: 1.2 adds 0.2. At 1
  // the lift is 0 and the disc looks as it does at rest.
  Orb::paint(painter, center, size, OrbPose::rest, false, OrbLook::from(environment), v.brightness - 1);
}

void BloomingOrb::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const EnvironmentValues env = environment(this);
  const QPointF centre = QRectF(rect()).center();
  // With a companion, the pool is its job and only the disc is drawn here. Without one, both are
  // drawn and the pool is cut at the widget's frame.
  if (pool_) {
    Orb::paint(p, centre, size_, OrbPose::rest, false, OrbLook::from(env), current_.brightness - 1);
  } else {
    paint(p, centre, size_, current_, env);
  }
}

// ---- Progress ring

double ProgressRing::clampedProgress(double progress) { return VOSSA_FILE::unit(progress); }

ProgressRing::ProgressRing(double progress, double diameter, double lineWidth, QWidget* parent)
    : QWidget(parent),
      progress_(progress),
      diameter_(std::max(0.0, VOSSA_FILE::finiteOr(diameter, 0))),
      lineWidth_(std::max(0.0, VOSSA_FILE::finiteOr(lineWidth, 0))) {
  setObjectName(QStringLiteral("progressRing"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibilityHidden(this);
  setFixedSize(sizeHint());
}

void ProgressRing::setProgress(double progress) {
  // Kept as given; paint() clamps it to 0 to 1.
  progress_ = progress;
  update();
}

QSize ProgressRing::sizeHint() const {
  const int s = VOSSA_FILE::ceilInt(diameter_);
  return QSize(s, s);
}

void ProgressRing::paint(QPainter& painter, const QRectF& square, double progress, double lineWidth,
                         const EnvironmentValues& environment) {
  const double lw = std::max(0.0, VOSSA_FILE::finiteOr(lineWidth, 0));
  const double side = std::min(square.width(), square.height());
  if (!(side > 0) || lw <= 0) return;
  const QRectF box = VOSSA_FILE::squareAround(square.center(), side);
  // A stroke straddles its line, so the circle is inset by half the width to keep the ring inside
  // the box: a box of 40 with a line of 4 gives a circle of 36, covering diameters 32 to 40.
  const QRectF circle = box.adjusted(lw / 2, lw / 2, -lw / 2, -lw / 2);
  const double p = clampedProgress(progress);
  // When this returns true the method ends here; the QPainter strokes below are the fallback.
  if (radial_fill::strokeRing(painter, circle, lw, Palette::ringTrack.resolve(environment),
                              Palette::ringProgress.resolve(environment), p))
    return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(Qt::NoBrush);
  QPen track(Palette::ringTrack.resolve(environment), lw, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  track.setMiterLimit(10);
  painter.setPen(track);
  painter.drawEllipse(circle);
  // At 0 only the track is drawn, with no round cap at the top.
  if (p > 0) {
    QPen ring(Palette::ringProgress.resolve(environment), lw, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    ring.setMiterLimit(10);
    painter.setPen(ring);
    // A full ring is drawn as a closed ellipse, so it has no ends to cap.
    if (p >= 1) {
      painter.drawEllipse(circle);
    } else {
      QPainterPath arc;
      // Qt counts angles anticlockwise from 3 o'clock, so 90 is the top and a negative sweep runs
      // clockwise: 0.25 sweeps -90 and ends at 3 o'clock.
      arc.arcMoveTo(circle, 90);
      arc.arcTo(circle, 90, -360 * p);  // clockwise from 12 o'clock
      painter.drawPath(arc);
    }
  }
  painter.restore();
}

void ProgressRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, rect(), progress_, lineWidth_, environment(this));
}

}  // namespace vossa::design
