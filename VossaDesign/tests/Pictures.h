#pragma once
// Pictures of widgets for the design tests: a widget and its children drawn offscreen over a clear
// ground, and pixel comparisons against palette colours.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdlib>

namespace vossa::design::pictures {

// The widget and its children at `scale` device pixels per point, over a clear ground.
inline QImage picture(QWidget& widget, int scale) {
  QImage image(widget.size() * scale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// A colour as the picture holds it over a clear ground (premultiplied), to compare pixels with.
inline QRgb premultiplied(const QColor& color) {
  QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
  one.fill(color);
  return one.pixel(0, 0);
}

inline bool near(QRgb a, QRgb b, int tolerance = 2) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

}  // namespace vossa::design::pictures
