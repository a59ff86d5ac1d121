#include <VossaDesign/RadialFill.h>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vossa::design::radial_fill {
namespace {
namespace VOSSA_FILE {

// As many entries as Qt's own gradient tables, looked up the same way.
constexpr int tableSize = 1024;
// The rows computed and drawn at a time: a band of an orb's width stays in the processor's cache.
constexpr int bandRows = 32;
// Larger fills (far beyond any orb) take the brush rather than a scratch image of that size.
constexpr double maxScratchPixels = 4096.0 * 4096.0;

using ColorTable = std::array<std::uint32_t, tableSize>;

std::uint32_t premultiplied(const QColor& c) { return qPremultiply(c.rgba()); }

// a × (256 − t) + b × t, over 256, for each channel of two premultiplied pixels.
std::uint32_t interpolate(std::uint32_t a, std::uint32_t b, int t) {
  const std::uint32_t s = static_cast<std::uint32_t>(256 - t), u = static_cast<std::uint32_t>(t);
  const std::uint32_t rb = (((a & 0xff00ff) * s + (b & 0xff00ff) * u) >> 8) & 0xff00ff;
  const std::uint32_t ag = ((((a >> 8) & 0xff00ff) * s + ((b >> 8) & 0xff00ff) * u)) & 0xff00ff00;
  return rb | ag;
}

// A premultiplied pixel times a coverage of 0 ... 256.
std::uint32_t scaled(std::uint32_t p, std::uint32_t coverage) {
  const std::uint32_t rb = (((p & 0xff00ff) * coverage) >> 8) & 0xff00ff;
  const std::uint32_t ag = (((p >> 8) & 0xff00ff) * coverage) & 0xff00ff00;
  return rb | ag;
}

// Entry i holds the colour at (i + 0.5) / tableSize, interpolated between the stops' premultiplied
// colours (Qt's default colour interpolation); before the first stop and after the last the
// nearest stop's colour (pad spread).
ColorTable colorTable(const QGradientStops& stops) {
  ColorTable table{};
  if (stops.isEmpty()) return table;
  std::size_t next = 0;
  for (int i = 0; i < tableSize; ++i) {
    const double t = (i + 0.5) / tableSize;
    while (next < static_cast<std::size_t>(stops.size()) && stops[next].first < t) ++next;
    if (next == 0) {
      table[i] = premultiplied(stops.front().second);
    } else if (next == static_cast<std::size_t>(stops.size())) {
      table[i] = premultiplied(stops.back().second);
    } else {
      const auto& [t0, c0] = stops[next - 1];
      const auto& [t1, c1] = stops[next];
      const double f = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0;
      table[i] = interpolate(premultiplied(c0), premultiplied(c1), static_cast<int>(f * 256));
    }
  }
  return table;
}

// The scratch image of the painting thread (one band), kept for the next paint (the orb is
// painted again every frame); the fill uses its top-left corner.
QImage& scratch(int width, int height) {
  thread_local QImage image;
  if (image.width() < width || image.height() < height)
    image = QImage(std::max(width, image.width()), std::max(height, image.height()),
                   QImage::Format_ARGB32_Premultiplied);
  return image;
}

// The share of a pixel (a unit square) on the inner side of a straight edge whose unit normal is
// (nx, ny), at a signed distance s from the pixel's centre (positive: the centre is inside).
double edgeCoverage(double s, double nx, double ny) {
  double a = std::abs(nx), b = std::abs(ny);
  if (a < b) std::swap(a, b);
  const double u = s + (a + b) / 2;  // from the corner farthest outside, along the normal
  if (u <= 0) return 0;
  if (u >= a + b) return 1;
  if (u < b) return u * u / (2 * a * b);
  if (u <= a) return (u - b / 2) / a;
  const double v = a + b - u;
  return 1 - v * v / (2 * a * b);
}

// The half-width of a circle's row at a vertical distance dy from its centre; negative outside.
double halfChord(double radius, double dy) {
  const double h = radius * radius - dy * dy;
  return h > 0 ? std::sqrt(h) : -1;
}

// Pixels from..to of a row inside the circle: the gradient's colour at each pixel's centre, whose
// horizontal distance from the gradient's centre is x + dx0 and whose squared vertical one is dy2.
void fillInner(std::uint32_t* row, int from, int to, double dx0, double dy2, double toIndex, const ColorTable& table) {
  int x = from;
#if defined(__SSE2__)
  // Four pixels at a time: the square roots are most of the work.
  const __m128 step = _mm_set_ps(3, 2, 1, 0);
  const __m128 dy2v = _mm_set1_ps(static_cast<float>(dy2));
  const __m128 scale = _mm_set1_ps(static_cast<float>(toIndex));
  const __m128 half = _mm_set1_ps(0.5f);
  const __m128 last = _mm_set1_ps(static_cast<float>(tableSize - 1));
  alignas(16) std::int32_t index[4];
  for (; x + 4 <= to; x += 4) {
    const __m128 dx = _mm_add_ps(_mm_set1_ps(static_cast<float>(x + dx0)), step);
    const __m128 d = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), dy2v));
    const __m128 i = _mm_min_ps(_mm_add_ps(_mm_mul_ps(d, scale), half), last);
    _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_cvttps_epi32(i));
    row[x] = table[index[0]];
    row[x + 1] = table[index[1]];
    row[x + 2] = table[index[2]];
    row[x + 3] = table[index[3]];
  }
#endif
  for (; x < to; ++x) {
    const double dx = x + dx0;
    row[x] = table[std::min(static_cast<int>(std::sqrt(dx * dx + dy2) * toIndex + 0.5), tableSize - 1)];
  }
}

bool drawsOnThisThread(QPainter& painter, const QRadialGradient& gradient, const QTransform& device) {
  const QPaintEngine* engine = painter.paintEngine();
  return engine && engine->type() == QPaintEngine::Raster &&
         painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
         device.type() <= QTransform::TxScale && device.m11() > 0 && qFuzzyCompare(device.m11(), device.m22()) &&
         gradient.focalPoint() == gradient.center() && gradient.spread() == QGradient::PadSpread &&
         gradient.coordinateMode() == QGradient::LogicalMode &&
         gradient.interpolationMode() == QGradient::ColorInterpolation;
}

}  // namespace VOSSA_FILE
}  // namespace

void fillCircleWithBrush(QPainter& painter, const QRectF& square, const QRadialGradient& gradient) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(gradient);
  painter.drawEllipse(square);
  painter.restore();
}

void fillCircle(QPainter& painter, const QRectF& square, const QRadialGradient& gradient) {
  const QTransform device = painter.deviceTransform();
  if (!VOSSA_FILE::drawsOnThisThread(painter, gradient, device)) return fillCircleWithBrush(painter, square, gradient);

  // Everything below is in device pixels.
  const double k = device.m11();
  const QPointF c = device.map(square.center());
  const double r = k * std::min(square.width(), square.height()) / 2;
  const QPointF g = device.map(gradient.center());
  const double gr = k * gradient.radius();
  if (!(r > 0) || !(gr > 0) || !std::isfinite(r + gr + c.x() + c.y() + g.x() + g.y())) return;

  const VOSSA_FILE::ColorTable table = VOSSA_FILE::colorTable(gradient.stops());
  int lastVisible = VOSSA_FILE::tableSize - 1;
  while (lastVisible >= 0 && qAlpha(table[lastVisible]) == 0) --lastVisible;
  if (lastVisible < 0) return;
  // A pixel is looked up at int(t × 1023 + 0.5): beyond this radius around the gradient's centre
  // every pixel is transparent and left out.
  const double gv = gr * (lastVisible + 0.5) / (VOSSA_FILE::tableSize - 1);
  const double rc = r + 0.75;  // beyond it a pixel has no coverage (half a pixel's diagonal, and more)

  const int x0 = static_cast<int>(std::floor(std::max(c.x() - rc, g.x() - gv)));
  const int x1 = static_cast<int>(std::ceil(std::min(c.x() + rc, g.x() + gv)));
  const int y0 = static_cast<int>(std::floor(std::max(c.y() - rc, g.y() - gv)));
  const int y1 = static_cast<int>(std::ceil(std::min(c.y() + rc, g.y() + gv)));
  if (x1 <= x0 || y1 <= y0) return;
  if (double(x1 - x0) * double(y1 - y0) > VOSSA_FILE::maxScratchPixels) return fillCircleWithBrush(painter, square, gradient);
  const int width = x1 - x0, height = y1 - y0;

  const double toIndex = (VOSSA_FILE::tableSize - 1) / gr;
  const bool concentric = c == g;
  painter.save();
  // From here on the world transform undoes the rest of the painter's mapping: an image drawn at
  // a point lands one to one on the device's pixels there.
  painter.setWorldTransform(device.inverted() * painter.worldTransform());
  QImage& buffer = VOSSA_FILE::scratch(width, std::min(height, VOSSA_FILE::bandRows));
  for (int y = 0; y < height; ++y) {
    const int band = y % VOSSA_FILE::bandRows;
    auto* row = reinterpret_cast<std::uint32_t*>(buffer.scanLine(band));
    const double py = y0 + y + 0.5;
    const double dyc = py - c.y(), dyg = py - g.y();
    // The pixels whose centres may be covered: within both circles' chords.
    const double hc = VOSSA_FILE::halfChord(rc, dyc), hg = VOSSA_FILE::halfChord(gv, dyg);
    int from = width, to = width;
    if (hc >= 0 && hg >= 0) {
      from = std::clamp(static_cast<int>(std::floor(std::max(c.x() - hc, g.x() - hg) - 0.5)) - x0, 0, width);
      to = std::clamp(static_cast<int>(std::ceil(std::min(c.x() + hc, g.x() + hg) - 0.5)) + 1 - x0, from, width);
    }
    std::memset(row, 0, sizeof(std::uint32_t) * static_cast<std::size_t>(from));
    // The pixels whose centres are at least 0.75 inside the circle are fully covered.
    const double hi = VOSSA_FILE::halfChord(r - 0.75, dyc);
    int innerFrom = to, innerTo = to;
    if (hi >= 0) {
      innerFrom = std::clamp(static_cast<int>(std::ceil(c.x() - hi - 0.5)) - x0, from, to);
      innerTo = std::clamp(static_cast<int>(std::floor(c.x() + hi - 0.5)) + 1 - x0, innerFrom, to);
    }
    auto edgePixel = [&](int x) {
      const double px = x0 + x + 0.5;
      const double dxc = px - c.x();
      const double dc = std::sqrt(dxc * dxc + dyc * dyc);
      const double inside = r - dc;
      if (inside <= -0.75 || dc <= 0) return std::uint32_t{0};
      const double dxg = px - g.x();
      const double dg = concentric ? dc : std::sqrt(dxg * dxg + dyg * dyg);
      const std::uint32_t colour = table[std::min(static_cast<int>(dg * toIndex + 0.5), VOSSA_FILE::tableSize - 1)];
      if (inside >= 0.75) return colour;
      // Within a pixel the circle's edge is taken as straight.
      const double coverage = VOSSA_FILE::edgeCoverage(inside, dxc / dc, dyc / dc);
      return VOSSA_FILE::scaled(colour, static_cast<std::uint32_t>(coverage * 256 + 0.5));
    };
    for (int x = from; x < innerFrom; ++x) row[x] = edgePixel(x);
    VOSSA_FILE::fillInner(row, innerFrom, innerTo, x0 + 0.5 - g.x(), dyg * dyg, toIndex, table);
    for (int x = innerTo; x < to; ++x) row[x] = edgePixel(x);
    std::memset(row + to, 0, sizeof(std::uint32_t) * static_cast<std::size_t>(width - to));
    // A full band (or the last rows) is drawn while it is still in the cache: the scratch's
    // corner as an image of exactly the band's size.
    if (band == VOSSA_FILE::bandRows - 1 || y == height - 1) {
      const QImage fill(buffer.constBits(), width, band + 1, buffer.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
      painter.drawImage(QPoint(x0, y0 + y - band), fill);
    }
  }

  painter.restore();
}

}  // namespace vossa::design::radial_fill
