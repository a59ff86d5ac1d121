#pragma once
// The small round symbol button of the breathing surfaces (the breathe window's shrink button, the
// player's pause and resume button, the floating orb's expand and end buttons; 28, 32 and 24
// points): a symbol on a filled circle with a thin border inside its edge, dimmed while pressed.
//
// The face, from inside out: the symbol at the size of a font of 0.42 x the diameter, semibold, in
// `Palette.textPrimary`; the circle filled with `Palette.surface2`; a 1 pt border in `Palette.line`
// drawn inside the circle's edge. The whole face is drawn at 0.7 opacity while pressed (as one
// picture, so the fill does not show through the symbol) and at full opacity otherwise. The look
// is computed as a value (`ChromeCircleFace`) from the button's state and environment, then
// painted; the environment's interaction preview forces the pressed or focused look.
//
// The widget is exactly the circle's square. Only points inside the circle press it: a click in a
// corner of the square does nothing. It takes keyboard focus from the keyboard alone (Tab), never
// from a click, and while it has it the design system's focus ring (3 pt wide, 2 pt outside) goes
// around the circle; Qt's own rectangular focus frame is never drawn. Space presses it.
//
// For assistive technologies it is a button named by the label, never by the symbol's name.
// Callers may give it a tool tip (PlainText::setToolTip). It follows Component.h: the caller
// redraws it with `set(value)`, which keeps the widget, its focus and a press in progress.

#include <VossaDesign/Environment.h>

#include <QAbstractButton>
#include <QColor>
#include <QRectF>
#include <QString>

#include <functional>
#include <string>

class QPainter;

namespace vossa::design {

// What the button looks like in its bounds, for its state and environment.
struct ChromeCircleFace {
  QRectF circle;      // the circle's square: the diameter on each side, centred in the bounds
  QRectF symbolRect;  // the square the symbol is fitted into, centred on the circle
  QColor symbolColor;
  QColor fill;
  QColor border;
  double borderWidth = 0;
  double opacity = 1;  // of the whole face
  bool focusRing = false;

  static ChromeCircleFace make(const QRectF& bounds, double size, bool pressed, bool focused,
                               const EnvironmentValues& environment);
  // Whether a point lies on the circle.
  bool contains(const QPointF& point) const;
};

class ChromeCircleButton : public QAbstractButton {
 public:
  struct Value {
    std::string symbol;            // the symbol's name (Symbols.h)
    double size;                   // the circle's diameter in points
    QString label;                 // what assistive technologies read
    std::function<void()> action;  // run on every press
  };

  static constexpr double symbolScale = 0.42;  // the symbol's font size per point of diameter
  static constexpr double pressedOpacity = 0.7;
  static constexpr double borderWidth = 1;

  explicit ChromeCircleButton(Value value, QWidget* parent = nullptr);

  // Shows a new value in place.
  void set(Value value);
  const Value& value() const { return value_; }
  // The look for the current state and environment.
  ChromeCircleFace face() const;
  // Draws a face: circle, border and symbol, as one group at the face's opacity.
  static void paint(QPainter& painter, const ChromeCircleFace& face, const std::string& symbol);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
  bool event(QEvent* event) override;

 private:
  void applyValue();
  void updateFocusRing();

  Value value_;
};

}  // namespace vossa::design
