/*
 * Draws a control's content as a plain widget in one of three sizes. Layout and drawing are kept
 * apart: `look` turns content and size into rectangles, broken lines and colour tokens, and
 * `paint` later resolves those tokens against an environment and draws them. The widget keeps its
 * value and the look computed from it, so both change together in `set`, which also renews the
 * accessible element. Painting reads the stored look and measures nothing again.
 */
#include <VossaWidgetsUI/ControlStandIn.h>

#include "TextLines.h"

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Symbols.h>
#include <VossaDesign/Typography.h>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vossa::widgets {

namespace {
namespace VOSSA_FILE {

using design::FontWeight;
namespace Palette = design::Palette;

// The desktop's own face (the platform's default design) at a size in points.
QFont systemFace(double size, FontWeight weight) { return design::defaultDesignFont(size, weight); }

// One line of the face: its ascent and descent, whole points up.
double lineHeight(const QFont& font) { return std::ceil(QFontMetricsF(font).height()); }

// Counts the lines left after breaking, so a text that wrapped takes twice the height of one that
// did not; no lines give 0.
double blockHeight(const ControlStandIn::TextBlock& block) {
  return static_cast<double>(block.lines.size()) * block.lineHeight;
}

// The origin stays at (0, 0) because the vertical position depends on how many lines the text
// broke into. The caller measures the block with `blockHeight` first and sets the origin
// afterwards.
ControlStandIn::TextBlock textBlock(const std::string& text, double size, FontWeight weight,
                                    const design::VossaColor& color, double width, int maxLines,
                                    Qt::Alignment alignment) {
  const QFont font = systemFace(size, weight);
  return {brokenLines(paragraph(text), font, width, maxLines), font, color, QPointF(), width, lineHeight(font),
          alignment};
}

// The square's side comes from the symbol table for the point size, and half of it is taken off
// the centre on both axes, so callers pass only the middle of their plate.
ControlStandIn::Glyph glyph(const ControlContent& content, double pointSize, const design::VossaColor& color,
                            QPointF centre) {
  const double side = design::Symbols::side(pointSize);
  return {content.symbol, pointSize, FontWeight::semibold,
          QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), color};
}

// A 76-point tile and the name under it, spaced 6 apart, centred in 100 x 102. The name has the
// room of one line: a longer one is cut.
ControlStandIn::Look small(const ControlContent& c) {
  constexpr double width = 100, height = 102, tile = 76, spacing = 6;
  ControlStandIn::TextBlock title =
      textBlock(c.title, 11, FontWeight::medium, Palette::textPrimary, width, 1, Qt::AlignHCenter);
  // The slack is split evenly above and below: a name 14 high gives (102 - 96) / 2 = 3, so the
  // tile runs from 3 to 79 and the name starts at 85.
  const double top = (height - (tile + spacing + blockHeight(title))) / 2;
  const QRectF tileRect((width - tile) / 2, top, tile, tile);
  title.origin = QPointF(0, tileRect.bottom() + spacing);
  ControlStandIn::Look look;
  look.size = QSizeF(width, height);
  look.plate = ControlStandIn::Plate{tileRect, 22, c.isOn ? Palette::toggleOn : Palette::surface2};
  look.symbol = glyph(c, 17, c.isOn ? Palette::accentOn : Palette::textPrimary, tileRect.center());
  look.texts = {std::move(title)};
  return look;
}

// A 40-point circle, 10 apart from the name over the second line (1 apart), 12 in from the sides
// of a 168 x 76 panel; each text wraps onto a second line before it is cut.
ControlStandIn::Look medium(const ControlContent& c) {
  constexpr double width = 168, height = 76, padding = 12, circle = 40, spacing = 10, lineGap = 1;
  constexpr double textLeft = padding + circle + spacing;
  // 168 - 12 - 62 = 94 points, the width both texts are broken to.
  constexpr double textWidth = width - padding - textLeft;
  ControlStandIn::TextBlock title =
      textBlock(c.title, 13, FontWeight::semibold, Palette::textPrimary, textWidth, 2, Qt::AlignLeft);
  ControlStandIn::TextBlock value =
      textBlock(c.value, 11, FontWeight::regular, Palette::textSecondary, textWidth, 2, Qt::AlignLeft);
  // Both texts are centred as one group, so their line counts must be known by now. A title of two
  // lines at 16 and a value of one at 14 make 32 + 1 + 14 = 47, which puts the title at 14.5 and
  // the value at 47.5.
  const double top = (height - (blockHeight(title) + lineGap + blockHeight(value))) / 2;
  title.origin = QPointF(textLeft, top);
  value.origin = QPointF(textLeft, top + blockHeight(title) + lineGap);
  const QRectF circleRect(padding, (height - circle) / 2, circle, circle);
  ControlStandIn::Look look;
  look.size = QSizeF(width, height);
  look.panel = ControlStandIn::Plate{QRectF(0, 0, width, height), 22, Palette::surface2};
  look.plate = ControlStandIn::Plate{circleRect, circle / 2, c.isOn ? Palette::toggleOn : Palette::line};
  look.symbol = glyph(c, 15, c.isOn ? Palette::accentOn : Palette::textPrimary, circleRect.center());
  look.texts = {std::move(title), std::move(value)};
  return look;
}

// The symbol and, when there is one, the short text 4 apart, on a line 22 high with 6 on each
// side; as wide as they are.
ControlStandIn::Look bar(const ControlContent& c) {
  constexpr double height = 22, padding = 6, spacing = 4, size = 13;
  const double side = design::Symbols::side(size);
  ControlStandIn::Look look;
  look.symbol = glyph(c, size, Palette::textPrimary, QPointF(padding + side / 2, height / 2));
  // The right edge of what has been placed so far; the text moves it on, and the closing padding
  // is added once at the end, with or without a text.
  double right = padding + side;
  if (c.barText) {
    const QFont font = systemFace(size, FontWeight::semibold);
    const QString text = paragraph(*c.barText);
    // Rounded up so the line's rectangle is never narrower than the measured text. This text is
    // not broken or cut; the control grows with it instead.
    const double width = std::ceil(QFontMetricsF(font).horizontalAdvance(text));
    const double line = lineHeight(font);
    look.texts.push_back({QStringList{text}, font, Palette::textPrimary, QPointF(right + spacing, (height - line) / 2),
                          width, line, Qt::AlignLeft});
    right += spacing + width;
  }
  look.size = QSizeF(right + padding, height);
  return look;
}

void fill(QPainter& painter, const ControlStandIn::Plate& plate, const design::EnvironmentValues& environment) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(plate.fill.resolve(environment));
  // A radius of at least half the shorter side leaves no straight edge there, so the plate is
  // drawn as an ellipse: the 40-point circle with radius 20 gets here, while the 76-point tile
  // with radius 22 (44 < 76) takes the rounded path.
  if (plate.radius * 2 >= std::min(plate.rect.width(), plate.rect.height()))
    painter.drawEllipse(plate.rect);
  else
    painter.drawPath(design::continuousRoundedRect(plate.rect, plate.radius));
}

}  // namespace VOSSA_FILE
}  // namespace

// `look_` is computed from the member `value_`, since the parameter has been moved from by then;
// `value_` must therefore stay declared before `look_` in the class.
ControlStandIn::ControlStandIn(Value value, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), look_(look(value_.content, value_.size)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  describe();
}

void ControlStandIn::set(Value value) {
  if (value == value_) return;
  // Taken before the look is replaced, to tell whether the layout has to be asked again. Small and
  // medium have constant sizes, but the bar's width follows its text.
  const QSizeF before = look_.size;
  value_ = std::move(value);
  look_ = look(value_.content, value_.size);
  describe();
  if (look_.size != before) updateGeometry();
  update();
}

ControlStandIn::Look ControlStandIn::look(const ControlContent& content, Size size) {
  switch (size) {
    case Size::medium: return VOSSA_FILE::medium(content);
    case Size::bar: return VOSSA_FILE::bar(content);
    // Small leaves the switch for the return below, which also gives any value outside the
    // enumeration a layout.
    case Size::small: break;
  }
  return VOSSA_FILE::small(content);
}

void ControlStandIn::paint(QPainter& painter, const Look& look, QPointF origin,
                           const design::EnvironmentValues& environment) {
  painter.save();
  painter.translate(origin);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  // Back to front: the panel lies under the plate, and the plate under the symbol, so this order
  // must hold.
  if (look.panel) VOSSA_FILE::fill(painter, *look.panel, environment);
  if (look.plate) VOSSA_FILE::fill(painter, *look.plate, environment);
  design::Symbols::paint(painter, look.symbol.rect, look.symbol.name, look.symbol.color.resolve(environment),
                         look.symbol.weight);
  for (const TextBlock& block : look.texts) {
    painter.setFont(block.font);
    painter.setPen(block.color.resolve(environment));
    for (qsizetype i = 0; i < block.lines.size(); ++i) {
      const QRectF line(block.origin.x(), block.origin.y() + static_cast<double>(i) * block.lineHeight, block.width,
                        block.lineHeight);
      painter.drawText(line, static_cast<int>(block.alignment | Qt::AlignVCenter | Qt::TextSingleLine),
                       block.lines[i]);
    }
  }
  painter.restore();
}

QSize ControlStandIn::sizeHint() const {
  // Rounded up to whole pixels so a fractional bar width is not cut off.
  return QSize(static_cast<int>(std::ceil(look_.size.width())), static_cast<int>(std::ceil(look_.size.height())));
}

void ControlStandIn::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // Centres the look in whatever size the widget has: a look 61.4 wide in a widget of 62 starts at
  // 0.3.
  const QPointF origin((width() - look_.size.width()) / 2, (height() - look_.size.height()) / 2);
  paint(painter, look_, origin, design::environment(this));
}

bool ControlStandIn::event(QEvent* event) {
  // A repaint is enough, because the look holds unresolved colour tokens and its geometry does not
  // depend on the environment. The event still goes on to the base class.
  if (event->type() == design::EnvironmentChangeEvent::eventType()) update();
  return QWidget::event(event);
}

void ControlStandIn::describe() {
  const ControlContent& c = value_.content;
  design::AccessibleElement element = design::AccessibleElement::ignoringChildren(QString::fromStdString(c.title));
  // The spoken state wins over the visible value. Focus content carries one, while breathe content
  // has none and is read with its value.
  element.value = QString::fromStdString(c.spokenState.value_or(c.value));
  // Focus is announced as a toggle with its state, so this must run again whenever `value_`
  // changes; other kinds are plain buttons.
  if (c.kind == ControlContent::Kind::focus)
    element.traits.toggle = c.isOn;
  else
    element.role = QAccessible::Button;
  design::setAccessibleElement(this, std::move(element));
}

}  // namespace vossa::widgets
