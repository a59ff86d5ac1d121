#pragma once
// The on/off switch of the design system, in two forms chosen by the design environment's
// `vossaRendersNativeControls` (true unless a surrounding view turns native controls off):
//
// - Native: the platform's switch. Qt has none, so it is a checkable button drawn at the size's
//   track and knob, its track tinted `Palette.toggleOn` when on: it flips on a click and on Space,
//   takes keyboard focus (with the focus ring), is a check box with its checked state for
//   assistive technologies, named by the label, and moves its knob over a short animation on the
//   main executor (Tween.h; at once under reduce motion). The platform's three control sizes are
//   the table's sizes: the native and the drawn switch of one size are the same size.
// - Drawn: the same picture, made only from the design tokens. It takes no input (no click, tap or
//   key reaches it and it never takes focus) and sets no animation: it pictures the bound value,
//   its knob jumping when the value changes. For assistive technologies it is one element with
//   the label as its name, the toggle trait and the value "1" or "0".
//
// Both are drawn at half opacity while disabled (inside a disabled parent too). The label is never
// shown. The object name (accessibility identifier) the caller gives the switch is its form's too.
// The form follows the environment when the switch is shown, moved to another parent, or told of an
// environment change (EnvironmentChangeEvent); the child widget of a form stays the same across
// `set(value)`.
//
// The caller owns the value (Component.h): a click writes the binding, then the switch shows what
// the binding reads. A binding without a setter leaves the switch a picture in either form (no
// click flips it, no focus). When the caller's value changes elsewhere, it calls `set(value)`.
//
// Track and knob (points): mini 26 x 15 with an 11 pt knob, small 32 x 18 with 14, regular 38 x 22
// with 18: the knob is the track height less 4, a white circle 2 pt from every edge of the capsule,
// against the trailing end when on and the leading end when off, with a shadow of black at 30 %
// opacity, 1 pt blur, 1 pt down.

#include <VossaDesign/Component.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Motion.h>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

class QPainter;

namespace vossa::design {

enum class SwitchSize { mini, small, regular };

namespace SwitchSizes {
inline constexpr std::array<SwitchSize, 3> allCases{SwitchSize::mini, SwitchSize::small, SwitchSize::regular};

struct Metrics {
  double trackWidth;
  double trackHeight;
  double knobDiameter;  // the track height less 4

  friend bool operator==(const Metrics&, const Metrics&) = default;
};
Metrics metrics(SwitchSize size);
}  // namespace SwitchSizes

class VossaSwitch : public QWidget {
 public:
  struct Value {
    Binding<bool> isOn;  // the switch's value, owned by the caller
    QString label;       // what the switch controls: read by assistive technologies, never shown
    SwitchSize size;
  };

  enum class Form { native, drawn };

  // The white knob's clear space to the track's edge, and its animation in the native form.
  static constexpr double knobInset = 2;
  static Animation knobAnimation();

  explicit VossaSwitch(Value value, QWidget* parent = nullptr);

  // Shows a new value in place (the form's widget is kept); a new state of the binding moves the
  // knob (animated in the native form).
  void set(Value value);
  const Value& value() const { return value_; }

  Form form() const { return form_; }
  // The child widget that shows the form now: the native button or the drawn picture.
  QWidget* formWidget() const { return formWidget_; }
  // Where the knob is drawn now: 0 against the leading end, 1 against the trailing end.
  double knobPosition() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // Draws the switch centred in `bounds`: the track in a mix of `Palette.ringTrack` (position 0)
  // and `Palette.toggleOn` (position 1), the knob at `position` between the leading and trailing
  // end (mirrored right to left), lightly shaded while pressed; the whole at `opacity` as one group.
  static void paint(QPainter& painter, const QRectF& bounds, SwitchSize size, double position, bool pressed,
                    Qt::LayoutDirection direction, double opacity, const EnvironmentValues& environment);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyForm();
  void syncForm(bool animate);
  void updateFocusRing();

  Value value_;
  Form form_ = Form::native;
  QPointer<QWidget> formWidget_;
};

}  // namespace vossa::design
