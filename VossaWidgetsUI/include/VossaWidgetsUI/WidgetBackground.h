#pragma once
// The container background of a widget: in dusk and dawn a linear gradient through the second
// surface, the first surface and the background colour of the look's appearance; in the tinted
// looks nothing at all, so the desktop's tint shows through.
//
// Main thread only, as every widget.

#include <VossaWidgetsUI/WidgetLook.h>

#include <Foundation/RGBA.h>

#include <QPointF>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;
class QRectF;

namespace vossa::widgets {

class WidgetBackground : public QWidget {
 public:
  struct Stop {
    RGBA color;
    double location = 0;  // 0...1 along the gradient
    friend bool operator==(const Stop&, const Stop&) = default;
  };
  // From `start` to `end` in unit points of the rectangle (0,0 top left, 1,1 bottom right).
  struct Gradient {
    QPointF start;
    QPointF end;
    std::vector<Stop> stops;
    friend bool operator==(const Gradient&, const Gradient&) = default;
  };

  explicit WidgetBackground(WidgetLook look, QWidget* parent = nullptr);

  WidgetLook look() const { return look_; }
  void setLook(WidgetLook look);

  // The gradient of a look: from (0.37, 0.02) to (0.63, 0.98) with surface 2 at 0, surface 1 at
  // 0.55 (dusk) or 0.6 (dawn) and the background colour at 1; none for mono and clear.
  static std::optional<Gradient> gradient(WidgetLook look);
  // Fills the rectangle with the look's gradient; draws nothing for mono and clear.
  static void paint(QPainter& painter, const QRectF& rect, WidgetLook look);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WidgetLook look_;
};

}  // namespace vossa::widgets
