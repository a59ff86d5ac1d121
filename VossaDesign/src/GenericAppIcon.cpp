#include <VossaDesign/GenericAppIcon.h>

#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

// The image fitted, aspect kept, into the middle of a clear square of `side` pixels.
QImage fittedSquare(const QImage& image, int side) {
  QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
  square.fill(Qt::transparent);
  const QImage scaled =
      image.size() == square.size() ? image : image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPainter p(&square);
  p.drawImage(QPoint((side - scaled.width()) / 2, (side - scaled.height()) / 2), scaled);
  return square;
}

// The theme's executable icon at the generic icon's size, or a null image when no theme holds it.
QImage themedIcon() {
  const QIcon icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
  if (icon.isNull()) return {};
  QImage image = icon.pixmap(QSize(genericAppIconSide, genericAppIconSide), 1.0).toImage();
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return {};
  image.setDevicePixelRatio(1.0);
  return fittedSquare(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), genericAppIconSide);
}

}  // namespace VOSSA_FILE
}  // namespace

QImage drawnAppIcon(int side) {
  side = std::clamp(side, 1, 4096);
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Drawn on a 64-unit grid.
  p.scale(side / 64.0, side / 64.0);

  // The tile: a slate square with rounded corners, lit from above, with a faint rim.
  QLinearGradient slate(0, 5, 0, 59);
  slate.setColorAt(0, QColor(0x9A, 0xA4, 0xB8));
  slate.setColorAt(1, QColor(0x5F, 0x69, 0x7E));
  QPainterPath tile;
  tile.addRoundedRect(QRectF(5, 5, 54, 54), 13, 13);
  p.fillPath(tile, slate);
  p.setPen(QPen(QColor(0, 0, 0, 46), 1));
  p.drawPath(tile);

  // An application window on it: a light body under a title bar with three buttons.
  QPainterPath window;
  window.addRoundedRect(QRectF(15, 18, 34, 28), 4, 4);
  p.fillPath(window, QColor(0xF5, 0xF7, 0xFA));
  QPainterPath titleBar;
  titleBar.addRoundedRect(QRectF(15, 18, 34, 8), 4, 4);
  titleBar.addRect(QRectF(15, 22, 34, 4));
  p.fillPath(titleBar.simplified(), QColor(0xD5, 0xDB, 0xE5));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x8D, 0x97, 0xAA));
  for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(19.5 + i * 4, 22), 1.3, 1.3);
  // Two lines of content.
  p.setBrush(QColor(0xC3, 0xCA, 0xD6));
  p.drawRoundedRect(QRectF(20, 31, 24, 3), 1.5, 1.5);
  p.drawRoundedRect(QRectF(20, 37, 16, 3), 1.5, 1.5);
  p.end();
  return image;
}

const QPixmap& genericAppIcon() {
  // A function-local static: made once, and other threads wait while it is made.
  static const QPixmap icon = [] {
    QImage image = VOSSA_FILE::themedIcon();
    if (image.isNull()) image = drawnAppIcon(genericAppIconSide);
    return QPixmap::fromImage(image);
  }();
  return icon;
}

}  // namespace vossa::design
