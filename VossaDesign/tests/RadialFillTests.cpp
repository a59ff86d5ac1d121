#include <VossaDesign/RadialFill.h>

#include <VossaDesign/Environment.h>
#include <VossaDesign/Orb.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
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

// The ring as Qt's pen strokes it: the track's whole circle with flat ends, and over it the arc
// clockwise from twelve o'clock with round ends.
void penRing(QPainter& p, const QRectF& circle, double width, const QColor& track, const QColor& arc, double sweep) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(track, width, Qt::SolidLine, Qt::FlatCap));
  p.drawEllipse(circle);
  p.setPen(QPen(arc, width, Qt::SolidLine, Qt::RoundCap));
  if (sweep >= 1) {
    p.drawEllipse(circle);
  } else if (sweep > 0) {
    QPainterPath path;
    path.arcMoveTo(circle, 90);
    path.arcTo(circle, 90, -360 * sweep);
    p.drawPath(path);
  }
  p.restore();
}

TEST(RadialFill, StrokesTheRingAsQtsPenDoes) {
  struct Ring {
    const char* name;
    double dpr;
    QPointF translate;
    double width;
    double sweep;
  };
  const Ring rings[] = {
      {"1.5x, hairline, a third", 1.5, {}, 1, 0.33}, {"2x, hairline, most", 2, {0.5, 0}, 1, 0.8},
      {"2x, thick, past half", 2, {}, 6, 0.55},  {"1.5x, thick, a sliver", 1.5, {3.25, 1}, 6, 0.02},
      {"2x, track only", 2, {}, 1, 0},           {"1x, whole", 1, {}, 3, 1},
  };
  const QRectF circle(20.5, 15, 110, 110);
  const QColor track(255, 255, 255, 40), arc(232, 154, 94, 230);
  for (const Ring& r : rings) {
    SCOPED_TRACE(r.name);
    const auto drawn = [&](bool pen) {
      QImage image(static_cast<int>(160 * r.dpr), static_cast<int>(160 * r.dpr), QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(r.dpr);
      image.fill(Qt::transparent);
      QPainter p(&image);
      p.translate(r.translate);
      if (pen) {
        penRing(p, circle, r.width, track, arc, r.sweep);
      } else {
        EXPECT_TRUE(radial_fill::strokeRing(p, circle, r.width, track, arc, r.sweep));
      }
      return image;
    };
    const QImage own = drawn(false), pen = drawn(true);
    // Within the line, away from its edges and the arc's ends, both draw the colours themselves;
    // along the edges Qt fills a flattened outline where this takes each pixel's share of the
    // circle's band, so single edge pixels differ while the line as a whole does not.
    const QPointF centre = (circle.center() + r.translate) * r.dpr;
    const double radius = circle.width() / 2 * r.dpr, half = r.width / 2 * r.dpr;
    const double turn = 2 * 3.14159265358979 * r.sweep;
    const QPointF ends[] = {centre + QPointF(0, -radius),
                            centre + radius * QPointF(std::sin(turn), -std::cos(turn))};
    int body = 0;
    double ownInk = 0, penInk = 0;
    for (int y = 0; y < own.height(); ++y)
      for (int x = 0; x < own.width(); ++x) {
        const QRgb a = own.pixel(x, y), b = pen.pixel(x, y);
        ownInk += qAlpha(a);
        penInk += qAlpha(b);
        const QPointF at(x + 0.5, y + 0.5);
        const bool nearEnd = std::any_of(std::begin(ends), std::end(ends), [&](const QPointF& e) {
          return std::hypot(at.x() - e.x(), at.y() - e.y()) < half + 2;
        });
        if (nearEnd || std::abs(std::hypot(at.x() - centre.x(), at.y() - centre.y()) - radius) > half - 1) continue;
        body = std::max({body, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                         std::abs(qBlue(a) - qBlue(b))});
      }
    EXPECT_GT(ownInk, 0);
    EXPECT_NEAR(ownInk / penInk, 1, 0.05);  // Qt fills its outline a little inside the line
    EXPECT_LE(body, 3);
  }
  // A line a device pixel wide is left to Qt's own thin-line stroker.
  QImage thin(50, 50, QImage::Format_ARGB32_Premultiplied);
  QPainter tp(&thin);
  EXPECT_FALSE(radial_fill::strokeRing(tp, QRectF(5, 5, 30, 30), 1, track, arc, 0.5));
  tp.end();

  // A turned painter is left to the pen.
  QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.rotate(10);
  EXPECT_FALSE(radial_fill::strokeRing(p, QRectF(5, 5, 30, 30), 2, track, arc, 0.5));
}

TEST(RadialFill, PaintsTheOrbAndItsRingWithoutOtherThreads) {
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
    // And the player's progress ring around it.
    ProgressRing::paint(p, QRectF(0, 0, side, side), 0.6, 1, EnvironmentValues{});
  }
  EXPECT_EQ(threads(), before);
  EXPECT_GT(qAlpha(image.pixel(side, side)), 0);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::design
