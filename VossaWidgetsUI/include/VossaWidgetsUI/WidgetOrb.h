#pragma once
// The breathing orb at rest as the widgets show it, drawable in every look: in dusk and dawn the
// design system's orb without its pool in the look's appearance; in mono a radial gradient in the
// primary colour alone, so the desktop's tint decides its colour; in clear a bitmap of the dark
// orb, drawn in its own colours over the tint.
//
// The clear look's bitmaps are kept in one cache for the whole process, keyed by the diameter
// alone (the orb is always the resting pose in the dark scheme): each diameter is rendered once,
// at two device pixels per point, and kept for good; the widgets use only a handful of diameters.
// A diameter that cannot be rendered keeps an empty (clear) image of its size, or a null image
// when no image can be that size; a diameter that is not a number gets a null image and is not kept.
//
// `WidgetOrbWithPool` adds the soft pool of light that spills out of the small widget's corner: a
// square `pool` on a side, 30 points left of and above the orb's frame, filled with the pool colour
// fading to nothing at 0.66 of its half-diagonal. The widget covers the pool and the frame, so its
// geometry is larger than the orb; `place` puts the orb's frame where the layout wants it.
//
// Both are decorations hidden from assistive technologies. Main thread only; the cache checks it.

#include <VossaWidgetsUI/WidgetLook.h>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <array>
#include <utility>

class QPainter;

namespace vossa::widgets {

class WidgetOrb : public QWidget {
 public:
  // The mono orb's fill: centred at (0.5, 0.48) of the frame, reaching sqrt(0.5^2 + 0.52^2) of the
  // diameter, with (location, opacity of the primary colour) stops.
  struct MonoGradient {
    QPointF centre;
    double radius = 0;
    std::array<std::pair<double, double>, 4> stops;
    friend bool operator==(const MonoGradient&, const MonoGradient&) = default;
  };

  WidgetOrb(double diameter, WidgetLook look, QWidget* parent = nullptr);

  double diameter() const { return diameter_; }
  WidgetLook look() const { return look_; }
  QSize sizeHint() const override;

  static MonoGradient monoGradient(double diameter);
  // The orb of a look in the square `frame`; `primary` is the tint of mono.
  static void paint(QPainter& painter, const QRectF& frame, WidgetLook look, const QColor& primary);

  // The clear look's bitmap of a diameter, from the cache (rendered on first use).
  static QImage clearImage(double diameter);
  // How many bitmaps the cache has rendered in this process.
  static int clearImageRenders();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double diameter_;
  WidgetLook look_;
};

class WidgetOrbWithPool : public QWidget {
 public:
  static constexpr double poolOffset = -30;  // the pool's square from the orb's frame, both axes

  WidgetOrbWithPool(double diameter, double pool, WidgetLook look, QWidget* parent = nullptr);

  double diameter() const { return diameter_; }
  double pool() const { return pool_; }
  // Moves the widget so the orb's frame has its top left at `frameTopLeft` of the parent.
  void place(QPointF frameTopLeft);
  // The orb's frame in the parent.
  QRectF frame() const;

  // The pool's square relative to the orb's frame: from -30 to pool - 30 on both axes.
  static QRectF poolRect(double pool);
  // Dusk and clear: the pool token's dusk value; dawn: its dawn value; mono: primary at 0.1.
  static QColor poolColor(WidgetLook look, const QColor& primary);
  // The pool and the orb, with the orb's frame at `frame`'s top left.
  static void paint(QPainter& painter, QPointF frameTopLeft, double diameter, double pool, WidgetLook look,
                    const QColor& primary);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The frame's top left inside this widget.
  QPointF inner() const;

  double diameter_;
  double pool_;
  WidgetLook look_;
};

}  // namespace vossa::widgets
