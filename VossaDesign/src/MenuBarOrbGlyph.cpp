/*
 * Draws the menu-bar orb in black on a transparent ground: a ring with a dot, and for some states
 * an arc, a glow or a badge. bitmap() renders one scale, image() gathers scales 1 and 2 into a
 * template, and TemplateImage::icon() replaces the black with a tint. The shape and its opacities
 * are what survives tinting, so states must differ in those and not in colour.
 */
#include <VossaDesign/MenuBarOrbGlyph.h>

#include <VossaDesign/Typography.h>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

// std::clamp() would let a NaN through, so values that are not finite become 0 first.
double unit(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

// The opacity and brush stay set on the painter, so later drawing has to set its own.
void fillCircle(QPainter& p, QPointF centre, double diameter, double opacity) {
  p.setOpacity(opacity);
  p.setBrush(Qt::black);
  p.drawEllipse(centre, diameter / 2, diameter / 2);
}

void drawState(QPainter& p, const MenuBarOrbState& state, int k) {
  using namespace MenuBarOrbGlyph;
  const double w = lineWidth(k);
  const double D = standardDot(k);
  const double B = smallDot(k);
  // Positions are in device pixels. At k = 2 the ring's square runs from 6 to 38 around a centre
  // of 22.
  const QRectF square(3.0 * k, 3.0 * k, 16.0 * k, 16.0 * k);
  const QPointF c(11.0 * k, 11.0 * k);

  double ringOpacity = 0.55;
  switch (state.kind()) {
    case MenuBarOrbState::Kind::idle: ringOpacity = 0.7; break;
    case MenuBarOrbState::Kind::focus: ringOpacity = 0.3; break;
    default: break;
  }
  QPainterPath ring;
  // Odd-even filling leaves just the band between the two ellipses, which lies wholly inside the
  // square.
  ring.setFillRule(Qt::OddEvenFill);
  ring.addEllipse(square);
  ring.addEllipse(square.adjusted(w, w, -w, -w));
  p.setPen(Qt::NoPen);
  p.setOpacity(ringOpacity);
  p.fillPath(ring, Qt::black);

  switch (state.kind()) {
    case MenuBarOrbState::Kind::idle: fillCircle(p, c, B, 0.75); break;
    case MenuBarOrbState::Kind::unlock: fillCircle(p, c, D, 1); break;
    case MenuBarOrbState::Kind::focus: {
      const double v = state.value();
      // A value that is zero, negative or not finite draws no arc; one above 1 closes the circle.
      if (std::isfinite(v) ? v > 0 : false) {
        const double f = std::min(v, 1.0);
        // Puts the stroke's centre line half a width inside the edge, so the arc covers the ring.
        // At k = 2 the width is 3 and r is 14.5, so the stroke runs from 13 to 16.
        const double r = 8.0 * k - w / 2;
        const QRectF arcBox(c.x() - r, c.y() - r, 2 * r, 2 * r);
        QPainterPath arc;
        arc.arcMoveTo(arcBox, 90);
        arc.arcTo(arcBox, 90, -360 * f);  // clockwise on screen from 12 o'clock
        p.setOpacity(1);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(arc);
        // Without this the dot below would get an outline.
        p.setPen(Qt::NoPen);
      }
      fillCircle(p, c, D, 1);
      break;
    }
    case MenuBarOrbState::Kind::active: {
      const double b = unit(state.value());
      // A value of 0.5 gives a level of 0.81 and a size of 0.9; at 0 the dot is still there, at
      // 0.62 and 0.8.
      const double level = 0.62 + 0.38 * b;
      const double size = 0.8 + 0.2 * b;
      fillCircle(p, c, 11.0 * k * size, 0.22 * level);
      fillCircle(p, c, D * size, level);
      break;
    }
    case MenuBarOrbState::Kind::fix: {
      fillCircle(p, c, D, 1);
      const QPointF badge(18.0 * k, 4.0 * k);
      p.setOpacity(1);
      // Cuts a gap reaching k beyond the badge on each side, so the badge stands clear of the
      // ring. The normal mode has to return before the badge is drawn.
      p.setCompositionMode(QPainter::CompositionMode_Clear);
      p.setBrush(Qt::black);
      p.drawEllipse(badge, (2.0 * k + B) / 2, (2.0 * k + B) / 2);
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      fillCircle(p, badge, B, 1);
      break;
    }
  }
}

}  // namespace VOSSA_FILE
}  // namespace

int MenuBarOrbGlyph::lineWidth(int scale) { return std::max(1, static_cast<int>(std::round(1.4 * scale))); }

// Doubling a rounded radius keeps the diameter even, so the dot sits evenly around the whole-pixel
// centre: scale 1 gives 2 x 4 = 8 and scale 2 gives 2 x 7 = 14.
int MenuBarOrbGlyph::standardDot(int scale) {
  return std::max(2, 2 * static_cast<int>(std::nearbyint(3.6 * scale)));  // the default rounding: halves to even
}

int MenuBarOrbGlyph::smallDot(int scale) { return std::max(2, 2 * static_cast<int>(std::nearbyint(2.0 * scale))); }

std::optional<QImage> MenuBarOrbGlyph::bitmap(const MenuBarOrbState& state, int scale) {
  // A bitmap larger than this is no menu-bar glyph; refusing it also keeps 22 x scale in range.
  constexpr int maxScale = 64;
  if (scale < 1 || scale > maxScale) return std::nullopt;
  const int n = imageSide * scale;
  QImage image(n, n, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::nullopt;
  // A new QImage starts with undefined pixels.
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    if (!p.isActive()) return std::nullopt;
    p.setRenderHint(QPainter::Antialiasing, true);
    VOSSA_FILE::drawState(p, state, scale);
  }
  // Set after painting: with the ratio already in place the painter would scale the pixel
  // coordinates of drawState() once more.
  image.setDevicePixelRatio(scale);
  return image;
}

// A scale whose bitmap fails is left out, so the list may hold fewer than two images.
TemplateImage MenuBarOrbGlyph::image(const MenuBarOrbState& state) {
  TemplateImage out{QSize(imageSide, imageSide), {}, true};
  for (int k : {1, 2})
    if (auto b = bitmap(state, k)) out.representations.push_back(std::move(*b));
  return out;
}

QIcon TemplateImage::icon(const QColor& tint) const {
  QIcon icon;
  for (const QImage& rep : representations) {
    QImage tinted = rep.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
      QPainter p(&tinted);
      // Takes the tint's colour but keeps the alpha already there, so the ring stays fainter than
      // the dot.
      p.setCompositionMode(QPainter::CompositionMode_SourceIn);
      p.fillRect(QRect(QPoint(0, 0), tinted.size()), tint);
    }
    tinted.setDevicePixelRatio(rep.devicePixelRatio());
    icon.addPixmap(QPixmap::fromImage(tinted));
  }
  return icon;
}

QFont MenuBarOrbGlyph::titleFont(BiggerText bigger) {
  // No fixed scale: the desktop's text scale is measured on every call, so a caller that asks
  // again after the scale changed gets the new size. Tabular digits keep the countdown from
  // shifting (and keep it in the system's rounded design, whose digits are tabular).
  TypeMetrics m = metrics(MacTypeRole::headline, bigger);
  m.tabularDigits = true;
  return m.nsFont(std::nullopt);
}

}  // namespace vossa::design
