#pragma once
// What the custom forms of the paired controls share: the picture widget that shows a control's
// look, how assistive technologies read it, and the fonts of the looks.

#include <VossaFeatures/NativeControls.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Tokens.h>
#include <VossaDesign/Typography.h>

#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QSizePolicy>
#include <QString>
#include <QWidget>

#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace vossa::features {

inline QSize ceilSize(const QSizeF& size) {
  return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

// A type role's font for an environment's text size and scale.
inline QFont controlFont(design::MacTypeRole role, const design::EnvironmentValues& e,
                         std::optional<design::FontWeight> weight = std::nullopt) {
  return design::metrics(role, e.vossaBiggerText, e.vossaSystemTextScale).font(weight);
}

// A custom form: a picture of the control at its look's size. It takes no focus and handles no
// input, so clicks, keys and the wheel do nothing here and pass on as over any picture. A picture
// may take all the width offered instead (`takeOfferedWidth`); it is drawn at its full width then.
class ControlPicture final : public QWidget {
 public:
  using Size = std::function<QSizeF()>;
  using Paint = std::function<void(QPainter&, QPointF origin)>;

  ControlPicture(Size size, Paint paint, QWidget* parent)
      : QWidget(parent), size_(std::move(size)), paint_(std::move(paint)) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

  // Takes every width offered, down to `minimumWidth`; the look's width is its ideal width.
  void takeOfferedWidth(double minimumWidth) {
    minimumWidth_ = minimumWidth;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  // Its look changed: a new size and a new picture.
  void refresh() {
    updateGeometry();
    update();
  }

  QSize sizeHint() const override { return ceilSize(size_()); }
  QSize minimumSizeHint() const override {
    const QSize ideal = sizeHint();
    return minimumWidth_ ? QSize(static_cast<int>(std::ceil(*minimumWidth_)), ideal.height()) : ideal;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paint_(painter, QPointF(0, (height() - size_().height()) / 2));
  }

 private:
  Size size_;
  Paint paint_;
  std::optional<double> minimumWidth_;
};

// The picture is one element for assistive technologies, named by the control's label and reading
// its value.
inline void describePicture(QWidget* picture, const QString& label, const std::optional<QString>& value) {
  design::AccessibleElement element = design::AccessibleElement::ignoringChildren(label);
  element.value = value;
  design::setAccessibleElement(picture, element);
}

// A control's custom form: the picture of its look (`control->look()`, with a `size` and a `paint`).
template <class Control>
ControlPicture* pictureOf(Control* control) {
  return new ControlPicture([control] { return control->look().size; },
                            [control](QPainter& painter, QPointF origin) {
                              control->look().paint(painter, origin, design::environment(control));
                            },
                            control);
}

// A control's form: its native control (a `Native` made for the control) or its picture.
template <class Native, class Control>
QWidget* formOf(Control* control, PairedControl::Form form) {
  if (form == PairedControl::Form::native) return new Native(control, control);
  return pictureOf(control);
}

}  // namespace vossa::features
