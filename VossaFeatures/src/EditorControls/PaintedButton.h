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
#include <QPointF>
#include <QString>

#include <array>
#include <cmath>
#include <cstddef>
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

// Makes `owner` a row of N choices `spacing` apart, centred vertically, as one container named
// `name`: choice i is a button as large and drawn as `owner->look(i)` says (its `side` and
// `paint`) that calls `choose(i)` when clicked.
template <std::size_t N, class Owner, class Choose>
std::array<QAbstractButton*, N> choiceRow(Owner* owner, double spacing, const QString& name, Choose choose) {
  auto* layout = new QHBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(spacing));
  layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  design::setAccessibleElement(owner, design::AccessibleElement::container(name));
  std::array<QAbstractButton*, N> buttons{};
  for (int i = 0; i < static_cast<int>(N); ++i) {
    auto* button = new PaintedButton([owner, i] { return owner->look(i).side; },
                                     [owner, i](QPainter& painter) { owner->look(i).paint(painter, QPointF(0, 0)); },
                                     owner);
    QObject::connect(button, &QAbstractButton::clicked, owner, [choose, i] { choose(i); });
    layout->addWidget(button);
    buttons[static_cast<std::size_t>(i)] = button;
  }
  return buttons;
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
