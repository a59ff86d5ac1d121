#pragma once
// Pages of views drawn for a person to look at (written under review/): a caption in a colour of
// the design palette, a page rendered at its own size, and the pages of both appearances stacked
// into one picture.

#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Typography.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPoint>
#include <QPointF>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace vossa::features::featuretest {

inline QLabel* caption(const QString& text, const design::VossaColor& color, bool dark, design::MacTypeRole role) {
  auto* label = new QLabel;
  design::PlainText::setLabel(label, text);
  design::vossaFont(label, role);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color.color(dark, false, false));
  label->setPalette(palette);
  return label;
}

// The page shown, laid out at the size it asks for, at `scale` device pixels per point.
inline QImage renderPage(QWidget& root, int scale) {
  root.show();
  QApplication::processEvents();
  root.adjustSize();
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
  QImage image(root.size() * scale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::transparent);
  root.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// Writes the pages one under another to review/<name>; true when written.
inline bool saveStacked(const std::vector<QImage>& pages, int scale, const QString& name) {
  int width = 0;
  int height = 0;
  for (const QImage& page : pages) {
    width = std::max(width, page.width());
    height += page.height();
  }
  QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
  sheet.setDevicePixelRatio(scale);
  sheet.fill(Qt::white);
  {
    QPainter painter(&sheet);
    double y = 0;
    for (const QImage& page : pages) {
      painter.drawImage(QPointF(0, y), page);
      y += double(page.height()) / scale;
    }
  }
  return QDir().mkpath(QStringLiteral("review")) && sheet.save(QStringLiteral("review/") + name);
}

}  // namespace vossa::features::featuretest
