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

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>
#include <VossaDesign/Component.h>
#include <VossaDesign/Environment.h>

#include <QColor>
#include <QFont>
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

namespace vossa::appcore {
class CalendarSource;
}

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

// What a control made from one caller value shares: the value, `set`, and one routine that shows
// the value in a form, run when a form is made, on `set` and when the environment changes.
// A subclass makes its first form (applyForm) at the end of its own constructor.
template <class V>
class ValueControl : public PairedControl {
 public:
  using Value = V;

  void set(Value value) {
    value_ = std::move(value);
    syncForm(formWidget());
  }
  const Value& value() const { return value_; }

 protected:
  ValueControl(Value value, QWidget* parent) : PairedControl(parent), value_(std::move(value)) {}

  // Makes the widget of `form`, a child of the control, before it shows the value.
  virtual QWidget* makeBareForm(Form form) = 0;
  // Shows the value in `form` (the form shown now, or one being made).
  virtual void syncForm(QWidget* form) = 0;

  QWidget* makeForm(Form form) final {
    QWidget* made = makeBareForm(form);
    syncForm(made);
    return made;
  }
  void environmentChanged() final { syncForm(formWidget()); }

 private:
  Value value_;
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

// An entry of a menu button's menu: a command (its title and what it runs, greyed out and never
// run while not enabled), a line of text that cannot be chosen, or a divider.
struct MenuButtonItem {
  QString title;
  std::function<void()> action;
  bool isDivider = false;
  bool isEnabled = true;

  static MenuButtonItem command(QString title, std::function<void()> action, bool isEnabled = true) {
    return MenuButtonItem{std::move(title), std::move(action), false, isEnabled};
  }
  static MenuButtonItem text(QString title) { return MenuButtonItem{std::move(title), nullptr, false, false}; }
  static MenuButtonItem divider() { return MenuButtonItem{{}, nullptr, true, true}; }
};

// The fields of a menu button, in order.
struct MenuButtonValue {
  QString label;                      // shown on the button
  std::vector<MenuButtonItem> items;  // the menu, in order
};

// A small bordered button that opens a menu of the caller's commands.
// Native form: a tool button with the label in `callout` semibold, drawn without a menu arrow,
// that opens its menu on press; choosing a command runs its action once. It is disabled inside a
// disabled parent. Custom form: MenuButtonLook, following the enabled state.
class VossaMenuButton : public ValueControl<MenuButtonValue> {
 public:
  explicit VossaMenuButton(Value value, QWidget* parent = nullptr);

  MenuButtonLook look() const;

 protected:
  QWidget* makeBareForm(Form form) override;
  void syncForm(QWidget* form) override;

 private:
  friend class NativeChooserAccess;
  void run(std::size_t index);
};

// ---- Entries: the checkbox, the text field, the capsule button and the time field

// The custom checkbox's picture: a row, centred vertically, of the 14 pt box and, 8 pt after it,
// the label in `body` in `Palette.textPrimary`. The box is a continuous-corner rectangle of radius
// 4 filled with `Palette.toggleOn` and showing the white 9 pt bold "checkmark" when on, and filled
// with `Palette.surface2` and outlined 1 pt inside its edge in `Palette.line` when off.
struct CheckboxLook {
  static constexpr double boxSide = 14;
  static constexpr double boxRadius = 4;
  static constexpr double spacing = 8;
  static constexpr double checkPointSize = 9;
  static constexpr const char* check = "checkmark";

  bool isOn = false;
  QString label;
  QRectF boxRect;  // in the picture, whose top left is (0, 0)
  QRectF labelRect;
  QSizeF size;

  static CheckboxLook make(bool isOn, const QString& label, const design::EnvironmentValues& environment);
  void paint(QPainter& painter, QPointF origin, const design::EnvironmentValues& environment) const;
};

// The picture of a one-line field, the custom text field's and the time field's: the text in
// `body` on one line, padded 8 pt left and right and centred vertically, at least 24 pt tall, on
// a continuous-corner rectangle of radius 6 filled with `Palette.surface2` and outlined 1 pt
// inside its edge in `Palette.line`.
struct FieldLook {
  static constexpr double padding = 8;
  static constexpr double minHeight = 24;
  static constexpr double radius = 6;

  QString text;                // as drawn: cut at the end, with an ellipsis, where it is too wide
  bool isPlaceholder = false;  // drawn in `Palette.textSecondary`; else in `Palette.textPrimary`
  bool tabularDigits = false;  // digits of equal width
  QRectF textRect;             // in the picture, whose top left is (0, 0)
  QSizeF size;

  // The text field's: `text` exactly as stored when it is not empty, else `placeholder`. Laid
  // out at `width` (the field takes all the width offered), or at its ideal width when absent.
  static FieldLook textField(const QString& text, const QString& placeholder, std::optional<double> width,
                             const design::EnvironmentValues& environment);
  // The time field's: `display` unchanged, with digits of equal width, at its ideal width.
  static FieldLook timeField(const QString& display, const design::EnvironmentValues& environment);

  QFont font(const design::EnvironmentValues& environment) const;
  QColor textColor(const design::EnvironmentValues& environment) const;
  void paint(QPainter& painter, QPointF origin, const design::EnvironmentValues& environment) const;
};

// The custom capsule button's picture is the custom menu button's: the label in `callout`
// semibold, `Palette.accentText` while enabled and `Palette.textSecondary` inside a disabled
// parent, padded 10 pt, at least 24 pt tall, in a capsule outlined 1 pt in `Palette.line`.
using CapsuleButtonLook = MenuButtonLook;

// The fields of a checkbox, in order.
struct CheckboxValue {
  Binding<bool> isOn;  // owned by the caller
  QString label;       // shown beside the box
};

// A checkbox whose value the caller owns.
// Native form: a check box showing the label in `body`, checked as the binding reads, its box
// filled with `Palette.toggleOn` while checked. A click or Space writes the flipped value through
// the binding; the box then shows what the binding reads. Named by the label for assistive
// technologies, as a check box with its state.
// Custom form: CheckboxLook, one element with the toggle trait, named by the label.
class VossaCheckbox : public ValueControl<CheckboxValue> {
 public:
  explicit VossaCheckbox(Value value, QWidget* parent = nullptr);

  CheckboxLook look() const;

 protected:
  QWidget* makeBareForm(Form form) override;
  void syncForm(QWidget* form) override;

 private:
  friend class NativeEntryAccess;
  void flip();
};

// The fields of a text field, in order.
struct TextFieldValue {
  QString label;                   // names the field for assistive technologies; never drawn
  QString placeholder;             // shown while the text is empty
  Binding<QString> text;           // owned by the caller
  bool showsFocus;                 // the custom form draws the focus ring
  std::function<void()> onSubmit;  // run when the person presses Return in the native field
};

// A one-line text field whose text the caller owns.
// Native form: a line edit with a rounded border showing the binding's text in `body`, the
// placeholder as its prompt and the label as its accessible name (the label is not shown). Every
// edit writes the field's text through the binding, and the field then shows what the binding
// reads; Return runs `onSubmit` once, after the key's own handling. `showsFocus` is not used:
// the line edit draws its own focus. An edit is written while the line edit handles the key, so a
// caller may redraw the field as it takes the text but removes it only later (deleteLater).
// Custom form: FieldLook::textField, taking all the width offered, with the design's focus ring
// around it exactly while `showsFocus` is true; one element named by the label, its value the text.
class VossaTextField : public ValueControl<TextFieldValue> {
 public:
  explicit VossaTextField(Value value, QWidget* parent = nullptr);

  // The custom form's picture at `width` (its ideal width when absent).
  FieldLook look(std::optional<double> width = std::nullopt) const;

 protected:
  QWidget* makeBareForm(Form form) override;
  void syncForm(QWidget* form) override;

 private:
  friend class NativeEntryAccess;
  void write(const QString& text);
  void submit();
};

// The fields of a capsule button, in order.
struct CapsuleButtonValue {
  QString label;  // shown on the button
  std::function<void()> action;
};

// A small bordered button.
// Native form: a push button with the label in `callout` semibold, at its ideal size (the label
// padded as the custom form pads it), disabled inside a disabled parent; a click or Space runs
// `action` once, after the button's own handling, unless it is disabled by then.
// Custom form: CapsuleButtonLook, following the enabled state.
class VossaCapsuleButton : public ValueControl<CapsuleButtonValue> {
 public:
  explicit VossaCapsuleButton(Value value, QWidget* parent = nullptr);

  CapsuleButtonLook look() const;

 protected:
  QWidget* makeBareForm(Form form) override;
  void syncForm(QWidget* form) override;

 private:
  friend class NativeEntryAccess;
  void run();
};

// The fields of a time field, in order.
struct TimeFieldValue {
  QString label;       // names the field for assistive technologies; never drawn
  Binding<Date> date;  // owned by the caller; its hour and minute are edited
  QString display;     // the same time as the caller formats it, for the custom form
};

// A field for the hour and minute of a date the caller owns.
// The calendar is the application's (the environment's CalendarSource, read at each use), so the
// time shown and written is the wall-clock time of the zone the application computes in.
// Native form: a time edit without stepper buttons showing the date's hour and minute in the
// interface locale's short form, named by the label (which is not shown). An edited hour and
// minute are written through the binding on the date's own day, its seconds and everything else
// kept: a wall time the day skips gives the first instant after the jump, one it shows twice its
// first occurrence, and a time the calendar cannot place leaves the binding alone. The field then
// shows what the binding reads. As with the text field, a caller removes the field only later.
// Custom form: FieldLook::timeField showing `display` unchanged, whatever the date says.
class VossaTimeField : public ValueControl<TimeFieldValue> {
 public:
  VossaTimeField(Value value, std::shared_ptr<const appcore::CalendarSource> calendar, QWidget* parent = nullptr);

  FieldLook look() const;

  // `date` with its wall-clock hour and minute in `calendar` set to the given ones and the rest
  // kept; none when the calendar cannot place it.
  static std::optional<Date> settingHourAndMinute(Date date, int hour, int minute, const Calendar& calendar);

 protected:
  QWidget* makeBareForm(Form form) override;
  void syncForm(QWidget* form) override;

 private:
  friend class NativeEntryAccess;
  void write(int hour, int minute);

  std::shared_ptr<const appcore::CalendarSource> calendar_;
};

}  // namespace vossa::features
