/*
 * Provides the caption beside a form's field and a notice line that starts with a dot. Look
 * structs work out fonts, colours and geometry from the text, the width and the environment, apart
 * from any widget. The caption pushes its look into the label's font and palette, and does so
 * again when the environment changes. The notice line keeps only its text and recomputes the look
 * for each measurement and each painting, so the height it reports and the picture it draws come
 * from the same wrapping.
 */
#include <VossaFeatures/EditorControls/FormText.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Typography.h>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Palette = design::Palette;

// The ascent and descent are those of the first line only, because the dot is aligned with that
// line's baseline.
struct Wrapped {
  int lines = 1;
  double firstAscent = 0;
  double firstDescent = 0;
  double widest = 0;
};

// How the text wraps at `width` as design::drawText lays it (word wrap, one line per lineHeight).
Wrapped wrap(const QString& text, const QFont& font, double width) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  Wrapped wrapped;
  int lines = 0;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The width has to be set before the next createLine(), since it decides where this line ends
    // and the next begins.
    line.setLineWidth(width);
    if (lines == 0) {
      wrapped.firstAscent = line.ascent();
      wrapped.firstDescent = line.descent();
    }
    wrapped.widest = std::max(wrapped.widest, line.naturalTextWidth());
    ++lines;
  }
  layout.endLayout();
  if (lines == 0) {  // an empty text still has the line the dot sits on
    const QFontMetricsF metrics(font);
    wrapped.firstAscent = metrics.ascent();
    wrapped.firstDescent = metrics.descent();
  }
  wrapped.lines = std::max(lines, 1);
  return wrapped;
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- FormLabel

FormLabelLook FormLabelLook::make(const design::EnvironmentValues& environment) {
  namespace Palette = VOSSA_FILE::Palette;
  return FormLabelLook{
      design::metrics(design::MacTypeRole::body, environment.vossaBiggerText, environment.vossaSystemTextScale).font(),
      Palette::textSecondary.resolve(environment)};
}

FormLabel::FormLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  set(text);
  applyLook();
}

void FormLabel::set(const QString& text) { design::PlainText::setLabel(this, text); }

// At least 98 pt wide, and never narrower than its text: a grid short of room squeezes the fields,
// not the captions.
QSize FormLabel::sizeHint() const {
  QSize size = QLabel::sizeHint();
  size.setWidth(std::max(size.width(), static_cast<int>(FormLabelLook::minimumWidth)));
  return size;
}

QSize FormLabel::minimumSizeHint() const { return sizeHint(); }

FormLabelLook FormLabel::look() const { return FormLabelLook::make(design::environment(this)); }

// QLabel paints from its own font and palette, so the look must be copied into them and does not
// follow the environment by itself; event() calls this again on each change.
void FormLabel::applyLook() {
  const FormLabelLook l = look();
  setFont(l.font);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, l.color);
  setPalette(p);
}

bool FormLabel::event(QEvent* event) {
  if (event->type() == design::EnvironmentChangeEvent::eventType()) applyLook();
  return QLabel::event(event);
}

// ---- ProblemLine

ProblemLineLook ProblemLineLook::make(const QString& text, std::optional<double> width,
                                      const design::EnvironmentValues& environment) {
  using namespace VOSSA_FILE;
  const design::TypeMetrics metrics =
      design::metrics(design::MacTypeRole::callout, environment.vossaBiggerText, environment.vossaSystemTextScale);
  ProblemLineLook look;
  look.text = text;
  look.font = metrics.font();
  look.lineHeight = metrics.leading();
  look.dotColor = Palette::noticeIcon.resolve(environment);
  look.textColor = Palette::noticeText.resolve(environment);

  const double textLeft = dotSide + spacing;
  // A width smaller than the dot and its gap gives the text zero width, never a negative one.
  // Without a width the line is made so long that word wrap has no cause to break it.
  const double textWidth = width ? std::max(0.0, *width - textLeft) : std::numeric_limits<double>::max() / 4;
  const Wrapped wrapped = wrap(text, look.font, textWidth);
  // design::drawText centres each line's glyphs in its line height.
  look.baseline = (look.lineHeight - (wrapped.firstAscent + wrapped.firstDescent)) / 2 + wrapped.firstAscent;
  const double textHeight = look.lineHeight * wrapped.lines;
  // A given width is filled, while a free one takes the widest line rounded up, so the text does
  // not wrap again when it is painted in a box of that size.
  const double shownWidth = width ? textWidth : std::ceil(wrapped.widest);
  // The dot's bottom edge is the baseline; a dot taller than the text pushes the text down.
  const double dotTop = look.baseline - dotSide;
  // With line height 16, ascent 11 and descent 3 the baseline is (16 - 14) / 2 + 11 = 12. A dot of
  // side 8 then starts at 4 and nothing moves; a dot of side 14 would start at -2, so dot, text
  // and baseline all move down by 2.
  const double shift = dotTop < 0 ? -dotTop : 0;
  look.dotRect = QRectF(0, dotTop + shift, dotSide, dotSide);
  look.textRect = QRectF(textLeft, shift, shownWidth, textHeight);
  look.baseline += shift;
  // Either the text or the dot may reach lowest, so the height takes the larger bottom edge.
  look.size = QSizeF(textLeft + shownWidth, std::max(look.textRect.bottom(), look.dotRect.bottom()));
  return look;
}

void ProblemLineLook::paint(QPainter& painter) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(dotColor);
  painter.drawEllipse(dotRect);
  painter.setPen(textColor);
  design::drawText(painter, textRect, text, font, lineHeight);
  painter.restore();
}

ProblemLine::ProblemLine(const QString& text, QWidget* parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Without this flag layouts would not ask heightForWidth(), and wrapped lines would get only the
  // height of the size hint.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  set(text);
}

void ProblemLine::set(const QString& text) {
  text_ = text;
  // One element read as the text; the dot is part of the picture.
  design::AccessibleElement element = design::AccessibleElement::ignoringChildren(text);
  element.traits.isStaticText = true;
  design::setAccessibleElement(this, element);
  updateGeometry();
  update();
}

ProblemLineLook ProblemLine::look(std::optional<double> width) const {
  return ProblemLineLook::make(text_, width, design::environment(this));
}

QSize ProblemLine::sizeHint() const {
  // Asked without a width, so the preferred size is that of the unwrapped text.
  const QSizeF size = look().size;
  return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

// It may be as narrow as the dot and a little text; it grows taller instead of cutting text off.
QSize ProblemLine::minimumSizeHint() const {
  const double least = ProblemLineLook::dotSide + ProblemLineLook::spacing + 40;
  return {static_cast<int>(least), heightForWidth(static_cast<int>(least))};
}

int ProblemLine::heightForWidth(int width) const {
  return static_cast<int>(std::ceil(look(static_cast<double>(width)).size.height()));
}

void ProblemLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Laid out at the actual width, so the lines break as they did when heightForWidth() was asked
  // for that width.
  look(static_cast<double>(width())).paint(painter);
}

bool ProblemLine::event(QEvent* event) {
  if (event->type() == design::EnvironmentChangeEvent::eventType()) {
    // The look is not stored, so a new text size needs only a new measurement and a repaint.
    updateGeometry();
    update();
  }
  return QWidget::event(event);
}

}  // namespace vossa::features
