#pragma once
// A widget that draws something for another widget ("the target") beyond or over its rectangle:
// it lives in the target's parent, follows the target's geometry grown by a margin, its
// visibility and its life, and stacks just under the target or on top. It takes no pointer input,
// is hidden from accessibility and reads the target's design environment.
//
// A target without a parent gets its companion as a child instead (drawing is then clipped to the
// target's rectangle; one stacked below lies under the target's own children); when the target
// moves to another parent, its companion moves with it.

#include <VossaDesign/Environment.h>

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace vossa::design::companion_detail {

class Companion : public QWidget {
 public:
  enum class Stacking { below, above };
  // Paints in the companion's coordinates; `targetRect` is the target's rectangle there.
  using Painter = std::function<void(QPainter&, const QRectF& targetRect, const EnvironmentValues&)>;

  Companion(QWidget* target, Stacking stacking, const char* name);

  QWidget* target() const { return target_; }
  void setMargins(const QMargins& margins);
  void setPainter(Painter painter);
  // The companion of a kind attached to a target, if any.
  static Companion* find(const QWidget* target, const char* name);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow();
  void rehome();

  QPointer<QWidget> target_;
  Stacking stacking_;
  QMargins margins_;
  Painter painter_;
};

}  // namespace vossa::design::companion_detail
