/*
 * Measures and paints two small marks: a capsule with text and an optional dot or symbol, and a
 * round plate with one symbol. The drawing functions take all they draw as arguments, including
 * the environment, and the widgets wrap them with their stored values. A widget looks its
 * environment up again at each measure and paint, so no colour or font is kept between calls. The
 * capsule's size() and paint() share one font and the same paddings and gaps, and a change to one
 * must be made in the other.
 */
#include <VossaDesign/Chips.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Symbols.h>
#include <VossaDesign/Typography.h>

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

QFont chipFont(const EnvironmentValues& e) {
  return metrics(MacTypeRole::subheadline, e.vossaBiggerText, e.vossaSystemTextScale).font(std::nullopt);
}

// The symbol beside chip text: small image scale.
double chipSymbolSide(const QFont& font) { return Symbols::side(font, Symbols::ImageScale::small); }

// NaN and both infinities become 0, so infinity does not end up at 4096. The finite test comes
// first because clamp would pass NaN through. The bounded result keeps the cast to int in
// sizeHint() within range.
double finiteSize(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 4096.0) : 0.0; }

}  // namespace VOSSA_FILE
}  // namespace

QColor VossaChip::foreground(Style style, const EnvironmentValues& e) {
  switch (style) {
    case Style::status: return Palette::textPrimary.resolve(e);
    case Style::notice: return Palette::noticeText.resolve(e);
    case Style::mode:
    case Style::quiet: break;
  }
  return Palette::textSecondary.resolve(e);
}

// No value means that paint() leaves the capsule unfilled, so a quiet chip shows its border alone.
std::optional<QColor> VossaChip::fill(Style style, const EnvironmentValues& e) {
  switch (style) {
    case Style::notice: return Palette::noticeFill.resolve(e);
    case Style::quiet: return std::nullopt;
    case Style::mode:
    case Style::status: break;
  }
  return Palette::hoverFill.resolve(e);
}

QColor VossaChip::border(Style style, const EnvironmentValues& e) {
  return style == Style::notice ? Palette::noticeLine.resolve(e) : Palette::line.resolve(e);
}

// Adds up the parts that paint() sets out from left to right: dot and gap for a notice, symbol and
// gap if there is one, then the text, with padding at both ends. The symbol can raise the height
// above the font's, the dot does not count towards it, and the result is never lower than the
// minimum height.
QSizeF VossaChip::size(const QString& text, Style style, const std::optional<std::string>& symbol,
                       const EnvironmentValues& e) {
  const QFont font = VOSSA_FILE::chipFont(e);
  const QFontMetricsF fm(font);
  double width = fm.horizontalAdvance(text);
  double height = fm.height();
  if (style == Style::notice) width += dotSide + itemGap;
  if (symbol) {
    const double s = VOSSA_FILE::chipSymbolSide(font);
    width += s + itemGap;
    height = std::max(height, s);
  }
  return QSizeF(width + 2 * sidePadding, std::max(height, minimumHeight(e.vossaBiggerText)));
}

void VossaChip::paint(QPainter& painter, const QRectF& rect, const QString& text, Style style,
                      const std::optional<std::string>& symbol, const EnvironmentValues& e) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const CardShape capsule = CardShape::capsule();
  if (auto f = fill(style, e)) painter.fillPath(capsule.path(rect), *f);
  // The line is drawn inside the rectangle, so a widget of exactly this size does not cut off its
  // outer edge.
  painter.fillPath(capsule.strokeInside(rect, 1), border(style, e));

  const QFont font = VOSSA_FILE::chipFont(e);
  const QColor fg = foreground(style, e);
  const double midY = rect.center().y();
  // From here x advances by the same steps that size() added to the width.
  double x = rect.left() + sidePadding;
  if (style == Style::notice) {
    // Without this the dot would also be outlined with the painter's current pen.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::noticeIcon.resolve(e));
    painter.drawEllipse(QRectF(x, midY - dotSide / 2, dotSide, dotSide));
    x += dotSide + itemGap;
  }
  if (symbol) {
    const double s = VOSSA_FILE::chipSymbolSide(font);
    Symbols::paint(painter, QRectF(x, midY - s / 2, s, s), *symbol, fg, FontWeight::semibold);
    x += s + itemGap;
  }
  painter.setFont(font);
  painter.setPen(fg);
  // The text's rectangle runs on through the right padding, which leaves slack for rounding. A
  // rectangle too narrow for the dot and symbol gives width 0 instead of a negative one.
  painter.drawText(QRectF(x, rect.top(), std::max(0.0, rect.right() - x), rect.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  painter.restore();
}

VossaChip::VossaChip(const QString& text, Style style, std::optional<std::string> symbol, QWidget* parent)
    : QWidget(parent), text_(text), style_(style), symbol_(std::move(symbol)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(text);
}

// The width depends on the text, so a change needs a new layout as well as a repaint. Equal text
// returns early and costs neither.
void VossaChip::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setAccessibleName(text);
  updateGeometry();
  update();
}

QSize VossaChip::sizeHint() const {
  const QSizeF s = size(text_, style_, symbol_, environment(this));
  return QSize(static_cast<int>(std::ceil(s.width())), static_cast<int>(std::ceil(s.height())));
}

void VossaChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QSize s = sizeHint();
  // The capsule keeps its hinted size at the left edge and is centred vertically in a taller
  // widget: with height 30 and a hint of 24 it starts at y = 3.
  paint(p, QRectF(0, (height() - s.height()) / 2.0, s.width(), s.height()), text_, style_, symbol_, environment(this));
}

bool VossaChip::event(QEvent* e) {
  // The environment's text settings change the chip's font, and with it the size hint.
  if (e->type() == EnvironmentChangeEvent::eventType()) updateGeometry();
  return QWidget::event(e);
}

// ---- Block symbol chip

QColor BlockSymbolChip::symbolColor(std::optional<IdentityTone> tone, const EnvironmentValues& e) {
  return tone ? IdentityTones::color(*tone).resolve(e) : Palette::textSecondary.resolve(e);
}

QColor BlockSymbolChip::circleColor(std::optional<IdentityTone> tone, const EnvironmentValues& e) {
  if (!tone) return Palette::surface2.resolve(e);
  QColor c = IdentityTones::color(*tone).resolve(e);
  // Scales the alpha the colour already has instead of replacing it, so a translucent tone becomes
  // fainter still.
  c.setAlphaF(static_cast<float>(c.alphaF() * IdentityTones::chipOpacity));
  return c;
}

void BlockSymbolChip::paint(QPainter& painter, const QRectF& rect, const std::string& symbol,
                            std::optional<IdentityTone> tone, const EnvironmentValues& e) {
  const double side = std::min(rect.width(), rect.height());
  // Written as a negation so that a NaN side returns here too, along with zero and negative ones.
  if (!(side > 0)) return;
  // The largest centred square: a 40 by 24 rectangle gives a side of 24, starting 8 from the left.
  const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(circleColor(tone, e));
  painter.drawEllipse(square);
  const double s = Symbols::side(symbolPointSize(side));
  Symbols::paint(painter, QRectF(square.center().x() - s / 2, square.center().y() - s / 2, s, s), symbol,
                 symbolColor(tone, e), FontWeight::medium);
  painter.restore();
}

BlockSymbolChip::BlockSymbolChip(std::string symbol, std::optional<IdentityTone> tone, double size, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), tone_(tone), size_(VOSSA_FILE::finiteSize(size)) {
  setAccessibilityHidden(this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFixedSize(sizeHint());
}

void BlockSymbolChip::set(std::string symbol, std::optional<IdentityTone> tone, double size) {
  // The cleaned size is compared, not the one passed in: a NaN would never equal the stored 0 and
  // would repaint at each call.
  const double s = VOSSA_FILE::finiteSize(size);
  // A row sets its chip at every redraw; one that looks the same is not painted again.
  if (symbol == symbol_ && tone == tone_ && s == size_) return;
  symbol_ = std::move(symbol);
  tone_ = tone;
  if (s != size_) {
    size_ = s;
    setFixedSize(sizeHint());
  }
  update();
}

QSize BlockSymbolChip::sizeHint() const {
  const int s = static_cast<int>(std::ceil(size_));
  return QSize(s, s);
}

void BlockSymbolChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Paints at the exact size while the widget is rounded up: a size of 22.5 gives a 23-point
  // widget with a 22.5-point circle at its top left.
  paint(p, QRectF(0, 0, size_, size_), symbol_, tone_, environment(this));
}

bool BlockSymbolChip::event(QEvent* e) {
  // Its colours follow the appearance.
  if (e->type() == EnvironmentChangeEvent::eventType()) update();
  return QWidget::event(e);
}

}  // namespace vossa::design
