#pragma once
// The drawn pieces of window chrome, shown where native controls are off (the design environment's
// `vossaRendersNativeControls` is false), as inside the drawn window: the drawn search field of the
// section toolbar, and the drawn looks of the toolbar's buttons.
//
// Everything here is made, used and destroyed on the main thread.

#include <VossaDesign/Component.h>
#include <VossaDesign/Environment.h>

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QPainter;

namespace vossa::features {

// The drawn search field: a 220 x 32 capsule filled with `Palette.surface2` and outlined 1 pt
// inside its edge in `Palette.line`, holding, 12 pt in from its ends, the "magnifyingglass" symbol
// at small scale in `Palette.textSecondary` and 8 pt after it the text in `body`: the catalogue's
// "Search" in `Palette.textSecondary` while the text is empty, else the text itself, verbatim, in
// `Palette.textPrimary`, on one line and cut at the end where it is too long. A picture: it takes
// no focus and no input. For assistive technologies it is one element named "Search" whose value
// is the text.
class SearchStandIn : public QWidget {
 public:
  struct Value {
    QString text;  // the search text to show
  };

  static constexpr double width = 220;
  static constexpr double height = 32;
  static constexpr double padding = 12;
  static constexpr double spacing = 8;
  static constexpr const char* symbol = "magnifyingglass";

  // What the field draws, for an environment.
  struct Look {
    QString text;  // as drawn
    bool isPlaceholder = false;
    QRectF symbolRect;  // in the field, whose top left is (0, 0)
    QRectF textRect;

    static Look make(const QString& text, const design::EnvironmentValues& environment);
    QColor textColor(const design::EnvironmentValues& environment) const;
    void paint(QPainter& painter, const design::EnvironmentValues& environment) const;
  };

  explicit SearchStandIn(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }
  Look look() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void describe();

  Value value_;
};

// The drawn look of a toolbar button, put on the button by the toolbar that makes it. While the
// button's environment has native controls on, it leaves the button exactly as it is; while they
// are off, it draws the button itself, keeping its action, tool tip, accessible name, keyboard focus
// and enabled state: its content (the icon tinted in the foreground colour, and the text) in
// `Palette.textPrimary` (`Palette.textSecondary` while disabled) on a shape filled with
// `Palette.surface2` and outlined 1 pt inside its edge in `Palette.line`, with the design's focus
// ring while it has keyboard focus. The look follows the environment when the button is shown,
// moved to another parent, or told of an environment change; a button back in native controls
// gets its own sizes back.
// The look is a child of the button and lives as long as the button does.
class ToolbarStandIn : public QObject {
 public:
  enum class Shape {
    circle,   // 32 x 32, the button's own font
    capsule,  // 32 pt high, its content in `body` medium padded 12 pt left and right
  };

  static constexpr double side = 32;
  static constexpr double capsulePadding = 12;
  static constexpr double iconSpacing = 6;  // between the icon and the text of a capsule

  Shape shape() const { return shape_; }
  // Whether the button is left as it is (native controls are on where it is).
  bool native() const { return !drawn_; }
  // The button's size in the drawn look, for its content now.
  QSize drawnSize() const;

 protected:
  ToolbarStandIn(QAbstractButton* button, Shape shape);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void apply();
  void paint();
  void showFocusRing();

  QPointer<QAbstractButton> button_;
  Shape shape_;
  bool drawn_ = false;
  QSize ownMinimum_;
  QSize ownMaximum_;
};

// The toolbar's icon buttons: a 32 x 32 circle.
class ToolbarCircleStandIn final : public ToolbarStandIn {
 public:
  explicit ToolbarCircleStandIn(QAbstractButton* button) : ToolbarStandIn(button, Shape::circle) {}
};

// The toolbar's text button: a 32 pt capsule as wide as its content.
class ToolbarCapsuleStandIn final : public ToolbarStandIn {
 public:
  explicit ToolbarCapsuleStandIn(QAbstractButton* button) : ToolbarStandIn(button, Shape::capsule) {}
};

}  // namespace vossa::features
