/*
 * Lays out and paints the widgets in two steps: a look function turns content and a width or size
 * into frames, broken texts and colours, and paint code draws that result. The small, medium and
 * large layouts measure their parts with the same look functions the parts use for themselves, so
 * the reserved frames match what is drawn. The layouts then create the parts as child widgets,
 * which Qt paints over their parent and deletes with it. Colours are resolved while painting,
 * against a primary colour taken from the widget's environment. The offscreen renderer builds the
 * same widgets over a painted background.
 */
#include <VossaWidgetsUI/WidgetViews.h>

#include <VossaWidgetsUI/WidgetBackground.h>
#include <VossaWidgetsUI/WidgetOrb.h>

#include "TextLines.h"

#include <VossaCopy/Copy.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Symbols.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>

namespace vossa::widgets {

namespace {
namespace VOSSA_FILE {

using WidgetLooks::primaryText;
using WidgetLooks::secondaryText;

// The share left, 0...1; not a number counts as nothing left.
double clamped(double remaining) { return std::isfinite(remaining) ? std::clamp(remaining, 0.0, 1.0) : 0.0; }

// Looked up at each paint and not stored, so the entry may still be set after the whole widget
// tree has been built, as renderWidget does.
QColor primaryOf(const QWidget* widget) { return design::environmentEntry(widget, widgetPrimary); }

// Goes through QString so that letters outside ASCII are raised too.
std::string upper(const std::string& text) { return QString::fromStdString(text).toUpper().toStdString(); }

// A rectangle's side rounded up to whole points, for a widget's geometry.
QRect placed(const QRectF& rect) { return rect.toAlignedRect(); }

// A capsule with continuous corners filling `rect`.
void capsule(QPainter& painter, const QRectF& rect, const QColor& color) {
  // An empty bar ends here: with nothing remaining, the fill has width 0 and only the track shows.
  if (rect.width() <= 0 || rect.height() <= 0) return;
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  // The radius is half the shorter side, so a fill narrower than its height still gets a valid
  // outline: 2 points wide gives a radius of 1.
  painter.drawPath(design::continuousRoundedRect(rect, std::min(rect.width(), rect.height()) / 2));
}

// Fills without a pen, so the line is exactly as thick as its rectangle.
void hairline(QPainter& painter, const QRectF& rect, WidgetLook look, const QColor& primary) {
  painter.fillRect(rect, WidgetLooks::hairline(look).resolve(look, primary));
}

// Texts drawn over the figures of a layout (children paint over their parent, so a layout's texts
// are a child of their own, made after the figures).
class TextLayer : public QWidget {
 public:
  TextLayer(std::vector<WidgetText> texts, WidgetLook look, QWidget* parent)
      : QWidget(parent), texts_(std::move(texts)), look_(look) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The layer covers its whole parent, so without this it would take the clicks meant for the
    // parent.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The parent already speaks the whole sentence; these texts would repeat it.
    design::setAccessibilityHidden(this);
    // Taken once, here, so the parent must have its final size before the layer is made.
    setGeometry(parent->rect());
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    for (const WidgetText& text : texts_) text.paint(painter, look_, primaryOf(this));
  }

 private:
  std::vector<WidgetText> texts_;
  WidgetLook look_;
};

// Number cells stacked from `top` at `left`, `spacing` apart, each `width` wide.
std::vector<QRectF> numberColumn(const std::vector<WidgetContent::Number>& numbers, WidgetType role,
                                 WidgetLook look, double left, double top, double width, double spacing) {
  std::vector<QRectF> cells;
  double y = top;
  for (const WidgetContent::Number& number : numbers) {
    // Measured by the function the cell uses to lay itself out, so value and label fit the frame
    // exactly.
    const double height = WidgetNumberCell::look(number, role, look, width).height();
    cells.emplace_back(left, y, width, height);
    // This also runs after the last number, but that gap lies outside every frame and so does not
    // count in stackHeight.
    y += height + spacing;
  }
  return cells;
}

double stackHeight(const std::vector<QRectF>& cells) {
  // Needs the cells in top to bottom order. Two cells of 40 with a gap of 6 give 86; no cells give
  // 0, since front and back need at least one.
  return cells.empty() ? 0 : cells.back().bottom() - cells.front().top();
}

// The header of the medium and large layouts, in `frame`.
void addHeader(QWidget* parent, const WidgetContent& content, WidgetLook look, const QRectF& frame) {
  // The title role and the width must be those the layout measured the header with, or its texts
  // could outgrow the frame.
  auto* header = new WidgetHeader(content, look, WidgetType::mediumTitle, frame.width(), parent);
  header->setGeometry(placed(frame));
}

// One cell per number, each in its frame.
void addNumbers(QWidget* parent, const WidgetContent& content, WidgetType role, WidgetLook look,
                const std::vector<QRectF>& frames) {
  // Stops at the shorter list, so a frame without a number, or a number without a frame, is passed
  // over.
  for (std::size_t i = 0; i < frames.size() && i < content.numbers.size(); ++i) {
    auto* cell = new WidgetNumberCell(content.numbers[i], role, look, frames[i].width(), parent);
    cell->setGeometry(placed(frames[i]));
  }
}

// Gives the breathe label to the host's function once and places what comes back at the left of
// `ideal`, at its bottom or its top, no wider than `maxWidth`.
void placeBreathe(QWidget* parent, std::string text, bool large, WidgetLook look,
                  const BreatheButton& breatheButton, const QRectF& ideal, double maxWidth, bool fromBottom) {
  auto* label = new WidgetBreatheLabel(std::move(text), large, look);
  // Done before the host gets the label, so a control that wraps it sees the final size hint.
  label->fitWidth(maxWidth);
  // The label has no parent yet. The host may return it, wrap it or return null, but must keep it
  // alive, because the lines below still use it.
  QWidget* control = breatheButton ? breatheButton(label) : label;
  if (!control) control = label;
  // The parent now owns the control. Changing the parent also hides a widget, which is why show is
  // called at the end.
  control->setParent(parent);
  // A control that has no size hint of its own takes the label's.
  const QSize hint = control->sizeHint().isValid() ? control->sizeHint() : label->sizeHint();
  // Only the width is capped; a control taller than the label keeps its height.
  const QSizeF size(std::min<double>(hint.width(), maxWidth), hint.height());
  // Anchored at the bottom, a control taller than the planned label grows upward and keeps the
  // lower margin; anchored at the top, it grows downward.
  const QPointF topLeft(ideal.left(), fromBottom ? ideal.bottom() - size.height() : ideal.top());
  control->setGeometry(placed(QRectF(topLeft, size)));
  control->show();
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Texts

WidgetText WidgetText::make(const std::string& text, WidgetType role, WidgetShapeStyle color, double width,
                            int maxLines) {
  // Only size, colour and lines are settled here; callers set origin, and alignment where they
  // need another one, afterwards.
  WidgetText t;
  t.style = widgetStyle(role);
  t.color = std::move(color);
  // Callers subtract margins and icons from their width, which can go below zero in a narrow
  // frame.
  t.width = std::max(0.0, width);
  // A limit of 0 or less means as many lines as the text needs.
  t.lines = brokenLines(paragraph(text), t.style.font, t.width, maxLines > 0 ? maxLines : INT_MAX);
  return t;
}

void WidgetText::paint(QPainter& painter, WidgetLook look, const QColor& primary) const {
  // Font, pen and hints are put back at the end, so callers can draw several texts in a row
  // without setting their own state again.
  painter.save();
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setFont(style.font);
  painter.setPen(color.resolve(look, primary));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // Lines advance by the style's line height and not by the font's own metrics, which keeps the
    // drawing in step with the measured layout. With an origin at y 10 and a line height of 16,
    // the second line starts at 26.
    const QRectF line(origin.x(), origin.y() + static_cast<double>(i) * style.lineHeight, width, style.lineHeight);
    // The breaks were fixed in make; single line mode keeps Qt from wrapping again.
    painter.drawText(line, static_cast<int>(alignment | Qt::AlignVCenter | Qt::TextSingleLine), lines[i]);
  }
  painter.restore();
}

// ---- Progress bar

WidgetProgressBar::WidgetProgressBar(double remaining, WidgetLook look, QWidget* parent)
    : QWidget(parent), remaining_(remaining), look_(look) {
  setAttribute(Qt::WA_TranslucentBackground);
  design::setAccessibilityHidden(this);
}

// Works in the bar's own coordinates. A width of 200 with 0.25 remaining gives a fill of 50;
// values outside 0...1 end at an empty or a full bar, and NaN or infinity at an empty one.
WidgetProgressBar::Look WidgetProgressBar::look(double remaining, double width) {
  width = std::max(0.0, width);
  return {QRectF(0, 0, width, height), QRectF(0, 0, width * VOSSA_FILE::clamped(remaining), height)};
}

void WidgetProgressBar::paint(QPainter& painter, const Look& look, WidgetLook widgetLook, const QColor& primary) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The track goes first, since the fill lies on top of it from the left edge.
  VOSSA_FILE::capsule(painter, look.track, WidgetLooks::track(widgetLook).resolve(widgetLook, primary));
  VOSSA_FILE::capsule(painter, look.fill, WidgetLooks::fill(widgetLook).resolve(widgetLook, primary));
  painter.restore();
}

void WidgetProgressBar::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // The look is computed from the current width at each paint, so a resize needs no further
  // handling.
  paint(painter, look(remaining_, width()), look_, VOSSA_FILE::primaryOf(this));
}

// ---- Ring

WidgetRing::WidgetRing(double remaining, WidgetLook look, QWidget* parent)
    : QWidget(parent), remaining_(remaining), look_(look) {
  setAttribute(Qt::WA_TranslucentBackground);
  design::setAccessibilityHidden(this);
}

WidgetRing::Look WidgetRing::look(double remaining, QSizeF frame) {
  // A stroke is centred on its path, so half of the line width falls outside the circle. Taking
  // one full line width off the side keeps the ring inside the frame, and max covers frames
  // thinner than the line.
  const double side = std::max(0.0, std::min(frame.width(), frame.height()) - lineWidth);
  // Centred on both axes, so in an oblong frame the ring stays round.
  const QRectF circle((frame.width() - side) / 2, (frame.height() - side) / 2, side, side);
  return {circle, 360 * VOSSA_FILE::clamped(remaining)};
}

void WidgetRing::paint(QPainter& painter, const Look& look, WidgetLook widgetLook, const QColor& primary) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(Qt::NoBrush);
  // Flat caps are enough for the track, which has no ends; the arc below uses round ones.
  painter.setPen(QPen(WidgetLooks::track(widgetLook).resolve(widgetLook, primary), lineWidth, Qt::SolidLine,
                      Qt::FlatCap));
  painter.drawEllipse(look.circle);
  QPen arc(WidgetLooks::fill(widgetLook).resolve(widgetLook, primary), lineWidth, Qt::SolidLine, Qt::RoundCap);
  painter.setPen(arc);
  // A full ring is drawn as a closed ellipse, without caps. Otherwise the arc starts at twelve
  // o'clock and the negative span runs clockwise: 0.25 remaining gives a sweep of 90, a span of
  // -1440, and ends at three o'clock. A sweep of 0 draws nothing, so no cap shows as a dot.
  if (look.sweep >= 360)
    painter.drawEllipse(look.circle);
  else if (look.sweep > 0)  // Qt's angles run counter-clockwise from three o'clock, in 1/16 degree
    painter.drawArc(look.circle, 90 * 16, -static_cast<int>(std::lround(look.sweep * 16)));
  painter.restore();
}

void WidgetRing::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  paint(painter, look(remaining_, size()), look_, VOSSA_FILE::primaryOf(this));
}

// ---- Week chart

WidgetWeek::WidgetWeek(std::vector<WidgetContent::Bar> bars, WidgetLook look, QWidget* parent)
    : QWidget(parent), bars_(std::move(bars)), look_(look) {
  setAttribute(Qt::WA_TranslucentBackground);
  design::setAccessibilityHidden(this);
}

WidgetWeek::Look WidgetWeek::look(const std::vector<WidgetContent::Bar>& bars, WidgetLook widgetLook, double width) {
  constexpr double spacing = 8, labelGap = 4, tallest = 44, lowest = 4;
  Look look;
  // Also keeps the division by the number of bars below from dividing by zero.
  if (bars.empty()) return look;
  const auto n = static_cast<double>(bars.size());
  // The gaps come off first and the rest is shared equally: seven bars in 328 points leave 328 -
  // 48 = 280, or 40 each.
  const double column = std::max(0.0, (width - spacing * (n - 1)) / n);
  double x = 0;
  for (const WidgetContent::Bar& bar : bars) {
    WidgetText label = WidgetText::make(bar.label, WidgetType::label,
                                        bar.isToday ? WidgetLooks::primaryText(widgetLook)
                                                    : WidgetLooks::secondaryText(widgetLook),
                                        column, 1);
    // make broke the label in the regular weight. Bold letters are wider, so today's label is
    // broken again with the bold font to fit its column.
    if (bar.isToday) {
      label.style.font.setWeight(QFont::Bold);
      label.lines = brokenLines(label.lines.join(QString()), label.style.font, column, 1);
    }
    label.alignment = Qt::AlignHCenter;
    // Labels stand on the lower edge of the chart, and the bars are then placed upward from them.
    label.origin = QPointF(x, chartHeight - label.height());
    // A day at 0 still gets a stub of 4 points; 0.05 gives 2.2 and is raised to 4, while 0.5 gives
    // 22.
    const double height = std::max(lowest, VOSSA_FILE::clamped(bar.height) * tallest);
    const QRectF rect(x, label.origin.y() - labelGap - height, column, height);
    look.columns.push_back(
        {rect, bar.isToday ? WidgetLooks::todayBar(widgetLook) : WidgetLooks::weekBarStyle(widgetLook), label});
    x += column + spacing;
  }
  return look;
}

void WidgetWeek::paint(QPainter& painter, const Look& look, WidgetLook widgetLook, const QColor& primary) {
  constexpr double radius = 4;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  for (const Column& column : look.columns) {
    painter.setBrush(column.fill.resolve(widgetLook, primary));
    // The radius is limited to half the width, for columns narrower than 8 points.
    painter.drawPath(design::continuousRoundedRect(column.bar, std::min(radius, column.bar.width() / 2)));
    // The label restores the painter after itself, so the pen is still off when the next bar is
    // drawn.
    column.label.paint(painter, widgetLook, primary);
  }
  painter.restore();
}

void WidgetWeek::resizeEvent(QResizeEvent* event) {
  // The texts are broken here and kept, so painting stays cheap. Until the first resize event
  // drawn_ is empty; Qt delivers that event before a widget is first shown.
  drawn_ = look(bars_, look_, width());
  QWidget::resizeEvent(event);
}

void WidgetWeek::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  paint(painter, drawn_, look_, VOSSA_FILE::primaryOf(this));
}

// ---- Number cell

WidgetNumberCell::WidgetNumberCell(WidgetContent::Number number, WidgetType role, WidgetLook look, double width,
                                   QWidget* parent)
    : QWidget(parent), widgetLook_(look), look_(this->look(number, role, look, width)) {
  // The look is built once, for the width passed in; a later resize does not break the texts
  // again. The initialiser needs this-> because the parameter look hides the function of that
  // name.
  setAttribute(Qt::WA_TranslucentBackground);
  design::setAccessibilityHidden(this);
}

WidgetNumberCell::Look WidgetNumberCell::look(const WidgetContent::Number& number, WidgetType role,
                                              WidgetLook widgetLook, double width) {
  // The value may take as many lines as it needs, while the label is held to one.
  Look look{WidgetText::make(number.value, role, WidgetLooks::primaryText(widgetLook), width, 0),
            WidgetText::make(number.label, WidgetType::label, WidgetLooks::secondaryText(widgetLook), width, 1)};
  // Placed after the value is broken, since each extra line of the value pushes the label down.
  look.label.origin = QPointF(0, look.value.height());
  return look;
}

QSize WidgetNumberCell::sizeHint() const {
  return QSizeF(look_.value.width, look_.height()).toSize();
}

void WidgetNumberCell::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QColor primary = VOSSA_FILE::primaryOf(this);
  look_.value.paint(painter, widgetLook_, primary);
  look_.label.paint(painter, widgetLook_, primary);
}

// ---- Header

WidgetHeader::WidgetHeader(const WidgetContent& content, WidgetLook look, WidgetType titleType, double width,
                           QWidget* parent)
    : QWidget(parent), widgetLook_(look), look_(this->look(content, look, titleType, width)) {
  setAttribute(Qt::WA_TranslucentBackground);
  // In the medium and large layouts the header speaks for the whole widget; the bars, numbers and
  // chart beside it are hidden from accessibility.
  design::setAccessibleElement(this, design::AccessibleElement::ignoringChildren(QString::fromStdString(content.sentence)));
}

WidgetHeader::Look WidgetHeader::look(const WidgetContent& content, WidgetLook widgetLook, WidgetType titleType,
                                      double width) {
  constexpr double circle = 24, rowSpacing = 8, rowPadding = 2, spacing = 3, symbolPoints = 12;
  Look look;
  double row = circle;
  if (content.kicker) {
    // Upper case letters are usually wider, so the change comes before the text is broken. The
    // circle and its gap take 32 points of the width.
    WidgetText kicker = WidgetText::make(VOSSA_FILE::upper(*content.kicker), WidgetType::kicker,
                                         WidgetLooks::kickerColor(widgetLook), width - circle - rowSpacing, 0);
    // The row must reach its final height before anything is centred in it. One line of 13 leaves
    // the row at 24 and puts the kicker at 5.5; three lines make the row 39 and move the circle
    // down to 7.5.
    row = std::max(row, kicker.height());
    kicker.origin = QPointF(circle + rowSpacing, (row - kicker.height()) / 2);
    look.kicker = std::move(kicker);
  }
  look.circle = QRectF(0, (row - circle) / 2, circle, circle);
  // The disc and the symbol share one tone, at 0.18 here and at 1 for the symbol, so the symbol
  // stands out from its disc.
  look.circleFill = WidgetLooks::toneStyle(widgetLook, content.tone, 0.18);
  const double side = design::Symbols::side(symbolPoints);
  // Centred on the circle, so it follows when a tall kicker moves the row.
  look.glyph = QRectF(look.circle.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
  look.symbol = content.symbol;
  look.symbolColor = WidgetLooks::toneStyle(widgetLook, content.tone, 1);
  // With a plain row of 24 the title starts at 29.
  double y = row + rowPadding + spacing;
  look.title = WidgetText::make(content.title, titleType, WidgetLooks::primaryText(widgetLook), width, 1);
  look.title.origin = QPointF(0, y);
  y += look.title.height() + spacing;
  look.detail = WidgetText::make(content.detail, WidgetType::detail, WidgetLooks::secondaryText(widgetLook), width, 2);
  look.detail.origin = QPointF(0, y);
  // The layouts read this to size the header's frame, so anything added below the detail must be
  // counted here.
  look.height = y + look.detail.height();
  return look;
}

void WidgetHeader::paint(QPainter& painter, const Look& look, WidgetLook widgetLook, const QColor& primary) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The circle is filled without an outline, which would make it larger than its frame.
  painter.setPen(Qt::NoPen);
  painter.setBrush(look.circleFill.resolve(widgetLook, primary));
  painter.drawEllipse(look.circle);
  // An unknown symbol draws nothing: the circle stays empty.
  design::Symbols::paint(painter, look.glyph, look.symbol, look.symbolColor.resolve(widgetLook, primary),
                         design::FontWeight::semibold);
  // Each text carries its own origin within the header, so nothing needs to be moved here.
  if (look.kicker) look.kicker->paint(painter, widgetLook, primary);
  look.title.paint(painter, widgetLook, primary);
  look.detail.paint(painter, widgetLook, primary);
  painter.restore();
}

QSize WidgetHeader::sizeHint() const { return QSizeF(look_.title.width, look_.height).toSize(); }

void WidgetHeader::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  paint(painter, look_, widgetLook_, VOSSA_FILE::primaryOf(this));
}

// ---- Breathe label

WidgetBreatheLabel::WidgetBreatheLabel(std::string text, bool large, WidgetLook look, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), large_(large), widgetLook_(look),
      look_(this->look(text_, large_, widgetLook_)) {
  // The look is computed from text_, large_ and widgetLook_, so those members must be initialised
  // before look_.
  setAttribute(Qt::WA_TranslucentBackground);
  design::AccessibleElement element = design::AccessibleElement::ignoringChildren(QString::fromStdString(text_));
  // Announced as a button even when the host returns the bare label.
  element.role = QAccessible::Button;
  design::setAccessibleElement(this, std::move(element));
  // Gives the label its natural size at once, for use without a call to fitWidth.
  resize(sizeHint());
}

WidgetBreatheLabel::Look WidgetBreatheLabel::look(const std::string& text, bool large, WidgetLook widgetLook,
                                                  double maxWidth) {
  const double spacing = large ? 8 : 7, orb = large ? 20 : 18, leading = large ? 7 : 6, trailing = large ? 14 : 12,
               height = large ? 32 : 28;
  const WidgetType role = large ? WidgetType::buttonLarge : WidgetType::button;
  // The fixed part around the text: 7 + 20 + 8 + 14 = 49 when large, 6 + 18 + 7 + 12 = 43
  // otherwise.
  const double around = leading + orb + spacing + trailing;
  const WidgetTextStyle style = widgetStyle(role);
  // Rounded up so that a fraction of a point does not make the text too wide for its own box.
  const double ideal = std::ceil(QFontMetricsF(style.font).horizontalAdvance(paragraph(text)));
  // Only the text gives way. With a maxWidth of 100 the smaller label keeps 57 for text; below 43
  // the text gets nothing and the label stays 43 wide, over the limit.
  const double textWidth = std::max(0.0, std::min(ideal, maxWidth - around));
  Look look;
  look.size = QSizeF(around + textWidth, height);
  look.orb = QRectF(leading, (height - orb) / 2, orb, orb);
  look.text = WidgetText::make(text, role, WidgetLooks::breatheText(widgetLook), textWidth, 1);
  // Centred by the measured text height, which changes with the language.
  look.text.origin = QPointF(leading + orb + spacing, (height - look.text.height()) / 2);
  look.fill = WidgetLooks::breatheFill(widgetLook);
  return look;
}

void WidgetBreatheLabel::paint(QPainter& painter, const Look& look, WidgetLook widgetLook, const QColor& primary) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The capsule is painted first, as the orb and the text lie on it.
  VOSSA_FILE::capsule(painter, QRectF(QPointF(), look.size), look.fill.resolve(widgetLook, primary));
  WidgetOrb::paint(painter, look.orb, widgetLook, primary);
  look.text.paint(painter, widgetLook, primary);
  painter.restore();
}

void WidgetBreatheLabel::fitWidth(double maxWidth) {
  look_ = look(text_, large_, widgetLook_, maxWidth);
  resize(sizeHint());
  // Tells a layout around the label, such as one in a host's wrapper, that the size hint has
  // changed.
  updateGeometry();
  update();
}

QSize WidgetBreatheLabel::sizeHint() const { return look_.size.toSize(); }

void WidgetBreatheLabel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  paint(painter, look_, widgetLook_, VOSSA_FILE::primaryOf(this));
}

// ---- Small

SmallWidget::SmallWidget(const WidgetContent& content, WidgetLook look, QWidget* parent)
    : QWidget(parent), widgetLook_(look) {
  setAttribute(Qt::WA_TranslucentBackground);
  const QSizeF points = WidgetSizes::points(WidgetSize::small);
  // Must come before the text layer is made, which copies this size.
  resize(points.toSize());
  look_ = this->look(content, look, points);
  // The look sets ring only when progress has a value, so the dereference below always finds one.
  if (look_.ring) {
    auto* ring = new WidgetRing(*content.progress, look, this);
    ring->setGeometry(VOSSA_FILE::placed(look_.figure));
  } else {
    auto* orb = new WidgetOrbWithPool(look_.figure.width(), look_.pool, look, this);
    orb->place(look_.figure.topLeft());
  }
  // Made after the figure so that it is stacked above it, where the orb's pool of light could
  // otherwise cover the words. The widget owns it as its parent.
  new VOSSA_FILE::TextLayer(look_.texts, look, this);
  design::setAccessibleElement(this, design::AccessibleElement::ignoringChildren(QString::fromStdString(content.sentence)));
}

SmallWidget::Look SmallWidget::look(const WidgetContent& content, WidgetLook widgetLook, QSizeF size) {
  constexpr double spacing = 1;
  Look look;
  // A ring wins over the breathe state, and without a progress value the orb is shown even if a
  // ring was asked for.
  look.ring = content.showsRing && content.progress.has_value();
  const bool breathe = content.state == WidgetContent::State::breathe;
  // The figure is 40 as a ring, 56 as an orb in the breathe state and 40 as any other orb; the
  // pool below follows the same cases with 0, 120 and 104.
  const double figure = look.ring ? 40 : (breathe ? 56 : 40);
  look.pool = look.ring ? 0 : (breathe ? 120 : 104);
  look.figure = QRectF(padding, padding, figure, figure);
  const double width = size.width() - 2 * padding;
  if (content.kicker)
    look.texts.push_back(WidgetText::make(VOSSA_FILE::upper(*content.kicker), WidgetType::kicker,
                                          WidgetLooks::kickerColor(widgetLook), width, 0));
  look.texts.push_back(
      WidgetText::make(content.smallTitle, WidgetType::smallTitle, WidgetLooks::primaryText(widgetLook), width, 1));
  look.texts.push_back(
      WidgetText::make(content.smallDetail, WidgetType::detail, WidgetLooks::secondaryText(widgetLook), width, 1));
  // The title and detail are always added, so there are at least two texts and the subtraction
  // cannot wrap. Texts of 19 and 16 points total 36 with their one gap.
  double total = spacing * static_cast<double>(look.texts.size() - 1);
  for (const WidgetText& text : look.texts) total += text.height();
  // Pushed to the bottom; texts too tall for the room below the figure run off the bottom edge.
  double y = std::max(look.figure.bottom(), size.height() - padding - total);
  // Origins are set in a second pass because the start depends on the height of all texts
  // together.
  for (WidgetText& text : look.texts) {
    text.origin = QPointF(padding, y);
    y += text.height() + spacing;
  }
  return look;
}

// Nothing is drawn here; the figure and the text layer are children that paint themselves.
void SmallWidget::paintEvent(QPaintEvent* /*event*/) {}

// ---- Medium

MediumWidget::MediumWidget(const WidgetContent& content, WidgetLook look, const BreatheButton& breatheButton,
                           QWidget* parent)
    : QWidget(parent), widgetLook_(look) {
  setAttribute(Qt::WA_TranslucentBackground);
  const QSizeF points = WidgetSizes::points(WidgetSize::medium);
  // Fixed before the look is computed from the same points, so frames and widget agree.
  resize(points.toSize());
  look_ = this->look(content, look, points);
  VOSSA_FILE::addHeader(this, content, look, look_.header);
  if (look_.breathe) {
    // The look measured this same text at the same size; anchoring at the bottom keeps the lower
    // margin if the host's control has another height.
    VOSSA_FILE::placeBreathe(this, copy::Copy::Widgets::breatheNow(), false, look, breatheButton, look_.foot,
                             look_.header.width(), true);
  } else {
    // Dereferences progress, so this branch relies on showsMediumBreathe being true whenever
    // progress is empty.
    auto* bar = new WidgetProgressBar(*content.progress, look, this);
    bar->setGeometry(VOSSA_FILE::placed(look_.foot));
  }
  VOSSA_FILE::addNumbers(this, content, WidgetType::numberMedium, look, look_.numbers);
}

MediumWidget::Look MediumWidget::look(const WidgetContent& content, WidgetLook widgetLook, QSizeF size) {
  constexpr double spacing = 14, numbersWidth = 92, numberSpacing = 6;
  const QRectF inner(18, 16, size.width() - 36, size.height() - 32);
  // What the number column, the line and the two gaps leave: at 364 wide, 328 - 92 - 1 - 28 = 207.
  // The line then stands at 239, and the numbers run from 254 to 346, the right margin.
  const double left = std::max(0.0, inner.width() - numbersWidth - 1 - 2 * spacing);
  Look look;
  look.header = QRectF(inner.left(), inner.top(), left,
                       WidgetHeader::look(content, widgetLook, WidgetType::mediumTitle, left).height);
  look.breathe = content.showsMediumBreathe();
  if (look.breathe) {
    const QSizeF label =
        WidgetBreatheLabel::look(copy::Copy::Widgets::breatheNow(), false, widgetLook, left).size;
    look.foot = QRectF(QPointF(inner.left(), inner.bottom() - label.height()), label);
  } else {
    // The bar sits on the lower margin, where the button would otherwise end.
    look.foot = QRectF(inner.left(), inner.bottom() - WidgetProgressBar::height, left, WidgetProgressBar::height);
  }
  look.hairline = QRectF(inner.left() + left + spacing, inner.top(), 1, inner.height());
  const double numbersLeft = look.hairline.right() + spacing;
  // Stacked from 0 first, because the offset that centres the column needs its full height.
  look.numbers = VOSSA_FILE::numberColumn(content.numbers, WidgetType::numberMedium, widgetLook, numbersLeft, 0,
                                          numbersWidth, numberSpacing);
  // With an inner height of 138, a stack of 86 starts at 16 + 26 = 42. Without numbers the height
  // is 0 and nothing is moved.
  const double offset = inner.top() + (inner.height() - VOSSA_FILE::stackHeight(look.numbers)) / 2;
  for (QRectF& cell : look.numbers) cell.translate(0, offset);
  return look;
}

void MediumWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // Only the line belongs to the layout itself; all else here is drawn by children.
  VOSSA_FILE::hairline(painter, look_.hairline, widgetLook_, VOSSA_FILE::primaryOf(this));
}

// ---- Large

LargeWidget::LargeWidget(const WidgetContent& content, WidgetLook look, const BreatheButton& breatheButton,
                         QWidget* parent)
    : QWidget(parent), widgetLook_(look) {
  setAttribute(Qt::WA_TranslucentBackground);
  const QSizeF points = WidgetSizes::points(WidgetSize::large);
  resize(points.toSize());
  look_ = this->look(content, look, points);
  VOSSA_FILE::addHeader(this, content, look, look_.header);
  // The look sets bar exactly when progress has a value, so both dereferences below are covered by
  // this test.
  if (look_.bar) {
    auto* bar = new WidgetProgressBar(*content.progress, look, this);
    bar->setGeometry(VOSSA_FILE::placed(*look_.bar));
  }
  VOSSA_FILE::addNumbers(this, content, WidgetType::numberLarge, look, look_.numbers);
  auto* week = new WidgetWeek(content.week, look, this);
  week->setGeometry(VOSSA_FILE::placed(look_.week));
  // The text and size must match those measured in the look. The control hangs from the top, since
  // it follows the chart and not the lower edge.
  VOSSA_FILE::placeBreathe(this, copy::Copy::Widgets::breatheNowFor(content.breatheMinutes), true, look,
                           breatheButton, look_.breathe, look_.header.width(), false);
}

LargeWidget::Look LargeWidget::look(const WidgetContent& content, WidgetLook widgetLook, QSizeF size) {
  constexpr double spacing = 14, headerSpacing = 8, rowTop = 12, cellSpacing = 10, weekSpacing = 6;
  const QRectF inner(18, 16, size.width() - 36, size.height() - 32);
  const double width = std::max(0.0, inner.width());
  Look look;
  // From here y runs down the page and each block starts from the last one's end. Nothing is
  // fitted to the height, so a longer header or week title moves the button down.
  double y = inner.top();
  look.header = QRectF(inner.left(), y, width,
                       WidgetHeader::look(content, widgetLook, WidgetType::mediumTitle, width).height);
  y = look.header.bottom();
  // Without progress neither the bar nor its gap takes room, and the line moves up.
  if (content.progress) {
    look.bar = QRectF(inner.left(), y + headerSpacing, width, WidgetProgressBar::height);
    y = look.bar->bottom();
  }
  y += spacing;
  look.hairline = QRectF(inner.left(), y, width, 1);
  double rowHeight = 0;
  if (!content.numbers.empty()) {
    const auto n = static_cast<double>(content.numbers.size());
    // Three numbers share 328 - 20 = 308 points, about 102.7 each.
    const double cell = std::max(0.0, (width - cellSpacing * (n - 1)) / n);
    double x = inner.left();
    for (const WidgetContent::Number& number : content.numbers) {
      const double height = WidgetNumberCell::look(number, WidgetType::numberLarge, widgetLook, cell).height();
      look.numbers.emplace_back(x, y + rowTop, cell, height);
      // The cells share one top edge and the tallest sets the row, so a value that wraps pushes
      // the chart down for all of them.
      rowHeight = std::max(rowHeight, height);
      x += cell + cellSpacing;
    }
  }
  // y is still the top of the line here, so rowTop is counted from there. With no numbers the gap
  // is 12 + 0 + 14 = 26.
  y += rowTop + rowHeight + spacing;
  // No line limit, so a long translation wraps, and its height moves the chart.
  look.weekTitle = WidgetText::make(copy::Copy::Widgets::stayedOffThisWeek(), WidgetType::label,
                                    WidgetLooks::secondaryText(widgetLook), width, 0);
  look.weekTitle.origin = QPointF(inner.left(), y);
  y += look.weekTitle.height() + weekSpacing;
  // The height is the chart's own constant, because its bars and labels are placed against that
  // constant and not against the widget's height.
  look.week = QRectF(inner.left(), y, width, WidgetWeek::chartHeight);
  y = look.week.bottom() + spacing;
  const QSizeF label =
      WidgetBreatheLabel::look(copy::Copy::Widgets::breatheNowFor(content.breatheMinutes), true, widgetLook, width)
          .size;
  look.breathe = QRectF(QPointF(inner.left(), y), label);
  return look;
}

void LargeWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QColor primary = VOSSA_FILE::primaryOf(this);
  VOSSA_FILE::hairline(painter, look_.hairline, widgetLook_, primary);
  // The week title has no widget of its own, so the layout draws it along with the line.
  look_.weekTitle.paint(painter, widgetLook_, primary);
}

// ---- Whole widgets

VossaWidgetView::VossaWidgetView(const WidgetContent& content, WidgetSize size, WidgetLook look,
                                 BreatheButton breatheButton, QWidget* parent)
    : QWidget(parent), size_(size) {
  setAttribute(Qt::WA_TranslucentBackground);
  // sizeHint reads size_, which the initialiser has already set.
  resize(sizeHint());
  switch (size) {
    // Each layout is owned by this view and sits at its top left with the same size. The small one
    // has no button, so breatheButton goes unused there.
    case WidgetSize::small: new SmallWidget(content, look, this); break;
    case WidgetSize::medium: new MediumWidget(content, look, breatheButton, this); break;
    case WidgetSize::large: new LargeWidget(content, look, breatheButton, this); break;
  }
}

QSize VossaWidgetView::sizeHint() const { return WidgetSizes::points(size_).toSize(); }

VossaBreatheWidgetView::VossaBreatheWidgetView(const WidgetContent& content, WidgetLook look, QWidget* parent)
    : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  resize(sizeHint());
  new SmallWidget(content, look, this);
}

QSize VossaBreatheWidgetView::sizeHint() const { return WidgetSizes::points(WidgetSize::small).toSize(); }

// ---- Offscreen pictures

QImage renderWidget(const WidgetContent& content, WidgetSize size, WidgetLook look, const QColor& primary,
                    double devicePixelRatio) {
  // The largest possible limit leaves the picture whole.
  return renderWidget(content, size, look, primary, devicePixelRatio, QSize(INT_MAX, INT_MAX));
}

QImage renderWidget(const WidgetContent& content, WidgetSize size, WidgetLook look, const QColor& primary,
                    double devicePixelRatio, QSize pixels) {
  // Limits the size of the picture: 0.5 becomes 1, 8 becomes 4, and NaN or infinity becomes 1.
  const double ratio = std::isfinite(devicePixelRatio) ? std::clamp(devicePixelRatio, 1.0, 4.0) : 1.0;
  const QSizeF points = WidgetSizes::points(size);
  // Rounded up so that the last partly covered pixel is kept: 170 points at 1.25 are 212.5, so 213
  // pixels.
  const QSize whole(static_cast<int>(std::ceil(points.width() * ratio)),
                    static_cast<int>(std::ceil(points.height() * ratio)));
  // Cuts and does not scale. A limit of 200 by 200 at ratio 2 keeps the top left 100 by 100
  // points.
  const QSize cut = pixels.boundedTo(whole);
  // A limit of zero or less on either side gives a null image, as does a failed allocation below.
  if (cut.isEmpty()) return {};
  QImage image(cut, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  // Set before painting, so that the background and the widgets can both work in points.
  image.setDevicePixelRatio(ratio);
  // A new QImage holds undefined pixels, and parts of the background may let them through.
  image.fill(Qt::transparent);
  {
    // This painter has its own scope because an image takes one painter at a time, and render
    // below opens another.
    QPainter painter(&image);
    WidgetBackground::paint(painter, QRectF(QPointF(), points), look);
  }
  std::unique_ptr<QWidget> view;
  if (size == WidgetSize::small && content.state == WidgetContent::State::breathe)
    view = std::make_unique<VossaBreatheWidgetView>(content, look);
  else
    view = std::make_unique<VossaWidgetView>(content, size, look);
  // Lets show run the usual steps, such as the resize event the week chart needs, without a window
  // appearing.
  view->setAttribute(Qt::WA_DontShowOnScreen);
  // The children read this entry when they paint, so it has to be in place before show and render.
  design::setEnvironmentEntry(view.get(), widgetPrimary, primary);
  view->show();
  // Only DrawChildren is passed: the default flags would also draw the window's background over
  // the one painted above.
  view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

}  // namespace vossa::widgets
