#pragma once
// What the swatches, the day toggles and the chips' remove buttons share: a plain square button
// whose side and picture come from a look, and the accessible element of a choice in a row (named,
// selected and checked while chosen).

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QString>

#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace vossa::features {

class PaintedButton final : public QAbstractButton {
 public:
  using Side = std::function<double()>;
  using Paint = std::function<void(QPainter&)>;

  PaintedButton(Side side, Paint paint, QWidget* parent)
      : QAbstractButton(parent), side_(std::move(side)), paint_(std::move(paint)) {
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

  QSize sizeHint() const override {
    const int side = static_cast<int>(std::ceil(side_()));
    return {side, side};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint_(painter);
  }
  bool event(QEvent* event) override {
    if (event->type() == design::EnvironmentChangeEvent::eventType()) {
      updateGeometry();
      update();
    }
    return QAbstractButton::event(event);
  }

 private:
  Side side_;
  Paint paint_;
};

// A row of round buttons `spacing` apart, centred vertically, as one named container.
inline QHBoxLayout* choiceRow(QWidget* row, double spacing, const QString& name) {
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(spacing));
  layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  design::setAccessibleElement(row, design::AccessibleElement::container(name));
  return layout;
}

// One choice of the row: its name, and while chosen the selected trait and a checked toggle. Only
// a choice whose state differs from the one `shown` is described again, so a reader hears only
// real changes; the button is repainted either way.
inline void describeChoice(QWidget* button, const QString& name, bool chosen, std::optional<bool>& shown) {
  button->update();
  if (shown == chosen) return;
  shown = chosen;
  design::AccessibleElement element;
  element.label = name;
  element.traits.isSelected = chosen;
  element.traits.toggle = chosen;
  design::setAccessibleElement(button, element);
}

}  // namespace vossa::features
