/*
 * Draws a round button with one symbol and runs an action when it is clicked. The size, the state
 * and the environment are first turned into a plain description of the face, and painting, hit
 * testing and the focus ring all work from that description, so the clickable area matches the
 * drawn circle. The face is made anew each time it is needed. A new value goes through
 * applyValue(), which brings the accessible label, the fixed size and the picture up to date.
 */
#include <VossaDesign/ChromeCircleButton.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Symbols.h>

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

// A diameter that can be laid out: a size that is not a positive finite number draws nothing.
double usable(double size) { return std::isfinite(size) && size > 0 ? size : 0; }

QRectF centredSquare(const QPointF& centre, double side) {
  return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

}  // namespace VOSSA_FILE
}  // namespace

// An unusable size gives a circle of diameter 0 at the centre of the bounds, which paint() skips
// and contains() rejects. The symbol scales with the diameter, and being pressed changes only the
// opacity.
ChromeCircleFace ChromeCircleFace::make(const QRectF& bounds, double size, bool pressed, bool focused,
                                        const EnvironmentValues& environment) {
  using namespace VOSSA_FILE;
  const double diameter = usable(size);
  ChromeCircleFace face;
  face.circle = centredSquare(bounds.center(), diameter);
  face.symbolRect = centredSquare(bounds.center(), Symbols::side(ChromeCircleButton::symbolScale * diameter));
  face.symbolColor = Palette::textPrimary.resolve(environment);
  face.fill = Palette::surface2.resolve(environment);
  face.border = Palette::line.resolve(environment);
  face.borderWidth = ChromeCircleButton::borderWidth;
  face.opacity = pressed ? ChromeCircleButton::pressedOpacity : 1.0;
  face.focusRing = focused;
  return face;
}

bool ChromeCircleFace::contains(const QPointF& point) const {
  const double radius = circle.width() / 2;
  const QPointF d = point - circle.center();
  // Compares squared distances, so no root is needed: with radius 20, a point 15 right and 15 down
  // gives 450 against 400 and lies outside. The radius test keeps the centre of an empty circle
  // from counting as a hit.
  return radius > 0 && d.x() * d.x() + d.y() * d.y() <= radius * radius;
}

ChromeCircleButton::ChromeCircleButton(Value value, QWidget* parent)
    : QAbstractButton(parent), value_(std::move(value)) {
  // Keyboard focus comes from the keyboard only: a click presses the button without focusing it.
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The action is looked up at the time of the click, so set() can replace it without connecting
  // again. An empty action does nothing.
  connect(this, &QAbstractButton::clicked, this, [this] {
    // A copy: the action may hand the button a new value while it runs.
    if (const std::function<void()> action = value_.action) action();
  });
  applyValue();
}

void ChromeCircleButton::set(Value value) {
  value_ = std::move(value);
  applyValue();
}

// sizeHint() reads value_, so the value must be stored before this runs.
void ChromeCircleButton::applyValue() {
  setAccessibleElement(this, AccessibleElement{AccessibleElement::Children::separate, value_.label, {}, {}, {}});
  setFixedSize(sizeHint());
  update();
}

ChromeCircleFace ChromeCircleButton::face() const {
  const EnvironmentValues e = environment(this);
  // The environment can force the pressed or focused look for a preview, without the button being
  // in that state.
  const bool pressed = isDown() || e.vossaInteractionPreview == InteractionPreview::pressed;
  const bool focused = hasFocus() || e.vossaInteractionPreview == InteractionPreview::focused;
  return ChromeCircleFace::make(QRectF(rect()), value_.size, pressed, focused, e);
}

void ChromeCircleButton::paint(QPainter& painter, const ChromeCircleFace& face, const std::string& symbol) {
  if (face.circle.isEmpty()) return;
  // Fill, border and symbol go into one group that gets the opacity once, instead of each layer
  // being given its own.
  paintGroup(painter, face.circle, face.opacity, [&](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(CardShape::capsule().path(face.circle), face.fill);
    p.fillPath(CardShape::capsule().strokeInside(face.circle, face.borderWidth), face.border);
    Symbols::paint(p, face.symbolRect, symbol, face.symbolColor, FontWeight::semibold);
  });
}

QSize ChromeCircleButton::sizeHint() const {
  const int side = static_cast<int>(std::ceil(VOSSA_FILE::usable(value_.size)));
  return QSize(side, side);
}

void ChromeCircleButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, face(), value_.symbol);
}

// A mouse position names a pixel by its top left corner, and adding a half tests its centre. In a
// 2-point button the centres 0.5 and 1.5 then lie evenly about the middle at 1.
bool ChromeCircleButton::hitButton(const QPoint& pos) const { return face().contains(QPointF(pos) + QPointF(0.5, 0.5)); }

void ChromeCircleButton::updateFocusRing() { vossaFocusRing(this, CardShape::capsule(), face().focusRing); }

bool ChromeCircleButton::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    // The constructor sets no ring, so being shown brings it in line with the face, including a
    // previewed focus.
    case QEvent::Show:
      updateFocusRing();
      break;
    default:
      if (e->type() == EnvironmentChangeEvent::eventType()) {
        updateFocusRing();
        update();
      }
      break;
  }
  return QAbstractButton::event(e);
}

}  // namespace vossa::design
