#pragma once
// The four looks of custom-drawn controls and rows (resting, hovered, pressed, keyboard-focused):
// the focus ring, the row highlight with its hover timing, a button that draws nothing itself but
// hands its content the pressed and focused states, and the focused-state resolution. The forced
// look of previews is the environment's `vossaInteractionPreview` (InteractionPreview.h).

#include <VossaDesign/Environment.h>
#include <VossaDesign/InteractionPreview.h>
#include <VossaDesign/Surfaces.h>

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>
#include <optional>

class QKeyEvent;
class QPainter;

namespace vossa::design {

// The focus ring's geometry in points.
namespace FocusRing {
inline constexpr double width = 3;
inline constexpr double outset = 2;  // the gap between a control's outline and the ring
}  // namespace FocusRing

// The ring's colour: the platform's accent colour when the user picked an accent of their own,
// else the palette's focus-ring colour for the environment.
namespace FocusRingStyle {
QColor resolve(const EnvironmentValues& environment);
// The platform's accent colour (the application palette's highlight).
QColor platformAccent();
}  // namespace FocusRingStyle

// Draws the ring around `shape` filling `rect`: the shape grown by width + outset on every side,
// stroked inside its own edge at the ring's width, so it covers the band 2 to 5 points outside
// the outline.
void paintFocusRing(QPainter& painter, const QRectF& rect, const CardShape& shape, const QColor& color);
// The ring's outer shape for a control's shape.
CardShape focusRingShape(const CardShape& shape);

// Shows the focus ring over a widget (drawn by a companion widget, so it reaches outside the
// widget and takes no pointer input) while `isFocused` is true. Calling it again updates it.
void vossaFocusRing(QWidget* view, const CardShape& shape, bool isFocused);
// A ring in the focus ring's band (3 points wide, 2 to 5 points outside the outline) in a palette
// colour, shown while `color` is given: how a control marks itself for the user's attention (a
// shortcut that is taken). Calling it again updates or removes it.
void vossaAttentionRing(QWidget* view, const CardShape& shape, const std::optional<VossaColor>& color);

// The fill behind a row, first that applies: selected, pressed, hovered.
enum class RowLook { none, hover, pressed, selected };

struct RowHighlightState {
  bool isSelected = false;
  bool isPressed = false;
  bool forcesHover = false;
  bool hovering = false;
  InteractionPreview preview = InteractionPreview::none;

  bool hoverLook() const;
  bool pressLook() const;
  RowLook look() const;
};

// The palette colour of a look; none for RowLook::none.
std::optional<VossaColor> rowFill(RowLook look);

// The highlight behind a row widget: a child that fills the row, stays at the back, follows the
// pointer over the row and fades its fill in over 0.12 s and out over 0.2 s when the hover look
// changes (selection and press change it at once).
class RowHighlight : public QWidget {
 public:
  RowHighlight(QWidget* row, double radius);

  void setSelected(bool selected);
  void setPressed(bool pressed);
  void setForcesHover(bool forces);
  const RowHighlightState& state() const { return state_; }
  // The fill shown now (animating towards the look's colour).
  QColor currentFill() const { return shown_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh(bool animate);
  QColor target() const;

  QPointer<QWidget> row_;
  double radius_;
  RowHighlightState state_;
  bool lastHoverLook_ = false;
  QColor shown_ = Qt::transparent;
  QVariantAnimation animation_;
};

RowHighlight* vossaRowHighlight(QWidget* row, double radius, bool isSelected, bool isPressed, bool isHovered);

// Focused = the nearest focusable widget at or above `widget` has keyboard focus, or the preview
// is `focused`.
bool focusAwareFocused(const QWidget* widget);

// For a button inside a group that handles the arrow keys (a button would move focus on them):
// when the key is one of the four arrows, ignores it, so it travels on to the group, and says so.
bool passArrowToGroup(QKeyEvent& event);

// A button whose look is drawn entirely by its content function, given the button's own pressed
// state (a preview does not force it) and the focused state resolved as above.
class PlainPressButton : public QAbstractButton {
 public:
  using Content = std::function<void(QPainter&, const QRect&, const QString& label, bool pressed, bool focused)>;
  PlainPressButton(const QString& label, Content content, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Content content_;
};

}  // namespace vossa::design
