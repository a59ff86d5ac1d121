#pragma once
// How the design components are written, and the two-way value they share.
//
// The convention every component follows (the switch, tiles, cards, notices, rows, the veil's
// steps and the main window's controls):
//
// - A component is a widget made from one value: a struct named `Value` inside the component's
//   class (or the component's own value type) holding the component's fields in their documented
//   order, with no default member values, so a caller names every field. The constructor takes
//   that value and the parent: `VossaSwitch(VossaSwitch::Value{isOn, label, SwitchSize::small}, parent)`.
// - The calling screen redraws a component by handing it a new value through `set(value)`. `set`
//   updates the children the component made when it was constructed, in place: it never deletes
//   and rebuilds them, so the pointer's hover, a press in progress and keyboard focus survive a
//   caller's redraw. A component creates its child widgets once; an optional part is a child that
//   exists from the start and is hidden while its value is absent (`setVisible(false)`: a layout
//   gives a hidden widget no room; never `setRetainSizeWhenHidden`).
// - Every action reaches the caller through a `std::function` in the value: `std::function<void()>`
//   for a plain action, or one that takes the chosen value. A component never changes a selection
//   or an on/off value itself: a choice is reported through its function and the caller redraws the
//   component with the new value, and an on/off value is a `Binding<bool>` that the caller owns.
// - A component keeps no state of its own beyond transient hover, press and focus flags (and
//   animations of its look), unless its own header says otherwise. It reads the design environment
//   (Environment.h, EnvironmentEntry.h) when it draws and follows `EnvironmentChangeEvent`.
// - Texts come from the caller, already localised, and reach the screen as plain text only,
//   through PlainText.h. A component reads no text catalogue and sets no object names
//   (accessibility identifiers) of its own unless its header names one; the caller sets them.
// - Assistive technologies see what AccessibleElement.h describes; a component says in its header
//   which element it is.
// - Timed changes of the look run on the main executor (Tween.h), never on a free-standing QTimer.
// - Components are made, updated and destroyed on the main thread.

#include <functional>
#include <utility>

namespace vossa::design {

// A two-way value that a caller owns and a component reads and writes: a getter and a setter.
// Reading gives the caller's value now; writing hands the caller a new value, which it may take
// or refuse (the component reads the getter again afterwards and shows what it gives). A binding
// without a setter only pictures its value: writing does nothing. A binding without a getter reads
// a value-initialised T.
template <class T>
class Binding {
 public:
  using Getter = std::function<T()>;
  using Setter = std::function<void(const T&)>;

  Binding(Getter get, Setter set) : get_(std::move(get)), set_(std::move(set)) {}

  // A value that cannot be changed through the binding.
  static Binding constant(T value) {
    return Binding([value = std::move(value)] { return value; }, nullptr);
  }

  T get() const { return get_ ? get_() : T{}; }
  void set(const T& value) const {
    if (set_) set_(value);
  }
  // Whether writing reaches the caller.
  bool isSettable() const { return static_cast<bool>(set_); }

 private:
  Getter get_;
  Setter set_;
};

}  // namespace vossa::design
