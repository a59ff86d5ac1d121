#pragma once
// Fills a circle with a radial gradient on the painting thread (the orbs of the design system and
// of the widgets).
//
// Qt's raster engine splits a fill of many spans into segments, hands them to its GUI thread pool
// and waits for them. For the orb's large gradients that hand-off costs more than it saves, most of
// all on a machine with one or two cores. So where the painter maps to device pixels by a uniform
// scale and a translation, onto a raster device in the source-over mode, the gradient's pixels are
// computed here into a scratch image and blended onto the device by one untransformed drawImage,
// which Qt does on the calling thread. Any other painter gets the gradient brush as before.

#include <QColor>
#include <QRadialGradient>
#include <QRectF>

class QPainter;

namespace vossa::design::radial_fill {

// Fills the circle inscribed in `square` with `gradient` (a simple radial gradient: its focal
// point at its centre, pad spread), antialiased, at the painter's opacity.
void fillCircle(QPainter& painter, const QRectF& square, const QRadialGradient& gradient);

// The same fill through the gradient brush, always (what fillCircle matches).
void fillCircleWithBrush(QPainter& painter, const QRectF& square, const QRadialGradient& gradient);

// Strokes the circle of `circle` (the line's middle) `lineWidth` wide in `track`, and over it the
// arc clockwise from twelve o'clock through the share `sweep` (0 ... 1) of the circle in `arc`,
// with round ends (a whole circle when 1, none when 0), antialiased, at the painter's opacity. The
// same hand-off as for the fill costs a progress ring most of its paint: the ring is worked out
// here, a pixel's share of the line from its distance to the circle. Returns false, drawing
// nothing, where the painter is not one this can draw on (see above).
bool strokeRing(QPainter& painter, const QRectF& circle, double lineWidth, const QColor& track, const QColor& arc,
                double sweep);

}  // namespace vossa::design::radial_fill
