/*
 * Measures and paints one symbol from the metrics of its type role. Both sizeHint and paintEvent
 * read the metrics afresh instead of storing them, and an environment change calls updateGeometry
 * so that the layout asks for the size again.
 */
#include "LineSymbol.h"

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Symbols.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {
// Clamped before the cast, which keeps the value within int's range. Rounding up leaves room for
// the whole symbol: 13.2 becomes 14.
int ceilInt(double v) { return static_cast<int>(std::ceil(std::clamp(v, 0.0, 1e6))); }
}  // namespace VOSSA_FILE
}  // namespace

LineSymbol::LineSymbol(const char* name, design::MacTypeRole role, design::FontWeight weight,
                       const design::VossaColor& color, QWidget* parent)
    : QWidget(parent), name_(name), role_(role), weight_(weight), color_(color) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  design::setAccessibilityHidden(this);
}

QSize LineSymbol::sizeHint() const {
  const design::TypeMetrics m = design::metrics(role_, this);
  return QSize(VOSSA_FILE::ceilInt(design::Symbols::side(m.font(weight_))), VOSSA_FILE::ceilInt(m.leading()));
}

void LineSymbol::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const double side = design::Symbols::side(design::metrics(role_, this).font(weight_));
  // Centred by height alone: a side of 14 in a height of 20 starts 3 down.
  design::Symbols::paint(painter, QRectF(0, (height() - side) / 2, side, side), name_, color_.resolve(this), weight_);
}

bool LineSymbol::event(QEvent* e) {
  if (e->type() == design::EnvironmentChangeEvent::eventType()) updateGeometry();
  return QWidget::event(e);
}

}  // namespace vossa::features
