/*
 * Paints the resting orb in four looks, alone or over a soft pool, through static functions for a
 * caller's painter and through two widgets that call them. Dusk and dawn are drawn directly, mono
 * is a radial gradient of the primary colour, and clear draws a bitmap from a cache. That cache is
 * shared by the whole process and bound to the main thread, so clear orbs have to be painted
 * there. The pool is painted before the orb, which lies on top of it.
 */
#include <VossaWidgetsUI/WidgetOrb.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RadialFill.h>

#include <QCoreApplication>
#include <QPainter>
#include <QRadialGradient>
#include <QThread>

#include <cmath>
#include <map>

namespace vossa::widgets {

namespace {
namespace VOSSA_FILE {

// Bitmaps wider than this are not rendered (a diameter no widget uses).
constexpr double largestBitmap = 4096;

// Images are kept for the life of the process under their exact diameter, so 64 and 64.5 are two
// renders.
struct ClearCache {
  std::map<double, QImage> images;
  int renders = 0;
};

ClearCache& clearCache() {
  // The map has no lock, so other threads are stopped here. The application object must exist
  // before the first call, as its thread is read.
  if (QThread::currentThread() != QCoreApplication::instance()->thread())
    qFatal("WidgetOrb: the clear orb cache was used off the main thread");
  static ClearCache cache;
  return cache;
}

// The dark resting orb without its pool at two device pixels per point; an image of the diameter
// in points left clear when it cannot be drawn.
QImage renderClear(double diameter) {
  constexpr double ratio = 2;
  const double side = std::ceil(diameter * ratio);
  // The range is checked before the casts to int, which are undefined for a value that does not
  // fit. At two pixels per point the limit allows diameters up to 2048.
  if (std::isfinite(side) && side >= 1 && side <= largestBitmap) {
    QImage image(static_cast<int>(side), static_cast<int>(side), QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull()) {
      // Set before the painter begins, so that the orb is drawn in points: a diameter of 50 fills
      // 100 pixels.
      image.setDevicePixelRatio(ratio);
      // A new QImage holds uninitialised memory, so it is cleared before anything is blended onto
      // it.
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing, true);
      design::Orb::paint(painter, QPointF(diameter / 2, diameter / 2), diameter, design::OrbPose::rest, false,
                         design::OrbLook{true, false, false});
      return image;
    }
  }
  // A diameter of 3000 needs 6000 pixels and was refused above, so it gets a clear image of 3000;
  // 5000 gets a null image. The negated test sends a value that is not a number the same way.
  if (!(diameter >= 1 && diameter <= largestBitmap)) return {};
  const int points = static_cast<int>(std::ceil(diameter));
  QImage empty(points, points, QImage::Format_ARGB32_Premultiplied);
  empty.fill(Qt::transparent);
  return empty;
}

QColor withOpacity(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
  return color;
}

}  // namespace VOSSA_FILE
}  // namespace

WidgetOrb::WidgetOrb(double diameter, WidgetLook look, QWidget* parent)
    : QWidget(parent), diameter_(diameter), look_(look) {
  setAttribute(Qt::WA_TranslucentBackground);
  // The orb is decoration: clicks pass through to what lies beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  design::setAccessibilityHidden(this);
}

QSize WidgetOrb::sizeHint() const {
  const int side = static_cast<int>(std::ceil(diameter_));
  return {side, side};
}

// The radius reaches from the centre, slightly above the middle, to the bottom corners. For a
// diameter of 100 it is about 72.1, so the last stop at 0.72 fades out at about 51.9, close to the
// circle's lower edge.
WidgetOrb::MonoGradient WidgetOrb::monoGradient(double diameter) {
  return {QPointF(0.5 * diameter, 0.48 * diameter),
          std::hypot(0.5 * diameter, 0.52 * diameter),
          {{{0, 1}, {0.4, 0.92}, {0.62, 0.35}, {0.72, 0}}}};
}

void WidgetOrb::paint(QPainter& painter, const QRectF& frame, WidgetLook look, const QColor& primary) {
  // A frame that is not square gets an orb of its shorter side at its top left, not in its middle:
  // 100 by 60 gives a 60 wide orb at the left.
  const double diameter = std::min(frame.width(), frame.height());
  if (!(diameter > 0)) return;
  const QRectF square(frame.topLeft(), QSizeF(diameter, diameter));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  switch (look) {
    case WidgetLook::dusk:
    case WidgetLook::dawn:
      design::Orb::paint(painter, square.center(), diameter, design::OrbPose::rest, false,
                         design::OrbLook{look == WidgetLook::dusk, false, false});
      break;
    case WidgetLook::mono: {
      const MonoGradient g = monoGradient(diameter);
      QRadialGradient gradient(square.topLeft() + g.centre, g.radius);
      for (const auto& [location, opacity] : g.stops)
        gradient.setColorAt(location, VOSSA_FILE::withOpacity(primary, opacity));
      design::radial_fill::fillCircle(painter, square, gradient);
      break;
    }
    case WidgetLook::clear:
      // The bitmap has a fixed two pixels per point, so other device ratios scale it and need the
      // smoothing.
      painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
      painter.drawImage(square, clearImage(diameter));
      break;
  }
  painter.restore();
}

QImage WidgetOrb::clearImage(double diameter) {
  VOSSA_FILE::ClearCache& cache = VOSSA_FILE::clearCache();
  // Not a number would be equal to every key of the map: nothing to draw, nothing kept.
  if (std::isnan(diameter)) return {};
  if (const auto found = cache.images.find(diameter); found != cache.images.end()) return found->second;
  ++cache.renders;
  // An empty result is stored like a drawn one, so a diameter that cannot be drawn costs one
  // render, not one for each paint.
  return cache.images.emplace(diameter, VOSSA_FILE::renderClear(diameter)).first->second;
}

int WidgetOrb::clearImageRenders() { return VOSSA_FILE::clearCache().renders; }

void WidgetOrb::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // Uses the diameter instead of rect(), so a layout that stretches the widget does not stretch
  // the orb.
  paint(painter, QRectF(0, 0, diameter_, diameter_), look_, design::environmentEntry(this, widgetPrimary));
}

WidgetOrbWithPool::WidgetOrbWithPool(double diameter, double pool, WidgetLook look, QWidget* parent)
    : QWidget(parent), diameter_(diameter), pool_(pool), look_(look) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  design::setAccessibilityHidden(this);
  place(QPointF());
}

// The pool's square relative to the orb's frame, whose top left is (0, 0).
QRectF WidgetOrbWithPool::poolRect(double pool) { return {poolOffset, poolOffset, pool, pool}; }

// Where the orb's frame starts inside the widget. If the pool began at -20, the orb would sit at
// 20; a pool that begins at 0 or later leaves it at 0.
QPointF WidgetOrbWithPool::inner() const {
  const QRectF pool = poolRect(pool_);
  return {-std::min(0.0, pool.left()), -std::min(0.0, pool.top())};
}

// `frameTopLeft` is the place of the orb in the parent, not of the pool. The widget covers both,
// and toAlignedRect() grows outwards to whole pixels so that no edge is cut off.
void WidgetOrbWithPool::place(QPointF frameTopLeft) {
  const QRectF covered = poolRect(pool_).united(QRectF(0, 0, diameter_, diameter_)).translated(frameTopLeft);
  setGeometry(covered.toAlignedRect());
}

// Reverses place(), but only to the whole pixel: with an inner offset of 20, a frame placed at
// 10.5 starts the widget at -10 and is reported at 10.
QRectF WidgetOrbWithPool::frame() const { return {QPointF(pos()) + inner(), QSizeF(diameter_, diameter_)}; }

QColor WidgetOrbWithPool::poolColor(WidgetLook look, const QColor& primary) {
  const auto& pair = design::Palette::orbPool.pair;
  switch (look) {
    case WidgetLook::dusk:
    // Clear takes the dusk colour because its bitmap is the dark orb.
    case WidgetLook::clear: return design::toQColor(pair.dusk);
    case WidgetLook::dawn: return design::toQColor(pair.dawn);
    case WidgetLook::mono: break;
  }
  return VOSSA_FILE::withOpacity(primary, 0.1);
}

void WidgetOrbWithPool::paint(QPainter& painter, QPointF frameTopLeft, double diameter, double pool,
                              WidgetLook look, const QColor& primary) {
  const QRectF square = poolRect(pool).translated(frameTopLeft);
  const QColor colour = poolColor(look, primary);
  // The radius is half the square's diagonal. A pool of 100 gives about 70.7, and the stop at 0.66
  // ends the colour at about 46.7, inside the circle's edge at 50, so no rim shows.
  QRadialGradient gradient(square.center(), 0.5 * pool * std::sqrt(2.0));
  gradient.setColorAt(0, colour);
  gradient.setColorAt(0.66, VOSSA_FILE::withOpacity(colour, 0));
  design::radial_fill::fillCircle(painter, square, gradient);
  WidgetOrb::paint(painter, QRectF(frameTopLeft, QSizeF(diameter, diameter)), look, primary);
}

void WidgetOrbWithPool::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // Painting starts at inner(), since the widget's own origin may be the pool's corner instead of
  // the orb's.
  paint(painter, inner(), diameter_, pool_, look_, design::environmentEntry(this, widgetPrimary));
}

}  // namespace vossa::widgets
