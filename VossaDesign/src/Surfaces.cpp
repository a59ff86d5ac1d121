#include <Foundation/Bundle.h>
#include <VossaDesign/Surfaces.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/CardPictures.h>
#include <VossaDesign/LanguageType.h>
#include <VossaDesign/Typography.h>

#include "Companion.h"

#include <QImage>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <mutex>
#include <optional>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

using companion_detail::Companion;

double finiteOrZero(double v) { return std::isfinite(v) ? v : 0; }

// The continuous corner as a unit curve: points (x, y) in multiples of the radius, x back along the
// edge that arrives at the corner, y along the edge that leaves it. The curve starts 1.52866 radii
// before the corner, so its curvature grows smoothly instead of jumping onto a circle.
constexpr double cornerReach = 1.52866483;

struct CornerFrame {
  QPointF corner;
  QPointF back;  // unit vector back along the arriving edge
  QPointF next;  // unit vector along the leaving edge
};

void addContinuousCorner(QPainterPath& path, const CornerFrame& f, double r) {
  auto P = [&](double x, double y) { return f.corner + f.back * (x * r) + f.next * (y * r); };
  path.lineTo(P(1.52866471, 0));
  path.cubicTo(P(1.08849323, 0), P(0.86840689, 0), P(0.66993427, 0.06549600));
  path.lineTo(P(0.63149399, 0.07491100));
  path.cubicTo(P(0.37282392, 0.16905899), P(0.16906013, 0.37282401), P(0.07491176, 0.63149399));
  path.cubicTo(P(0, 0.86840701), P(0, 1.08849299), P(0, 1.52866483));
}

// Gaussian blur of an alpha buffer (width x height), in place, separable.
void blurAlpha(std::vector<float>& alpha, int width, int height, double sigma) {
  if (!(sigma > 0.01) || width <= 0 || height <= 0) return;
  const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
  std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
  float sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    const float k = static_cast<float>(std::exp(-(i * i) / (2 * sigma * sigma)));
    kernel[static_cast<std::size_t>(i + radius)] = k;
    sum += k;
  }
  for (float& k : kernel) k /= sum;

  // Inside a run of one value at least as wide as the kernel the blur gives that value back, so
  // only the values near a change are summed: most of a card's picture is such runs (clear around
  // it, its fill inside). `changed` is the last index up to the window's far end whose value
  // differs from the one before it; a window that is cut off by the picture's edge keeps the plain
  // sum unless its value is 0, as the kernel is not renormalised there.
  std::vector<float> temp(alpha.size());
  auto at = [width](int x, int y) { return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x); };
  for (int y = 0; y < height; ++y) {
    const float* in = &alpha[at(0, y)];
    float* out = &temp[at(0, y)];
    int changed = 0, lead = 0;
    for (int x = 0; x < width; ++x) {
      const int lo = std::max(0, x - radius), hi = std::min(width - 1, x + radius);
      while (lead < hi) {
        ++lead;
        if (in[lead] != in[lead - 1]) changed = lead;
      }
      if (changed <= lo && (in[x] == 0 || (x - radius >= 0 && x + radius < width))) {
        out[x] = in[x];
        continue;
      }
      float acc = 0;
      for (int i = lo; i <= hi; ++i) acc += in[i] * kernel[static_cast<std::size_t>(i - x + radius)];
      out[x] = acc;
    }
  }
  std::vector<int> changed(static_cast<std::size_t>(width), 0);
  int lead = 0;
  for (int y = 0; y < height; ++y) {
    const int lo = std::max(0, y - radius), hi = std::min(height - 1, y + radius);
    while (lead < hi) {
      ++lead;
      const float* row = &temp[at(0, lead)];
      const float* above = &temp[at(0, lead - 1)];
      for (int x = 0; x < width; ++x)
        if (row[x] != above[x]) changed[static_cast<std::size_t>(x)] = lead;
    }
    const bool whole = y - radius >= 0 && y + radius < height;
    const float* in = &temp[at(0, y)];
    float* out = &alpha[at(0, y)];
    for (int x = 0; x < width; ++x) {
      if (changed[static_cast<std::size_t>(x)] <= lo && (whole || in[x] == 0)) {
        out[x] = in[x];
        continue;
      }
      float acc = 0;
      for (int i = lo; i <= hi; ++i) acc += temp[at(x, i)] * kernel[static_cast<std::size_t>(i - y + radius)];
      out[x] = acc;
    }
  }
}

QMargins ceilMargins(const QMarginsF& m) {
  return QMargins(static_cast<int>(std::ceil(m.left())), static_cast<int>(std::ceil(m.top())),
                  static_cast<int>(std::ceil(m.right())), static_cast<int>(std::ceil(m.bottom())));
}

void drawCardGroup(QPainter& p, const QRectF& rect, const QBrush& fill, double radius, LitEdge edge,
                   const CardLayers& layers, const EnvironmentValues& environment) {
  const CardShape shape(radius);
  p.setPen(Qt::NoPen);
  p.fillPath(shape.path(rect), fill);
  if (layers.topLight) {
    const ShadowLayer& light = *layers.topLight;
    const double width = std::max(finiteOrZero(light.y), 1.0);
    const double height = std::max(rect.height(), 1.0);
    const double clearAt = std::clamp(CardBackground::topLightDepth(rect.height(), radius) / height, 0.0, 1.0);
    QColor color = toQColor(light.color);
    QLinearGradient mask(rect.topLeft(), QPointF(rect.left(), rect.top() + height));
    mask.setColorAt(0, color);
    color.setAlphaF(0);
    mask.setColorAt(clearAt, color);
    mask.setColorAt(1, color);
    p.fillPath(shape.strokeInside(rect, width), mask);
  }
  if (layers.innerRing) {
    const ShadowLayer& ring = *layers.innerRing;
    p.fillPath(shape.strokeInside(rect, finiteOrZero(ring.spread)), toQColor(ring.color));
  }
  if (layers.outline && edge != LitEdge::none)
    p.fillPath(shape.strokeInside(rect, 1), Palette::textSecondary.resolve(environment));
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Card shape

QPainterPath continuousRoundedRect(const QRectF& rect, double radius) {
  using namespace VOSSA_FILE;
  QPainterPath path;
  const double r = std::max(0.0, finiteOrZero(radius));
  const double half = std::min(rect.width(), rect.height()) / 2;
  if (r <= 0) {
    path.addRect(rect);
    return path;
  }
  if (r * cornerReach > half) {
    // No room for the smooth run-in: plain circular corners of the same radius.
    path.addRoundedRect(rect, std::min(r, half), std::min(r, half));
    return path;
  }
  const CornerFrame corners[4] = {
      {rect.topRight(), {-1, 0}, {0, 1}},
      {rect.bottomRight(), {0, -1}, {-1, 0}},
      {rect.bottomLeft(), {1, 0}, {0, -1}},
      {rect.topLeft(), {0, 1}, {1, 0}},
  };
  path.moveTo(rect.left() + cornerReach * r, rect.top());
  for (const auto& corner : corners) addContinuousCorner(path, corner, r);
  path.closeSubpath();
  return path;
}

CardShape::Geometry CardShape::geometry(const QRectF& rect) const {
  using VOSSA_FILE::finiteOrZero;
  const double inset = finiteOrZero(inset_);
  QRectF inner = rect.normalized().adjusted(inset, inset, -inset, -inset);
  if (inner.width() < 0 || inner.height() < 0) {
    const QPointF c = rect.center();
    inner = QRectF(c.x() - std::max(inner.width(), 0.0) / 2, c.y() - std::max(inner.height(), 0.0) / 2,
                   std::max(inner.width(), 0.0), std::max(inner.height(), 0.0));
  }
  const double effective = std::max(0.0, finiteOrZero(radius_) - inset);
  const double half = std::min(inner.width(), inner.height()) / 2;
  if (effective >= half) return Geometry{inner, half, true};
  return Geometry{inner, effective, false};
}

QPainterPath CardShape::path(const QRectF& rect) const {
  const Geometry g = geometry(rect);
  QPainterPath path;
  if (g.capsule) {
    path.addRoundedRect(g.rect, g.cornerRadius, g.cornerRadius);
    return path;
  }
  return continuousRoundedRect(g.rect, g.cornerRadius);
}

QPainterPath CardShape::strokeInside(const QRectF& rect, double lineWidth) const {
  const double w = std::max(0.0, VOSSA_FILE::finiteOrZero(lineWidth));
  if (w <= 0) return {};
  QPainterPathStroker stroker;
  stroker.setWidth(w);
  stroker.setCapStyle(Qt::FlatCap);
  stroker.setJoinStyle(Qt::MiterJoin);
  stroker.setMiterLimit(10);
  return stroker.createStroke(inset(w / 2).path(rect));
}

// ---- Card layers

CardLayers CardLayers::pick(std::span<const ShadowLayer> layers) {
  CardLayers out;
  for (const ShadowLayer& layer : layers) {
    if (layer.inset) {
      if (layer.y != 0) {
        if (!out.topLight) out.topLight = layer;
      } else if (layer.spread > 0) {
        if (!out.innerRing) out.innerRing = layer;
      }
    } else {
      out.dropShadows.push_back(layer);
    }
  }
  return out;
}

CardLayers CardLayers::forEdge(LitEdge edge, bool dark, bool highContrast) {
  if (highContrast) {
    CardLayers out;
    out.outline = edge != LitEdge::none;
    return out;
  }
  switch (edge) {
    case LitEdge::resting: return pick(Tokens::Shadow::litEdge.layers(dark));
    case LitEdge::active: return pick(Tokens::Shadow::litEdgeActive.layers(dark));
    case LitEdge::none: break;
  }
  return {};
}

// ---- Drop shadows

QMarginsF DropShadows::reach(std::span<const ShadowLayer> layers) {
  using VOSSA_FILE::finiteOrZero;
  QMarginsF m;
  for (const ShadowLayer& l : layers) {
    const double spread = 3 * std::max(0.0, finiteOrZero(l.blur)) / 2 + 1;
    const double x = finiteOrZero(l.x), y = finiteOrZero(l.y);
    m += QMarginsF(spread + std::max(0.0, -x), spread + std::max(0.0, -y), spread + std::max(0.0, x),
                   spread + std::max(0.0, y));
  }
  return m;
}

QImage DropShadows::shadowOf(const QImage& image, double sigmaPixels, const QColor& color) {
  const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int w = source.width(), h = source.height();
  std::vector<float> alpha(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    for (int x = 0; x < w; ++x) alpha[static_cast<std::size_t>(y) * w + x] = qAlpha(line[x]) / 255.0f;
  }
  VOSSA_FILE::blurAlpha(alpha, w, h, sigmaPixels);
  QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(image.devicePixelRatio());
  const float cr = static_cast<float>(color.redF()), cg = static_cast<float>(color.greenF()),
              cb = static_cast<float>(color.blueF()), ca = static_cast<float>(color.alphaF());
  // Long runs of one alpha are common (see blurAlpha): each run's pixel is worked out once.
  float lastAlpha = 0;
  QRgb lastPixel = 0;
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const float a = std::clamp(alpha[static_cast<std::size_t>(y) * w + x] * ca, 0.0f, 1.0f);
      if (a != lastAlpha) {
        lastAlpha = a;
        lastPixel = qRgba(static_cast<int>(std::lround(cr * a * 255)), static_cast<int>(std::lround(cg * a * 255)),
                          static_cast<int>(std::lround(cb * a * 255)), static_cast<int>(std::lround(a * 255)));
      }
      line[x] = lastPixel;
    }
  }
  return out;
}

namespace {
namespace VOSSA_FILE {

// Where and how finely a picture of content with its shadows is made for a painter: the area
// the shadows reach (in the painter's points), its size in device pixels and whether it lands on
// whole device pixels (see makePicture). None when the content is drawn straight instead.
struct PictureFrame {
  QRectF area;
  double scale = 1;
  int width = 0;
  int height = 0;
  bool aligned = false;
};

std::optional<PictureFrame> frameOf(const QPainter& painter, const QRectF& bounds, std::span<const ShadowLayer> layers) {
  if (layers.empty()) return std::nullopt;
  PictureFrame f;
  f.scale = deviceScale(painter);
  f.area = bounds.marginsAdded(DropShadows::reach(layers));
  f.width = static_cast<int>(std::ceil(f.area.width() * f.scale));
  f.height = static_cast<int>(std::ceil(f.area.height() * f.scale));
  if (f.width <= 0 || f.height <= 0 || static_cast<long long>(f.width) * f.height > 64LL * 1024 * 1024) return std::nullopt;
  const QTransform transform = painter.combinedTransform();
  const double originY =
      transform.map(f.area.topLeft()).y() * (painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
  f.aligned = transform.type() <= QTransform::TxScale && transform.m11() == transform.m22() &&
              f.scale == std::round(f.scale) && std::abs(originY - std::round(originY)) < 1e-6;
  return f;
}

// The picture in pieces, each laid down at a row of the frame's area; the pieces of alike rows
// share one image.
struct ShadowPicture {
  struct Piece {
    int top = 0;
    QImage rows;
  };
  std::vector<Piece> pieces;

  // The memory the pieces hold, an image shared by several pieces counted once.
  std::size_t bytes() const {
    std::size_t total = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const bool seen = std::any_of(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(i),
                                    [&](const Piece& p) { return p.rows.cacheKey() == pieces[i].rows.cacheKey(); });
      if (!seen) total += static_cast<std::size_t>(pieces[i].rows.sizeInBytes());
    }
    return total;
  }
};

ShadowPicture makePicture(const QPainter& painter, const PictureFrame& frame, std::span<const ShadowLayer> layers,
                          const std::function<void(QPainter&)>& content, std::optional<DropShadows::AlikeRows> alike) {
  const QRectF area = frame.area;
  const double scale = frame.scale;
  const int w = frame.width, h = frame.height;
  const auto sigmaOf = [scale](const ShadowLayer& layer) { return std::max(0.0, finiteOrZero(layer.blur)) / 2 * scale; };
  // The picture is made in bands of rows, each from its content and shadows over the band and
  // `halo` rows either side (what a band's rows depend on: every layer's blur and offset), so a
  // tall card never needs buffers of its whole size; each band's rows come out as they would from
  // the whole picture. Bands meet without a seam only where they land on whole device pixels at a
  // whole number of them a point; under a turned painter, at another scale or between pixels, the
  // picture is made whole.
  int halo = 0;
  for (const ShadowLayer& layer : layers)
    halo += static_cast<int>(std::ceil(3 * sigmaOf(layer))) +
            static_cast<int>(std::ceil(std::abs(finiteOrZero(layer.y)) * scale)) + 2;
  const int bandRows = frame.aligned ? 128 : h;
  // The picture's rows [top, bottom).
  const auto band = [&](int top, int bottom) {
    const int from = std::max(0, top - halo), to = std::min(h, bottom + halo);
    QImage group(w, to - from, QImage::Format_ARGB32_Premultiplied);
    group.setDevicePixelRatio(scale);
    group.fill(Qt::transparent);
    {
      QPainter g(&group);
      g.setRenderHints(painter.renderHints() | QPainter::Antialiasing);
      g.translate(-area.left(), -area.top() - from / scale);
      content(g);
    }
    for (const ShadowLayer& layer : layers) {
      const QImage shadow = DropShadows::shadowOf(group, sigmaOf(layer), toQColor(layer.color));
      QImage combined(group.size(), QImage::Format_ARGB32_Premultiplied);
      combined.setDevicePixelRatio(scale);
      combined.fill(Qt::transparent);
      QPainter c(&combined);
      c.drawImage(QPointF(finiteOrZero(layer.x), finiteOrZero(layer.y)), shadow);
      c.drawImage(QPointF(0, 0), group);
      c.end();
      group = std::move(combined);
    }
    QImage rows = group.copy(0, top - from, w, bottom - top);
    rows.setDevicePixelRatio(scale);
    return rows;
  };
  ShadowPicture picture;
  const auto lay = [&](int top, QImage rows) { picture.pieces.push_back({top, std::move(rows)}); };
  // Rows whose content and that of the `halo` rows either side are all alike come out alike: one
  // of them is worked out and laid down for all (a pixel inside the content's alike rows, clear
  // of their first and last pixel rows, which may be partly covered).
  int middleTop = h, middleBottom = h;
  if (frame.aligned && alike) {
    middleTop = std::max(0, static_cast<int>(std::ceil((alike->top - area.top()) * scale)) + 1 + halo);
    middleBottom = std::min(h, static_cast<int>(std::floor((alike->bottom - area.top()) * scale)) - 1 - halo);
    if (middleBottom - middleTop < 2 * bandRows) middleTop = middleBottom = h;
  }
  for (int top = 0; top < middleTop; top += bandRows) lay(top, band(top, std::min(middleTop, top + bandRows)));
  if (middleTop < middleBottom) {
    const QImage row = band(middleTop, middleTop + 1);
    QImage rows(w, bandRows, QImage::Format_ARGB32_Premultiplied);
    rows.setDevicePixelRatio(scale);
    for (int y = 0; y < bandRows; ++y)
      std::memcpy(rows.scanLine(y), row.constScanLine(0), static_cast<std::size_t>(w) * sizeof(QRgb));
    for (int top = middleTop; top < middleBottom; top += bandRows) {
      if (top + bandRows <= middleBottom) {
        lay(top, rows);
      } else {
        QImage last = rows.copy(0, 0, w, middleBottom - top);
        last.setDevicePixelRatio(scale);
        lay(top, std::move(last));
      }
    }
  }
  for (int top = middleBottom; top < h; top += bandRows) lay(top, band(top, std::min(h, top + bandRows)));
  return picture;
}

void layPicture(QPainter& painter, const PictureFrame& frame, const ShadowPicture& picture) {
  for (const ShadowPicture::Piece& piece : picture.pieces)
    painter.drawImage(QPointF(frame.area.left(), frame.area.top() + piece.top / frame.scale), piece.rows);
}

}  // namespace VOSSA_FILE
}  // namespace

void DropShadows::paint(QPainter& painter, const QRectF& bounds, std::span<const ShadowLayer> layers,
                        const std::function<void(QPainter&)>& content, std::optional<AlikeRows> alike) {
  using namespace VOSSA_FILE;
  const std::optional<PictureFrame> frame = frameOf(painter, bounds, layers);
  if (!frame) {
    content(painter);
    return;
  }
  layPicture(painter, *frame, makePicture(painter, *frame, layers, content, alike));
}

double deviceScale(const QPainter& painter) {
  double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QTransform t = painter.combinedTransform();
  const double s = std::sqrt(std::abs(t.determinant()));
  if (std::isfinite(s) && s > 0) dpr *= s;
  return std::clamp(dpr, 0.25, 8.0);
}

void paintGroup(QPainter& painter, const QRectF& area, double opacity, const std::function<void(QPainter&)>& content) {
  const double o = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
  if (o >= 1) {
    painter.save();
    content(painter);
    painter.restore();
    return;
  }
  const double scale = deviceScale(painter);
  const int w = static_cast<int>(std::ceil(area.width() * scale));
  const int h = static_cast<int>(std::ceil(area.height() * scale));
  if (o <= 0 || w <= 0 || h <= 0 || static_cast<long long>(w) * h > 64LL * 1024 * 1024) return;
  QImage group(w, h, QImage::Format_ARGB32_Premultiplied);
  group.setDevicePixelRatio(scale);
  group.fill(Qt::transparent);
  {
    QPainter g(&group);
    g.setRenderHints(painter.renderHints());
    g.translate(-area.topLeft());
    content(g);
  }
  painter.save();
  painter.setOpacity(painter.opacity() * o);
  painter.drawImage(area.topLeft(), group);
  painter.restore();
}

// ---- Card background

bool CardBackground::highContrast(const EnvironmentValues& e) {
  return e.vossaAccessibility.increaseContrast || e.colorSchemeContrast == ColorSchemeContrast::increased;
}

CardLayers CardBackground::layers(LitEdge edge, const EnvironmentValues& e) {
  return CardLayers::forEdge(edge, e.isDark(), highContrast(e));
}

double CardBackground::topLightDepth(double height, double radius) {
  return std::max(0.0, std::min(height / 2, radius));
}

namespace {
namespace VOSSA_FILE {

// What a card's picture depends on besides where it lies: its size, the device scale and whether
// it lands on whole pixels, the painter's hints, its one colour, its shape and its layers.
struct CardPictureKey {
  double width = 0;
  double height = 0;
  double scale = 1;
  bool aligned = false;
  int hints = 0;
  QColor fill;
  double radius = 0;
  LitEdge edge = LitEdge::none;
  std::optional<ShadowLayer> topLight;
  std::optional<ShadowLayer> innerRing;
  std::vector<ShadowLayer> dropShadows;
  bool outline = false;
  QColor outlineColor;

  friend bool operator==(const CardPictureKey&, const CardPictureKey&) = default;
};

// The card pictures made so far, the most recently laid down first, within the budget. Any
// thread may paint a card: one lock guards the list; the pictures' images are shared, not copied.
class CardPictures {
 public:
  static CardPictures& shared() {
    static CardPictures pictures;
    return pictures;
  }

  std::optional<ShadowPicture> find(const CardPictureKey& key) {
    const std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->key == key) {
        entries_.splice(entries_.begin(), entries_, it);
        return entries_.front().picture;
      }
    }
    return std::nullopt;
  }

  // Keeps a picture, letting the least recently used go while the whole is over the budget; one
  // larger than a quarter of it is not kept.
  void keep(CardPictureKey key, const ShadowPicture& picture) {
    const std::size_t bytes = picture.bytes();
    if (bytes > CardBackground::pictureBudget / 4) return;
    const std::lock_guard lock(mutex_);
    entries_.push_front({std::move(key), picture, bytes});
    bytes_ += bytes;
    while (bytes_ > CardBackground::pictureBudget) {
      bytes_ -= entries_.back().bytes;
      entries_.pop_back();
    }
  }

  std::size_t bytes() {
    const std::lock_guard lock(mutex_);
    return bytes_;
  }

  void clear() {
    const std::lock_guard lock(mutex_);
    entries_.clear();
    bytes_ = 0;
  }

 private:
  struct Entry {
    CardPictureKey key;
    ShadowPicture picture;
    std::size_t bytes = 0;
  };
  std::mutex mutex_;
  std::list<Entry> entries_;
  std::size_t bytes_ = 0;
};

}  // namespace VOSSA_FILE
}  // namespace

void CardBackground::paint(QPainter& painter, const QRectF& rect, const QBrush& fill, double radius, LitEdge edge,
                           const EnvironmentValues& environment) {
  using namespace VOSSA_FILE;
  const CardLayers parts = layers(edge, environment);
  // Between its corners and below its top light, a card of one colour is alike from row to row.
  std::optional<DropShadows::AlikeRows> alike;
  if (fill.style() == Qt::SolidPattern) {
    const CardShape::Geometry g = CardShape(radius).geometry(rect);
    const double corner = g.capsule ? g.cornerRadius : cornerReach * g.cornerRadius;
    alike = DropShadows::AlikeRows{g.rect.top() + std::max(corner, topLightDepth(rect.height(), radius)),
                                   g.rect.bottom() - corner};
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const auto content = [&](QPainter& p) { drawCardGroup(p, rect, fill, radius, edge, parts, environment); };
  // A card of one colour looks the same wherever it lies: its picture, once made, is laid down
  // again (a window's cards are painted again at every change around them).
  const std::optional<PictureFrame> frame = frameOf(painter, rect, parts.dropShadows);
  if (frame && fill.style() == Qt::SolidPattern && std::isfinite(radius) && std::isfinite(rect.width()) &&
      std::isfinite(rect.height())) {
    CardPictureKey key{rect.width(),
                       rect.height(),
                       frame->scale,
                       frame->aligned,
                       static_cast<int>(painter.renderHints()),
                       fill.color(),
                       radius,
                       edge,
                       parts.topLight,
                       parts.innerRing,
                       parts.dropShadows,
                       parts.outline,
                       parts.outline ? Palette::textSecondary.resolve(environment) : QColor()};
    CardPictures& pictures = CardPictures::shared();
    std::optional<ShadowPicture> picture = pictures.find(key);
    if (!picture) {
      picture = makePicture(painter, *frame, parts.dropShadows, content, alike);
      pictures.keep(std::move(key), *picture);
    }
    layPicture(painter, *frame, *picture);
  } else {
    DropShadows::paint(painter, rect, parts.dropShadows, content, alike);
  }
  painter.restore();
}

std::size_t CardBackground::cachedPictureBytes() { return VOSSA_FILE::CardPictures::shared().bytes(); }

void CardBackground::forgetCachedPictures() { VOSSA_FILE::CardPictures::shared().clear(); }

void paintHairline(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillPath(CardShape(radius).strokeInside(rect, 1), color);
  painter.restore();
}

// ---- Modifiers

namespace {
namespace VOSSA_FILE {
Companion* attachCard(QWidget* view, LitEdge edge, Companion::Painter painter) {
  if (!view) return nullptr;
  Companion* c = Companion::find(view, "vossaCard");
  if (!c) c = new Companion(view, Companion::Stacking::below, "vossaCard");
  QMarginsF reach;
  for (bool dark : {false, true})
    reach = reach | DropShadows::reach(CardLayers::forEdge(edge, dark, false).dropShadows);
  c->setMargins(ceilMargins(reach));
  c->setPainter(std::move(painter));
  return c;
}
}  // namespace VOSSA_FILE
}  // namespace

QWidget* vossaCard(QWidget* view, const QBrush& fill, double radius, LitEdge edge) {
  return VOSSA_FILE::attachCard(view, edge, [fill, radius, edge](QPainter& p, const QRectF& r,
                                                                      const EnvironmentValues& e) {
    CardBackground::paint(p, r, fill, radius, edge, e);
  });
}

QWidget* vossaCard(QWidget* view, const VossaColor& fill, double radius, LitEdge edge) {
  return VOSSA_FILE::attachCard(view, edge, [fill, radius, edge](QPainter& p, const QRectF& r,
                                                                      const EnvironmentValues& e) {
    CardBackground::paint(p, r, fill.resolve(e), radius, edge, e);
  });
}

QWidget* vossaHairline(QWidget* view, double radius, const VossaColor& color) {
  using VOSSA_FILE::Companion;
  if (!view) return nullptr;
  Companion* c = Companion::find(view, "vossaHairline");
  if (!c) c = new Companion(view, Companion::Stacking::above, "vossaHairline");
  c->setPainter([radius, color](QPainter& p, const QRectF& r, const EnvironmentValues& e) {
    paintHairline(p, r, radius, color.resolve(e));
  });
  return c;
}

// ---- Grain and background

const QImage& Grain::image() {
  static QImage grain;
  static std::once_flag loaded;
  std::call_once(loaded, [] {
    const auto bundle = findDesignResourceBundle(resourceFolderCandidates());
    if (!bundle) return;
    QImage read(QString::fromStdString(*bundle + "/" + fileName));
    if (!read.isNull()) grain = read.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  });
  return grain;
}

void Grain::paint(QPainter& painter, const QRectF& rect) {
  const QImage& tile = image();
  if (tile.isNull()) return;
  QBrush brush(tile);
  QTransform t;
  t.translate(rect.left(), rect.top());
  t.scale(0.5, 0.5);
  brush.setTransform(t);
  painter.fillRect(rect, brush);
}

VossaBackground::VossaBackground(const VossaColor& fill, QWidget* parent) : QWidget(parent), fill_(fill) {
  setObjectName(QStringLiteral("vossaBackground"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibilityHidden(this);
}

void VossaBackground::setFill(const VossaColor& fill) {
  fill_ = fill;
  update();
}

namespace {
namespace VOSSA_FILE {

// The ground: the fill and over it the grain in the appearance's blend.
void paintGround(QPainter& painter, const QRectF& rect, const QColor& fill, bool dark) {
  painter.fillRect(rect, fill);
  painter.save();
  painter.setCompositionMode(dark ? QPainter::CompositionMode_Overlay : QPainter::CompositionMode_Multiply);
  painter.setOpacity(dark ? Tokens::Opacity::grainDusk : Tokens::Opacity::grainDawn);
  Grain::paint(painter, rect);
  painter.restore();
}

// What a ground's pixels depend on besides where it lies.
struct GroundKey {
  QSize size;
  QRgb fill = 0;
  bool dark = false;
  int hints = 0;

  friend bool operator==(const GroundKey&, const GroundKey&) = default;
};

// Grounds painted more than once, as pictures. The grain is drawn through a scaled texture over
// every pixel of a window's ground, which is most of a window's first frame and of every repaint
// of a part of it; a ground of an opaque fill covers what lies behind it, so its picture laid down
// again gives the very same pixels. A ground is kept from its second paint on (one painted once
// costs nothing more), within a small budget. Any thread may paint a ground: one lock guards it.
class GroundPictures {
 public:
  static GroundPictures& shared() {
    static auto* pictures = new GroundPictures;  // never freed: no image outlives the application
    return *pictures;
  }

  // The picture for `key`, if kept; notes that it was asked for.
  std::optional<QImage> find(const GroundKey& key, bool& seenBefore) {
    const std::lock_guard lock(mutex_);
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
      if (it->first == key) {
        kept_.splice(kept_.begin(), kept_, it);
        return kept_.front().second;
      }
    }
    const auto seen = std::find(seen_.begin(), seen_.end(), key);
    seenBefore = seen != seen_.end();
    if (!seenBefore) {
      seen_.push_front(key);
      if (seen_.size() > 8) seen_.pop_back();
    }
    return std::nullopt;
  }

  void keep(const GroundKey& key, const QImage& picture) {
    const std::lock_guard lock(mutex_);
    kept_.emplace_front(key, picture);
    std::size_t bytes = 0;
    for (auto it = kept_.begin(); it != kept_.end();) {
      bytes += static_cast<std::size_t>(it->second.sizeInBytes());
      it = bytes > budget && it != kept_.begin() ? kept_.erase(it) : std::next(it);
    }
  }

 private:
  // Two windows' grounds at a large size.
  static constexpr std::size_t budget = 48u * 1024 * 1024;
  std::mutex mutex_;
  std::list<std::pair<GroundKey, QImage>> kept_;
  std::list<GroundKey> seen_;
};

}  // namespace VOSSA_FILE
}  // namespace

void VossaBackground::paint(QPainter& painter, const QRectF& rect, const VossaColor& fill,
                            const EnvironmentValues& environment) {
  using namespace VOSSA_FILE;
  const QColor ground = fill.resolve(environment);
  if (!environment.vossaAccessibility.showsTexture()) {
    painter.fillRect(rect, ground);
    return;
  }
  const bool dark = environment.isDark();
  // A picture is laid down only where it lands pixel for pixel: an opaque fill, a painter that
  // only moves by whole device pixels, at full opacity, blending over.
  const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : painter.device();
  const QTransform device = painter.deviceTransform();
  const QPointF origin = device.map(rect.topLeft());
  const bool whole = [&] {
    const auto integral = [](double v) { return std::isfinite(v) && v == std::round(v); };
    return integral(origin.x()) && integral(origin.y()) && integral(rect.width()) && integral(rect.height());
  }();
  if (ground.alpha() < 255 || !target || target->devicePixelRatioF() != 1 || device.type() > QTransform::TxTranslate || !whole || painter.opacity() != 1 ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver || rect.width() < 1 || rect.height() < 1 ||
      rect.width() * rect.height() > 16.0 * 1024 * 1024) {
    paintGround(painter, rect, ground, dark);
    return;
  }
  const GroundKey key{rect.size().toSize(), ground.rgba(), dark, static_cast<int>(painter.renderHints())};
  bool seenBefore = false;
  if (const std::optional<QImage> picture = GroundPictures::shared().find(key, seenBefore)) {
    painter.drawImage(rect.topLeft(), *picture);
    return;
  }
  if (!seenBefore) {
    paintGround(painter, rect, ground, dark);
    return;
  }
  QImage picture(key.size, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter p(&picture);
    p.setRenderHints(painter.renderHints());
    paintGround(p, QRectF(QPointF(0, 0), rect.size()), ground, dark);
  }
  GroundPictures::shared().keep(key, picture);
  painter.drawImage(rect.topLeft(), picture);
}

void VossaBackground::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, rect(), fill_, environment(this));
}

}  // namespace vossa::design
