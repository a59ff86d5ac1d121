/*
 * Shows an on/off switch and keeps it in step with the caller's binding. The holder widget keeps
 * one current child, either a checkable button or a picture that takes no input, picked from the
 * environment and replaced when that pick changes. Both children read the holder's value in sync()
 * and draw through the same static paint function, so a value has to be stored in the holder
 * before its child is synced. A click travels the other way: the button writes to the binding,
 * reads it back and moves the knob to what it read.
 */
#include <VossaDesign/Switch.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Tween.h>

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

// The knob's shadow: black at 30 %, 1 pt blur, 1 pt down.
constexpr std::array<ShadowLayer, 1> knobShadow{{{false, 0, 1, 1, 0, RGBA{0, 0, 0, 0.3}}}};
// A pressed native knob is shaded this much towards black.
constexpr double pressedShade = 0.08;

// Blends each channel, alpha included, in a straight line: t = 0 gives `from` and t = 1 gives
// `to`. It does not clamp t, so callers pass a value from 0 to 1.
QColor mix(const QColor& from, const QColor& to, double t) {
  const auto lerp = [t](float a, float b) { return a + static_cast<float>(t) * (b - a); };
  QColor c;
  c.setRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()), lerp(from.blueF(), to.blueF()),
            lerp(from.alphaF(), to.alphaF()));
  return c;
}

// The track keeps its own size and is centred in `bounds`, never stretched. Painting and hit
// testing both use this rectangle, which keeps the clickable area equal to the drawn one.
QRectF trackRect(const QRectF& bounds, SwitchSize size) {
  const auto m = SwitchSizes::metrics(size);
  return QRectF(bounds.center().x() - m.trackWidth / 2, bounds.center().y() - m.trackHeight / 2, m.trackWidth,
                m.trackHeight);
}

bool reducesMotion(const EnvironmentValues& e) { return e.vossaAccessibility.reduceMotion || e.accessibilityReduceMotion; }

// What both forms do for the switch that holds them.
class SwitchFace {
 public:
  virtual ~SwitchFace() = default;
  // Shows the holder's value now; the native knob moves over its animation when `animate` is true.
  virtual void sync(bool animate) = 0;
  virtual double position() const = 0;
};

// The native form: a checkable button whose checked state is the binding's value.
class NativeSwitch final : public QAbstractButton, public SwitchFace {
 public:
  explicit NativeSwitch(VossaSwitch* holder) : QAbstractButton(holder), holder_(holder) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
  }

  void sync(bool animate) override {
    const VossaSwitch::Value& v = holder_->value();
    PlainText::setAccessibleName(this, v.label);
    // A binding that cannot be set leaves the button enabled, so it is drawn at full strength, but
    // takes it out of the focus order and lets mouse events pass through it.
    const bool settable = v.isOn.isSettable();
    setFocusPolicy(settable ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents, !settable);
    const bool on = v.isOn.get();
    if (isChecked() != on) setChecked(on);
    const double target = on ? 1 : 0;
    if (!animate || reducesMotion(environment(this))) {
      // The tween has to stop first, or its next frame would overwrite the position set here.
      tween_.stop();
      position_ = target;
      update();
    } else if (target != position_ || tween_.isRunning()) {
      // Starts from the position reached so far, so a change of mind does not make the knob jump:
      // switched off while at 0.6, it runs from 0.6 back to 0. Without a motion executor the tween
      // calls this step once with the target.
      tween_.run(position_, target, VossaSwitch::knobAnimation(), [this](double p) {
        position_ = p;
        update();
      });
    }
  }
  double position() const override { return position_; }

  QSize sizeHint() const override { return holder_->sizeHint(); }

 protected:
  // A click or Space hands the caller the opposite of what is shown, then shows what it reads.
  void nextCheckState() override {
    const Binding<bool> isOn = holder_->value().isOn;  // a copy: the caller may call set() from the setter
    if (!isOn.isSettable()) return;
    // The caller's setter may delete this button, so no member is touched after set() unless the
    // pointer still holds.
    const QPointer<NativeSwitch> alive(this);
    // The checked state has not changed yet at this point; sync() changes it. If the caller keeps
    // the old value, sync() reads that and the knob stays where it was.
    isOn.set(!isChecked());
    if (alive) sync(true);
  }

  // A press counts only inside the capsule, not in its cut-off corners or in the space around a
  // centred track.
  bool hitButton(const QPoint& pos) const override {
    return CardShape::capsule().path(trackRect(rect(), holder_->value().size)).contains(QPointF(pos));
  }

  void paintEvent(QPaintEvent*) override {
    const EnvironmentValues e = environment(this);
    QPainter p(this);
    const bool pressed = isDown() || e.vossaInteractionPreview == InteractionPreview::pressed;
    VossaSwitch::paint(p, rect(), holder_->value().size, position_, pressed, layoutDirection(),
                       isEnabled() ? 1 : Tokens::Opacity::disabled, e);
  }

 private:
  VossaSwitch* holder_;
  // 0 is off and 1 is on; values between them occur while the tween runs.
  double position_ = 0;
  Tween tween_;
};

// The drawn form: a picture of the value that takes no input.
class DrawnSwitch final : public QWidget, public SwitchFace {
 public:
  explicit DrawnSwitch(VossaSwitch* holder) : QWidget(holder), holder_(holder) {
    setFocusPolicy(Qt::NoFocus);
  }

  void sync(bool) override {
    const VossaSwitch::Value& v = holder_->value();
    const bool on = v.isOn.get();
    position_ = on ? 1 : 0;
    // A plain widget has no checked state to report, so the value is written into the accessible
    // element at each sync.
    AccessibleElement element = AccessibleElement::ignoringChildren(v.label);
    element.traits.toggle = on;
    element.value = on ? QStringLiteral("1") : QStringLiteral("0");
    setAccessibleElement(this, element);
    update();
  }
  double position() const override { return position_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    VossaSwitch::paint(p, rect(), holder_->value().size, position_, false, layoutDirection(),
                       isEnabled() ? 1 : Tokens::Opacity::disabled, environment(this));
  }

 private:
  VossaSwitch* holder_;
  double position_ = 0;
};

// Casts across from the widget base to the SwitchFace base, which needs the dynamic cast; a null
// widget gives null.
SwitchFace* faceOf(QWidget* widget) { return dynamic_cast<SwitchFace*>(widget); }

}  // namespace VOSSA_FILE
}  // namespace

SwitchSizes::Metrics SwitchSizes::metrics(SwitchSize size) {
  switch (size) {
    case SwitchSize::mini: return {26, 15, 11};
    case SwitchSize::small: return {32, 18, 14};
    case SwitchSize::regular: break;
  }
  return {38, 22, 18};
}

Animation VossaSwitch::knobAnimation() { return Animation::easeFade(0.2); }

VossaSwitch::VossaSwitch(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The environment may differ once the switch has its final parent, so event() repeats this
  // choice later.
  applyForm();
  // The identifier the caller gives the switch is the control's too.
  connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
    if (formWidget_) formWidget_->setObjectName(name);
  });
}

void VossaSwitch::set(Value value) {
  // The sizes are compared before the move replaces the old value.
  const bool resized = value.size != value_.size;
  value_ = std::move(value);
  if (resized) updateGeometry();
  syncForm(true);
}

double VossaSwitch::knobPosition() const {
  auto* face = VOSSA_FILE::faceOf(formWidget_);
  return face ? face->position() : 0;
}

QSize VossaSwitch::sizeHint() const {
  const auto m = SwitchSizes::metrics(value_.size);
  return QSize(static_cast<int>(std::ceil(m.trackWidth)), static_cast<int>(std::ceil(m.trackHeight)));
}

void VossaSwitch::applyForm() {
  using namespace VOSSA_FILE;
  const Form wanted = environment(this).vossaRendersNativeControls ? Form::native : Form::drawn;
  // Repeated calls with the same form end here, so a running animation and the button's focus
  // survive them.
  if (formWidget_ && wanted == form_) return;
  if (formWidget_) {
    // The old form may be in the middle of handling an event (a click whose caller turned native
    // controls off): it goes once that is over.
    formWidget_->removeEventFilter(this);
    // Hidden at once because deletion waits for the event loop, and the old form would otherwise
    // lie beside the new one until then.
    formWidget_->hide();
    formWidget_->deleteLater();
  }
  form_ = wanted;
  QWidget* made = nullptr;
  if (wanted == Form::native) {
    made = new NativeSwitch(this);
    made->installEventFilter(this);
    setFocusProxy(made);
  } else {
    made = new DrawnSwitch(this);
    setFocusProxy(nullptr);
  }
  formWidget_ = made;
  made->setObjectName(objectName());
  made->setGeometry(rect());
  // Synced without animation before it is shown, so a switch that is on does not slide over from
  // off.
  faceOf(made)->sync(false);
  made->show();
  updateFocusRing();
}

void VossaSwitch::syncForm(bool animate) {
  if (auto* face = VOSSA_FILE::faceOf(formWidget_)) face->sync(animate);
}

// The ring belongs to the holder although the button has the focus. The drawn form and a button
// whose binding cannot be set get none.
void VossaSwitch::updateFocusRing() {
  const bool focused = form_ == Form::native && formWidget_ && formWidget_->isVisible() &&
                       formWidget_->focusPolicy() != Qt::NoFocus && focusAwareFocused(formWidget_);
  vossaFocusRing(this, CardShape::capsule(), focused);
}

bool VossaSwitch::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
      applyForm();
      updateFocusRing();
      break;
    default:
      if (e->type() == EnvironmentChangeEvent::eventType()) {
        applyForm();
        updateFocusRing();
      }
      break;
  }
  return QWidget::event(e);
}

bool VossaSwitch::eventFilter(QObject* watched, QEvent* e) {
  // Only watches the focus change; the event still goes on to the button.
  if (watched == formWidget_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) updateFocusRing();
  return QWidget::eventFilter(watched, e);
}

void VossaSwitch::resizeEvent(QResizeEvent* e) {
  if (formWidget_) formWidget_->setGeometry(rect());
  QWidget::resizeEvent(e);
}

void VossaSwitch::paint(QPainter& painter, const QRectF& bounds, SwitchSize size, double position, bool pressed,
                        Qt::LayoutDirection direction, double opacity, const EnvironmentValues& e) {
  using namespace VOSSA_FILE;
  // A position that is not finite draws as off, and one outside the range stops at the nearer end.
  const double t = std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : 0.0;
  const auto m = SwitchSizes::metrics(size);
  const QRectF track = trackRect(bounds, size);
  // Right-to-left layouts mirror the travel: t = 0.25 puts the knob at 0.75 of the way from the
  // left. The track colour below uses t itself, so on and off keep their colours.
  const double along = direction == Qt::RightToLeft ? 1 - t : t;
  const double travel = m.trackWidth - 2 * knobInset - m.knobDiameter;
  const QRectF knob(track.left() + knobInset + along * travel, track.center().y() - m.knobDiameter / 2,
                    m.knobDiameter, m.knobDiameter);
  const QColor trackColor = mix(Palette::ringTrack.resolve(e), Palette::toggleOn.resolve(e), t);
  // Pressed, each colour channel goes from 1 to 1 - 0.08 = 0.92.
  const QColor knobColor = pressed ? mix(Qt::white, Qt::black, pressedShade) : QColor(Qt::white);

  const auto draw = [&](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(CardShape::capsule().path(track), trackColor);
    DropShadows::paint(p, knob, knobShadow, [&](QPainter& g) {
      g.setPen(Qt::NoPen);
      g.setBrush(knobColor);
      g.drawEllipse(knob);
    });
  };

  // Track and knob fade as one picture, so the track does not show through the knob.
  paintGroup(painter, track.marginsAdded(DropShadows::reach(knobShadow)), opacity, draw);
}

}  // namespace vossa::design
