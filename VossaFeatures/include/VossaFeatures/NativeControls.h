#pragma once
// The paired controls of the application's windows and sheets: controls that show either their
// native form (the working platform control) or a custom form drawn from the design tokens.
//
// The form rule (PairedControl), followed by every paired control:
// - The form is chosen by the design environment's `vossaRendersNativeControls` (true unless a
//   surrounding view turns native controls off) where the control is: read when the control is
//   made, shown or moved to another parent, and again on every EnvironmentChangeEvent, so a
//   subtree switched to false shows the custom forms from its next change on. It is never an
//   argument of a constructor. `native()` says which form is shown now.
// - A custom form is a picture of the control: it shows the current value, takes no click, key,
//   focus or wheel, and runs nothing. Clicks and the wheel pass on to the views around it, as
//   they do over any picture.
// - A native form is drawn in the palette of its environment's appearance (nativeControlPalette),
//   its menus too, so it matches the window it sits in. A scroll container gives it only to its
//   scroll bar: the caller's content keeps its own.
// - The object name (accessibility identifier) the caller gives the control is its form's too.
//
// Components follow the convention of VossaDesign/Component.h: a value struct, `set(value)` that
// updates the form in place (its widgets are kept, so focus and the pointer survive a redraw),
// the selection as a `Binding<T>` the caller owns, and every caller text shown as it stands
// (PlainText.h). A choice writes the chosen option's value through the binding and nothing else;
// the control then shows what the binding reads, so a caller that refuses a value keeps its own.
// A caller may redraw or remove a control while it handles the control's write or action.
//
// Everything here is made, used and destroyed on the main thread.

#include <VossaDesign/Component.h>
#include <VossaDesign/Environment.h>

#include <QColor>
#include <QPalette>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPainter;
class QScrollArea;

namespace vossa::features {

using design::Binding;

// ---- The form rule

// The palette of a native form in an environment: the platform control's roles filled from the
// design palette of the environment's appearance (window, surfaces, text, accent selection).
QPalette nativeControlPalette(const design::EnvironmentValues& environment);

class PairedControl : public QWidget {
 public:
  enum class Form { native, custom };

  // The form shown now, as the environment chose it.
  Form form() const { return form_; }
  bool native() const { return form_ == Form::native; }
  // The child widget that shows the form now (kept across `set`, replaced when the form changes).
  QWidget* formWidget() const { return formWidget_; }

 protected:
  explicit PairedControl(QWidget* parent);

  // Reads the environment and, when the form it asks for is not the one shown (or none is shown
  // yet), makes the new form and drops the old one. Subclasses call it once at the end of their
  // constructor; the events below call it afterwards.
  void applyForm();
  // Makes a widget showing `form` for the control's value now, a child of the control. It is
  // placed to fill the control and its size hints are the control's.
  virtual QWidget* makeForm(Form form) = 0;
  // Told after the environment of a form that stays was read again (a new appearance, text size
  // or enabled state): the form updates its look.
  virtual void environmentChanged() {}
  // Gives a native form the palette of its environment (nativeControlPalette): the form widget
  // by default.
  virtual void applyNativePalette(QWidget* form, const QPalette& palette);

  bool event(QEvent* event) override;

 private:
  Form form_ = Form::native;
  QPointer<QWidget> formWidget_;
};

// ---- Scroll containers

// A container that shows its content directly while the content's ideal height for the offered
// width fits the offered height, and otherwise shows it in a vertical scroll area with its scroll
// bar shown. The test runs again on every resize of the container and every change of the
// content's size hints, so a window that grows drops the scroll area and one that shrinks gains it.
// The content is moved, never rebuilt, so its state (text, selection, keyboard focus) survives.
// Custom form: the content at its ideal height (its width following the container), never
// scrolled or clipped: the container's minimum height is the content's.
class FitScroll : public PairedControl {
 public:
  // Takes the content, built by the caller once.
  explicit FitScroll(std::unique_ptr<QWidget> content, QWidget* parent = nullptr);

  QWidget* content() const { return content_; }
  // The scroll area that holds the content now; null while the content is shown directly.
  QScrollArea* scrollArea() const;

 protected:
  QWidget* makeForm(Form form) override;
  void applyNativePalette(QWidget* form, const QPalette& palette) override;

 private:
  QPointer<QWidget> content_;
};

// A vertical scroll area with a transparent background, so the surface of the window or sheet
// shows behind its content, which it lays at its ideal height and the width of the view. With
// `atEnd` the bottom is its anchor: it opens scrolled to the bottom, keeps the bottom in view when
// the content's height changes while the view is at the bottom, and places content shorter than
// the view against the bottom edge. Without it the top plays those roles.
// Custom form: the content at its ideal height in a frame that takes all the space offered
// (minimum height 0), placed against the frame's bottom (`atEnd`) or top, and clipped by the
// frame's rectangle; it never scrolls.
class ContentScroll : public PairedControl {
 public:
  ContentScroll(bool atEnd, std::unique_ptr<QWidget> content, QWidget* parent = nullptr);

  bool atEnd() const { return atEnd_; }
  QWidget* content() const { return content_; }
  // The native form's scroll area; null in the custom form.
  QScrollArea* scrollArea() const;

 protected:
  QWidget* makeForm(Form form) override;
  void applyNativePalette(QWidget* form, const QPalette& palette) override;

 private:
  bool atEnd_;
  QPointer<QWidget> content_;
};

// ---- Choosers: the segmented picker, the pop-up and the menu button

// The platform's control sizes; the native segmented picker is at least 16, 20, 24 or 32 points
// tall. The custom forms keep their own heights.
enum class ControlSize { mini, small, regular, large };

// An option of a chooser: its value and the text shown for it.
template <class T>
struct VossaOption {
  T value;
  QString title;
};

// What a chooser shows, the values left out: its label, the options' titles in order, and which
// options' values equal the selection.
struct ChooserState {
  QString label;
  std::vector<QString> titles;
  std::vector<bool> matches;

  // The first option matching the selection: the one a native picker shows as chosen.
  std::optional<int> firstMatch() const;
  friend bool operator==(const ChooserState&, const ChooserState&) = default;
};

// Writes option `index`'s value through `selection` for `control`. The binding and the value are
// copied first, since the caller may redraw or remove the control while it takes the value; true
// when the control is still there afterwards (and so shows what the binding reads).
template <class T>
bool writeChoice(QWidget* control, const Binding<T>& selection, const std::vector<VossaOption<T>>& options, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= options.size()) return false;
  const Binding<T> binding = selection;
  const T chosen = options[static_cast<std::size_t>(index)].value;
  const QPointer<QWidget> alive(control);
  binding.set(chosen);
  return !alive.isNull();
}

template <class T>
  requires std::equality_comparable<T>
ChooserState chooserState(const QString& label, const T& selection, const std::vector<VossaOption<T>>& options) {
  ChooserState state{label, {}, {}};
  for (const VossaOption<T>& option : options) {
    state.titles.push_back(option.title);
    state.matches.push_back(option.value == selection);
  }
  return state;
}

// The custom segmented picker's picture: one capsule segment per option, 2 pt apart, in a row
// padded 2 pt on every side on a `Palette.hoverFill` capsule outlined 1 pt in `Palette.line`.
// A segment is its title in `callout` (semibold when selected, medium otherwise) in
// `Palette.textPrimary`, padded 14 pt left and right, at least 28 pt tall, on a
// `Palette.selectionFill` capsule when selected.
struct SegmentedLook {
  static constexpr double padding = 2;
  static constexpr double spacing = 2;
  static constexpr double segmentPadding = 14;
  static constexpr double segmentMinHeight = 28;

  struct Segment {
    QString title;
    bool selected = false;
    QRectF rect;  // in the picture, whose top left is (0, 0)
  };
  std::vector<Segment> segments;
  QSizeF size;

  static SegmentedLook make(const ChooserState& state, const design::EnvironmentValues& environment);
  // Draws the picture with its top left at `origin`.
  void paint(QPainter& painter, QPointF origin, const design::EnvironmentValues& environment) const;
};

// The custom pop-up's picture: the symbol (if any) at small image scale, the chosen option's
// title (the first match) or else the label in `callout` medium, and the semibold
// "chevron.up.chevron.down" at small image scale, 6 pt apart, in `Palette.textPrimary`, padded
// 12 pt left and right, at least 24 pt tall, on a `Palette.hoverFill` capsule outlined 1 pt in
// `Palette.line`.
struct PopUpLook {
  static constexpr double spacing = 6;
  static constexpr double padding = 12;
  static constexpr double minHeight = 24;
  static constexpr const char* chevron = "chevron.up.chevron.down";

  std::optional<std::string> symbol;
  QString title;
  std::optional<QRectF> symbolRect;  // in the picture, whose top left is (0, 0)
  QRectF titleRect;
  QRectF chevronRect;
  QSizeF size;

  static PopUpLook make(const ChooserState& state, const std::optional<std::string>& symbol,
                        const design::EnvironmentValues& environment);
  void paint(QPainter& painter, QPointF origin, const design::EnvironmentValues& environment) const;
};

// The custom menu button's picture: the label in `callout` semibold, in `Palette.accentText`
// while enabled and `Palette.textSecondary` inside a disabled parent, padded 10 pt left and
// right, at least 24 pt tall, in a capsule outlined 1 pt in `Palette.line`, without fill.
struct MenuButtonLook {
  static constexpr double padding = 10;
  static constexpr double minHeight = 24;

  QString label;
  bool isEnabled = true;
  QRectF labelRect;
  QSizeF size;

  static MenuButtonLook make(const QString& label, bool isEnabled, const design::EnvironmentValues& environment);
  QColor labelColor(const design::EnvironmentValues& environment) const;
  void paint(QPainter& painter, QPointF origin, const design::EnvironmentValues& environment) const;
};

// The part of VossaSegmented that does not depend on the value type.
// Native form: a row of checkable segment buttons in one exclusive group, each sized to its ideal
// size and at least as tall as the control size asks; the first option matching the selection is
// checked, none when nothing matches. The row is a group named by the label for assistive
// technologies (the label is not shown); each segment is a radio button named by its title.
// Clicking a segment (or Space on it) writes its option's value.
class SegmentedPicker : public PairedControl {
 public:
  const ChooserState& state() const { return state_; }
  ControlSize controlSize() const { return controlSize_; }
  // The custom form's picture for the control's environment now.
  SegmentedLook look() const;

 protected:
  explicit SegmentedPicker(QWidget* parent) : PairedControl(parent) {}
  // Shows a new state in the form shown now.
  void showState(ChooserState state, ControlSize controlSize);
  // Writes option `index`'s value through the binding and shows what it reads afterwards.
  virtual void choose(int index) = 0;

  QWidget* makeForm(Form form) override;
  void environmentChanged() override;

 private:
  friend class NativeChooserAccess;
  // Shows the state in `form` (the form shown now, or one being made).
  void syncForm(QWidget* form);

  ChooserState state_;
  ControlSize controlSize_ = ControlSize::regular;
};

// The part of VossaPopUp that does not depend on the value type.
// Native form: a combo box showing the first matching option's title (empty when none matches)
// that opens a menu of every title, named by the label for assistive technologies, at its ideal
// size; choosing an entry writes its option's value. The symbol is not shown.
class PopUpPicker : public PairedControl {
 public:
  const ChooserState& state() const { return state_; }
  const std::optional<std::string>& symbol() const { return symbol_; }
  PopUpLook look() const;

 protected:
  explicit PopUpPicker(QWidget* parent) : PairedControl(parent) {}
  void showState(ChooserState state, std::optional<std::string> symbol);
  virtual void choose(int index) = 0;

  QWidget* makeForm(Form form) override;
  void environmentChanged() override;

 private:
  friend class NativeChooserAccess;
  // Shows the state in `form` (the form shown now, or one being made).
  void syncForm(QWidget* form);

  ChooserState state_;
  std::optional<std::string> symbol_;
};

// What VossaSegmented and VossaPopUp share: the caller's value (`Fields`, whose `label`,
// `selection` and `options` every chooser has), `set`, and a choice written through the selection.
template <class Picker, class Fields>
class ValueChooser : public Picker {
 public:
  using Value = Fields;

  explicit ValueChooser(Value value, QWidget* parent = nullptr) : Picker(parent), value_(std::move(value)) {
    refresh();
    this->applyForm();
  }

  void set(Value value) {
    value_ = std::move(value);
    refresh();
  }
  const Value& value() const { return value_; }

 protected:
  void choose(int index) override {
    if (writeChoice(this, value_.selection, value_.options, index)) refresh();
  }

 private:
  void refresh() {
    this->showState(chooserState(value_.label, value_.selection.get(), value_.options), value_.formFields());
  }

  Value value_;
};

// The fields of a segmented picker, in order; the caller names every one (Component.h).
template <class T>
struct SegmentedValue {
  QString label;                        // names the control for assistive technologies; never shown
  Binding<T> selection;                 // the chosen value, owned by the caller
  std::vector<VossaOption<T>> options;  // in the order shown
  ControlSize controlSize;              // the native form's size (callers pass `regular`)

  ControlSize formFields() const { return controlSize; }
};

// The fields of a pop-up, in order.
template <class T>
struct PopUpValue {
  QString label;  // names the control; shown by the custom form when nothing matches
  Binding<T> selection;
  std::vector<VossaOption<T>> options;
  std::optional<std::string> symbol;  // a symbol name shown before the title in the custom form

  const std::optional<std::string>& formFields() const { return symbol; }
};

// A segmented picker over a value type with equality.
template <class T>
  requires std::equality_comparable<T>
class VossaSegmented : public ValueChooser<SegmentedPicker, SegmentedValue<T>> {
 public:
  using ValueChooser<SegmentedPicker, SegmentedValue<T>>::ValueChooser;
};

// A pop-up button over a value type with equality.
template <class T>
  requires std::equality_comparable<T>
class VossaPopUp : public ValueChooser<PopUpPicker, PopUpValue<T>> {
 public:
  using ValueChooser<PopUpPicker, PopUpValue<T>>::ValueChooser;
};

// An entry of a menu button's menu: a command (its title and what it runs) or a divider.
struct MenuButtonItem {
  QString title;
  std::function<void()> action;
  bool isDivider = false;

  static MenuButtonItem command(QString title, std::function<void()> action) {
    return MenuButtonItem{std::move(title), std::move(action), false};
  }
  static MenuButtonItem divider() { return MenuButtonItem{{}, nullptr, true}; }
};

// A small bordered button that opens a menu of the caller's commands.
// Native form: a tool button with the label in `callout` semibold, drawn without a menu arrow,
// that opens its menu on press; choosing a command runs its action once. It is disabled inside a
// disabled parent. Custom form: MenuButtonLook, following the enabled state.
class VossaMenuButton : public PairedControl {
 public:
  struct Value {
    QString label;                      // shown on the button
    std::vector<MenuButtonItem> items;  // the menu, in order
  };

  explicit VossaMenuButton(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }
  MenuButtonLook look() const;

 protected:
  QWidget* makeForm(Form form) override;
  void environmentChanged() override;

 private:
  friend class NativeChooserAccess;
  // Shows the state in `form` (the form shown now, or one being made).
  void syncForm(QWidget* form);
  void run(std::size_t index);

  Value value_;
};

}  // namespace vossa::features
