/*
 * Keeps an overlay aligned with its target by listening to the target's events. Moves, resizes,
 * visibility and stacking changes lead to follow(), a new parent leads to rehome(), and an
 * environment change only repaints. follow() works everything out from the target's current state,
 * so it can be run at any time and repeated without harm.
 */
#include "Companion.h"

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Typography.h>

#include <QEvent>
#include <QPainter>

namespace vossa::design::companion_detail {

namespace {
namespace VOSSA_FILE {
constexpr const char* companionProperty = "vossaCompanionOf";
}  // namespace VOSSA_FILE
}  // namespace

Companion::Companion(QWidget* target, Stacking stacking, const char* name)
    : QWidget(target->parentWidget() ? target->parentWidget() : target), target_(target), stacking_(stacking) {
  setObjectName(QString::fromLatin1(name));
  setProperty(VOSSA_FILE::companionProperty, QVariant::fromValue<QObject*>(target));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setAccessibilityHidden(this);
  target->installEventFilter(this);
  // A companion beside its target is owned by the shared parent, so it would outlive the target
  // without this.
  connect(target, &QObject::destroyed, this, &QObject::deleteLater);
  follow();
}

void Companion::setMargins(const QMargins& margins) {
  margins_ = margins;
  follow();
}

void Companion::setPainter(Painter painter) {
  painter_ = std::move(painter);
  update();
}

// Looks among the direct children of the widget where a companion lives, the target's parent or
// else the target itself. The name tells apart several companions of one target.
Companion* Companion::find(const QWidget* target, const char* name) {
  if (!target) return nullptr;
  QWidget* home = target->parentWidget() ? target->parentWidget() : const_cast<QWidget*>(target);
  for (QObject* child : home->children()) {
    auto* c = dynamic_cast<Companion*>(child);
    if (c && c->target_ == target && c->objectName() == QLatin1String(name)) return c;
  }
  return nullptr;
}

void Companion::follow() {
  if (!target_) return;
  const bool inside = parentWidget() == target_.data();
  // A child starts at its parent's origin, while a sibling uses the target's place in the shared
  // parent. A sibling target at (10, 20) sized 100 by 40 with margins of 4 gives (6, 16) sized 108
  // by 48.
  const QRect base = inside ? QRect(QPoint(0, 0), target_->size()) : target_->geometry();
  setGeometry(base.marginsAdded(margins_));
  setVisible(inside || target_->isVisible());
  if (stacking_ == Stacking::above)
    raise();
  else if (inside)
    lower();  // under the target's own children
  else
    stackUnder(target_);
  update();
}

void Companion::rehome() {
  if (!target_) return;
  QWidget* home = target_->parentWidget() ? target_->parentWidget() : target_.data();
  // Changing the parent hides a widget in Qt, and the follow() after it makes the companion
  // visible again.
  if (parentWidget() != home) setParent(home);
  follow();
}

bool Companion::eventFilter(QObject* watched, QEvent* event) {
  if (watched == target_) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::ZOrderChange: follow(); break;
      // A target made first and put into a parent (a layout's) later takes its companion along.
      case QEvent::ParentChange: rehome(); break;
      default:
        if (event->type() == EnvironmentChangeEvent::eventType()) update();
        break;
    }
  }
  // The events are only observed, and the target must still receive them.
  return false;
}

void Companion::paintEvent(QPaintEvent*) {
  if (!target_ || !painter_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Undoes the margins that follow() added, which leaves the target's own rectangle in these
  // coordinates.
  const QRectF targetRect = QRectF(rect()).marginsRemoved(QMarginsF(margins_));
  painter_(p, targetRect, environment(target_));
}

}  // namespace vossa::design::companion_detail
