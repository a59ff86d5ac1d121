#pragma once
// What everything sits on: the spacing and corner-radius scales of the application's own layouts,
// the card shape (which other primitives reuse), the card surface with its lit edge and shadows,
// drop shadows, the hairline outline and the window background with its film grain.
//
// Each surface comes as a painting function (for views that draw themselves and for offscreen
// rendering) and as a widget or a modifier that attaches it to a widget. Shadows and outlines
// that reach outside a widget are drawn by a companion widget in the same parent, so they are not
// clipped by the widget's own rectangle.

#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Tokens.h>

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>
#include <span>
#include <vector>

class QPainter;

namespace vossa::design {

// Spacings in points.
namespace MacSpace {
inline constexpr double close = 6;
inline constexpr double snug = 10;
inline constexpr double inset = 14;
inline constexpr double wideInset = 18;
}  // namespace MacSpace

// Corner radii in points.
namespace MacRadius {
inline constexpr double keycap = 4;
inline constexpr double popoverRow = 6;
inline constexpr double row = 10;
inline constexpr double settingsGroup = 14;
inline constexpr double tile = 16;
}  // namespace MacRadius

// A rounded plate with continuous corners that turns into a capsule when its radius reaches half
// the shorter side. Insetting keeps the corners concentric with the outer shape.
class CardShape {
 public:
  constexpr explicit CardShape(double radius) : radius_(radius) {}

  // A shape large enough to be a capsule in any rectangle.
  static constexpr CardShape capsule() { return CardShape(1e6); }

  constexpr double radius() const { return radius_; }
  constexpr double insetAmount() const { return inset_; }

  // The same radius with the inset increased by `amount` (a negative amount grows the shape).
  constexpr CardShape inset(double amount) const {
    CardShape s(radius_);
    s.inset_ = inset_ + amount;
    return s;
  }

  // How the shape fills a rectangle.
  struct Geometry {
    QRectF rect;             // the rectangle after the inset
    double cornerRadius = 0;  // the effective radius (half the shorter side for a capsule)
    bool capsule = false;
  };
  Geometry geometry(const QRectF& rect) const;
  QPainterPath path(const QRectF& rect) const;
  // The path of a line of `lineWidth` drawn inside the shape's edge (the stroke of the shape
  // inset by half the width).
  QPainterPath strokeInside(const QRectF& rect, double lineWidth) const;

  friend constexpr bool operator==(const CardShape&, const CardShape&) = default;

 private:
  double radius_ = 0;
  double inset_ = 0;
};

// A rounded rectangle with continuous (smooth) corners of `radius`, or with circular corners
// where a continuous corner would not fit.
QPainterPath continuousRoundedRect(const QRectF& rect, double radius);

// How a card's edge is lit.
enum class LitEdge { resting, active, none };

// The parts of a card's lit edge, picked from the edge's shadow layers.
struct CardLayers {
  std::optional<ShadowLayer> topLight;   // the first inset layer with a y offset
  std::optional<ShadowLayer> innerRing;  // the first inset layer with no y offset and a spread
  std::vector<ShadowLayer> dropShadows;  // every outer layer, in order
  bool outline = false;                  // the high-contrast outline in the secondary text colour

  static CardLayers pick(std::span<const ShadowLayer> layers);
  // The layers of an edge in an appearance; none under high contrast or for `none`.
  static CardLayers forEdge(LitEdge edge, bool dark, bool highContrast);
};

// The drop shadows of a list of layers: each wraps everything before it (content and earlier
// shadows) in a shadow of the layer's colour, blurred with a radius of half the layer's blur and
// offset by its x and y; the spread of outer layers is not used.
namespace DropShadows {
// How far the shadows reach beyond the content, in points, on each side.
QMarginsF reach(std::span<const ShadowLayer> layers);
// Rows of the content, from `top` to `bottom` in its coordinates, that are all alike: a card's
// straight sides between its corners. The picture is worked out once for the rows there.
struct AlikeRows {
  double top;
  double bottom;
};
// Draws `content` (painted by the function in a coordinate space where `bounds` is where it sits)
// with its shadows. The content is drawn as one group, so its shadows are cast by it as a whole.
void paint(QPainter& painter, const QRectF& bounds, std::span<const ShadowLayer> layers,
           const std::function<void(QPainter&)>& content, std::optional<AlikeRows> alike = std::nullopt);
// A blurred copy of an image's alpha in a colour: a gaussian with the given standard deviation in
// pixels. The result has the image's size; callers leave room at the edges.
QImage shadowOf(const QImage& image, double sigmaPixels, const QColor& color);
}  // namespace DropShadows

// The device pixels a painter draws per point: its device's pixel ratio times its own scale.
double deviceScale(const QPainter& painter);

// Draws `content` into a layer covering `area` and lays the layer down at `opacity`, so the parts
// of the content fade as one picture (a part drawn over another does not let it show through).
// At full opacity the content is drawn straight.
void paintGroup(QPainter& painter, const QRectF& area, double opacity, const std::function<void(QPainter&)>& content);

// The card's drawing: whether contrast is raised from the accessibility record or the colour
// scheme's contrast, and the card's parts and fill drawn as one group with its drop shadows.
namespace CardBackground {
bool highContrast(const EnvironmentValues& environment);
CardLayers layers(LitEdge edge, const EnvironmentValues& environment);
// The card in `rect` (shadows may reach beyond it).
void paint(QPainter& painter, const QRectF& rect, const QBrush& fill, double radius, LitEdge edge,
           const EnvironmentValues& environment);
// The depth at which the top light has faded out: min(height / 2, radius).
double topLightDepth(double height, double radius);
}  // namespace CardBackground

// A 1-point outline of a card shape drawn inside its edge.
void paintHairline(QPainter& painter, const QRectF& rect, double radius, const QColor& color);

// The card behind a widget: a companion widget in the widget's parent, stacked under it and
// following its geometry, drawing the card and its shadows. The fill is a palette colour resolved
// for the widget's environment, or any brush. Returns the companion (owned by the widget's
// parent, deleted with the widget). Calling it again on the same widget updates the companion.
QWidget* vossaCard(QWidget* view, const VossaColor& fill, double radius, LitEdge edge);
QWidget* vossaCard(QWidget* view, const QBrush& fill, double radius, LitEdge edge);

// A 1-point outline over a widget, in a palette colour resolved for its environment.
QWidget* vossaHairline(QWidget* view, double radius, const VossaColor& color);

// The film grain: the image "Grain" of the design resource bundle, read once per process and then
// shared. Without the image nothing is drawn.
namespace Grain {
// The image, or a null image when the bundle has none. Thread-safe; loads on first use.
const QImage& image();
// Tiles the image over `rect` at scale 0.5 (one image pixel per half point).
void paint(QPainter& painter, const QRectF& rect);
// The grain image's file inside a design bundle.
inline constexpr const char* fileName = "Grain.png";
}  // namespace Grain

// The background of a window or panel: a flat fill and, when the accessibility record shows
// textures, the grain (overlay at 0.3 in the dark appearance, multiply at 0.16 in the light one).
// Hidden from accessibility.
class VossaBackground : public QWidget {
 public:
  explicit VossaBackground(const VossaColor& fill = Palette::bg, QWidget* parent = nullptr);

  const VossaColor& fill() const { return fill_; }
  void setFill(const VossaColor& fill);

  // The background for an environment, drawn over `rect`.
  static void paint(QPainter& painter, const QRectF& rect, const VossaColor& fill,
                    const EnvironmentValues& environment);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  VossaColor fill_;
};

}  // namespace vossa::design
