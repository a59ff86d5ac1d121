/*
 * Fills a rectangle with a three-stop linear gradient chosen by the look, and draws nothing for
 * the looks the system tints. The static paint does the work from gradient(); the widget's paint
 * event only passes its own rect and stored look.
 */
#include <VossaWidgetsUI/WidgetBackground.h>

#include <VossaDesign/Palette.h>

#include <QLinearGradient>
#include <QPainter>

namespace vossa::widgets {

WidgetBackground::WidgetBackground(WidgetLook look, QWidget* parent) : QWidget(parent), look_(look) {
  // Nothing of the widget's own shows where the look draws nothing.
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
}

void WidgetBackground::setLook(WidgetLook look) {
  if (look == look_) return;
  look_ = look;
  update();
}

std::optional<WidgetBackground::Gradient> WidgetBackground::gradient(WidgetLook look) {
  if (WidgetLooks::isSystemTinted(look)) return std::nullopt;
  // Mono and clear have already returned, so a look that is not dusk takes the dawn colours.
  const bool dusk = look == WidgetLook::dusk;
  const auto value = [dusk](const design::VossaColor& token) { return dusk ? token.pair.dusk : token.pair.dawn; };
  return Gradient{QPointF(0.37, 0.02),
                  QPointF(0.63, 0.98),
                  {{value(design::Palette::surface2), 0},
                   {value(design::Palette::surface1), dusk ? 0.55 : 0.6},
                   {value(design::Palette::bg), 1}}};
}

void WidgetBackground::paint(QPainter& painter, const QRectF& rect, WidgetLook look) {
  const auto g = gradient(look);
  if (!g) return;
  // Gradient points are fractions of the rect: in a 200 by 100 rect at the origin, (0.37, 0.02)
  // lands at (74, 2).
  const auto at = [&rect](const QPointF& unit) {
    return QPointF(rect.left() + unit.x() * rect.width(), rect.top() + unit.y() * rect.height());
  };
  QLinearGradient fill(at(g->start), at(g->end));
  for (const Stop& stop : g->stops) fill.setColorAt(stop.location, design::toQColor(stop.color));
  painter.fillRect(rect, fill);
}

void WidgetBackground::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  paint(painter, QRectF(rect()), look_);
}

}  // namespace vossa::widgets
