#include <VossaDesign/RadialFill.h>

#include <VossaDesign/Orb.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vossa::design {
namespace {
namespace VOSSA_FILE {

// A gradient with sharp changes, so that a fill misplaced by a pixel or mis-scaled shows.
QRadialGradient testGradient(const QPointF& centre, double radius) {
  QRadialGradient g(centre, radius, centre);
  g.setColorAt(0, QColor(250, 20, 20, 255));
  g.setColorAt(0.3, QColor(20, 240, 60, 120));
  g.setColorAt(0.55, QColor(30, 40, 250, 255));
  g.setColorAt(0.8, QColor(200, 200, 0, 0));
  return g;
}

struct Case {
  const char* name;
  double dpr;
  QPointF translate;
  double rotate;  // degrees
  double opacity;
  QColor background;
  QRectF square;
  QPointF gradientCentre;
  double gradientRadius;
};

QImage paint(const Case& c, bool brush) {
  QImage image(static_cast<int>(160 * c.dpr), static_cast<int>(160 * c.dpr), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(c.dpr);
  image.fill(c.background);
  QPainter p(&image);
  p.translate(c.translate);
  p.rotate(c.rotate);
  p.setOpacity(c.opacity);
  const QRadialGradient g = testGradient(c.gradientCentre, c.gradientRadius);
  if (brush) {
    radial_fill::fillCircleWithBrush(p, c.square, g);
  } else {
    radial_fill::fillCircle(p, c.square, g);
  }
  return image;
}

// The largest difference of any channel, over the pixels within a device pixel of the circle's
// edge (edge) and over all others (inner), where the circle's centre and radius are in device pixels.
struct Differences {
  int edge = 0;
  int inner = 0;
};

Differences differences(const QImage& a, const QImage& b, const QPointF& centre, double radius) {
  Differences d;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int worst = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
      const double fromEdge = std::abs(std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) - radius);
      int& slot = fromEdge <= 1 ? d.edge : d.inner;
      slot = std::max(slot, worst);
    }
  return d;
}

TEST(RadialFill, DrawsWhatTheGradientBrushDraws) {
  const QRectF square(20.3, 17.7, 101.4, 101.4);
  const QPointF off(71.0, 66.4);  // the gradient's centre off the circle's, as on the orb's disc
  const Case cases[] = {
      {"1x, fractional position", 1, {}, 0, 1, Qt::transparent, square, off, 73},
      {"2x, translated", 2, {3.25, 1.5}, 0, 1, Qt::transparent, square, square.center(), 60},
      {"2x, half opacity over a colour", 2, {-4, 2}, 0, 0.5, QColor(90, 30, 160), square, off, 73},
      {"1.5x, off the device's edge", 1.5, {70, -30}, 0, 1, Qt::transparent, square, off, 90},
      {"rotated: the brush itself", 2, {80, 0}, 30, 1, Qt::transparent, square, off, 73},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTransform device;
    device.scale(c.dpr, c.dpr);
    device.translate(c.translate.x(), c.translate.y());
    device.rotate(c.rotate);
    const QPointF centre = device.map(c.square.center());
    const double radius = c.dpr * c.square.width() / 2;
    const QImage own = paint(c, false), brush = paint(c, true);
    QImage background(own.size(), own.format());
    background.fill(c.background);
    EXPECT_GT(differences(own, background, centre, radius).inner, 50);  // something was drawn
    // Qt rounds the gradient's colours in its own way, and fills a polygon a little inside the
    // circle where this fill takes the circle's exact share of each edge pixel.
    const Differences d = differences(own, brush, centre, radius);
    EXPECT_LE(d.inner, 3);
    EXPECT_LE(d.edge, 32);
  }
}

TEST(RadialFill, PaintsTheOrbWithoutOtherThreads) {
  // Qt's thread pool starts its threads when a fill is split among them, and keeps them for a
  // while: painting on this thread alone leaves the process's thread count as it was.
  auto threads = [] { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
  constexpr double size = OrbSize::roomPlayer;
  const int side = static_cast<int>(size * OrbDisc::poolRatio * 1.2);
  QImage image(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(Qt::transparent);
  const auto before = threads();
  for (const OrbPose& pose : {OrbPose::exhaled, OrbPose::inhaled}) {
    QPainter p(&image);
    Orb::paint(p, QPointF(side / 2.0, side / 2.0), size, pose, true, OrbLook{});
  }
  EXPECT_EQ(threads(), before);
  EXPECT_GT(qAlpha(image.pixel(side, side)), 0);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::design
