/*
 * Builds the contents of the veil's steps (picker, player, check-in, ended and resting views) from
 * shared chips, buttons, centred texts and orbs marked for the hand-off. A view is filled from one
 * value: set copies it into the child widgets, and a click runs a callback held in the latest
 * value without changing that value, so the owner answers with a new set. Sizes and text roles
 * come from the environment's scale instead, which the scaled views read again through applyScale
 * when an event may have changed it. Chip rows keep their buttons across set calls by matching
 * keys.
 */
#include <VossaDesign/VeilSteps.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Surfaces.h>

#include "RoleLabel.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QShortcut>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vossa::design {

using role_label_detail::RoleLabel;

namespace {
namespace VOSSA_FILE {

int points(double v) { return static_cast<int>(std::lround(v)); }

// Runs a callback from a copy: the caller may redraw the view from it.
template <class F, class... Args>
void run(const F& callback, const Args&... args) {
  // Without the copy, a set() made from inside the callback would replace the function while it is
  // running. An empty callback is skipped.
  const F copy = callback;
  if (copy) copy(args...);
}

// Whether an event asks a step to read its scale again: the environment changed, or the step is
// shown (an ancestor may have moved under another parent since it last looked). A step moved under
// another parent first tells its whole subtree, which reads the new environment.
bool rereadsScale(QWidget* step, const QEvent* e) {
  if (e->type() == QEvent::ParentChange) role_label_detail::refreshAfterParentChange(step);
  return e->type() == EnvironmentChangeEvent::eventType() || e->type() == QEvent::Show;
}

void resize(Orb* orb, double diameter) {
  if (orb->orbSize() != diameter) orb->setOrbSize(diameter);
}

// A step's orb: no pool, marked for the hand-off between steps.
Orb* handedOrb(double size, const OrbPose& pose) {
  // The orb has no parent yet and is not visible, so the mark enrols it only once the step shows
  // it, with its environment in place.
  auto* orb = new Orb(size, pose, false);
  veilOrbHandoff(orb);
  return orb;
}

QVBoxLayout* stack(QWidget* owner, double spacing) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(points(spacing));
  return layout;
}

// A caller's text centred on lines as wide as it is given, wrapping rather than being cut: it would
// take its text on one line (no wider than its maximum width), and its height is asked at the width
// it will really take (a layout asks at the width it offers, which may be past that maximum).
// Lays out `text` in lines of `width`, centred: broken between words, and inside a word too long
// for a line (a name of hundreds of letters without a space), so nothing runs past the edges. Line
// breaks in the text stay. Lines stand as QPainter::drawText stands them (the font's leading
// between them, each on a whole pixel). Gives the height of all lines.
double layOutCentred(QTextLayout& layout, const QString& text, const QFont& font, double width) {
  QString shown = text;
  // QTextLayout does not break at a newline character, but it does at a line separator.
  shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
  layout.setText(shown);
  layout.setFont(font);
  QTextOption option(Qt::AlignHCenter);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  const double leading = QFontMetricsF(font).leading();
  double height = -leading;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    height = std::ceil(height + leading);
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  layout.endLayout();
  // With no line laid out the height would still be minus the leading, so it is held at 0.
  return std::max(height, 0.0);
}

// Measuring and painting both ask breaksInsideAWord which way to go: the label's own wrapping when
// all words fit, layOutCentred when one does not. They must keep agreeing, or the height given to
// the layout would not match the lines drawn.
class CentredText final : public RoleLabel {
 public:
  CentredText(MacTypeRole role, const VossaColor& color) : RoleLabel(role, std::nullopt, color) {
    setWordWrap(true);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The height is fixed to what the current width calls for, so a layout neither stretches nor
    // squeezes the text vertically.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  int heightForWidth(int width) const override {
    width = std::min(width, maximumWidth());
    const int margins = contentsMargins().left() + contentsMargins().right();
    if (!breaksInsideAWord(width - margins)) return RoleLabel::heightForWidth(width);
    QTextLayout layout;
    const double lines = layOutCentred(layout, text(), font(), width - margins);
    return static_cast<int>(std::ceil(lines)) + contentsMargins().top() + contentsMargins().bottom();
  }
  QSize sizeHint() const override {
    // The huge rectangle means that only line breaks in the text itself count, which gives its
    // natural width. A text 300 wide with a maximum of 240 asks for 240 and the height of its
    // wrapped lines; if it has been given just 200, it asks for the height at 200.
    const QRectF line = QFontMetricsF(font()).boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft, text());
    const int width = std::min(static_cast<int>(std::ceil(line.width())), maximumWidth());
    // Given less width than the text needs, the height of the lines it wraps into there. Its
    // height is fixed to this, so a long text is never cut to its first lines.
    if (this->width() > 0 && this->width() < width) return QSize(width, heightForWidth(this->width()));
    return QSize(width, heightForWidth(width));
  }
  // A minimum width of 0 lets a narrow column squeeze the text into more lines; the minimum height
  // is that of the widest it may become.
  QSize minimumSizeHint() const override { return QSize(0, heightForWidth(maximumWidth())); }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    RoleLabel::resizeEvent(event);
    // The height of a text that wraps follows the width.
    const int natural = static_cast<int>(
        std::ceil(QFontMetricsF(font()).boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft, text()).width()));
    // A new height is asked for only if the text has to wrap at the old or the new width. A text
    // 180 wide going from 200 to 190 stays on one line and asks nothing; going from 200 to 150 it
    // does. This spares the parent needless layout passes.
    if (event->oldSize().width() != event->size().width() &&
        natural > std::min(event->oldSize().width(), event->size().width()))
      updateGeometry();
  }
  // A text whose words all fit is drawn as every label draws it (kept as a picture where asked);
  // one with a word longer than a line is broken inside that word.
  void paintEvent(QPaintEvent* event) override {
    const QRect area = contentsRect();
    if (!breaksInsideAWord(area.width())) {
      RoleLabel::paintEvent(event);
      return;
    }
    QTextLayout layout;
    layOutCentred(layout, text(), font(), area.width());
    QPainter p(this);
    p.setPen(shownColor());
    // The clip holds the lines to the label's contents, inside its margins.
    p.setClipRect(area);
    layout.draw(&p, area.topLeft());
  }

 private:
  // Whether a word of the text is wider than `width`, remembered for the last text, font and width
  // (a label around an animation is drawn many times a second).
  bool breaksInsideAWord(int width) const {
    if (text().isEmpty() || width <= 0) return false;
    // Text, font and width together decide the answer, so a change in one of them measures again.
    if (overlong_.text != text() || overlong_.font != font() || overlong_.width != width) {
      QString shown = text();
      shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
      QTextLayout layout(shown, font());
      QTextOption option;
      // WordWrap keeps an overlong word whole, so the line holding it comes out wider than asked
      // for, and that is the test.
      option.setWrapMode(QTextOption::WordWrap);
      layout.setTextOption(option);
      bool overlong = false;
      layout.beginLayout();
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The half pixel allows for fractional widths: at width 100 a line of 100.4 still counts
        // as fitting.
        overlong = overlong || line.naturalTextWidth() > width + 0.5;
      }
      layout.endLayout();
      overlong_ = {text(), font(), width, overlong};
    }
    return overlong_.overlong;
  }
  struct Overlong {
    QString text;
    QFont font;
    // Widths of 0 or less are answered before the comparison, so -1 matches no request and the
    // first one is measured.
    int width = -1;
    bool overlong = false;
  };
  // Mutable because the const heightForWidth fills it too.
  mutable Overlong overlong_;
};

RoleLabel* centredText(MacTypeRole role, const VossaColor& color) { return new CentredText(role, color); }

RoleLabel* header(MacTypeRole role) {
  RoleLabel* label = centredText(role, Palette::textPrimary);
  AccessibleElement element;
  element.traits.isHeader = true;
  setAccessibleElement(label, element);
  return label;
}

// The resting view's orb: the resting pose at 70 % opacity, without a pool.
class FadedOrb final : public QWidget {
 public:
  // This paints an orb but is not an Orb widget, so it takes no part in the hand-off and no orb
  // glides to it.
  FadedOrb() {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibilityHidden(this);
    setFixedSize(points(OrbSize::resting), points(OrbSize::resting));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setOpacity(VeilResting::orbOpacity);
    Orb::paint(p, QRectF(rect()).center(), OrbSize::resting, OrbPose::rest, false, OrbLook::from(environment(this)));
  }
};

// Keeps the children of a chip row by their identity: a chip is kept while its key is still
// offered, made for a new key and dropped when its key goes.
template <class Key, class Item, class Make, class Update>
std::vector<ChipButton*> keepChips(std::vector<ChipButton*>& old, const std::vector<Item>& items, Key keyOf, Make make,
                                   Update update) {
  // With chips a, b, c and new items c, d, a, the result is the old c, a new d and the old a; b is
  // hidden and deleted.
  std::vector<ChipButton*> next;
  // items.front() is inside decltype and is not evaluated, so an empty list is fine here.
  std::vector<decltype(keyOf(items.front()))> keys;
  for (const Item& item : items) {
    auto kept = old.end();
    // An item whose key came earlier in the same list gets a new chip, so one old chip at most is
    // kept per key.
    if (std::find(keys.begin(), keys.end(), keyOf(item)) == keys.end())
      kept = std::find_if(old.begin(), old.end(), [&](ChipButton* chip) {
        return chip && chip->property("chipKey") == QVariant::fromValue(keyOf(item));
      });
    keys.push_back(keyOf(item));
    // Taking a chip leaves null in the old list. What is not null at the end has no item any more.
    ChipButton* chip = kept != old.end() ? std::exchange(*kept, nullptr) : make(item);
    chip->setProperty("chipKey", QVariant::fromValue(keyOf(item)));
    update(chip, item);
    next.push_back(chip);
  }
  // Deletion is deferred because this can run inside the click of the very chip being dropped;
  // hiding it takes it off the screen at once.
  for (ChipButton* gone : old)
    if (gone) gone->hide(), gone->deleteLater();
  return next;
}

// Lays the chips into a row after `leading` items, in order, keeping their tab order.
void placeChips(QHBoxLayout* row, int leading, const std::vector<ChipButton*>& chips, QWidget* owner) {
  while (row->count() > leading) delete row->takeAt(leading);
  // The loop above removed just the layout's items, not the widgets, so kept chips go back in here
  // in their new order.
  for (ChipButton* chip : chips) row->addWidget(chip, 0, Qt::AlignVCenter);
  // Reused and new chips were created in a different order from the one shown, so the tab order is
  // chained again from left to right.
  for (std::size_t i = 1; i < chips.size(); ++i) QWidget::setTabOrder(chips[i - 1], chips[i]);
  // A chip added to a row that is already on screen stays hidden until it is shown; in a hidden
  // row the chips appear along with the row.
  for (ChipButton* chip : chips)
    if (owner->isVisible() && !chip->isVisible()) chip->show();
  owner->updateGeometry();
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Chip look

ChipButtonBody::Look ChipButtonBody::look() const {
  // Height grows by two for each step of bigger text, so three steps add 6 to the style's height.
  // The side margin does not change.
  const bool mood = style.kind == ChipButtonStyle::Kind::mood;
  Look l{false,
         std::nullopt,
         Palette::line,
         1.0,
         MacTypeRole::body,
         mood ? std::nullopt : std::optional<FontWeight>(FontWeight::semibold),
         mood ? Palette::textPrimary : Palette::accentText,
         mood ? 14.0 : 12.0,
         style.height + 2.0 * bigger.steps,
         focusedLook()};
  // Selection comes before press and hover, so a selected chip keeps one fill through both. A
  // selected mood becomes a card without a border, the other kind a filled capsule with its border
  // at 40 % strength.
  if (style.selected) {
    if (mood) {
      l.card = true;
      l.fill = Palette::surface2;
      l.border = std::nullopt;
    } else {
      l.fill = Palette::selectionFill;
      l.border = Palette::accentText;
      l.borderOpacity = 0.4;
    }
    return l;
  }
  // A mood chip has the hover fill even at rest, so hovering does not change it; the other kind
  // has no fill until it is hovered or pressed.
  if (pressed)
    l.fill = Palette::pressedFill;
  else if (mood || hoverLook())
    l.fill = Palette::hoverFill;
  return l;
}

// ---- Chip

ChipButton::ChipButton(Value value, QWidget* parent) : QAbstractButton(parent), value_(std::move(value)) {
  // The chip can be reached with the Tab key but does not take the focus when clicked.
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Without tracking, move events arrive only while a mouse button is held and the hover would go
  // unnoticed.
  setMouseTracking(true);
  // The action is looked up at the moment of the click, so it is the one from the latest set.
  connect(this, &QAbstractButton::clicked, this, [this] { VOSSA_FILE::run(value_.action); });
  set(value_);
}

void ChipButton::set(Value value) {
  // Compared before the old value is overwritten. A new action alone does not change the size, so
  // it causes no new layout.
  const bool resized = value.label != value_.label || value.style != value_.style;
  value_ = std::move(value);
  setText(value_.label);
  // This has to follow setText, which makes a shortcut out of an ampersand in the label.
  setShortcut(QKeySequence());  // the label is drawn as it stands: no mnemonic
  PlainText::setAccessibleName(this, value_.label);
  if (resized) updateGeometry();
  update();
}

ChipButtonBody ChipButton::body() const {
  const EnvironmentValues e = environment(this);
  return ChipButtonBody{value_.style, isDown(), hasFocus(), hovering_, e.vossaInteractionPreview, e.vossaBiggerText};
}

QSize ChipButton::sizeHint() const {
  const ChipButtonBody::Look l = body().look();
  const TypeMetrics m = metrics(l.labelRole, this);
  const double width = QFontMetricsF(m.font(l.labelWeight)).horizontalAdvance(value_.label) + 2 * l.sideMargin;
  const double height = std::max(l.minimumHeight, m.leading());
  // The tiny subtraction keeps rounding noise from adding a pixel: 60 of text with margins of 14
  // makes 88, and a sum of 88.0000001 still gives 88 instead of 89.
  return QSize(static_cast<int>(std::ceil(width - 1e-6)), static_cast<int>(std::ceil(height - 1e-6)));
}

void ChipButton::paint(QPainter& painter, const QRectF& rect, const QString& label, const ChipButtonBody::Look& l,
                       const EnvironmentValues& e) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const CardShape shape = CardShape::capsule();
  if (l.card) {
    CardBackground::paint(painter, rect, QBrush(l.fill.value_or(Palette::surface2).resolve(e)), 999, LitEdge::active,
                          e);
  } else {
    if (l.fill) painter.fillPath(shape.path(rect), l.fill->resolve(e));
    if (l.border) {
      QColor border = l.border->resolve(e);
      // The opacity is multiplied into the colour's own alpha, so a border that is already
      // translucent gets fainter still.
      border.setAlphaF(static_cast<float>(border.alphaF() * l.borderOpacity));
      painter.fillPath(shape.strokeInside(rect, 1), border);
    }
  }
  const TypeMetrics m = metrics(l.labelRole, e.vossaBiggerText, e.vossaSystemTextScale);
  // The line box is centred on the chip: in one 36 high with a leading of 20 it runs from 8 to 28.
  const double lineHeight = m.leading();
  painter.setPen(l.labelColor.resolve(e));
  drawText(painter,
           QRectF(rect.left() + l.sideMargin, rect.center().y() - lineHeight / 2, rect.width() - 2 * l.sideMargin + 1,
                  lineHeight),
           label, m.font(l.labelWeight), lineHeight, Qt::AlignHCenter);
  painter.restore();
}

void ChipButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, QRectF(rect()), value_.label, body().look(), environment(this));
}

// Clicks in the corners outside the capsule miss. The half pixel tests the middle of the pixel
// instead of its corner.
bool ChipButton::hitButton(const QPoint& pos) const {
  return CardShape::capsule().path(QRectF(rect())).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void ChipButton::setHovering(bool hovering) {
  if (hovering == hovering_) return;
  hovering_ = hovering;
  update();
}

void ChipButton::mouseMoveEvent(QMouseEvent* event) {
  // The hover uses the same test as the click, so the chip lights up just where it can be pressed.
  setHovering(hitButton(event->position().toPoint()));
  QAbstractButton::mouseMoveEvent(event);
}

// No move event arrives from outside the chip, so the hover would otherwise stay on after the
// pointer has gone.
void ChipButton::leaveEvent(QEvent* event) {
  setHovering(false);
  QAbstractButton::leaveEvent(event);
}

// Depends on focus, visibility and the environment, and event() calls it when one of them changes.
// A hidden chip gets no ring even if its look is the focused one.
void ChipButton::updateFocusRing() { vossaFocusRing(this, CardShape::capsule(), isVisible() && body().focusedLook()); }

bool ChipButton::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Show:
    case QEvent::Hide: updateFocusRing(); break;
    case QEvent::ParentChange: role_label_detail::refreshAfterParentChange(this); break;
    default:
      if (e->type() == EnvironmentChangeEvent::eventType()) {
        updateGeometry();
        updateFocusRing();
      }
      break;
  }
  return QAbstractButton::event(e);
}

// ---- Primary capsule

VossaCapsuleButtonStyle VeilCapsuleStyle::capsule(const VeilScale& scale) const {
  VossaCapsuleButtonStyle style = ButtonStyle::vossaCapsule(CapsuleSize::pause, shortcut, scale.buttonSize.width());
  // The scale's height and text role replace those of the base capsule size, and its width went in
  // above.
  style.minimumHeight = scale.buttonSize.height();
  style.labelRole = scale.buttonRole;
  return style;
}

VeilCapsuleButton::VeilCapsuleButton(const QString& label, VeilCapsuleStyle style, QWidget* parent)
    : CapsuleButton(label, style.capsule(environmentEntry(parent, vossaVeilScale)), parent),
      veilStyle_(std::move(style)) {}

// The style is kept without its sizes so that applyScale can build the capsule again for another
// scale.
void VeilCapsuleButton::setVeilStyle(VeilCapsuleStyle style) {
  veilStyle_ = std::move(style);
  applyScale();
}

void VeilCapsuleButton::applyScale() { setStyle(veilStyle_.capsule(environmentEntry(this, vossaVeilScale))); }

bool VeilCapsuleButton::event(QEvent* e) {
  if (VOSSA_FILE::rereadsScale(this, e)) applyScale();
  return CapsuleButton::event(e);
}

// ---- Picker header

VeilPickerHeader::VeilPickerHeader(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
  using namespace VOSSA_FILE;
  // This is just a first reading: VeilPicker builds the header without a parent, and event() reads
  // the scale again when the step is shown.
  const VeilScale scale = environmentEntry(parent, vossaVeilScale);
  orb_ = handedOrb(scale.pickerOrb, value_.pose);
  title_ = header(scale.titleRole);
  context_ = centredText(scale.contextRole, Palette::textSecondary);
  QVBoxLayout* outer = stack(this, scale.gap);
  outer->addWidget(orb_, 0, Qt::AlignHCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(6);
  texts->addWidget(title_);
  texts->addWidget(context_);
  outer->addLayout(texts);
  set(value_);
}

void VeilPickerHeader::set(Value value) {
  value_ = std::move(value);
  orb_->setPose(value_.pose);
  title_->setPlainText(value_.title);
  context_->setPlainText(value_.context);
}

// Whatever the constructor took from the scale has to be set again here, or it would keep the size
// of the first reading. The smaller gap between title and context does not depend on the scale.
void VeilPickerHeader::applyScale() {
  const VeilScale scale = environmentEntry(this, vossaVeilScale);
  layout()->setSpacing(VOSSA_FILE::points(scale.gap));
  VOSSA_FILE::resize(orb_, scale.pickerOrb);
  title_->setRole(scale.titleRole);
  context_->setRole(scale.contextRole);
}

bool VeilPickerHeader::event(QEvent* e) {
  if (VOSSA_FILE::rereadsScale(this, e)) applyScale();
  return QWidget::event(e);
}

// ---- Actions

VeilActions::VeilActions(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
  const VeilScale scale = environmentEntry(parent, vossaVeilScale);
  // The primary button reads its own scale again on events, which is why applyScale below handles
  // the secondary one alone.
  primary_ = new VeilCapsuleButton(value_.primary, VeilCapsuleStyle{value_.primaryKey}, this);
  // The link is made even when there is no secondary action; set hides it, so a later value can
  // bring it in without rebuilding the column.
  secondary_ = new LinkButton(value_.secondary.value_or(QString()),
                              ButtonStyle::vossaLink(scale.contextRole, value_.secondaryKey), this);
  secondary_->setMinimumHeight(static_cast<int>(secondaryMinimumHeight));
  QVBoxLayout* column = VOSSA_FILE::stack(this, spacing);
  column->addWidget(primary_, 0, Qt::AlignHCenter);
  column->addWidget(secondary_, 0, Qt::AlignHCenter);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  connect(primary_, &QAbstractButton::clicked, this, [this] { VOSSA_FILE::run(value_.onPrimary); });
  connect(secondary_, &QAbstractButton::clicked, this, [this] { VOSSA_FILE::run(value_.onSecondary); });
  // Shortcuts of the step's window: they act only while it is the active window and their
  // button is shown and enabled, and a key held down acts once.
  returnKey_ = new QShortcut(primary_);
  // Qt tells the main Return key from the Enter key of the keypad, so both are listed.
  returnKey_->setKeys({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  returnKey_->setAutoRepeat(false);
  // The key goes through click(), so keyboard and mouse end in the same clicked signal and run the
  // same callback.
  connect(returnKey_, &QShortcut::activated, primary_, &QAbstractButton::click);
  // Tied to the secondary button, so Escape does nothing while that button is hidden.
  escapeKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), secondary_);
  escapeKey_->setAutoRepeat(false);
  connect(escapeKey_, &QShortcut::activated, secondary_, &QAbstractButton::click);
  set(value_);
}

void VeilActions::set(Value value) {
  value_ = std::move(value);
  primary_->setLabel(value_.primary);
  primary_->setVeilStyle(VeilCapsuleStyle{value_.primaryKey});
  primary_->setObjectName(value_.primaryIdentifier.value_or(QString()));
  secondary_->setLabel(value_.secondary.value_or(QString()));
  secondary_->setObjectName(value_.secondaryIdentifier.value_or(QString()));
  // A hidden button takes no room in the column, so the primary one then stands alone.
  secondary_->setVisible(value_.secondary.has_value());
  // Escape acts only for a secondary action that is present and marked as a cancel; for another
  // one the button has to be pressed.
  escapeKey_->setEnabled(value_.secondary.has_value() && value_.secondaryIsCancel);
  applyScale();
}

void VeilActions::applyScale() {
  const VeilScale scale = environmentEntry(this, vossaVeilScale);
  secondary_->setStyle(ButtonStyle::vossaLink(scale.contextRole, value_.secondaryKey));
}

bool VeilActions::event(QEvent* e) {
  if (VOSSA_FILE::rereadsScale(this, e)) applyScale();
  return QWidget::event(e);
}

// ---- Picker

VeilPicker::VeilPicker(Value value, QWidget* parent)
    : VeilPicker(
          Parts{new VeilPickerHeader(value.header), new LengthTilePicker(value.tiles), new VeilActions(value.actions)},
          parent) {}

// The parts are made before the column because its constructor calls the lambda at once, when
// header_, tiles_ and actions_ are not set yet. The lambda therefore works from its own copy of
// the pointers, and the layout gives the parts their parent.
VeilPicker::VeilPicker(Parts parts, QWidget* parent)
    : VeilColumn(
          [parts](QVBoxLayout& stack) {
            stack.addWidget(parts.header);
            stack.addWidget(parts.tiles);
            stack.addWidget(parts.actions);
          },
          parent),
      header_(parts.header),
      tiles_(parts.tiles),
      actions_(parts.actions) {
  setAccessibleElement(this, AccessibleElement::container(QString()));
}

void VeilPicker::set(Value value) {
  header_->set(std::move(value.header));
  tiles_->set(std::move(value.tiles));
  actions_->set(std::move(value.actions));
}

// ---- Status line

VeilStatusLine::VeilStatusLine(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
  text_ = VOSSA_FILE::centredText(MacTypeRole::callout, Palette::textSecondary);
  VOSSA_FILE::stack(this, 0)->addWidget(text_);
  // Keeps the line at its own height, so spare room in the step does not stretch it.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  set(value_);
}

void VeilStatusLine::set(Value value) {
  value_ = std::move(value);
  text_->setPlainText(value_.text);
}

QLabel* VeilStatusLine::textLabel() const { return text_; }

// ---- Player

VeilPlayer::VeilPlayer(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
  using namespace VOSSA_FILE;
  const VeilScale scale = environmentEntry(parent, vossaVeilScale);
  ringSquare_ = new QWidget;
  // The attribute covers the children too, so neither the ring nor the orb takes pointer input.
  ringSquare_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* square = new QGridLayout(ringSquare_);
  square->setContentsMargins(0, 0, 0, 0);
  ring_ = new ProgressRing(value_.progress, scale.ringDiameter, ringLineWidth);
  orb_ = handedOrb(scale.playerOrb, value_.pose);
  // Ring and orb share one grid cell and are both centred in it, which keeps the orb in the middle
  // of the ring at any size.
  square->addWidget(ring_, 0, 0, Qt::AlignCenter);
  square->addWidget(orb_, 0, 0, Qt::AlignCenter);

  // The cue over one invisible space of the same role: the line is as tall with no cue.
  auto* cueLine = new QWidget;
  auto* cueStack = new QGridLayout(cueLine);
  cueStack->setContentsMargins(0, 0, 0, 0);
  placeholder_ = new RoleLabel(scale.cueRole, std::nullopt, Palette::textPrimary);
  // Made invisible through its colour because a hidden widget would give up its room in the
  // layout.
  placeholder_->setColor(Palette::textPrimary, 0);
  placeholder_->setPlainText(QStringLiteral(" "));
  setAccessibilityHidden(placeholder_);
  cue_ = centredText(scale.cueRole, Palette::textPrimary);
  cueStack->addWidget(placeholder_, 0, 0, Qt::AlignCenter);
  // Added without an alignment, so the cue gets the full width of the line to wrap in.
  cueStack->addWidget(cue_, 0, 0);

  caption_ = centredText(scale.captionRole, Palette::textSecondary);

  // The holder carries the extra space above the status, so hiding it removes the gap along with
  // the text.
  statusHolder_ = new QWidget;
  status_ = new VeilStatusLine({QString()});
  auto* statusStack = stack(statusHolder_, 0);
  statusStack->setContentsMargins(0, points(statusExtraSpace), 0, 0);
  statusStack->addWidget(status_);

  QVBoxLayout* column = stack(this, scale.gap);
  column->addWidget(ringSquare_, 0, Qt::AlignHCenter);
  column->addWidget(cueLine);
  column->addWidget(caption_);
  column->addWidget(statusHolder_);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The texts are repainted with the orb breathing under them: each keeps its drawn picture.
  for (RoleLabel* text : {cue_, caption_, static_cast<RoleLabel*>(status_->textLabel())}) text->setKeepsPicture(true);
  applyScale();
  set(value_);
}

void VeilPlayer::set(Value value) {
  value_ = std::move(value);
  ring_->setProgress(value_.progress);
  orb_->setPose(value_.pose);
  cue_->setPlainText(value_.cue.value_or(QString()));
  // Hiding the cue leaves the line's height to the placeholder, so the parts below stay put. An
  // absent caption does give up its room.
  cue_->setVisible(value_.cue.has_value());
  // Values outside the range are clamped, so 1.4 becomes 1 and -0.2 becomes 0, but NaN and both
  // infinities give 0: an unusable opacity hides the cue.
  const double opacity = std::isfinite(value_.cueOpacity) ? std::clamp(value_.cueOpacity, 0.0, 1.0) : 0.0;
  cue_->setColor(Palette::textPrimary, opacity);
  caption_->setPlainText(value_.caption.value_or(QString()));
  caption_->setVisible(value_.caption.has_value());
  status_->set({value_.status.value_or(QString())});
  statusHolder_->setVisible(value_.status.has_value());
}

QLabel* VeilPlayer::cueLabel() const { return cue_; }
QLabel* VeilPlayer::captionLabel() const { return caption_; }

void VeilPlayer::applyScale() {
  const VeilScale scale = environmentEntry(this, vossaVeilScale);
  layout()->setSpacing(VOSSA_FILE::points(scale.gap));
  // Rounded up so that a fractional ring is not cut at the edge: a diameter of 200.4 gets a square
  // of 201.
  const int ring = static_cast<int>(std::ceil(scale.ringDiameter));
  ringSquare_->setFixedSize(ring, ring);
  ring_->setFixedSize(ring, ring);
  VOSSA_FILE::resize(orb_, scale.playerOrb);
  placeholder_->setRole(scale.cueRole);
  // Cue and placeholder must have the same role, or the line would change its height when the cue
  // comes and goes.
  cue_->setRole(scale.cueRole);
  caption_->setRole(scale.captionRole);
  // CentredText measures itself at no more than its maximum width, so this limit also decides
  // where the caption wraps.
  caption_->setMaximumWidth(static_cast<int>(std::floor(scale.captionWidth)));
}

bool VeilPlayer::event(QEvent* e) {
  if (VOSSA_FILE::rereadsScale(this, e)) applyScale();
  return QWidget::event(e);
}

// ---- Moods

MoodPicker::MoodPicker(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  // The row stays at the size of its chips instead of filling the column.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  set(value_);
}

void MoodPicker::set(Value value) {
  value_ = std::move(value);
  setAccessibleElement(this, AccessibleElement::container(value_.groupLabel));
  // New chips are made blank, because the update step fills new and kept ones alike right
  // afterwards.
  chips_ = VOSSA_FILE::keepChips(
      chips_, value_.options, [](const MoodOption& o) { return o.id; },
      [this](const MoodOption&) {
        return new ChipButton({QString(), {false, ChipButtonStyle::moodHeight, ChipButtonStyle::Kind::mood}, nullptr},
                              this);
      },
      [this](ChipButton* chip, const MoodOption& option) {
        // Selection is worked out afresh for each chip, so a kept chip loses its mark when another
        // mood is chosen.
        const bool selected = value_.selection && *value_.selection == option.id;
        chip->set({option.label,
                   {selected, ChipButtonStyle::moodHeight, ChipButtonStyle::Kind::mood},
                   [this, id = option.id] { tap(id); }});
        AccessibleElement element;
        element.traits.toggle = selected;
        element.traits.isSelected = selected;
        setAccessibleElement(chip, element);
      });
  // The cast holds because the constructor installed a QHBoxLayout. No item precedes the chips,
  // hence 0.
  VOSSA_FILE::placeChips(static_cast<QHBoxLayout*>(layout()), 0, chips_, this);
}

// Only reports the choice; the chips change when the owner calls set with the new selection. With
// a selected, a tap on a reports an empty value and a tap on b reports b.
void MoodPicker::tap(const QString& id) {
  // The selected mood is cleared; any other is chosen.
  const std::optional<QString> chosen =
      value_.selection && *value_.selection == id ? std::nullopt : std::optional<QString>(id);
  VOSSA_FILE::run(value_.onSelect, chosen);
}

// ---- Open-for chips

OpenForChips::OpenForChips(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
  prompt_ = new RoleLabel(MacTypeRole::body, std::nullopt, Palette::textSecondary, this);
  setAccessibilityHidden(prompt_);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  row->addWidget(prompt_, 0, Qt::AlignVCenter);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  set(value_);
}

void OpenForChips::set(Value value) {
  value_ = std::move(value);
  prompt_->setPlainText(value_.prompt);
  // No label of its own: the prompt is hidden, and each chip names its length.
  setAccessibleElement(this, AccessibleElement::container(QString()));
  chips_ = VOSSA_FILE::keepChips(
      chips_, value_.lengths, [](const OpenLength& l) { return l.id; },
      [this](const OpenLength&) {
        return new ChipButton({QString(), {false, ChipButtonStyle::openHeight, ChipButtonStyle::Kind::open}, nullptr},
                              this);
      },
      [this](ChipButton* chip, const OpenLength& length) {
        // lastUsed may be empty, which equals no length, so no chip is marked then.
        const bool selected = value_.lastUsed == length.id;
        chip->set({length.label,
                   {selected, ChipButtonStyle::openHeight, ChipButtonStyle::Kind::open},
                   [this, minutes = length.id] { open(minutes); }});
        // Given after chip->set, which names the chip by its visible label.
        AccessibleElement element;
        element.label = length.accessibilityLabel;
        setAccessibleElement(chip, element);
      });
  // The prompt is the row's first item and stays in place when the chips are laid out again, hence
  // 1.
  VOSSA_FILE::placeChips(static_cast<QHBoxLayout*>(layout()), 1, chips_, this);
}

QLabel* OpenForChips::promptLabel() const { return prompt_; }

// The mark for the last used length does not move here; that takes a new value from the owner.
void OpenForChips::open(int minutes) { VOSSA_FILE::run(value_.onOpen, minutes); }

// ---- Check-in

const QString VeilCheckIn::returnKey = QString(QChar(0x21A9)) + QChar(0xFE0E);

// The parts are made empty and filled by set once the column exists, so first values and later
// ones take the same path.
VeilCheckIn::VeilCheckIn(Value value, QWidget* parent)
    : VeilCheckIn(Parts{VOSSA_FILE::handedOrb(environmentEntry(parent, vossaVeilScale).checkInOrb, OrbPose::rest),
                        VOSSA_FILE::header(environmentEntry(parent, vossaVeilScale).titleRole),
                        new MoodPicker({{}, std::nullopt, QString(), nullptr}),
                        new VeilActions({QString(), returnKey, std::nullopt, std::nullopt, false, std::nullopt,
                                         std::nullopt, nullptr, nullptr}),
                        new OpenForChips({QString(), {}, std::nullopt, nullptr}),
                        VOSSA_FILE::centredText(MacTypeRole::body, Palette::textSecondary)},
                  parent) {
  set(std::move(value));
}

VeilCheckIn::VeilCheckIn(Parts parts, QWidget* parent)
    : VeilColumn(
          [parts](QVBoxLayout& stack) {
            stack.addWidget(parts.orb);
            // Question and moods share one widget, so they count as a single part of the column
            // and keep their own spacing whatever the scale's gap is.
            auto* question = new QWidget;
            QVBoxLayout* questionStack = VOSSA_FILE::stack(question, 10);
            questionStack->addWidget(parts.question);
            questionStack->addWidget(parts.moods, 0, Qt::AlignHCenter);
            stack.addWidget(question);
            stack.addWidget(parts.actions);
            stack.addWidget(parts.open);
            stack.addWidget(parts.firmLine);
          },
          parent),
      orb_(parts.orb),
      question_(parts.question),
      moods_(parts.moods),
      actions_(parts.actions),
      open_(parts.open),
      firmLine_(parts.firmLine) {}

// Moods, open-for chips and the firm line are optional and hidden when absent. A hidden chip row
// keeps its previous chips until a value for it comes again.
void VeilCheckIn::set(Value value) {
  question_->setPlainText(value.question);
  moods_->setVisible(value.moods.has_value());
  if (value.moods) moods_->set(std::move(*value.moods));
  // There is no secondary action here, so VeilActions hides its link and turns Escape off; Return
  // still presses the primary button.
  actions_->set({value.stayOff, returnKey, std::nullopt, std::nullopt, false, value.stayOffIdentifier, std::nullopt,
                 std::move(value.onStayOff), nullptr});
  open_->setVisible(value.open.has_value());
  if (value.open) open_->set(std::move(*value.open));
  firmLine_->setPlainText(value.firmLine.value_or(QString()));
  firmLine_->setVisible(value.firmLine.has_value());
}

// Covers just the orb and the question. The actions read the scale for themselves, and the
// column's width and gap belong to VeilColumn.
void VeilCheckIn::applyScale() {
  const VeilScale scale = environmentEntry(this, vossaVeilScale);
  VOSSA_FILE::resize(orb_, scale.checkInOrb);
  question_->setRole(scale.titleRole);
}

bool VeilCheckIn::event(QEvent* e) {
  if (VOSSA_FILE::rereadsScale(this, e)) applyScale();
  // Has to go on to VeilColumn and not straight to QWidget, because the column applies its own
  // width and gap there.
  return VeilColumn::event(e);
}

// ---- Ended

VeilEnded::VeilEnded(Value value, QWidget* parent)
    : VeilEnded(
          Parts{VOSSA_FILE::handedOrb(environmentEntry(parent, vossaVeilScale).endedOrb, OrbPose::rest),
                VOSSA_FILE::header(environmentEntry(parent, vossaVeilScale).titleRole),
                VOSSA_FILE::centredText(environmentEntry(parent, vossaVeilScale).contextRole, Palette::textSecondary),
                new VeilActions(value.actions)},
          parent) {
  set(std::move(value));
}

VeilEnded::VeilEnded(Parts parts, QWidget* parent)
    : VeilColumn(
          [parts](QVBoxLayout& stack) {
            stack.addWidget(parts.orb);
            // Title and detail sit in one widget, so the column's gap goes around the pair and not
            // between them.
            auto* texts = new QWidget;
            QVBoxLayout* textStack = VOSSA_FILE::stack(texts, 6);
            textStack->addWidget(parts.title);
            textStack->addWidget(parts.detail);
            stack.addWidget(texts);
            stack.addWidget(parts.actions);
          },
          parent),
      orb_(parts.orb),
      title_(parts.title),
      detail_(parts.detail),
      actions_(parts.actions) {}

// The first value passes through here too: the constructor copies its actions for the new buttons
// and then hands the whole value over.
void VeilEnded::set(Value value) {
  title_->setPlainText(value.title);
  detail_->setPlainText(value.detail);
  actions_->set(std::move(value.actions));
}

void VeilEnded::applyScale() {
  const VeilScale scale = environmentEntry(this, vossaVeilScale);
  VOSSA_FILE::resize(orb_, scale.endedOrb);
  title_->setRole(scale.titleRole);
  // The detail uses the context role, the same one the constructor gave it.
  detail_->setRole(scale.contextRole);
}

bool VeilEnded::event(QEvent* e) {
  if (VOSSA_FILE::rereadsScale(this, e)) applyScale();
  return VeilColumn::event(e);
}

// ---- Resting

VeilResting::VeilResting(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
  using namespace VOSSA_FILE;
  line_ = centredText(MacTypeRole::titleSerif, Palette::textPrimary);
  detail_ = centredText(MacTypeRole::body, Palette::textSecondary);
  // No layout manages this widget: the view places it by hand in resizeEvent and works out its own
  // size from it.
  stack_ = new QWidget(this);
  QVBoxLayout* column = stack(stack_, spacing);
  column->addWidget(new FadedOrb, 0, Qt::AlignHCenter);
  column->addWidget(line_);
  column->addWidget(detail_);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The texts wrap, so the view's height depends on its width, and a parent layout has to ask for
  // it.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setAccessibleElement(this, AccessibleElement::combining());
  applyScale();
  set(value_);
}

void VeilResting::set(Value value) {
  value_ = std::move(value);
  line_->setPlainText(value_.line);
  detail_->setPlainText(value_.detail.value_or(QString()));
  detail_->setVisible(value_.detail.has_value());
  updateGeometry();
}

// The width is settled first and the height follows from it, since the texts may wrap at that
// width.
QSize VeilResting::sizeHint() const {
  const int width = stackWidth(stack_->sizeHint().width());
  return QSize(width, heightForWidth(width));
}

QSize VeilResting::minimumSizeHint() const {
  // The height is the one at the maximum width, which applyScale sets to the scale's column width.
  return QSize(stack_->minimumSizeHint().width(), heightForWidth(maximumWidth()));
}

int VeilResting::heightForWidth(int width) const { return stack_->heightForWidth(stackWidth(width)); }

void VeilResting::resizeEvent(QResizeEvent*) {
  const int width = stackWidth(this->width());
  // Centred across and held to the top: a stack 400 wide in a view of 500 starts at 50.
  stack_->setGeometry((this->width() - width) / 2, 0, width, stack_->heightForWidth(width));
}

void VeilResting::applyScale() {
  const int width = static_cast<int>(std::floor(environmentEntry(this, vossaVeilScale).columnWidth));
  // An unchanged width stops here, so repeated Show events do not set off another layout.
  if (width == maximumWidth()) return;
  setMaximumWidth(width);
  updateGeometry();
}

bool VeilResting::event(QEvent* e) {
  if (VOSSA_FILE::rereadsScale(this, e)) applyScale();
  // The stack's texts change its height: the view asks its parent again.
  if (e->type() == QEvent::LayoutRequest) {
    // The view may keep its size after this, and then no resize event would come, so the stack is
    // placed again directly. Passing null works because resizeEvent does not use its argument.
    updateGeometry();
    resizeEvent(nullptr);
  }
  return QWidget::event(e);
}

}  // namespace vossa::design
