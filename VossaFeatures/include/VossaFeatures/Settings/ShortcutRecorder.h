#pragma once
// The field in which the user sets one global hot key, and the key capture behind it while it
// listens.
//
// ShortcutRecorder owns no state: whether it records, the key it shows and whether that key is
// taken come from its owner (the General settings pane) through `set(value)`, and every wish goes
// back through `onRecording` (true: please start; false: it ended) and `onChange` (a new key, or
// none to clear).
//
// The field, a rounded rectangle (radius 8, continuous corners) filled with `Palette.surface2`
// inside a 1 pt `Palette.line` border, at least 120 x 24 pt and otherwise its ideal size: 10 pt in
// from the leading edge the label (`callout`, medium), "Type a shortcut" while recording (tracking
// 0) or else the key text (tracking 0.7 pt), in the secondary text colour while recording or
// without a key and in the primary one otherwise; 8 pt after it, only while idle with a key, the
// clear button (an "xmark" of a 7 pt bold font in the secondary colour on a 16 pt circle of
// `Palette.hoverFill`), 6 pt from the trailing edge. While the key is taken a `Palette.noticeIcon`
// ring lies 2 to 5 pt outside the field and the focus ring never shows; otherwise the focus ring
// shows while the field has focus or records.
//
// Key text: KeyText's names style by default ("Ctrl+Alt+Super+F"); in the glyph style the keycaps'
// glyphs joined by single spaces ("⌃ ⌥ ⌘ F"); "None" without a key.
//
// Input: a click, or Space or Return while it has focus and is not recording, asks for recording,
// only while the field is enabled (a disabled field takes neither focus nor clicks). While
// `isRecording` and the environment renders native controls, a ShortcutCapture lies behind the
// field: a capture calls onRecording(false) then onChange(key); a cancel calls onRecording(false).
// When recording ends the capture is disarmed first and then removed, and the focus it held comes
// back to the field, so removing it never reports anything.
//
// Assistive technologies see one element with the button role, named
// `Copy.Settings.shortcutSpoken(name, key text)` (the stored key even while recording), whose press
// action asks for recording and whose second action, named `Copy.Settings.clearShortcut(name)`,
// calls onChange(none) whether or not a key is set.
//
// ShortcutCapture: a widget without a picture that exists only while recording. It takes keyboard
// focus on the next turn of the main loop (posted on the main executor) and then takes every key
// press, shortcuts and Tab included (it accepts QEvent::ShortcutOverride, so no menu item or
// window shortcut fires). Escape without a modifier cancels; an acceptable key is captured;
// anything else beeps (`Beeper`) and it keeps listening; pressing a modifier key alone does
// nothing (a desktop reports it as a key press of its own). It reports at most once (`done`), and
// cancels when the focus leaves it for another widget of its window (the window losing activation
// keeps it listening).
//
// Keys on Linux: Ctrl is command, Alt is option, Shift is shift, Super is control. The stored key
// code is the position of the key the X server reports (the position the global hot key is then
// grabbed at, Platform/KeyPositions.h); a key event without one (offscreen, synthetic) maps its Qt
// key through `ShortcutKeys::keyCode`. A key neither names maps to `ShortcutKeys::unmapped`, a code
// no named key has (never 0, which is the letter A).
//
// Main thread only. The executor and the beeper must outlive the widgets.

#include <VossaFeatures/KeyText.h>

#include <VossaBlocking/HotKey.h>
#include <VossaDesign/Surfaces.h>

#include <Foundation/MainExecutor.h>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QKeyEvent;

namespace vossa::design {
class PlainPressButton;
}

namespace vossa::features {

// The system's beep; the capture's only answer to a key it does not take.
class Beeper {
 public:
  virtual ~Beeper() = default;
  virtual void beep() = 0;
  // QApplication::beep.
  static Beeper& system();
};

namespace ShortcutKeys {
// A code that no named key and no key position has.
inline constexpr std::uint32_t unmapped = 0xFFFF;
// The stored key code of a Qt key (letters, digits, Space 49, Escape 53, Return 36, Tab 48,
// Delete 51, the arrows, F1 to F20, punctuation of the ANSI layout, the keypad...); `unmapped` for
// a key without a row.
std::uint32_t keyCode(int qtKey);
// The stored key code of a key event: the X server's key position when the event carries one the
// position table knows, else the Qt key's row.
std::uint32_t keyCode(const QKeyEvent& event);
// Ctrl, Alt, Shift and Super as command, option, shift and control; other modifiers are dropped.
blocking::ModifierFlags modifiers(Qt::KeyboardModifiers modifiers);
// Whether the key is a modifier (or lock) key pressed on its own.
bool isModifierKey(int qtKey);
}  // namespace ShortcutKeys

class ShortcutCapture : public QWidget {
 public:
  // What one key press does.
  enum class Step { cancel, capture, beep, ignore };

  // Escape without a modifier cancels; an acceptable hot key captures; a modifier key alone is
  // ignored; anything else beeps.
  static Step step(int qtKey, std::uint32_t keyCode, blocking::ModifierFlags modifiers);
  // At least one of control, option and command, and a key with a name (A to Z, 0 to 9, Space).
  static bool isAcceptable(const blocking::HotKey& key);

  ShortcutCapture(MainExecutor& executor, Beeper& beeper, std::function<void(blocking::HotKey)> onCapture,
                  std::function<void()> onCancel, QWidget* parent = nullptr);

  // Whether it has reported.
  bool done() const { return done_; }
  // Reports nothing from now on (the owner is removing it).
  void disarm() { done_ = true; }

 protected:
  bool event(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void handle(QKeyEvent& event);
  void cancel();

  Beeper& beeper_;
  std::function<void(blocking::HotKey)> onCapture_;
  std::function<void()> onCancel_;
  bool done_ = false;
  LifetimeToken alive_;
};

class ShortcutRecorder : public QWidget {
 public:
  struct Value {
    QString name;                            // the hot key's spoken name (the row's label)
    std::optional<blocking::HotKey> hotKey;  // none: no hot key set
    bool isTaken;                            // registering it failed or was refused
    bool isRecording;                        // the owner considers the field listening
    std::function<void(bool)> onRecording;
    std::function<void(std::optional<blocking::HotKey>)> onChange;
  };

  // What the field shows for its value, focus and environment.
  struct Look {
    QString label;
    bool labelIsSecondary;  // secondary text colour (else primary)
    double tracking;        // letter spacing in points
    bool showsClear;
    bool showsAttentionRing;
    bool showsFocusRing;
    bool hasCapture;  // a ShortcutCapture lies behind the field

    friend bool operator==(const Look&, const Look&) = default;
  };

  static constexpr double radius = 8;
  static constexpr int spacing = 8;
  static constexpr int leadingPadding = 10;
  static constexpr int trailingPadding = 6;
  static constexpr int minimumWidth = 120;
  static constexpr int minimumHeight = 24;
  static constexpr int clearSide = 16;
  static constexpr double clearSymbolSize = 7;
  static constexpr double recordingTracking = 0;
  static constexpr double keyTracking = 0.7;

  ShortcutRecorder(Value value, MainExecutor& executor, Beeper& beeper = Beeper::system(),
                   KeyText::Style keyStyle = KeyText::Style::names, QWidget* parent = nullptr);
  ~ShortcutRecorder() override;

  void set(Value value);
  const Value& value() const { return value_; }

  // The key text: "None" without a key, else the names or the glyphs joined by spaces.
  static QString keyText(const std::optional<blocking::HotKey>& key, KeyText::Style style);
  // What assistive technologies read: "<name> shortcut, <key text>".
  QString spokenLabel() const;
  // The look for a value, whether the field has focus and whether native controls are rendered.
  static Look look(const Value& value, KeyText::Style style, bool focused, bool native);
  Look look() const;

  // The clear button; the capture while there is one.
  QWidget* clearButton() const;
  ShortcutCapture* capture() const { return capture_; }
  // The two actions assistive technologies offer.
  void askToRecord();
  void clear();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void apply();
  void syncCapture(bool wanted);
  QFont labelFont(const Look& look) const;

  Value value_;
  MainExecutor& executor_;
  Beeper& beeper_;
  KeyText::Style keyStyle_;
  design::PlainPressButton* clear_ = nullptr;
  QPointer<ShortcutCapture> capture_;
  bool pressed_ = false;
};

}  // namespace vossa::features
