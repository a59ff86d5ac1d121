#include <VossaDesign/OneTaskPainting.h>
#include <VossaDesign/Surfaces.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vossa::design {
namespace {
namespace VOSSA_FILE {

// Tall antialiased bars at fractional places, translucent, and dots over them: the fills Qt splits.
void shapes(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (int i = 0; i < 12; ++i) {
    const QRectF bar(3.3 + i * 17.25, 12.5 + i * 3.1, 13.4, 170.7 - i * 6);
    painter.fillPath(continuousRoundedRect(bar, 3 + i % 4), QColor(30, 40, 200 - i * 10, 56 + i * 15));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 90, 20));
    painter.drawEllipse(QRectF(bar.left() + 2, bar.top() - 8, 7, 7));
  }
  paintHairline(painter, QRectF(5.5, 190.25, 90, 6), 3, QColor(0, 0, 0, 90));
}

// A widget painting `shapes` directly or through paintInOneTask, over whatever its parent painted.
class Shapes final : public QWidget {
 public:
  Shapes(bool inOneTask, QWidget* parent) : QWidget(parent), inOneTask_(inOneTask) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setOpacity(0.8);
    if (inOneTask_)
      paintInOneTask(painter, shapes);
    else
      shapes(painter);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::red);
    painter.drawLine(0, 0, width(), height());  // the painter goes on as before
  }

 private:
  bool inOneTask_;
};

// A ground with a gradient, the shapes widget placed inside it and partly covered by a sibling
// (so it is painted through a clip of several rectangles), pictured at a device pixel ratio.
QImage picture(bool inOneTask, int ratio, QPoint at) {
  auto window = std::make_unique<QWidget>();
  window->setAttribute(Qt::WA_DontShowOnScreen);
  window->resize(300, 260);
  window->setAutoFillBackground(true);
  QPalette ground;
  QLinearGradient gradient(0, 0, 300, 260);
  gradient.setColorAt(0, QColor(250, 240, 230));
  gradient.setColorAt(1, QColor(40, 60, 90));
  ground.setBrush(QPalette::Window, gradient);
  window->setPalette(ground);
  auto* shown = new Shapes(inOneTask, window.get());
  shown->setGeometry(QRect(at, QSize(240, 210)));
  auto* cover = new QWidget(window.get());
  cover->setAutoFillBackground(true);
  cover->setGeometry(at.x() + 60, at.y() + 50, 40, 30);
  window->show();
  QApplication::processEvents();
  QImage image(window->size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  window->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

TEST(OneTaskPainting, PaintsExactlyThePixelsOfPaintingDirectly) {
  for (const int ratio : {1, 2, 3}) {
    for (const QPoint at : {QPoint(0, 0), QPoint(13, 7)}) {
      SCOPED_TRACE(testing::Message() << "ratio " << ratio << " at " << at.x() << "," << at.y());
      const QImage direct = picture(false, ratio, at);
      EXPECT_EQ(picture(true, ratio, at), direct);
    }
  }
}

TEST(OneTaskPainting, PaintsDirectlyOnAnythingButAnImageWithoutAClipOfItsOwn) {
  QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setClipRect(10, 10, 50, 50);
  bool sameThread = false;
  paintInOneTask(painter, [&](QPainter& p) {
    sameThread = &p == &painter;
    p.fillRect(0, 0, 100, 100, Qt::blue);
  });
  painter.end();
  EXPECT_TRUE(sameThread);
  EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(20, 20), qRgb(0, 0, 255));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::design
