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
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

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

// Whether the painter draws onto a raster device in the source-over mode, mapped to its pixels by
// a uniform scale and a translation.
bool blitsOnThisThread(QPainter& painter, const QTransform& device) {
  const QPaintEngine* engine = painter.paintEngine();
  return engine && engine->type() == QPaintEngine::Raster &&
         painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
         device.type() <= QTransform::TxScale && device.m11() > 0 && qFuzzyCompare(device.m11(), device.m22());
}

bool drawsOnThisThread(QPainter& painter, const QRadialGradient& gradient, const QTransform& device) {
  return blitsOnThisThread(painter, device) && gradient.focalPoint() == gradient.center() &&
         gradient.spread() == QGradient::PadSpread && gradient.coordinateMode() == QGradient::LogicalMode &&
         gradient.interpolationMode() == QGradient::ColorInterpolation;
}

// Computes device pixels x0 ... x0 + width of the rows y0 ... y0 + height with `row(y, pixels)`
// (y counted from y0, pixels from x0, all to be written) into the scratch image and draws them a
// band of rows at a time, while the band is still in the cache, by untransformed drawImage calls.
// `span(firstRow, rows)` may narrow a band to the pixels [from, to) that can be drawn at all, and
// split it where its middle is clear (a ring's hole): it returns up to two such pieces.
template <class Row, class Span>
void drawRows(QPainter& painter, int x0, int y0, int width, int height, const Row& row, const Span& span) {
  painter.save();
  // From here on the world transform undoes the rest of the painter's mapping: an image drawn at
  // a point lands one to one on the device's pixels there.
  painter.setWorldTransform(painter.deviceTransform().inverted() * painter.worldTransform());
  QImage& buffer = scratch(width, std::min(height, bandRows));
  for (int top = 0; top < height; top += bandRows) {
    const int rows = std::min(bandRows, height - top);
    for (int y = 0; y < rows; ++y) row(top + y, reinterpret_cast<std::uint32_t*>(buffer.scanLine(y)));
    for (const auto& [from, to] : span(top, rows)) {
      if (to <= from) continue;
      const QImage piece(buffer.constBits() + static_cast<std::size_t>(from) * sizeof(std::uint32_t), to - from, rows,
                         buffer.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
      painter.drawImage(QPoint(x0 + from, y0 + top), piece);
    }
  }
  painter.restore();
}

// A colour as premultiplied channels of 0 ... 1, and back as a premultiplied pixel.
struct Premultiplied {
  float r, g, b, a;
  static Premultiplied of(const QColor& c) {
    const float a = c.alphaF();
    return {c.redF() * a, c.greenF() * a, c.blueF() * a, a};
  }
};

std::uint32_t pixel(float r, float g, float b, float a) {
  auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// The share of a pixel covered by a straight band of half-width `half` whose middle is at the
// signed distance `e` from the pixel's centre along the band's unit normal (nx, ny).
float band(double e, double half, double nx, double ny) {
  return static_cast<float>(std::max(0.0, edgeCoverage(half - e, nx, ny) - edgeCoverage(-half - e, nx, ny)));
}

// The pixels a ring of a radius and half-width covers at all, with their share of its line and
// their place from its centre, in rows of a picture of `width` x `height` whose corner is (0, 0):
// the same on every paint of a ring of one size and place, while its arc changes.
struct RingPixel {
  int x;
  float ring;
  double dx, dy, d;
};

struct RingPixels {
  QPointF centre;
  double radius = 0, half = 0;
  int width = 0, height = 0;
  std::vector<RingPixel> pixels;
  std::vector<std::pair<std::size_t, std::size_t>> rows;  // each row's [first, last) pixels
};

const RingPixels& ringPixels(const QPointF& centre, double radius, double half, int width, int height) {
  thread_local RingPixels kept;
  if (kept.centre == centre && kept.radius == radius && kept.half == half && kept.width == width &&
      kept.height == height)
    return kept;
  kept = RingPixels{centre, radius, half, width, height, {}, {}};
  const double reach = radius + half + 1, hole = radius - half - 1;
  for (int y = 0; y < height; ++y) {
    const std::size_t first = kept.pixels.size();
    const double dy = y + 0.5 - centre.y();
    const double outer = halfChord(reach, dy);
    const double inner = hole > 0 ? halfChord(hole, dy) : -1;
    const auto run = [&](double from, double to) {
      const int a0 = std::clamp(static_cast<int>(std::floor(from - 0.5)), 0, width);
      const int a1 = std::clamp(static_cast<int>(std::ceil(to - 0.5)) + 1, a0, width);
      for (int x = a0; x < a1; ++x) {
        const double dx = x + 0.5 - centre.x(), d = std::sqrt(dx * dx + dy * dy);
        const float ring = d > 0 ? band(d - radius, half, dx / d, dy / d) : 0.0f;
        if (ring > 0) kept.pixels.push_back({x, ring, dx, dy, d});
      }
    };
    if (outer >= 0 && inner < 0) {
      run(centre.x() - outer, centre.x() + outer);
    } else if (outer >= 0) {
      run(centre.x() - outer, centre.x() - inner);
      run(centre.x() + inner, centre.x() + outer);
    }
    kept.rows.emplace_back(first, kept.pixels.size());
  }
  return kept;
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
  // Where both centres share a vertical line through a pixel's centre or edge, pixel x of a row
  // mirrors pixel `mirror` - x.
  const double twice = 2 * (g.x() - x0) - 1;
  const int mirror = c.x() == g.x() && twice == std::round(twice) && twice > 0 ? static_cast<int>(twice) : 0;
  const auto fillRow = [&](int y, std::uint32_t* row) {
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
    // A row mirrored about the centres' vertical line is worked out up to that line only.
    const int split = mirror ? std::clamp(mirror / 2 + 1, from, to) : to;
    for (int x = from; x < std::min(innerFrom, split); ++x) row[x] = edgePixel(x);
    VOSSA_FILE::fillInner(row, innerFrom, std::min(innerTo, split), x0 + 0.5 - g.x(), dyg * dyg, toIndex, table);
    for (int x = innerTo; x < split; ++x) row[x] = edgePixel(x);
    for (int x = split; x < to; ++x) row[x] = mirror - x >= from && mirror - x < split ? row[mirror - x] : edgePixel(x);
    std::memset(row + to, 0, sizeof(std::uint32_t) * static_cast<std::size_t>(width - to));
  };
  VOSSA_FILE::drawRows(painter, x0, y0, width, height, fillRow,
                       [width](int, int) { return std::array<std::pair<int, int>, 1>{{{0, width}}}; });
}

bool strokeRing(QPainter& painter, const QRectF& circle, double lineWidth, const QColor& track, const QColor& arc,
                double sweep) {
  const QTransform device = painter.deviceTransform();
  if (!VOSSA_FILE::blitsOnThisThread(painter, device)) return false;
  // Everything below is in device pixels.
  const double k = device.m11();
  const QPointF c = device.map(circle.center());
  const double radius = k * std::min(circle.width(), circle.height()) / 2;
  const double half = k * lineWidth / 2;
  // A line a device pixel wide or less is left to Qt's thin-line stroker, which draws it lightly.
  if (!(half > 0.5)) return false;
  if (!(radius > 0) || !std::isfinite(radius + half + c.x() + c.y())) return true;
  const double reach = radius + half + 1;  // beyond it, and within radius - half - 1, nothing is covered
  if (4 * reach * reach > VOSSA_FILE::maxScratchPixels) return false;
  const double hole = radius - half - 1;

  const int x0 = static_cast<int>(std::floor(c.x() - reach)), x1 = static_cast<int>(std::ceil(c.x() + reach));
  const int y0 = static_cast<int>(std::floor(c.y() - reach)), y1 = static_cast<int>(std::ceil(c.y() + reach));
  const int width = x1 - x0, height = y1 - y0;

  const double s = std::isfinite(sweep) ? std::clamp(sweep, 0.0, 1.0) : 0.0;
  const bool whole = s >= 1, partial = s > 0 && s < 1;
  const double phi = 2 * std::numbers::pi * s;
  // The arc runs clockwise from twelve o'clock to the end direction u; n points from the end's
  // line into the arc's side.
  const double ux = std::sin(phi), uy = -std::cos(phi);
  const double nx = -std::cos(phi), ny = -std::sin(phi);
  const QPointF ends[2] = {QPointF(c.x(), c.y() - radius), QPointF(c.x() + radius * ux, c.y() + radius * uy)};
  const VOSSA_FILE::Premultiplied t = VOSSA_FILE::Premultiplied::of(track), a = VOSSA_FILE::Premultiplied::of(arc);

  // The share of a pixel inside the arc's angle: by the side of its two boundary rays, softened
  // over a pixel near them.
  const auto within = [&](double dx, double dy, double d) {
    const double s1 = dx, s2 = dx * nx + dy * ny;
    const bool inside = phi <= std::numbers::pi ? (s1 >= 0 && s2 >= 0) : (s1 >= 0 || s2 >= 0);
    const double toStart = dy < 0 ? std::abs(dx) : d;
    const double toEnd = dx * ux + dy * uy > 0 ? std::abs(dx * uy - dy * ux) : d;
    const double nearest = std::min(toStart, toEnd);
    // The nearer ray's share of the pixel, its edge taken as straight across it.
    const double edge = toStart <= toEnd ? VOSSA_FILE::edgeCoverage(nearest, 1, 0)
                                         : VOSSA_FILE::edgeCoverage(nearest, nx, ny);
    return static_cast<float>(inside ? edge : 1 - edge);
  };
  const VOSSA_FILE::RingPixels& ringPixels =
      VOSSA_FILE::ringPixels(QPointF(c.x() - x0, c.y() - y0), radius, half, width, height);
  const auto fillRow = [&](int y, std::uint32_t* row) {
    std::memset(row, 0, sizeof(std::uint32_t) * static_cast<std::size_t>(width));
    const auto [first, last] = ringPixels.rows[static_cast<std::size_t>(y)];
    for (std::size_t i = first; i < last; ++i) {
      const VOSSA_FILE::RingPixel& r = ringPixels.pixels[i];
      float on = whole ? r.ring : 0.0f;
      if (partial) {
        on = std::min(r.ring, within(r.dx, r.dy, r.d));
        for (const QPointF& end : ends) {  // the round caps
          const double ex = x0 + r.x + 0.5 - end.x(), ey = y0 + y + 0.5 - end.y();
          const double e2 = ex * ex + ey * ey;
          if (e2 < (half + 1) * (half + 1)) {
            const double e = std::sqrt(e2);
            on = std::max(on, static_cast<float>(e > 0 ? VOSSA_FILE::edgeCoverage(half - e, ex / e, ey / e) : 1.0));
          }
        }
      }
      // The arc over the track.
      const float under = r.ring * (1 - a.a * on);
      row[r.x] = VOSSA_FILE::pixel(a.r * on + t.r * under, a.g * on + t.g * under, a.b * on + t.b * under,
                                   a.a * on + t.a * under);
    }
  };
  const auto chord = VOSSA_FILE::halfChord;
  // A band is drawn as its ring's left and right pieces where the hole parts them.
  const auto pieces = [&](int top, int rows) {
    double outer = -1, inner = std::numeric_limits<double>::max();
    for (int y = top; y < top + rows; ++y) {
      const double dy = y0 + y + 0.5 - c.y();
      outer = std::max(outer, chord(reach, dy));
      inner = std::min(inner, hole > 0 ? chord(hole, dy) : -1);
    }
    std::array<std::pair<int, int>, 2> spans{};
    if (outer < 0) return spans;
    const auto column = [&](double x) { return std::clamp(static_cast<int>(std::floor(x)) - x0, 0, width); };
    if (inner <= 2) {
      spans[0] = {column(c.x() - outer - 1), column(c.x() + outer + 2)};
    } else {
      spans[0] = {column(c.x() - outer - 1), column(c.x() - inner + 2)};
      spans[1] = {column(c.x() + inner - 1), column(c.x() + outer + 2)};
    }
    return spans;
  };
  VOSSA_FILE::drawRows(painter, x0, y0, width, height, fillRow, pieces);
  return true;
}

}  // namespace vossa::design::radial_fill
