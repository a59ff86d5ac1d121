#include <VossaDesign/RoleText.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

// A width no text reaches: the layout of a text kept on one line.
constexpr double unlimited = 1e6;

// Line breaks of the caller's text are lines of their own, as design::drawText lays them.
QString withLineSeparators(QString text) {
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  return text;
}

// Lays the text out at `width` as design::drawText does; calls `line` for each line.
template <class PerLine>
void layLines(const QString& text, const QFont& font, double width, PerLine line) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  while (true) {
    QTextLine l = layout.createLine();
    if (!l.isValid()) break;
    l.setLineWidth(width);
    line(l);
  }
  layout.endLayout();
}

int ceilInt(double v) { return static_cast<int>(std::ceil(std::clamp(v, 0.0, 1e6))); }

}  // namespace VOSSA_FILE
}  // namespace

RoleText::RoleText(MacTypeRole role, std::optional<FontWeight> weight, const VossaColor& color, Wrap wrap,
                   QWidget* parent)
    : QWidget(parent), role_(role), weight_(weight), color_(color), wrap_(wrap) {
  // A height that follows the width must be free to grow past the one-line size hint.
  QSizePolicy policy(wrap == Wrap::lines ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                     wrap == Wrap::lines ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  policy.setHeightForWidth(wrap == Wrap::lines);
  setSizePolicy(policy);
  AccessibleElement element;
  element.traits.isStaticText = true;
  setAccessibleElement(this, element);
}

void RoleText::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  AccessibleElement element;
  element.label = text;
  element.traits.isStaticText = true;
  setAccessibleElement(this, element);
  updateGeometry();
  update();
}

void RoleText::setRole(MacTypeRole role) {
  if (role == role_) return;
  role_ = role;
  updateGeometry();
  update();
}

void RoleText::setColor(const VossaColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
}

QFont RoleText::roleFont() const {
  QFont font = metrics(role_, this).font(weight_);
  if (letterSpacing_ != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing_);
  return font;
}

void RoleText::setLetterSpacing(double points) {
  if (points == letterSpacing_) return;
  letterSpacing_ = points;
  updateGeometry();
  update();
}

double RoleText::lineHeight() const { return metrics(role_, this).leading(); }

double RoleText::firstBaseline() const {
  const QFontMetricsF fm(roleFont());
  return (lineHeight() - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
}

RoleText::Measures& RoleText::measuresFor(const QFont& font) const {
  if (measures_.text != text_ || !(measures_.font == font))
    measures_ = Measures{text_, font, {}, std::nullopt};
  return measures_;
}

int RoleText::lineCount(double width) const {
  const QFont font = roleFont();
  const double at = wrap_ == Wrap::lines ? std::max(width, 0.0) : VOSSA_FILE::unlimited;
  Measures& m = measuresFor(font);
  if (auto it = m.lines.find(at); it != m.lines.end()) return it->second;
  int lines = 0;
  double widest = 0;
  VOSSA_FILE::layLines(VOSSA_FILE::withLineSeparators(text_), font, at, [&lines, &widest](const QTextLine& l) {
    ++lines;
    widest = std::max(widest, l.naturalTextWidth());
  });
  lines = std::max(lines, 1);
  // The one-line layout is also the one the natural width is read from (a size hint asks for both).
  if (at == VOSSA_FILE::unlimited) m.naturalWidth = widest;
  // A few widths are asked for in turn (the layout's passes); a resize asks for many.
  if (m.lines.size() >= 16) m.lines.clear();
  m.lines.emplace(at, lines);
  return lines;
}

double RoleText::naturalWidth() const {
  const QFont font = roleFont();
  Measures& m = measuresFor(font);
  if (!m.naturalWidth) {
    // Laid out once without a limit: that layout gives the line count there too.
    m.lines.erase(VOSSA_FILE::unlimited);
    lineCount(VOSSA_FILE::unlimited);
  }
  return m.naturalWidth.value_or(0);
}

QSize RoleText::sizeHint() const {
  const double width = naturalWidth();
  return QSize(VOSSA_FILE::ceilInt(width), VOSSA_FILE::ceilInt(lineCount(VOSSA_FILE::unlimited) * lineHeight()));
}

QSize RoleText::minimumSizeHint() const {
  if (wrap_ == Wrap::single) return sizeHint();
  return QSize(0, VOSSA_FILE::ceilInt(lineHeight()));
}

int RoleText::heightForWidth(int width) const { return VOSSA_FILE::ceilInt(lineCount(width) * lineHeight()); }

void RoleText::setCentred(bool centred) {
  if (centred_ == centred) return;
  centred_ = centred;
  update();
}

void RoleText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setPen(color_.resolve(environment(this)));
  // Kept on one line: laid out at least as wide as the text, so it never wraps.
  const double layoutWidth = wrap_ == Wrap::lines ? width() : std::max<double>(width(), std::ceil(naturalWidth()));
  painted_.draw(p, QRectF(0, 0, layoutWidth, height()), VOSSA_FILE::withLineSeparators(text_), roleFont(), lineHeight(),
                centred_ ? Qt::AlignHCenter : layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

bool RoleText::event(QEvent* e) {
  if (e->type() == EnvironmentChangeEvent::eventType()) {
    updateGeometry();
    update();
  }
  return QWidget::event(e);
}

}  // namespace vossa::design
