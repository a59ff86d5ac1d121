/*
 * Draws the interaction feedback of widgets: rings around a view, a coloured fill behind a row,
 * and a button whose look is supplied by a callback. The rings live in a companion found by name,
 * so a repeated call updates the ring it made before. The row highlight is a child of its row and
 * watches the row's events; each change goes into its state, which yields a look, then a fill,
 * then a colour that is either faded to or set at once.
 */
#include <VossaDesign/Interaction.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Motion.h>
#include <VossaDesign/Typography.h>

#include "Companion.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>

namespace vossa::design {

QColor FocusRingStyle::platformAccent() { return QApplication::palette().color(QPalette::Active, QPalette::Highlight); }

QColor FocusRingStyle::resolve(const EnvironmentValues& environment) {
  if (environment.vossaAccessibility.usesPersonalAccent) return platformAccent();
  return Palette::focusRing.resolve(environment);
}

// The inset is negative, so the shape grows by the ring's width plus its outset; the ring is then
// stroked inside that larger edge.
CardShape focusRingShape(const CardShape& shape) { return shape.inset(-(FocusRing::width + FocusRing::outset)); }

void paintFocusRing(QPainter& painter, const QRectF& rect, const CardShape& shape, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillPath(focusRingShape(shape).strokeInside(rect, FocusRing::width), color);
  painter.restore();
}

void vossaFocusRing(QWidget* view, const CardShape& shape, bool isFocused) {
  using companion_detail::Companion;
  if (!view) return;
  Companion* c = Companion::find(view, "vossaFocusRing");
  if (!isFocused) {
    if (c) c->hide(), c->deleteLater();
    return;
  }
  if (!c) c = new Companion(view, Companion::Stacking::above, "vossaFocusRing");
  const int m = static_cast<int>(FocusRing::width + FocusRing::outset);
  c->setMargins(QMargins(m, m, m, m));
  // The colour is resolved at each paint and not captured here, so a repaint after a change of
  // environment shows the new accent.
  c->setPainter([shape](QPainter& p, const QRectF& r, const EnvironmentValues& e) {
    paintFocusRing(p, r, shape, FocusRingStyle::resolve(e));
  });
}

void vossaAttentionRing(QWidget* view, const CardShape& shape, const std::optional<VossaColor>& color) {
  using companion_detail::Companion;
  if (!view) return;
  Companion* c = Companion::find(view, "vossaAttentionRing");
  if (!color) {
    if (c) c->hide(), c->deleteLater();
    return;
  }
  if (!c) c = new Companion(view, Companion::Stacking::above, "vossaAttentionRing");
  const int m = static_cast<int>(FocusRing::width + FocusRing::outset);
  c->setMargins(QMargins(m, m, m, m));
  c->setPainter([shape, fill = *color](QPainter& p, const QRectF& r, const EnvironmentValues& e) {
    paintFocusRing(p, r, shape, fill.resolve(e));
  });
}

// ---- Row highlight

bool RowHighlightState::hoverLook() const {
  // A focused preview counts as hover here, so a previewed row shows the hover fill for it.
  return hovering || forcesHover || preview == InteractionPreview::hover || preview == InteractionPreview::focused;
}
bool RowHighlightState::pressLook() const { return isPressed || preview == InteractionPreview::pressed; }

RowLook RowHighlightState::look() const {
  // The order of the tests is the priority: a row that is selected, pressed and hovered at once
  // looks selected.
  if (isSelected) return RowLook::selected;
  if (pressLook()) return RowLook::pressed;
  if (hoverLook()) return RowLook::hover;
  return RowLook::none;
}

std::optional<VossaColor> rowFill(RowLook look) {
  switch (look) {
    case RowLook::selected: return Palette::selectionFill;
    case RowLook::pressed: return Palette::pressedFill;
    case RowLook::hover: return Palette::hoverFill;
    case RowLook::none: break;
  }
  return std::nullopt;
}

// The parent row owns the highlight, which lies under the row's other children and lets mouse
// events through. The starting state is read before shown_ is set, so the first paint has the
// right colour without a fade. A null row is accepted and resolves against default environment
// values.
RowHighlight::RowHighlight(QWidget* row, double radius) : QWidget(row), row_(row), radius_(radius) {
  setObjectName(QStringLiteral("rowHighlight"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibilityHidden(this);
  if (row) {
    row->setAttribute(Qt::WA_Hover);
    row->installEventFilter(this);
    setGeometry(QRect(QPoint(0, 0), row->size()));
    lower();
    state_.preview = environment(row).vossaInteractionPreview;
    state_.hovering = row->underMouse();
  }
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    shown_ = v.value<QColor>();
    update();
  });
  lastHoverLook_ = state_.hoverLook();
  shown_ = target();
}

QColor RowHighlight::target() const {
  const auto fill = rowFill(state_.look());
  if (!fill) {
    // With no fill, the present colour is kept at zero alpha, so a fade out changes only the
    // opacity and does not drift towards another hue.
    QColor clear = shown_;
    clear.setAlphaF(0);
    return clear;
  }
  return fill->resolve(row_ ? environment(row_) : EnvironmentValues{});
}

void RowHighlight::refresh(bool animate) {
  const bool hoverLook = state_.hoverLook();
  const QColor to = target();
  // Only a change of the hover look is animated. A press or selection on a row that is already
  // hovered leaves hoverLook as it was, so it stops a running fade and sets its colour at once.
  if (animate && hoverLook != lastHoverLook_) {
    const Animation a = Animation::vossaHover(hoverLook);
    QColor from = shown_;
    // A clear start takes the target's hue, so a fade in raises the alpha alone. A fade
    // interrupted halfway starts from the colour then shown, which avoids a jump.
    if (from.alpha() == 0) {
      from = to;
      from.setAlphaF(0);
    }
    animation_.stop();
    animation_.setStartValue(from);
    animation_.setEndValue(to.alpha() == 0 ? QColor(from.red(), from.green(), from.blue(), 0) : to);
    animation_.setDuration(a.durationMilliseconds());
    animation_.setEasingCurve(a.easingCurve());
    animation_.start();
  } else {
    animation_.stop();
    shown_ = to;
    update();
  }
  lastHoverLook_ = hoverLook;
}

void RowHighlight::setSelected(bool selected) {
  state_.isSelected = selected;
  refresh(true);
}
void RowHighlight::setPressed(bool pressed) {
  state_.isPressed = pressed;
  refresh(true);
}
void RowHighlight::setForcesHover(bool forces) {
  state_.forcesHover = forces;
  refresh(true);
}

bool RowHighlight::eventFilter(QObject* watched, QEvent* event) {
  if (watched == row_) {
    switch (event->type()) {
      case QEvent::Enter:
      case QEvent::HoverEnter:
        // Enter and HoverEnter can both arrive for one entry of the pointer; the check makes the
        // second do nothing, so the fade is not cut short.
        if (!state_.hovering) state_.hovering = true, refresh(true);
        break;
      case QEvent::Leave:
      case QEvent::HoverLeave:
        if (state_.hovering) state_.hovering = false, refresh(true);
        break;
      case QEvent::Resize:
        setGeometry(QRect(QPoint(0, 0), row_->size()));
        break;
      // Puts the highlight back at the bottom of the row's stack, so that it does not cover the
      // row's content.
      case QEvent::ChildAdded: lower(); break;
      default:
        if (event->type() == EnvironmentChangeEvent::eventType()) {
          state_.preview = environment(row_).vossaInteractionPreview;
          refresh(true);
        }
        break;
    }
  }
  // False lets the row go on to handle the event itself; the filter only observes.
  return false;
}

void RowHighlight::paintEvent(QPaintEvent*) {
  if (shown_.alpha() == 0) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.fillPath(CardShape(radius_).path(rect()), shown_);
}

// Each call creates another highlight, so later changes should go through the returned one.
// Selection and press are set at once here, while a forced hover runs the hover animation unless
// the row already had the hover look.
RowHighlight* vossaRowHighlight(QWidget* row, double radius, bool isSelected, bool isPressed, bool isHovered) {
  auto* h = new RowHighlight(row, radius);
  h->setSelected(isSelected);
  h->setPressed(isPressed);
  h->setForcesHover(isHovered);
  return h;
}

// ---- Focus and the plain button

bool focusAwareFocused(const QWidget* widget) {
  // The nearest widget that accepts focus decides, beginning with the widget itself: a label with
  // no focus policy inside a focused button reports true.
  if (!widget) return false;
  if (environment(widget).vossaInteractionPreview == InteractionPreview::focused) return true;
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (w->focusPolicy() != Qt::NoFocus) return w->hasFocus();
  return false;
}

bool passArrowToGroup(QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    // Qt offers an ignored key event to the parent widget, which is how the group gets it; true
    // tells the caller to handle the key no further.
    case Qt::Key_Down: event.ignore(); return true;
    default: return false;
  }
}

PlainPressButton::PlainPressButton(const QString& label, Content content, QWidget* parent)
    : QAbstractButton(parent), content_(std::move(content)) {
  setText(label);
  setFocusPolicy(Qt::StrongFocus);
}

void PlainPressButton::paintEvent(QPaintEvent*) {
  if (!content_) return;
  QPainter p(this);
  content_(p, rect(), text(), isDown(), focusAwareFocused(this));
}

}  // namespace vossa::design
