#include <Foundation/Bundle.h>
#include <VossaDesign/Symbols.h>

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

// The names in the order of the resource manifest; each is the file name of its SVG (plus ".svg").
constexpr std::array<std::string_view, 55> table{
    // identity symbols of Blocks and lists
    "sun.max", "sunrise", "moon", "moon.stars", "book", "leaf", "cup.and.saucer", "figure.walk", "house",
    "briefcase", "bed.double", "heart", "bubble.left", "bubble.left.and.bubble.right", "play.rectangle",
    "newspaper", "gamecontroller", "bag", "envelope",
    // sections, settings panes and controls
    "sun.horizon", "shield", "list.bullet", "circle.circle", "chart.bar", "gearshape", "globe", "bell",
    "info.circle", "checkmark", "plus", "xmark", "sidebar.left", "chevron.up.chevron.down", "magnifyingglass",
    "square.on.square", "arrow.up.right", "arrow.up.left.and.arrow.down.right", "arrow.down.right.and.arrow.up.left",
    "play.fill", "pause.fill", "pause", "timer", "stop.circle", "clock", "iphone", "lock", "lock.shield",
    "checkmark.shield",
    // notices and safety explanations
    "macwindow", "bell.slash", "exclamationmark.circle", "switch.2", "trash.slash", "arrow.clockwise", "power",
};

struct RendererKey {
  std::string name;
  FontWeight weight;
  friend bool operator<(const RendererKey& a, const RendererKey& b) {
    return a.name != b.name ? a.name < b.name : a.weight < b.weight;
  }
};

// Parsed symbols by name and weight; a failed load is remembered as null.
std::mutex cacheMutex;
std::map<RendererKey, std::shared_ptr<QSvgRenderer>>& cache() {
  static std::map<RendererKey, std::shared_ptr<QSvgRenderer>> map;
  return map;
}

std::shared_ptr<QSvgRenderer> renderer(std::string_view name, FontWeight weight) {
  if (!Symbols::isKnown(name)) return nullptr;
  std::lock_guard lock(cacheMutex);
  RendererKey key{std::string(name), weight};
  auto it = cache().find(key);
  if (it != cache().end()) return it->second;
  std::shared_ptr<QSvgRenderer> made;
  if (const auto path = Symbols::file(name)) {
    QFile f(QString::fromStdString(*path));
    if (f.open(QIODevice::ReadOnly)) {
      QByteArray svg = f.readAll();
      // Drawn in black and tinted afterwards; the line width follows the weight.
      svg.replace("currentColor", "#000000");
      svg.replace("stroke-width=\"2\"",
                  QByteArray("stroke-width=\"") + QByteArray::number(Symbols::strokeWidth(weight)) + "\"");
      auto r = std::make_shared<QSvgRenderer>(svg);
      if (r->isValid()) made = std::move(r);
    }
  }
  cache().emplace(std::move(key), made);
  return made;
}

// Symbol images made, by what they are drawn from; all go when there are `keptImages` of them.
struct ImageKey {
  std::string name;
  FontWeight weight;
  int pixels;
  double sidePoints;
  quint64 color;
  friend bool operator<(const ImageKey& a, const ImageKey& b) {
    return std::tie(a.name, a.weight, a.pixels, a.sidePoints, a.color) <
           std::tie(b.name, b.weight, b.pixels, b.sidePoints, b.color);
  }
};
constexpr std::size_t keptImages = 512;
std::mutex imagesMutex;
std::map<ImageKey, QImage>& images() {
  static std::map<ImageKey, QImage> map;
  return map;
}

}  // namespace VOSSA_FILE
}  // namespace

std::span<const std::string_view> Symbols::names() { return VOSSA_FILE::table; }

bool Symbols::isKnown(std::string_view name) {
  const auto& t = VOSSA_FILE::table;
  return std::find(t.begin(), t.end(), name) != t.end();
}

std::optional<std::string> Symbols::file(std::string_view name) {
  // Only names of the table reach the file system, so no name can point elsewhere.
  if (!isKnown(name)) return std::nullopt;
  static const std::optional<std::string> bundle = findDesignResourceBundle(resourceFolderCandidates());
  if (!bundle) return std::nullopt;
  std::string path = *bundle + "/Symbols/" + std::string(name) + ".svg";
  if (!QFile::exists(QString::fromStdString(path))) return std::nullopt;
  return path;
}

double Symbols::strokeWidth(FontWeight weight) {
  switch (weight) {
    case FontWeight::ultraLight: return 1;
    case FontWeight::thin: return 1.25;
    case FontWeight::light: return 1.5;
    case FontWeight::regular: return 1.75;
    case FontWeight::medium: return 2;
    case FontWeight::semibold: return 2.25;
    case FontWeight::bold: return 2.5;
    case FontWeight::heavy: return 2.75;
    case FontWeight::black: return 3;
  }
  return 2;
}

double Symbols::side(double pointSize) {
  // The drawings leave a 2-unit margin in their 24-unit grid; a square of 1.2 times the point
  // size makes the drawing itself as tall as the font's size.
  return std::isfinite(pointSize) && pointSize > 0 ? pointSize * 1.2 : 0;
}

double Symbols::side(const QFont& font, ImageScale scale) {
  const double size = font.pixelSize() > 0 ? font.pixelSize() : QFontMetricsF(font).height() * 0.8;
  switch (scale) {
    case ImageScale::small: return side(size * 0.8);
    case ImageScale::medium: return side(size);
    case ImageScale::large: return side(size * 1.3);
  }
  return side(size);
}

QImage Symbols::image(std::string_view name, double sidePoints, double devicePixelRatio, const QColor& color,
                      FontWeight weight) {
  if (!(sidePoints > 0) || !(devicePixelRatio > 0) || sidePoints * devicePixelRatio > 4096) return {};
  auto r = VOSSA_FILE::renderer(name, weight);
  if (!r) return {};
  const int px = std::max(1, static_cast<int>(std::lround(sidePoints * devicePixelRatio)));
  // The same symbol, size and colour come out the same: a window draws its symbols again at every
  // paint, so the images made are kept (a few hundred at most, each a few kilobytes).
  VOSSA_FILE::ImageKey key{std::string(name), weight, px, sidePoints, static_cast<quint64>(color.rgba64())};
  {
    std::lock_guard lock(VOSSA_FILE::imagesMutex);
    auto& images = VOSSA_FILE::images();
    if (auto it = images.find(key); it != images.end()) return it->second;
  }
  QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    r->render(&p, QRectF(0, 0, px, px));
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRectF(0, 0, px, px), color);
  }
  img.setDevicePixelRatio(static_cast<double>(px) / sidePoints);
  std::lock_guard lock(VOSSA_FILE::imagesMutex);
  auto& images = VOSSA_FILE::images();
  if (images.size() >= VOSSA_FILE::keptImages) images.clear();
  images.emplace(std::move(key), img);
  return img;
}

bool Symbols::paint(QPainter& painter, const QRectF& rect, std::string_view name, const QColor& color,
                    FontWeight weight) {
  const double s = std::min(rect.width(), rect.height());
  if (!(s > 0)) return false;
  double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const double scale = std::sqrt(std::abs(painter.combinedTransform().determinant()));
  if (std::isfinite(scale) && scale > 0) dpr *= scale;
  const QImage img = image(name, s, std::clamp(dpr, 0.25, 8.0), color, weight);
  if (img.isNull()) return false;
  const QRectF square(rect.center().x() - s / 2, rect.center().y() - s / 2, s, s);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(square, img);
  painter.restore();
  return true;
}

}  // namespace vossa::design
