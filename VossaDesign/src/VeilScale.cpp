/*
 * Draws the frame around the steps of a veil and moves one orb between them. VeilColumn centres
 * whatever its content callback adds and takes width and gap from the environment's scale, while
 * the light, surface and scrim paint the backdrop. An orb marked through veilOrbHandoff enrols
 * with the OrbHandoff its environment names when it is shown and withdraws when hidden. OrbHandoff
 * lets just the latest enrolled orb draw itself. During a glide that orb is concealed too and an
 * overlay draws it, so steps must be swapped inside animateChange for the new orb to glide.
 */
#include <VossaDesign/VeilScale.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Surfaces.h>

#include "Companion.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

// The parts of the frame are pictures: no pointer input, nothing for assistive technologies.
void makePicture(QWidget* widget) {
  widget->setAttribute(Qt::WA_TransparentForMouseEvents);
  widget->setFocusPolicy(Qt::NoFocus);
  setAccessibilityHidden(widget);
}

// Watches one marked orb: while it is shown it is registered with the hand-off its environment
// names, and while the hand-off conceals it neither the orb nor its pool draws itself. It is one of
// the orb's children, so it goes with the orb; from the orb's own destructor on only the widget
// part of the orb is used.
class OrbMark final : public QObject {
 public:
  // The refresh matters for an orb that is already on screen: no Show event would follow to enrol
  // it.
  explicit OrbMark(Orb* orb) : QObject(orb), orb_(orb), widget_(orb) {
    widget_->installEventFilter(this);
    refresh();
  }
  // May run while the orb itself is being destroyed, so just its address is passed on. The
  // QPointer skips a hand-off that went first.
  ~OrbMark() override {
    if (const QPointer<OrbHandoff> handoff = std::exchange(enrolled_, nullptr)) handoff->withdraw(widget_);
  }

  // Looks through direct children with dynamic_cast, because the class has no Q_OBJECT macro for
  // qobject_cast to use. Null or unmarked orbs give null.
  static OrbMark* of(const QWidget* orb) {
    if (!orb) return nullptr;
    for (QObject* child : orb->children())
      if (auto* mark = dynamic_cast<OrbMark*>(child)) return mark;
    return nullptr;
  }

  // Registers with the hand-off the orb's environment names while the orb is shown, and with none
  // otherwise.
  void refresh() {
    const QPointer<OrbHandoff> wanted =
        widget_->isVisible() ? environmentEntry(widget_, vossaVeilOrbNamespace) : QPointer<OrbHandoff>();
    if (wanted == enrolled_) return;
    if (const QPointer<OrbHandoff> old = std::exchange(enrolled_, nullptr)) {
      // Done before withdrawing: once the orb is off the hand-off's list, conceal() no longer
      // reaches it and it would stay undrawn.
      setConcealed(false);
      old->withdraw(widget_);
    }
    enrolled_ = wanted;
    if (wanted) wanted->enroll(orb_);  // only while shown: the orb is whole
  }

  void setConcealed(bool concealed) {
    if (concealed == concealed_) return;
    concealed_ = concealed;
    followPool();
    widget_->update();
    if (pool_) pool_->update();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Swallowing the paint event leaves the widget undrawn but still visible, so it keeps its
    // place in the layout and centreOf can still measure it. The orb's own paint also looks for a
    // pool that was replaced since.
    if (event->type() == QEvent::Paint && concealed_) {
      if (watched == widget_) followPool();
      if (watched == widget_ || watched == pool_) return true;
    }
    if (watched == widget_) {
      switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange: refresh(); break;
        default:
          if (event->type() == EnvironmentChangeEvent::eventType()) refresh();
          break;
      }
    }
    return false;
  }

 private:
  // The orb's pool is drawn by a companion widget, made again when the orb moves to another parent.
  void followPool() {
    // pool_ is a QPointer, so a pool destroyed in the meantime reads as null and has no filter to
    // take off.
    QWidget* pool = companion_detail::Companion::find(widget_, "orbPool");
    if (pool == pool_) return;
    if (pool_) pool_->removeEventFilter(this);
    pool_ = pool;
    if (pool) pool->installEventFilter(this);
  }

  Orb* orb_;
  QWidget* widget_;  // the same orb
  QPointer<OrbHandoff> enrolled_;
  QPointer<QWidget> pool_;
  bool concealed_ = false;
};

}  // namespace VOSSA_FILE
}  // namespace

// ---- Column

double VeilColumn::columnWidth(const VeilScale& scale, BiggerText bigger) {
  // Bigger text widens a column up to the large width; a column already wider than that keeps its
  // own width.
  return bigger.steps > 0 && scale.columnWidth <= VeilScale::largeColumnWidth ? VeilScale::largeColumnWidth
                                                                              : scale.columnWidth;
}

// The callback fills the stack during construction and the centring below runs once, so a part
// added to the stack later is not centred by it.
VeilColumn::VeilColumn(const Content& content, QWidget* parent) : QWidget(parent), stack_(new QVBoxLayout(this)) {
  stack_->setContentsMargins(0, 0, 0, 0);
  if (content) content(*stack_);
  // Every part is centred; a part that wraps text takes the whole width and centres its lines.
  for (int i = 0; i < stack_->count(); ++i) {
    QLayoutItem* item = stack_->itemAt(i);
    if (QWidget* part = item->widget()) {
      if (!part->hasHeightForWidth()) item->setAlignment(Qt::AlignHCenter);
    } else if (QLayout* layout = item->layout()) {
      layout->setAlignment(Qt::AlignHCenter);
    }
  }
  // The search covers the whole subtree, so labels inside nested parts are centred too; the mask
  // keeps the vertical alignment each one had.
  for (QLabel* label : findChildren<QLabel*>())
    label->setAlignment(Qt::AlignHCenter | (label->alignment() & Qt::AlignVertical_Mask));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  applyScale();
}

void VeilColumn::applyScale() {
  const VeilScale scale = environmentEntry(this, vossaVeilScale);
  stack_->setSpacing(static_cast<int>(std::lround(scale.gap)));
  setFixedWidth(static_cast<int>(std::lround(columnWidth(scale, environment(this).vossaBiggerText))));
}

bool VeilColumn::event(QEvent* e) {
  // The scale depends on where the column sits, so a new parent can bring another one just as a
  // changed environment can.
  if (e->type() == QEvent::ParentChange || e->type() == EnvironmentChangeEvent::eventType()) applyScale();
  return QWidget::event(e);
}

// ---- Light

VeilLight::Geometry VeilLight::geometry(const QSizeF& size, Placement placement) {
  // For a window of 400 by 300 the centre is (200, 90) and the radii are 200 and 150. The pool is
  // measured from the width alone: left 20, top 80 - 180 = -100, 360 on each side, so it starts
  // above the top edge.
  const double w = size.width(), h = size.height();
  Geometry g{QPointF(0.5 * w, (placement == Placement::window ? 0.3 : 0.46) * h), QSizeF(w / 2, h / 2), std::nullopt};
  if (placement == Placement::window) g.pool = QRectF(0.05 * w, 0.2 * w - 0.45 * w, 0.9 * w, 0.9 * w);
  return g;
}

QColor VeilLight::tint(bool dark) {
  const RGBA& value = dark ? Palette::surfacePlum.pair.dusk : Palette::surface1.pair.dawn;
  QColor c = toQColor(value);
  // Scales the palette's own alpha instead of replacing it: an opaque colour ends at 0.8 in the
  // dark and 0.9 in the light.
  c.setAlphaF(static_cast<float>(value.alpha * (dark ? 0.8 : 0.9)));
  return c;
}

bool VeilLight::isDrawn(const EnvironmentValues& e) {
  return !e.vossaAccessibility.reduceTransparency && !e.accessibilityReduceTransparency;
}

void VeilLight::paint(QPainter& painter, const QRectF& rect, Placement placement, const EnvironmentValues& e) {
  // The negated comparisons turn away NaN sizes as well as empty ones.
  if (!isDrawn(e) || !(rect.width() > 0) || !(rect.height() > 0)) return;
  const Geometry g = geometry(rect.size(), placement);
  const QPointF centre = rect.topLeft() + g.centre;
  painter.save();
  // Intersecting keeps a clip the caller has set, such as the rounded outline of VeilSurface.
  painter.setClipRect(rect, Qt::IntersectClip);

  // A unit circle's gradient stretched onto the ellipse; past `clearAt` there is nothing to draw.
  const QColor tinted = tint(e.isDark());
  QColor clear = tinted;
  clear.setAlphaF(0);
  QRadialGradient gradient(QPointF(0, 0), 1);
  gradient.setColorAt(0, tinted);
  gradient.setColorAt(clearAt, clear);
  QBrush brush(gradient);
  // Points are scaled first and moved second: with centre (200, 90) and radii 200 and 150, the
  // unit point (1, 0) lands on (400, 90).
  brush.setTransform(QTransform::fromTranslate(centre.x(), centre.y()).scale(g.radii.width(), g.radii.height()));
  const QRectF lit(centre.x() - clearAt * g.radii.width(), centre.y() - clearAt * g.radii.height(),
                   2 * clearAt * g.radii.width(), 2 * clearAt * g.radii.height());
  painter.fillRect(lit & rect, brush);

  // The geometry is relative to the rectangle's corner, so the pool is moved there. It lies over
  // the light.
  if (g.pool) OrbPool::paint(painter, g.pool->translated(rect.topLeft()), e.isDark());
  painter.restore();
}

VeilLight::VeilLight(Placement placement, QWidget* parent) : QWidget(parent), placement_(placement) {
  VOSSA_FILE::makePicture(this);
}

void VeilLight::set(Placement placement) {
  if (placement == placement_) return;
  placement_ = placement;
  update();
}

void VeilLight::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, QRectF(rect()), placement_, environment(this));
}

// ---- Surface and scrim

VeilSurface::VeilSurface(Value value, QWidget* parent) : QWidget(parent), value_(value) {
  VOSSA_FILE::makePicture(this);
}

void VeilSurface::set(Value value) {
  value_ = value;
  update();
}

void VeilSurface::paint(QPainter& painter, const QRectF& rect, double cornerRadius, const EnvironmentValues& e) {
  const CardShape shape(cornerRadius);
  const QPainterPath outline = shape.path(rect);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillPath(outline, Palette::veil.resolve(e));
  if (VeilLight::isDrawn(e)) {
    // The inner save drops the clip again before the border is drawn, and the border comes last so
    // the light does not tint it.
    painter.save();
    painter.setClipPath(outline, Qt::IntersectClip);
    VeilLight::paint(painter, rect, VeilLight::Placement::window, e);
    painter.restore();
  }
  painter.fillPath(shape.strokeInside(rect, 1), Palette::line.resolve(e));
  painter.restore();
}

void VeilSurface::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, QRectF(rect()), value_.cornerRadius, environment(this));
}

RoomScrim::RoomScrim(QWidget* parent) : QWidget(parent) { VOSSA_FILE::makePicture(this); }

void RoomScrim::paint(QPainter& painter, const QRectF& rect, const EnvironmentValues& e) {
  painter.fillRect(rect, Palette::veil.resolve(e));
}

void RoomScrim::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, QRectF(rect()), environment(this));
}

// ---- Orb hand-off

QPointF OrbGlide::position(const QPointF& to, double elapsed) const {
  // The target is passed in on each call, so the glide follows an orb whose place changes on the
  // way. A zero, negative, NaN or infinite duration puts the orb straight at its target. With
  // duration 0.4 and elapsed 0.1 the progress is 0.25, and the curve's value there is the share of
  // the way covered.
  if (!(animation.duration > 0) || !std::isfinite(animation.duration)) return to;
  const double progress = elapsed / animation.duration;
  if (!(progress > 0)) return from;
  if (progress >= 1) return to;
  return from + (to - from) * UnitCurve(animation.curve).value(progress);
}

// Draws the gliding orb over the host, just under the part of the host that holds the orb.
class OrbHandoff::Overlay final : public QWidget {
 public:
  // The overlay covers the whole host so the orb can pass anywhere in it. The plain handoff_
  // pointer holds because the hand-off deletes its overlay in its destructor.
  Overlay(OrbHandoff* handoff, QWidget* host) : QWidget(host), handoff_(handoff) {
    VOSSA_FILE::makePicture(this);
    setAttribute(Qt::WA_NoSystemBackground);
    host->installEventFilter(this);
    setGeometry(host->rect());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    // Size, pose and look are read from the arriving orb at each paint, so it keeps moving while
    // it glides. The position is in host coordinates, which match the overlay's since both start
    // at the host's corner.
    const Orb* orb = handoff_->glidingOrb();
    const auto at = handoff_->glidePosition();
    if (!orb || !at) return;
    QPainter p(this);
    Orb::paint(p, *at, orb->orbSize(), orb->pose(), orb->showsPool(), OrbLook::from(environment(orb)));
  }

 private:
  OrbHandoff* handoff_;
};

OrbHandoff::OrbHandoff(QWidget* host) : QObject(host), host_(host) {}

OrbHandoff::~OrbHandoff() {
  // The tween's callback uses this object, so it is stopped before anything else goes. The overlay
  // may already have gone with the host; its pointer is then null and the delete does nothing.
  tween_.stop();
  delete overlay_.data();
  // The orbs still registered draw themselves again.
  for (const QPointer<QWidget>& orb : orbs_)
    if (auto* mark = VOSSA_FILE::OrbMark::of(orb)) mark->setConcealed(false);
}

// The newest orb is at the back. Entries of destroyed orbs read as null and are passed over until
// the next enrol or withdrawal clears them out.
QWidget* OrbHandoff::shown() const {
  for (auto it = orbs_.rbegin(); it != orbs_.rend(); ++it)
    if (*it) return it->data();
  return nullptr;
}

// The list holds plain widgets, but enroll fills it from Orb pointers, which makes the downcast
// valid.
Orb* OrbHandoff::orb() const { return static_cast<Orb*>(shown()); }

std::optional<QPointF> OrbHandoff::centreOf(const QWidget* orb) const {
  if (!host_ || !orb) return std::nullopt;
  const QPointF centre = QRectF(orb->rect()).center();
  // mapTo needs an ancestor; an orb outside the host goes through global coordinates instead.
  if (host_->isAncestorOf(orb)) return orb->mapTo(host_.data(), centre);
  return host_->mapFromGlobal(orb->mapToGlobal(centre));
}

std::optional<QPointF> OrbHandoff::orbCentre() const { return centreOf(shown()); }

Orb* OrbHandoff::glidingOrb() const { return glide_ ? static_cast<Orb*>(gliding_.data()) : nullptr; }

std::optional<QPointF> OrbHandoff::glidePosition() const {
  if (!glide_ || !gliding_) return std::nullopt;
  const auto to = centreOf(gliding_);
  if (!to) return std::nullopt;
  return glide_->position(*to, elapsed_);
}

// A glide still running is cut short and the new one starts from the point it had reached, so the
// orb does not jump. With no orb on show there is no starting point and just the swap takes place.
void OrbHandoff::animateChange(const Animation& animation, const std::function<void()>& swap) {
  std::optional<QPointF> from = glidePosition();
  QWidget* leaving = glide_ && gliding_ ? gliding_.data() : shown();
  if (!from) from = orbCentre();
  // This clears the running glide, which is why the start point and the leaving orb are read
  // before it.
  finishGlide();
  if (from && host_) {
    glide_ = OrbGlide{*from, animation};
    // enroll does not take this orb for the arriving one until withdraw has cleared the mark.
    handedOff_ = leaving;
    elapsed_ = 0;
    // Steps of elapsed time; without a motion executor (or duration) this ends the glide at once.
    tween_.run(0, animation.duration, Animation{Bezier::linear, animation.duration}, [this](double t) { step(t); });
  }
  // The swap comes after the glide is set up: the new step's orb enrols as it is shown, and enroll
  // gives it the glide only if one is waiting.
  if (swap) swap();
}

void OrbHandoff::step(double elapsed) {
  elapsed_ = elapsed;
  if (!glide_ || !(elapsed < glide_->animation.duration)) {
    finishGlide();
    return;
  }
  // Time runs on even before an orb has arrived, so one that enrols late joins the glide partway.
  if (overlay_ && gliding_) overlay_->update();
}

// The overlay is hidden but kept for the next glide. conceal() comes last because it reads the
// fields cleared here, and it lets the latest orb draw itself again.
void OrbHandoff::finishGlide() {
  tween_.stop();
  glide_.reset();
  gliding_ = nullptr;
  handedOff_ = nullptr;
  if (overlay_) overlay_->hide();
  conceal();
}

void OrbHandoff::enroll(Orb* orb) {
  if (!orb) return;
  QWidget* widget = orb;
  // An orb that enrols again loses its old entry and moves to the back, which makes it the latest.
  std::erase_if(orbs_, [widget](const QPointer<QWidget>& o) { return !o || o.data() == widget; });
  orbs_.emplace_back(widget);
  if (glide_ && !gliding_ && widget != handedOff_.data() && host_) {
    gliding_ = widget;
    if (!overlay_) overlay_ = new Overlay(this, host_);
    // Under the part of the host that holds the orb, over everything behind it.
    QWidget* holder = widget;
    while (holder && holder->parentWidget() != host_) holder = holder->parentWidget();
    // stackUnder needs a sibling, hence the climb to the host's direct child. An orb outside the
    // host has no such holder, and the overlay goes on top.
    if (holder)
      overlay_->stackUnder(holder);
    else
      overlay_->raise();
    overlay_->show();
    overlay_->update();
  }
  conceal();
}

// If the gliding orb leaves, the glide itself stays open, so another orb that enrols before its
// time is up can take it over.
void OrbHandoff::withdraw(const QWidget* orb) {
  std::erase_if(orbs_, [orb](const QPointer<QWidget>& o) { return !o || o.data() == orb; });
  if (gliding_.data() == orb) {
    gliding_ = nullptr;
    if (overlay_) overlay_->hide();
  }
  if (handedOff_.data() == orb) handedOff_ = nullptr;
  conceal();
}

// With A and B enrolled and B gliding, both are concealed and the overlay draws B; when the glide
// ends, B draws itself and A stays concealed.
void OrbHandoff::conceal() {
  const QWidget* drawn = shown();
  for (const QPointer<QWidget>& o : orbs_)
    if (auto* mark = VOSSA_FILE::OrbMark::of(o))
      mark->setConcealed(o.data() != drawn || (glide_ && o == gliding_));
}

// Marking an orb twice refreshes its mark instead of adding a second one. The orb owns the mark.
void veilOrbHandoff(Orb* orb) {
  if (!orb) return;
  if (auto* mark = VOSSA_FILE::OrbMark::of(orb))
    mark->refresh();
  else
    new VOSSA_FILE::OrbMark(orb);
}

}  // namespace vossa::design
