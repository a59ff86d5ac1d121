/*
 * Measures, paints and tracks the state of capsule buttons, link buttons, their key hints and a
 * wrapped label for disabled reasons. Each button builds a short-lived body from its style, Qt
 * state and environment, and takes colours and metrics from it, so nothing derived is stored. Size
 * hints and painting go through the same measuring functions and must stay in step, or text would
 * be cut or shifted. Key hints can be widgets, but the buttons draw them through the static size
 * and paint functions. Environment changes lead to a new layout, and in the buttons to a new focus
 * ring.
 */
#include <VossaDesign/Buttons.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Surfaces.h>

#include <QEnterEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeySequence>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

constexpr double rowGap = 8;        // between a label and what follows it
// Room kept above and below the label when its text, not the size's minimum, decides the height.
constexpr double capsuleVertical = 4;

// A role's metrics set in the platform's default design instead of the rounded one.
QFont defaultDesignFont(const TypeMetrics& m, FontWeight weight) { return design::defaultDesignFont(m.size, weight); }

QColor withOpacity(QColor c, double opacity) {
  // Multiplies rather than replaces, so a colour already at alpha 0.5 taken at 0.6 ends at 0.3.
  c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
  return c;
}

// The height of text wrapped into a width at a line height.
double wrappedHeight(const QString& text, const QFont& font, double width, double lineHeight) {
  // Counts the lines with the font's own spacing, then gives each the wanted line height. A
  // measured height of 32 at spacing 16 is 2 lines, so a line height of 20 yields 40. Rounding
  // absorbs small differences in the measured box, and empty text still counts as one line.
  const QFontMetricsF fm(font);
  const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e6), Qt::TextWordWrap | Qt::AlignHCenter, text);
  const double lines = std::max(1.0, std::round(r.height() / std::max(fm.lineSpacing(), 1.0)));
  return lines * lineHeight;
}

// Rounds up, since a size cut to whole pixels could be narrower than the text measured.
QSize ceilSize(const QSizeF& s) {
  return QSize(static_cast<int>(std::ceil(s.width())), static_cast<int>(std::ceil(s.height())));
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Sizes

double CapsuleSizes::height(CapsuleSize size) {
  switch (size) {
    case CapsuleSize::regular: return 24;
    case CapsuleSize::large: return 32;
    case CapsuleSize::extraLarge: return 40;
    case CapsuleSize::pause: return 44;
  }
  // Reached only by a value outside the enum, which is treated as extraLarge here and in the two
  // functions below.
  return 40;
}

// The padding on one side; layoutSize takes it twice.
double CapsuleSizes::horizontalPadding(CapsuleSize size) {
  switch (size) {
    case CapsuleSize::regular: return 12;
    case CapsuleSize::large: return 18;
    case CapsuleSize::extraLarge: return 20;
    case CapsuleSize::pause: return 24;
  }
  return 20;
}

MacTypeRole CapsuleSizes::labelRole(CapsuleSize size) {
  switch (size) {
    case CapsuleSize::regular:
    case CapsuleSize::large: return MacTypeRole::headline;
    case CapsuleSize::extraLarge: return MacTypeRole::controlXL;
    case CapsuleSize::pause: return MacTypeRole::veilButton;
  }
  return MacTypeRole::controlXL;
}

// ---- Capsule body

TypeMetrics CapsuleButtonBody::labelMetrics() const { return metrics(labelRole(), bigger, systemScale); }

// The points gained over the role's unscaled size: a label at 15 whose role says 13 gives 2.
double CapsuleButtonBody::growth() const { return labelMetrics().size - typeSpec(labelRole()).size; }

// Disabled is tested first, so a button disabled while held down does not look pressed.
CapsuleButtonBody::Fill CapsuleButtonBody::fill() const {
  if (!isEnabled) return Fill::disabled;
  return pressedLook() ? Fill::pressed : Fill::accent;
}

QColor CapsuleButtonBody::fillColor(const EnvironmentValues& e) const {
  switch (fill()) {
    case Fill::disabled: return Palette::surface2.resolve(e);
    case Fill::pressed: return PressedCapsuleFill::resolve(e);
    case Fill::accent: break;
  }
  return Palette::accentFill.resolve(e);
}

QColor CapsuleButtonBody::foreground(const EnvironmentValues& e) const {
  return isEnabled ? Palette::accentOn.resolve(e) : Palette::textSecondary.resolve(e);
}

QColor LinkButtonBody::foreground(const EnvironmentValues& e) const {
  return isEnabled ? Palette::accentText.resolve(e) : Palette::textSecondary.resolve(e);
}

// ---- Shortcut glyph

QFont ShortcutGlyph::font(BiggerText bigger, std::optional<double> systemScale) {
  // Both size and paint take the font from here; a change made in one place only would make the
  // glyph miss its box.
  return VOSSA_FILE::defaultDesignFont(metrics(MacTypeRole::subheadline, bigger, systemScale), FontWeight::medium);
}

QSizeF ShortcutGlyph::size(const QString& keys, BiggerText bigger, std::optional<double> systemScale) {
  const QFontMetricsF fm(font(bigger, systemScale));
  return QSizeF(fm.horizontalAdvance(keys), fm.height());
}

// Takes the text colour from the caller so that the hint follows its button's state, at 0.6 of
// that colour's strength. The painter is restored because the caller goes on using it.
void ShortcutGlyph::paint(QPainter& painter, const QRectF& rect, const QString& keys, const QColor& foreground,
                          BiggerText bigger, std::optional<double> systemScale) {
  painter.save();
  painter.setFont(font(bigger, systemScale));
  painter.setPen(VOSSA_FILE::withOpacity(foreground, 0.6));
  painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, keys);
  painter.restore();
}

ShortcutGlyph::ShortcutGlyph(const QString& keys, QWidget* parent) : QWidget(parent), keys_(keys) {
  setAccessibilityHidden(this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ShortcutGlyph::sizeHint() const {
  const EnvironmentValues e = environment(this);
  return VOSSA_FILE::ceilSize(size(keys_, e.vossaBiggerText, e.vossaSystemTextScale));
}

void ShortcutGlyph::paintEvent(QPaintEvent*) {
  const EnvironmentValues e = environment(this);
  QPainter p(this);
  // Standing alone there is no button to take a colour from, so the primary text colour is used.
  paint(p, rect(), keys_, Palette::textPrimary.resolve(e), e.vossaBiggerText, e.vossaSystemTextScale);
}

// ---- Keycap

QFont Keycap::font(BiggerText bigger, std::optional<double> systemScale) {
  return VOSSA_FILE::defaultDesignFont(metrics(MacTypeRole::subheadline, bigger, systemScale),
                                           FontWeight::semibold);
}

// The side is a lower limit both ways, so short keys get a square cap. With a side of 18, a key 7
// wide gives 15 and is raised to 18, while one 20 wide gives 28.
QSizeF Keycap::size(const QString& key, BiggerText bigger, std::optional<double> systemScale) {
  const QFontMetricsF fm(font(bigger, systemScale));
  const double side = minimumSide(bigger);
  return QSizeF(std::max(side, fm.horizontalAdvance(key) + 8), std::max(side, fm.height()));
}

QColor Keycap::textColor(Tone tone, const EnvironmentValues& e) {
  return tone == Tone::accent ? Palette::accentText.resolve(e) : Palette::textSecondary.resolve(e);
}

QColor Keycap::borderColor(Tone tone, const EnvironmentValues& e) {
  return tone == Tone::accent ? VOSSA_FILE::withOpacity(Palette::accentText.resolve(e), 0.4)
                              : Palette::line.resolve(e);
}

void Keycap::paint(QPainter& painter, const QRectF& rect, const QString& key, Tone tone, const EnvironmentValues& e) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The border is an outline path that is filled, so the pen is needed for the text alone.
  painter.fillPath(CardShape(MacRadius::keycap).strokeInside(rect, 1), borderColor(tone, e));
  painter.setFont(font(e.vossaBiggerText, e.vossaSystemTextScale));
  painter.setPen(textColor(tone, e));
  painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, key);
  painter.restore();
}

Keycap::Keycap(const QString& key, Tone tone, QWidget* parent) : QWidget(parent), key_(key), tone_(tone) {
  setAccessibilityHidden(this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Keycap::sizeHint() const {
  const EnvironmentValues e = environment(this);
  return VOSSA_FILE::ceilSize(size(key_, e.vossaBiggerText, e.vossaSystemTextScale));
}

void Keycap::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Painted at the hinted size from the top left corner, so the cap does not stretch if the widget
  // is given more room.
  paint(p, QRectF(QPointF(0, 0), QSizeF(sizeHint())), key_, tone_, environment(this));
}

bool Keycap::event(QEvent* e) {
  // The cap's font and least side depend on the environment, so the layout must ask for the size
  // hint again.
  if (e->type() == EnvironmentChangeEvent::eventType()) updateGeometry();
  return QWidget::event(e);
}

// ---- Capsule button

CapsuleButton::CapsuleButton(const QString& label, VossaCapsuleButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), style_(std::move(style)) {
  // Sets the name and clears the shortcut too. An empty label equals a new button's text, so the
  // call then returns at once.
  setLabel(label);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapsuleButton::setLabel(const QString& label) {
  if (label == text()) return;
  setText(label);
  // setText makes "&x" an Alt shortcut; the label is drawn as it stands, so it has none.
  setShortcut(QKeySequence());
  PlainText::setAccessibleName(this, label);
  updateGeometry();
  update();
}

void CapsuleButton::setStyle(VossaCapsuleButtonStyle style) {
  if (style == style_) return;
  // The style holds the size, width and shortcut, so a new one can change the layout as well as
  // the look.
  style_ = std::move(style);
  updateGeometry();
  update();
}

// A snapshot of the moment: take a new one after a state change. The values are matched to the
// struct's fields by position, so their order must follow its declaration.
CapsuleButtonBody CapsuleButton::body() const {
  const EnvironmentValues e = environment(this);
  return CapsuleButtonBody{style_, isDown(), isEnabled(), hasFocus(), e.vossaInteractionPreview, e.vossaBiggerText,
                           e.vossaSystemTextScale};
}

// Measures the button and, if asked, the box of its label. A finite style width fixes the button
// and leaves the label the rest: 200 with padding 20 and a glyph of 22 leaves 200 - 40 - 30 = 130.
// Otherwise the label's natural width sets the button's: 80 gives 40 + 80 + 30 = 150.
QSizeF CapsuleButton::layoutSize(const CapsuleButtonBody& b, QSizeF* labelSize) const {
  using namespace VOSSA_FILE;
  const TypeMetrics m = b.labelMetrics();
  const QFont font = m.font(std::nullopt);
  const double padding = CapsuleSizes::horizontalPadding(b.style.size);
  QSizeF glyph;
  if (b.style.shortcut) glyph = ShortcutGlyph::size(*b.style.shortcut, b.bigger, b.systemScale);
  const double glyphPart = b.style.shortcut ? rowGap + glyph.width() : 0;
  double width = 0;
  double labelWidth = 0;
  // An infinite width is no usable pixel size, so it falls to the natural width below.
  if (b.style.width && std::isfinite(*b.style.width)) {
    width = std::max(0.0, *b.style.width);
    // At least 1, so that a width smaller than the padding does not give a negative text box.
    labelWidth = std::max(1.0, width - 2 * padding - glyphPart);
  } else {
    labelWidth = QFontMetricsF(font).horizontalAdvance(text());
    width = 2 * padding + labelWidth + glyphPart;
  }
  // The extra half pixel keeps a label measured at its exact width from wrapping through rounding.
  // Painting adds the same amount.
  const double labelHeight = wrappedHeight(text(), font, labelWidth + 0.5, m.leading());
  if (labelSize) *labelSize = QSizeF(labelWidth, labelHeight);
  // The tallest need wins: two lines at 18 take 36 + 8 = 44, which outgrows a minimum of 40.
  const double height = std::max({b.minimumHeight(), labelHeight + 2 * capsuleVertical, glyph.height()});
  return QSizeF(width, height);
}

QSize CapsuleButton::sizeHint() const { return VOSSA_FILE::ceilSize(layoutSize(body(), nullptr)); }

bool CapsuleButton::hitButton(const QPoint& pos) const {
  // Clicks in the corners outside the rounded ends do not count, though they lie inside the
  // widget.
  return CardShape::capsule().path(QRectF(rect())).contains(QPointF(pos));
}

void CapsuleButton::paintEvent(QPaintEvent*) {
  using namespace VOSSA_FILE;
  const CapsuleButtonBody b = body();
  const EnvironmentValues e = environment(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QRectF bounds = rect();
  p.fillPath(CardShape::capsule().path(bounds), b.fillColor(e));

  QSizeF label;
  // Called for the label box it fills in, so that the text is painted with the lines that were
  // measured.
  const QSizeF whole = layoutSize(b, &label);
  const QColor fg = b.foreground(e);
  QSizeF glyph;
  if (b.style.shortcut) glyph = ShortcutGlyph::size(*b.style.shortcut, b.bigger, b.systemScale);
  const double rowWidth = label.width() + (b.style.shortcut ? rowGap + glyph.width() : 0);
  // Label and glyph are centred as one row: a row of 160 in 200 starts at 20. This also holds when
  // the layout gives more width than the hint.
  const double left = bounds.left() + (bounds.width() - rowWidth) / 2;
  const double midY = bounds.center().y();
  p.setPen(fg);
  const TypeMetrics m = b.labelMetrics();
  drawText(p, QRectF(left, midY - label.height() / 2, label.width() + 0.5, label.height()), text(),
           m.font(std::nullopt), m.leading(), Qt::AlignHCenter);
  if (b.style.shortcut)
    ShortcutGlyph::paint(p, QRectF(left + label.width() + rowGap, midY - glyph.height() / 2, glyph.width(), glyph.height()),
                         *b.style.shortcut, fg, b.bigger, b.systemScale);
  (void)whole;
}

bool CapsuleButton::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Show:
      // Qt moves the focus before it sends these events, so hasFocus() in body() is already up to
      // date. Show is included because the constructor sets no ring.
      vossaFocusRing(this, CardShape::capsule(), body().focusedLook());
      break;
    default:
      if (e->type() == EnvironmentChangeEvent::eventType()) {
        updateGeometry();
        vossaFocusRing(this, CardShape::capsule(), body().focusedLook());
      }
      break;
  }
  // The event still goes to the base class, which does the button's own focus and key handling.
  return QAbstractButton::event(e);
}

// ---- Link button

LinkButton::LinkButton(const QString& label, VossaLinkButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), style_(std::move(style)) {
  setLabel(label);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LinkButton::setLabel(const QString& label) {
  // There is no early return for an unchanged label here, so even an empty first label reaches the
  // accessible name.
  setText(label);
  // setText makes "&x" an Alt shortcut; the label is drawn as it stands, so it has none.
  setShortcut(QKeySequence());
  PlainText::setAccessibleName(this, label);
  updateGeometry();
  update();
}

void LinkButton::setStyle(VossaLinkButtonStyle style) {
  if (style == style_) return;
  style_ = std::move(style);
  updateGeometry();
  update();
}

LinkButtonBody LinkButton::body() const {
  // Hover is tracked by this class in enterEvent and leaveEvent; the other states are asked from
  // Qt.
  return LinkButtonBody{style_, isDown(), isEnabled(), hasFocus(), hovering_, environment(this).vossaInteractionPreview};
}

// The underline follows the current body, so the font must be fetched anew for each paint rather
// than kept.
QFont LinkButton::labelFont() const {
  QFont f = metrics(style_.role, this).font(FontWeight::semibold);
  f.setUnderline(body().underlined());
  return f;
}

// The width is the label plus, with a keycap, the gap and the cap: 60 + 8 + 18 = 86. The height is
// the greatest of the font's height, the role's line height and the cap.
QSize LinkButton::sizeHint() const {
  const EnvironmentValues e = environment(this);
  const QFontMetricsF fm(labelFont());
  double w = fm.horizontalAdvance(text());
  double h = std::max(fm.height(), metrics(style_.role, this).leading());
  if (style_.keycap) {
    const QSizeF k = Keycap::size(*style_.keycap, e.vossaBiggerText, e.vossaSystemTextScale);
    w += VOSSA_FILE::rowGap + k.width();
    h = std::max(h, k.height());
  }
  return VOSSA_FILE::ceilSize(QSizeF(w, h));
}

void LinkButton::paintEvent(QPaintEvent*) {
  const LinkButtonBody b = body();
  const EnvironmentValues e = environment(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Set on the painter before drawing, so it fades the keycap along with the label.
  p.setOpacity(b.opacity());
  const QFont font = labelFont();
  const QFontMetricsF fm(font);
  const double labelWidth = fm.horizontalAdvance(text());
  p.setFont(font);
  p.setPen(b.foreground(e));
  p.drawText(QRectF(0, 0, labelWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
  if (style_.keycap) {
    const QSizeF k = Keycap::size(*style_.keycap, e.vossaBiggerText, e.vossaSystemTextScale);
    // The cap starts at the unrounded label width plus the gap, as in sizeHint, and is centred on
    // the widget's height.
    Keycap::paint(p, QRectF(labelWidth + VOSSA_FILE::rowGap, (height() - k.height()) / 2, k.width(), k.height()),
                  *style_.keycap, Keycap::Tone::accent, e);
  }
}

void LinkButton::enterEvent(QEnterEvent* event) {
  // The flag must change before the repaint, as paintEvent reads it through body().
  hovering_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void LinkButton::leaveEvent(QEvent* event) {
  hovering_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

bool LinkButton::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Show:
      // Works as in CapsuleButton, but the ring follows a small rounded rectangle, since a link
      // has no capsule shape.
      vossaFocusRing(this, CardShape(MacRadius::keycap), body().focusedLook());
      break;
    default:
      if (e->type() == EnvironmentChangeEvent::eventType()) {
        updateGeometry();
        vossaFocusRing(this, CardShape(MacRadius::keycap), body().focusedLook());
      }
      break;
  }
  return QAbstractButton::event(e);
}

// ---- Disabled reason

DisabledReason::DisabledReason(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setWordWrap(true);
  // Without this QLabel would guess the format and could render text that looks like markup.
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  vossaFont(this, MacTypeRole::callout);
  applyColor();
}

void DisabledReason::applyColor() {
  // Starts from the label's present palette and changes one role, so its other colours are kept.
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, Palette::textSecondary.resolve(environment(this)));
  setPalette(pal);
}

bool DisabledReason::event(QEvent* e) {
  // The colour is a fixed value in the palette, so it is resolved again when the environment
  // changes or a new parent may bring another one. Setting the palette raises neither of these
  // events, so this does not loop.
  if (e->type() == EnvironmentChangeEvent::eventType() || e->type() == QEvent::ParentChange) applyColor();
  return QLabel::event(e);
}

}  // namespace vossa::design
