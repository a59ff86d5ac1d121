#pragma once
// The parts of the menu-bar popover, and the large Breathe Now call to action that the Today
// section shares with it: the Breathe Now button, the popover's row button, its content
// container, a one-point separator line and a footer. Each follows the component convention
// (Component.h): made from a value, redrawn with `set(value)`, no state of its own beyond press,
// hover and focus. The caller gives the texts, the actions and the object names (accessibility
// identifiers); these parts set none of their own.
//
// Breathe Now button: a filled accent capsule holding, 10 pt apart and centred vertically, the
// resting orb (26 pt, no pool), the text, and the shortcut glyph when a shortcut is given. The
// text is the title alone, or the title, one no-break space (U+00A0) and the detail, the detail in
// the regular weight at 0.7 opacity; it wraps onto further lines (never at that space) rather than
// being cut. In the `popover` placement the button spans the width it is offered (the text takes
// what the orb and glyph leave); in the `window` placement it is as wide as its content. Its look
// for each state is the value `BreatheNowBody`. The capsule is the hit area; a click, Space or
// Return runs the action once. Assistive technologies see a button named by the text.
//
// Popover row: a button whose label is the title (body role, primary text colour, wrapping) and,
// when given, the shortcut in the secondary text colour in the platform's default design, hidden
// from assistive technologies: the row is announced by its title alone. 8 pt side insets, at least
// 28 pt tall. Behind it the row highlight (radius 6): pressed while the button is down, and the
// hover look while the pointer is over it or it has keyboard focus; no other focus frame is drawn.
// A click, Space or Return runs the action once.
//
// Popover content: the popover's column, exactly 320 pt wide with 16 pt insets and 12 pt between
// its parts, on the popover fill; its height follows the content. Parts that grow horizontally
// (rows, buttons in the popover placement, numbers, the footer) span the column; others sit at its
// leading edge. For assistive technologies it is a container whose parts stay separate elements.
//
// Hairline: a 1 pt rule in the palette's line colour, as wide as it is offered; hidden from
// assistive technologies. Footer: a hairline over a wrapping subheadline text in the secondary
// colour, 12 pt apart.
//
// Main thread only.

#include <VossaDesign/BiggerText.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/InteractionPreview.h>
#include <VossaDesign/Typography.h>

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPainter;

namespace vossa::design {

class RowHighlight;

namespace role_label_detail {
class RoleLabel;
}

enum class BreatheNowPlacement { popover, window };

namespace BreatheNowPlacements {
inline constexpr std::array<BreatheNowPlacement, 2> allCases{BreatheNowPlacement::popover,
                                                             BreatheNowPlacement::window};
}  // namespace BreatheNowPlacements

// What a Breathe Now button looks like for its state and environment.
struct BreatheNowBody {
  BreatheNowPlacement placement = BreatheNowPlacement::popover;
  bool isPressed = false;
  bool isFocused = false;
  InteractionPreview preview = InteractionPreview::none;
  BiggerText bigger;
  std::optional<double> systemScale;

  static constexpr double baseHeight = 40;
  static constexpr double leadingInset = 8;
  static constexpr double spacing = 10;  // between orb, text and glyph
  static constexpr double detailOpacity = 0.7;

  // 14 pt in the popover, 18 pt in a window.
  double trailingInset() const;
  // The label's type: `controlXL` for the text size and scale.
  TypeMetrics labelMetrics() const;
  // How many points the label's type grew over the role's base size.
  double growth() const;
  // 40 pt plus that growth.
  double minimumHeight() const { return baseHeight + growth(); }
  // A hover preview changes nothing: the button has no hover look.
  bool pressedLook() const { return isPressed || preview == InteractionPreview::pressed; }
  bool focusedLook() const { return isFocused || preview == InteractionPreview::focused; }
  // `PressedCapsuleFill` for the pressed look, else the accent fill.
  QColor fillColor(const EnvironmentValues& environment) const;
  // The title's colour; the detail is this at 0.7 opacity.
  QColor foreground(const EnvironmentValues& environment) const;

  friend bool operator==(const BreatheNowBody&, const BreatheNowBody&) = default;
};

class BreatheNowButton : public QAbstractButton {
 public:
  struct Value {
    QString title;
    std::optional<QString> detail;
    std::optional<QString> shortcut;  // the key combination, shown as a glyph after the text
    BreatheNowPlacement placement;
    std::function<void()> action;
  };

  explicit BreatheNowButton(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }

  // The text shown: the title, or the title, U+00A0 and the detail.
  static QString composedText(const QString& title, const std::optional<QString>& detail);
  // The look for the current state and environment.
  BreatheNowBody body() const;

  // Where the parts sit in a button of the given width (points, left to right).
  struct Parts {
    QRectF orb;
    QRectF text;
    std::optional<QRectF> glyph;
    double height = 0;
  };
  Parts parts(double width) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void applyValue();
  void updateFocusRing();
  // The button's width around a text of the given width: insets, orb, glyph and their gaps.
  double widthAround(double textWidth) const;

  Value value_;
};

class PopoverRow : public QAbstractButton {
 public:
  struct Value {
    QString title;
    std::optional<QString> shortcut;
    std::function<void()> action;
  };

  static constexpr double sideInset = 8;
  static constexpr double minimumHeight = 28;
  static constexpr double spacing = 8;
  static constexpr double highlightRadius = 6;

  explicit PopoverRow(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }

  QLabel* titleLabel() const;
  QLabel* shortcutLabel() const;
  RowHighlight* highlight() const { return highlight_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void syncHighlight();

  Value value_;
  role_label_detail::RoleLabel* title_ = nullptr;
  role_label_detail::RoleLabel* shortcut_ = nullptr;
  RowHighlight* highlight_ = nullptr;
};

class PopoverContent : public QWidget {
 public:
  static constexpr int fixedWidth = 320;
  static constexpr int inset = 16;
  static constexpr int spacing = 12;

  // The parts in order, top to bottom; the column takes them as its children.
  explicit PopoverContent(const std::vector<QWidget*>& content, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

class Hairline : public QWidget {
 public:
  explicit Hairline(QWidget* parent = nullptr);

  QSize sizeHint() const override { return QSize(1, 1); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class PopoverFooter : public QWidget {
 public:
  struct Value {
    QString text;
  };

  explicit PopoverFooter(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }
  QLabel* textLabel() const;

 protected:
  bool event(QEvent* event) override;

 private:
  Value value_;
  role_label_detail::RoleLabel* text_ = nullptr;
};

}  // namespace vossa::design
