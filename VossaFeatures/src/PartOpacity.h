#pragma once
// The opacity of a part that fades as one picture (a toast, a pause step): through an opacity
// effect that is there only while the part is partly clear. Qt draws a widget with an effect in the
// wrong place when a window is rendered into an image, so a part at rest (the one pictures catch)
// is drawn without one. Main thread only.

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace vossa::features {

inline double partOpacity(const QWidget& part) {
  const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(part.graphicsEffect());
  return effect ? effect->opacity() : 1.0;
}

inline void setPartOpacity(QWidget& part, double opacity) {
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(part.graphicsEffect());
  if (opacity >= 1) {
    if (effect) part.setGraphicsEffect(nullptr);
    return;
  }
  if (!effect) {
    effect = new QGraphicsOpacityEffect(&part);
    part.setGraphicsEffect(effect);
  }
  effect->setOpacity(opacity);
}

}  // namespace vossa::features
