/*
 * Builds the popover's parts: the Breathe Now button, the rows, the content column, the hairline
 * and the footer. The button paints itself, and its size hints, its height for a width and its
 * painting share one layout calculation in parts(), so that they agree. The rows and the footer
 * instead leave drawing to child labels, with a highlight that follows the row's pressed and
 * focused state. Each component keeps a Value that set() replaces whole, and a click runs the
 * action held at that moment. Colours and text sizes are taken from the widget's environment,
 * which is why a change of parent triggers a refresh.
 */
#include <VossaDesign/Popover.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Surfaces.h>

#include "RoleLabel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vossa::design {

using role_label_detail::RoleLabel;

namespace {
namespace VOSSA_FILE {

constexpr QChar noBreakSpace(0x00A0);

// The Breathe Now button's text as one paragraph: the title in the role's weight and, after the
// no-break space, the detail in the regular weight at the detail's colour.
struct ComposedText {
  QString text;
  qsizetype detailStart = -1;  // where the detail begins; -1 without one
  QFont titleFont;
  QFont detailFont;
  double lineHeight = 0;
};

ComposedText composed(const BreatheNowButton::Value& v, const TypeMetrics& m) {
  ComposedText t;
  t.text = BreatheNowButton::composedText(v.title, v.detail);
  // Skips the title and the one no-break space: a title of 7 characters puts the space at index 7
  // and the detail at 8.
  if (v.detail) t.detailStart = v.title.size() + 1;
  t.titleFont = m.font(std::nullopt);
  t.detailFont = m.font(FontWeight::regular);
  t.lineHeight = m.leading();
  return t;
}

// Lays the text out in `width` (each line `lineHeight` tall, its glyphs centred in it) and returns
// the height used.
double layOut(QTextLayout& layout, const ComposedText& t, double width, Qt::LayoutDirection direction,
              const QColor& detailColor) {
  layout.setText(t.text);
  layout.setFont(t.titleFont);
  QTextOption option(Qt::AlignLeading);
  option.setTextDirection(direction);
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  if (t.detailStart >= 0) {
    QTextLayout::FormatRange detail;
    detail.start = static_cast<int>(t.detailStart);
    detail.length = static_cast<int>(t.text.size() - t.detailStart);
    detail.format.setFont(t.detailFont, QTextCharFormat::FontPropertiesAll);
    // Measuring passes an invalid colour, because colour does not affect the size.
    if (detailColor.isValid()) detail.format.setForeground(detailColor);
    layout.setFormats({detail});
  }
  layout.beginLayout();
  double y = 0;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // Keeps the line width positive when the button is narrower than its fixed parts and no room
    // is left for text.
    line.setLineWidth(std::max(width, 1.0));
    // Half the spare height goes above the glyphs: with a line height of 20, an ascent of 12 and a
    // descent of 4, the line starts 2 below y.
    line.setPosition(QPointF(0, y + (t.lineHeight - line.ascent() - line.descent()) / 2));
    y += t.lineHeight;
  }
  layout.endLayout();
  return y;
}

struct TextWidths {
  double ideal = 0;    // on one line
  double minimum = 0;  // the widest part that cannot be broken
};

// The width of 1e6 keeps the text from wrapping. QTextLayout knows its maximum and minimum widths
// only once lines have been laid out, so layOut must run first.
TextWidths widths(const ComposedText& t) {
  QTextLayout layout;
  layOut(layout, t, 1e6, Qt::LeftToRight, QColor());
  TextWidths w;
  w.ideal = std::ceil(layout.maximumWidth());
  w.minimum = std::ceil(layout.minimumWidth());
  return w;
}

double textHeight(const ComposedText& t, double width) {
  QTextLayout layout;
  return layOut(layout, t, width, Qt::LeftToRight, QColor());
}

// The small allowance absorbs rounding noise: 120.0000001 gives 120, not 121, while 120.2 still
// gives 121.
QSize ceilSize(double width, double height) {
  return QSize(static_cast<int>(std::ceil(width - 1e-6)), static_cast<int>(std::ceil(height - 1e-6)));
}

// Return and Enter press a focused button once, as Space does.
bool clicksOnReturn(QAbstractButton* button, QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
  // The keypad's Enter carries KeypadModifier, so that one is let through. With another modifier,
  // such as Shift, the event is left to the base class.
  if (event->modifiers() & ~Qt::KeypadModifier) return false;
  event->accept();
  // Repeats of a held key are accepted but do not click, so holding Return runs the action once.
  if (!event->isAutoRepeat()) button->click();
  return true;
}

// Runs a component's action from a copy: the caller may hand the component a new value from it.
void run(const std::function<void()>& action) {
  const std::function<void()> copy = action;
  if (copy) copy();
}

// Turns a left-to-right rectangle into its right-to-left place: in a width of 200, one from 10 to
// 34 moves to 166 to 190.
QRectF mirrored(const QRectF& r, double width, Qt::LayoutDirection direction) {
  if (direction != Qt::RightToLeft) return r;
  return QRectF(width - r.right(), r.top(), r.width(), r.height());
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Breathe Now look

double BreatheNowBody::trailingInset() const { return placement == BreatheNowPlacement::popover ? 14 : 18; }

TypeMetrics BreatheNowBody::labelMetrics() const { return metrics(MacTypeRole::controlXL, bigger, systemScale); }

// How far the current text settings enlarge the label beyond its role's base size; 0 when they
// leave it unchanged.
double BreatheNowBody::growth() const { return labelMetrics().size - typeSpec(MacTypeRole::controlXL).size; }

QColor BreatheNowBody::fillColor(const EnvironmentValues& e) const {
  return pressedLook() ? PressedCapsuleFill::resolve(e) : Palette::accentFill.resolve(e);
}

QColor BreatheNowBody::foreground(const EnvironmentValues& e) const { return Palette::accentOn.resolve(e); }

// ---- Breathe Now button

QString BreatheNowButton::composedText(const QString& title, const std::optional<QString>& detail) {
  if (!detail) return title;
  return title + VOSSA_FILE::noBreakSpace + *detail;
}

BreatheNowButton::BreatheNowButton(Value value, QWidget* parent) : QAbstractButton(parent), value_(std::move(value)) {
  // Reached with Tab, as the platform's buttons are; a click does not leave it focused.
  setFocusPolicy(Qt::TabFocus);
  // Looks up value_.action at the time of the click, so set() can swap the action without
  // reconnecting.
  connect(this, &QAbstractButton::clicked, this, [this] { VOSSA_FILE::run(value_.action); });
  applyValue();
}

void BreatheNowButton::set(Value value) {
  // Must be compared before value_ is overwritten. The action is left out because it has no
  // influence on the size.
  const bool resized = value.title != value_.title || value.detail != value_.detail ||
                       value.shortcut != value_.shortcut || value.placement != value_.placement;
  value_ = std::move(value);
  applyValue();
  if (resized) updateGeometry();
  update();
}

void BreatheNowButton::applyValue() {
  // In the popover the button stretches across the column; elsewhere its size hint is the widest
  // it gets.
  QSizePolicy policy(value_.placement == BreatheNowPlacement::popover ? QSizePolicy::Expanding : QSizePolicy::Maximum,
                     QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  PlainText::setAccessibleName(this, composedText(value_.title, value_.detail));
}

// Reads the environment and button state afresh on each call, so nothing here has to be
// invalidated when they change.
BreatheNowBody BreatheNowButton::body() const {
  const EnvironmentValues e = environment(this);
  return BreatheNowBody{value_.placement, isDown(), hasFocus(), e.vossaInteractionPreview, e.vossaBiggerText,
                        e.vossaSystemTextScale};
}

// Places orb, text and shortcut glyph for a given width, in left-to-right coordinates; paintEvent
// mirrors them for right-to-left. The text is measured first, because its wrapped height can raise
// the button's height, and everything is then centred on the middle of that height.
BreatheNowButton::Parts BreatheNowButton::parts(double width) const {
  using namespace VOSSA_FILE;
  const BreatheNowBody b = body();
  const ComposedText text = composed(value_, b.labelMetrics());
  std::optional<QSizeF> glyph;
  if (value_.shortcut) glyph = ShortcutGlyph::size(*value_.shortcut, b.bigger, b.systemScale);
  const double textLeft = BreatheNowBody::leadingInset + OrbSize::capsule + BreatheNowBody::spacing;
  const double fixed = textLeft + (glyph ? BreatheNowBody::spacing + glyph->width() : 0) + b.trailingInset();
  const double room = std::max(0.0, width - fixed);
  // In the popover the text takes all the room, which pushes the glyph to the trailing edge.
  // Elsewhere it takes no more than its one-line width, so the glyph follows right after it.
  const double textWidth =
      value_.placement == BreatheNowPlacement::popover ? room : std::min(room, widths(text).ideal);
  const double textTall = textHeight(text, textWidth);

  Parts g;
  g.height = std::max({b.minimumHeight(), textTall, glyph ? glyph->height() : 0.0, OrbSize::capsule});
  const double middle = g.height / 2;
  g.orb = QRectF(BreatheNowBody::leadingInset, middle - OrbSize::capsule / 2, OrbSize::capsule, OrbSize::capsule);
  g.text = QRectF(textLeft, middle - textTall / 2, textWidth, textTall);
  if (glyph)
    g.glyph = QRectF(g.text.right() + BreatheNowBody::spacing, middle - glyph->height() / 2, glyph->width(),
                     glyph->height());
  return g;
}

// Adds the same insets and gaps that parts() subtracts. If the two sums drift apart, the size hint
// leaves the text too little room and it wraps.
double BreatheNowButton::widthAround(double textWidth) const {
  const BreatheNowBody b = body();
  double width = BreatheNowBody::leadingInset + OrbSize::capsule + BreatheNowBody::spacing + textWidth + b.trailingInset();
  if (value_.shortcut)
    width += BreatheNowBody::spacing + ShortcutGlyph::size(*value_.shortcut, b.bigger, b.systemScale).width();
  return width;
}

QSize BreatheNowButton::sizeHint() const {
  using namespace VOSSA_FILE;
  const double width = widthAround(widths(composed(value_, body().labelMetrics())).ideal);
  // The height is worked out for the rounded-up width, the one the hint returns, so that a lost
  // fraction does not cause a line break.
  return ceilSize(width, parts(std::ceil(width)).height);
}

QSize BreatheNowButton::minimumSizeHint() const {
  using namespace VOSSA_FILE;
  const BreatheNowBody b = body();
  // The narrowest width that splits no unbreakable part. The height is just the look's minimum;
  // the height wrapped text needs comes from heightForWidth.
  return ceilSize(widthAround(widths(composed(value_, b.labelMetrics())).minimum), b.minimumHeight());
}

int BreatheNowButton::heightForWidth(int width) const {
  return VOSSA_FILE::ceilSize(width, parts(width).height).height();
}

bool BreatheNowButton::hitButton(const QPoint& pos) const {
  // Tests the pixel's centre against the capsule, so clicks in the corners outside the rounded
  // ends do not count.
  return CardShape::capsule().path(QRectF(rect())).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void BreatheNowButton::paintEvent(QPaintEvent*) {
  using namespace VOSSA_FILE;
  const BreatheNowBody b = body();
  const EnvironmentValues e = environment(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QRectF bounds = rect();
  p.fillPath(CardShape::capsule().path(bounds), b.fillColor(e));

  const Parts g = parts(bounds.width());
  const Qt::LayoutDirection direction = layoutDirection();
  const QRectF orb = mirrored(g.orb, bounds.width(), direction);
  Orb::paint(p, orb.center(), OrbSize::capsule, OrbPose::rest, false, OrbLook::from(e));

  const QColor fg = b.foreground(e);
  QColor detail = fg;
  // Multiplies the foreground's own alpha, so a translucent foreground gives a still fainter
  // detail.
  detail.setAlphaF(static_cast<float>(fg.alphaF() * BreatheNowBody::detailOpacity));
  QTextLayout layout;
  // Uses the text width from parts(), so the lines break where they did when the height was
  // measured.
  layOut(layout, composed(value_, b.labelMetrics()), g.text.width(), direction, detail);
  // The pen colours the title; the detail has its own foreground in the layout's format range.
  p.setPen(fg);
  layout.draw(&p, mirrored(g.text, bounds.width(), direction).topLeft());
  if (g.glyph)
    ShortcutGlyph::paint(p, mirrored(*g.glyph, bounds.width(), direction), *value_.shortcut, fg, b.bigger,
                         b.systemScale);
}

void BreatheNowButton::keyPressEvent(QKeyEvent* event) {
  if (!VOSSA_FILE::clicksOnReturn(this, event)) QAbstractButton::keyPressEvent(event);
}

void BreatheNowButton::updateFocusRing() { vossaFocusRing(this, CardShape::capsule(), body().focusedLook()); }

bool BreatheNowButton::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Show: updateFocusRing(); break;
    case QEvent::ParentChange: role_label_detail::refreshAfterParentChange(this); break;
    // Mirroring changes positions but not sizes, so a repaint is enough.
    case QEvent::LayoutDirectionChange: update(); break;
    default:
      if (e->type() == EnvironmentChangeEvent::eventType()) {
        // The environment carries the text size settings, so the size hints may have changed.
        updateGeometry();
        updateFocusRing();
      }
      break;
  }
  return QAbstractButton::event(e);
}

// ---- Popover row

PopoverRow::PopoverRow(Value value, QWidget* parent) : QAbstractButton(parent), value_(std::move(value)) {
  setFocusPolicy(Qt::TabFocus);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setMinimumHeight(static_cast<int>(minimumHeight));

  highlight_ = new RowHighlight(this, highlightRadius);
  title_ = new RoleLabel(MacTypeRole::body, std::nullopt, Palette::textPrimary, this);
  // A wrapped title makes the row's height depend on its width, hence the height-for-width policy
  // above.
  title_->setWordWrap(true);
  title_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  shortcut_ = new RoleLabel(MacTypeRole::body, std::nullopt, Palette::textSecondary, this);
  shortcut_->setDefaultDesign(true);
  // The shortcut keeps its size, so in a narrow row it is the title that gives way and wraps.
  shortcut_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The row's accessible name is its title alone, and the label is not exposed as an element of
  // its own.
  setAccessibilityHidden(shortcut_);

  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(static_cast<int>(sideInset), 0, static_cast<int>(sideInset), 0);
  line->setSpacing(static_cast<int>(spacing));
  line->addWidget(title_, 1, Qt::AlignVCenter);
  line->addWidget(shortcut_, 0, Qt::AlignVCenter);

  connect(this, &QAbstractButton::clicked, this, [this] { VOSSA_FILE::run(value_.action); });
  set(value_);
}

void PopoverRow::set(Value value) {
  value_ = std::move(value);
  title_->setPlainText(value_.title);
  shortcut_->setPlainText(value_.shortcut.value_or(QString()));
  // A hidden label takes no space in the layout, so the title gets the full width.
  shortcut_->setVisible(value_.shortcut.has_value());
  PlainText::setAccessibleName(this, value_.title);
}

QLabel* PopoverRow::titleLabel() const { return title_; }
QLabel* PopoverRow::shortcutLabel() const { return shortcut_; }

void PopoverRow::paintEvent(QPaintEvent*) {
  // The highlight and the labels draw the row.
}

void PopoverRow::keyPressEvent(QKeyEvent* event) {
  if (!VOSSA_FILE::clicksOnReturn(this, event)) QAbstractButton::keyPressEvent(event);
}

// Runs after each event the row receives, so it calls a setter only when the state really differs.
void PopoverRow::syncHighlight() {
  if (!highlight_) return;  // events of the constructor
  const bool pressed = isDown();
  const bool focused = hasFocus();
  if (highlight_->state().isPressed != pressed) highlight_->setPressed(pressed);
  if (highlight_->state().forcesHover != focused) highlight_->setForcesHover(focused);
}

bool PopoverRow::event(QEvent* e) {
  if (e->type() == QEvent::ParentChange) {
    role_label_detail::refreshAfterParentChange(this);
  } else if (e->type() == QEvent::Show) {
    // The highlight resolves its colour and the forced look when the row is told of a change:
    // an ancestor may have moved under another parent since.
    EnvironmentChangeEvent changed;
    // Delivered at once, re-entering this method with a different event type, so the highlight is
    // up to date before the base class handles the show.
    QCoreApplication::sendEvent(this, &changed);
  }
  // The base class must go first: it updates isDown(), which syncHighlight() then reads.
  const bool handled = QAbstractButton::event(e);
  // Pressed and focused change inside the button's own handling of pointer, key, focus and timer
  // events (a press dragged off the row lifts it without a signal), so the highlight follows
  // after each event.
  syncHighlight();
  return handled;
}

// ---- Popover content

PopoverContent::PopoverContent(const std::vector<QWidget*>& content, QWidget* parent) : QWidget(parent) {
  setFixedWidth(fixedWidth);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(inset, inset, inset, inset);
  column->setSpacing(spacing);
  for (QWidget* part : content) {
    // Null entries are skipped, so callers can pass an absent part as null.
    if (!part) continue;
    // Parts that can expand sideways fill the column, the others keep their width at the leading
    // edge. A Breathe Now button with popover placement expands and so spans the column.
    const bool spans = part->sizePolicy().expandingDirections() & Qt::Horizontal;
    column->addWidget(part, 0, spans ? Qt::Alignment() : Qt::AlignLeading);
  }
  setAccessibleElement(this, AccessibleElement::container(QString()));
}

// The argument is ignored because the width is fixed; sizeHint() relies on the same calculation.
int PopoverContent::heightForWidth(int) const {
  QLayout* column = layout();
  if (column->hasHeightForWidth()) return column->totalHeightForWidth(fixedWidth);
  return column->totalSizeHint().height();
}

QSize PopoverContent::sizeHint() const { return QSize(fixedWidth, heightForWidth(fixedWidth)); }

bool PopoverContent::event(QEvent* e) {
  if (e->type() == QEvent::ParentChange) role_label_detail::refreshAfterParentChange(this);
  return QWidget::event(e);
}

void PopoverContent::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Resolved on each paint, so a changed environment shows at the next repaint without a stored
  // colour to refresh.
  p.fillRect(rect(), Palette::popoverFill.resolve(this));
}

// ---- Hairline and footer

Hairline::Hairline(QWidget* parent) : QWidget(parent) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The line only decorates, so mouse events pass through to what lies beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibilityHidden(this);
}

void Hairline::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Palette::line.resolve(this));
}

PopoverFooter::PopoverFooter(Value value, QWidget* parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The text wraps, so a narrower footer needs more height.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(new Hairline(this));
  text_ = new RoleLabel(MacTypeRole::subheadline, std::nullopt, Palette::textSecondary, this);
  text_->setWordWrap(true);
  column->addWidget(text_);
  set(std::move(value));
}

void PopoverFooter::set(Value value) {
  value_ = std::move(value);
  text_->setPlainText(value_.text);
}

QLabel* PopoverFooter::textLabel() const { return text_; }

bool PopoverFooter::event(QEvent* e) {
  if (e->type() == QEvent::ParentChange) role_label_detail::refreshAfterParentChange(this);
  return QWidget::event(e);
}

}  // namespace vossa::design
