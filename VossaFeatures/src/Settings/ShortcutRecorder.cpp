/*
 * Shows one keyboard shortcut in a settings field and records a new one when the field is pressed.
 * The field draws itself from value_ and does not change value_ on its own: a press, a recorded
 * key or the clear button goes out through value_'s callbacks, and the owner answers with set(),
 * which runs apply(). When the value says it is recording, apply() lays an invisible child over
 * the field that takes the keyboard focus, turns Qt key events into stored key codes and flags,
 * and reports one result, a key or a cancel. Callbacks are copied before they are called, because
 * set() may replace value_ while one is still running.
 */
#include <VossaFeatures/Settings/ShortcutRecorder.h>

#include <VossaFeatures/Keycaps.h>

#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Symbols.h>
#include <VossaDesign/Typography.h>

#include <Platform/KeyPositions.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

#include <array>
#include <cmath>
#include <mutex>
#include <utility>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
using blocking::ModifierFlags;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Qt key -> stored key code: the key's place on the ANSI layout.
constexpr std::pair<int, std::uint32_t> qtKeys[] = {
    {Qt::Key_A, 0},          {Qt::Key_S, 1},           {Qt::Key_D, 2},          {Qt::Key_F, 3},
    {Qt::Key_H, 4},          {Qt::Key_G, 5},           {Qt::Key_Z, 6},          {Qt::Key_X, 7},
    {Qt::Key_C, 8},          {Qt::Key_V, 9},           {Qt::Key_B, 11},         {Qt::Key_Q, 12},
    {Qt::Key_W, 13},         {Qt::Key_E, 14},          {Qt::Key_R, 15},         {Qt::Key_Y, 16},
    {Qt::Key_T, 17},         {Qt::Key_1, 18},          {Qt::Key_2, 19},         {Qt::Key_3, 20},
    {Qt::Key_4, 21},         {Qt::Key_6, 22},          {Qt::Key_5, 23},         {Qt::Key_Equal, 24},
    {Qt::Key_9, 25},         {Qt::Key_7, 26},          {Qt::Key_Minus, 27},     {Qt::Key_8, 28},
    {Qt::Key_0, 29},         {Qt::Key_BracketRight, 30}, {Qt::Key_O, 31},       {Qt::Key_U, 32},
    {Qt::Key_BracketLeft, 33}, {Qt::Key_I, 34},        {Qt::Key_P, 35},         {Qt::Key_Return, 36},
    {Qt::Key_L, 37},         {Qt::Key_J, 38},          {Qt::Key_Apostrophe, 39}, {Qt::Key_K, 40},
    {Qt::Key_Semicolon, 41}, {Qt::Key_Backslash, 42},  {Qt::Key_Comma, 43},     {Qt::Key_Slash, 44},
    {Qt::Key_N, 45},         {Qt::Key_M, 46},          {Qt::Key_Period, 47},    {Qt::Key_Tab, 48},
    {Qt::Key_Backtab, 48},   {Qt::Key_Space, 49},      {Qt::Key_QuoteLeft, 50}, {Qt::Key_Backspace, 51},
    {Qt::Key_Escape, 53},    {Qt::Key_F17, 64},        {Qt::Key_Clear, 71},     {Qt::Key_VolumeUp, 72},
    {Qt::Key_VolumeDown, 73}, {Qt::Key_VolumeMute, 74}, {Qt::Key_Enter, 76},    {Qt::Key_F18, 79},
    {Qt::Key_F19, 80},       {Qt::Key_F20, 90},        {Qt::Key_F5, 96},        {Qt::Key_F6, 97},
    {Qt::Key_F7, 98},        {Qt::Key_F3, 99},         {Qt::Key_F8, 100},       {Qt::Key_F9, 101},
    {Qt::Key_F11, 103},      {Qt::Key_F13, 105},       {Qt::Key_F16, 106},      {Qt::Key_F14, 107},
    {Qt::Key_F10, 109},      {Qt::Key_Menu, 110},      {Qt::Key_F12, 111},      {Qt::Key_F15, 113},
    {Qt::Key_Insert, 114},   {Qt::Key_Home, 115},      {Qt::Key_PageUp, 116},   {Qt::Key_Delete, 117},
    {Qt::Key_F4, 118},       {Qt::Key_End, 119},       {Qt::Key_F2, 120},       {Qt::Key_PageDown, 121},
    {Qt::Key_F1, 122},       {Qt::Key_Left, 123},      {Qt::Key_Right, 124},    {Qt::Key_Down, 125},
    {Qt::Key_Up, 126},       {Qt::Key_Help, 114},      {Qt::Key_Asterisk, 67},  {Qt::Key_Plus, 69},
};

// The keypad's keys, when the event says the key is on the keypad.
constexpr std::pair<int, std::uint32_t> keypadKeys[] = {
    {Qt::Key_Period, 65}, {Qt::Key_Asterisk, 67}, {Qt::Key_Plus, 69}, {Qt::Key_Slash, 75},
    {Qt::Key_Enter, 76},  {Qt::Key_Minus, 78},    {Qt::Key_Equal, 81}, {Qt::Key_0, 82},
    {Qt::Key_1, 83},      {Qt::Key_2, 84},        {Qt::Key_3, 85},     {Qt::Key_4, 86},
    {Qt::Key_5, 87},      {Qt::Key_6, 88},        {Qt::Key_7, 89},     {Qt::Key_8, 91},
    {Qt::Key_9, 92},
};

// A linear scan where the first match wins, so a Qt key should stand once per table. Two Qt keys
// may share a code, as Tab and Backtab do with 48: Shift+Tab arrives as Backtab but is the same
// physical key.
std::optional<std::uint32_t> lookUp(int qtKey, const auto& table) {
  for (const auto& [key, code] : table)
    if (key == qtKey) return code;
  return std::nullopt;
}

// The field's accessible element: one button that hides its children, with the clear action.
class RecorderAccessible : public QAccessibleWidget {
 public:
  explicit RecorderAccessible(ShortcutRecorder* recorder) : QAccessibleWidget(recorder, QAccessible::Button) {}

  // The cast relies on the constructor, which accepts nothing but a ShortcutRecorder.
  ShortcutRecorder* recorder() const { return static_cast<ShortcutRecorder*>(widget()); }
  // The text holds the shortcut's current name, so it changes when the value does. It is built
  // afresh for each use, and doAction compares against the same text that actionNames hands out.
  QString clearAction() const { return qs(Copy::Settings::clearShortcut(recorder()->value().name.toStdString())); }

  // Zero children here has to agree with child, indexOfChild, childAt and focusChild below. The
  // clear button and the capture are real child widgets, and the base class would list them if one
  // of these overrides were dropped.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return recorder()->spokenLabel();
    return QAccessibleWidget::text(t);
  }
  // A disabled field offers no actions, and doAction checks again because the field may be
  // disabled between the listing and the call.
  QStringList actionNames() const override {
    if (!widget()->isEnabled()) return {};
    return {pressAction(), clearAction()};
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
  // Actions take the same route as the mouse and the clear button, so they too end in the owner's
  // callbacks. A name that matches neither action does nothing.
  void doAction(const QString& name) override {
    if (!widget()->isEnabled()) return;
    if (name == pressAction()) recorder()->askToRecord();
    else if (name == clearAction()) recorder()->clear();
  }
};

// Qt asks its installed factories about every kind of object. Null for anything but a recorder
// lets Qt go on to the next factory.
QAccessibleInterface* recorderFactory(const QString&, QObject* object) {
  if (auto* recorder = dynamic_cast<ShortcutRecorder*>(object)) return new RecorderAccessible(recorder);
  return nullptr;
}

// Each recorder's constructor calls this, and the once flag keeps the factory from being installed
// again for the second recorder onwards.
void installRecorderFactory() {
  static std::once_flag installed;
  std::call_once(installed, [] { QAccessible::installFactory(recorderFactory); });
}

class SystemBeeper final : public Beeper {
 public:
  void beep() override { QApplication::beep(); }
};

}  // namespace VOSSA_FILE
}  // namespace

// Built on the first call and kept until the program exits, so a capture may hold the reference
// for its whole life.
Beeper& Beeper::system() {
  static VOSSA_FILE::SystemBeeper beeper;
  return beeper;
}

// ---- Keys

std::uint32_t ShortcutKeys::keyCode(int qtKey) {
  // A key the table lacks becomes unmapped rather than an error, so callers must be ready for that
  // value.
  return VOSSA_FILE::lookUp(qtKey, VOSSA_FILE::qtKeys).value_or(unmapped);
}

// Goes from the most exact source to the least: the physical key on X, then the keypad table, then
// the plain Qt key. Each step falls through when it finds nothing.
std::uint32_t ShortcutKeys::keyCode(const QKeyEvent& event) {
  // On X the event names the physical key, the same position the global grab listens at.
  if (event.nativeScanCode() != 0 && QGuiApplication::platformName() == QLatin1String("xcb"))
    if (auto code = platform::keyCodeForX11Keycode(event.nativeScanCode())) return *code;
  // The keypad table must come before the main one, since Qt gives both 5 keys the same Key_5: on
  // the keypad it is 87, in the number row 23. A keypad key missing from that table, such as Home,
  // goes on to the main table and gets 115.
  if (event.modifiers().testFlag(Qt::KeypadModifier))
    if (auto code = VOSSA_FILE::lookUp(event.key(), VOSSA_FILE::keypadKeys)) return *code;
  return keyCode(event.key());
}

// Ctrl is stored as command and Meta as control, so Ctrl+Alt+K gives command and option. Qt flags
// without a counterpart, such as KeypadModifier, are dropped, which lets step() compare the result
// with none.
blocking::ModifierFlags ShortcutKeys::modifiers(Qt::KeyboardModifiers modifiers) {
  using blocking::ModifierFlags;
  ModifierFlags flags = ModifierFlags::none;
  if (modifiers.testFlag(Qt::ControlModifier)) flags = flags | ModifierFlags::command;
  if (modifiers.testFlag(Qt::AltModifier)) flags = flags | ModifierFlags::option;
  if (modifiers.testFlag(Qt::ShiftModifier)) flags = flags | ModifierFlags::shift;
  if (modifiers.testFlag(Qt::MetaModifier)) flags = flags | ModifierFlags::control;
  return flags;
}

// The lock keys and the layout switch count as modifiers too: pressing one while recording is then
// passed over without a beep.
bool ShortcutKeys::isModifierKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
      return true;
    default:
      return false;
  }
}

// ---- Capture

bool ShortcutCapture::isAcceptable(const blocking::HotKey& key) {
  using blocking::ModifierFlags;
  // Shift alone is not enough, as Shift with a letter is ordinary typing. The key code must also
  // be in keyNames(), so a key that has no name to show is refused whatever is held with it.
  const ModifierFlags flags = key.modifierFlags();
  const bool holdsOne = blocking::contains(flags, ModifierFlags::control) ||
                        blocking::contains(flags, ModifierFlags::option) ||
                        blocking::contains(flags, ModifierFlags::command);
  return holdsOne && blocking::HotKey::keyNames().contains(key.keyCode);
}

// Decides what one key press means and changes no state. For example, A alone is code 0 with no
// flags and gives beep; Ctrl+A is code 0 with command and gives capture, provided keyNames() holds
// 0.
ShortcutCapture::Step ShortcutCapture::step(int qtKey, std::uint32_t keyCode, blocking::ModifierFlags modifiers) {
  // Tested first because Ctrl goes down before the K of Ctrl+K. Without this each modifier on the
  // way to a shortcut would beep.
  if (ShortcutKeys::isModifierKey(qtKey)) return Step::ignore;
  // 53 is Escape in the key table. With a modifier held it is no longer a cancel and is judged
  // like any other key.
  if (keyCode == 53 && modifiers == blocking::ModifierFlags::none) return Step::cancel;
  return isAcceptable(blocking::HotKey(keyCode, modifiers)) ? Step::capture : Step::beep;
}

ShortcutCapture::ShortcutCapture(MainExecutor& executor, Beeper& beeper,
                                 std::function<void(blocking::HotKey)> onCapture, std::function<void()> onCancel,
                                 QWidget* parent)
    : QWidget(parent), beeper_(beeper), onCapture_(std::move(onCapture)), onCancel_(std::move(onCancel)) {
  setObjectName(QStringLiteral("shortcutCapture"));
  setFocusPolicy(Qt::StrongFocus);
  // Keeps an input method from composing the keys, so they arrive as plain key presses.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  // Clicks reach the field in front of it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  design::setAccessibilityHidden(this);
  // Focus from the next turn of the main loop on, once the owner has laid the capture out.
  executor.post(alive_, [this] {
    // By the time this runs the recording may have ended or the capture may be hidden, and taking
    // the focus then would pull it away from where the user went.
    if (!done_ && isVisible()) setFocus(Qt::OtherFocusReason);
  });
}

bool ShortcutCapture::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // Every key comes here as a key press: no menu item or window shortcut takes it first.
      event->accept();
      return true;
    case QEvent::KeyPress:
      // Tab included, which would otherwise move the focus.
      handle(static_cast<QKeyEvent&>(*event));
      return true;
    default:
      return QWidget::event(event);
  }
}

// Accepts every press, even one it ignores, so that none travels on to the recorder, which is the
// parent. After a beep the capture stays as it was, and the user can try another key.
void ShortcutCapture::handle(QKeyEvent& event) {
  event.accept();
  const std::uint32_t code = ShortcutKeys::keyCode(event);
  const blocking::ModifierFlags flags = ShortcutKeys::modifiers(event.modifiers());
  switch (step(event.key(), code, flags)) {
    case Step::ignore:
      return;
    case Step::cancel:
      cancel();
      return;
    case Step::beep:
      beeper_.beep();
      return;
    case Step::capture:
      if (done_) return;
      // Must be set before the report. The owner's answer can remove the capture, which moves the
      // focus to the recorder and brings focusOutEvent and cancel() here in the middle of the
      // call; done_ stops that from being reported as a cancel as well.
      done_ = true;
      // A copy: the callback may remove this capture.
      if (auto report = onCapture_) report(blocking::HotKey(code, flags));
      return;
  }
}

// Reached from Escape and from losing the focus. done_ makes the first outcome the final one, so a
// capture reports either one key or one cancel.
void ShortcutCapture::cancel() {
  if (done_) return;
  done_ = true;
  if (auto report = onCancel_) report();
}

void ShortcutCapture::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // The window losing activation (or a popup) leaves this the window's focus widget.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
  cancel();
}

// ---- Recorder

ShortcutRecorder::ShortcutRecorder(Value value, MainExecutor& executor, Beeper& beeper, KeyText::Style keyStyle,
                                   QWidget* parent)
    : QWidget(parent), value_(std::move(value)), executor_(executor), beeper_(beeper), keyStyle_(keyStyle) {
  // Comes before anything that could make Qt ask for this widget's accessible element, which
  // apply() below may do.
  VOSSA_FILE::installRecorderFactory();
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  clear_ = new design::PlainPressButton(
      QString(),
      [this](QPainter& p, const QRect& r, const QString&, bool, bool) {
        const design::EnvironmentValues env = design::environment(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(design::Palette::hoverFill.resolve(env));
        p.drawEllipse(QRectF(r));
        const double side = design::Symbols::side(clearSymbolSize);
        const QRectF symbol(QRectF(r).center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        design::Symbols::paint(p, symbol, "xmark", design::Palette::textSecondary.resolve(env), design::FontWeight::bold);
      },
      this);
  clear_->setFixedSize(clearSide, clearSide);
  // Reached by Tab but not by a click, so clicking the button leaves the focus where it is.
  clear_->setFocusPolicy(Qt::TabFocus);
  clear_->setCursor(Qt::ArrowCursor);
  connect(clear_, &QAbstractButton::clicked, this, [this] { clear(); });
  // Last, because it sets the button's name and visibility and needs clear_ to exist.
  apply();
}

ShortcutRecorder::~ShortcutRecorder() {
  // The capture is a child widget, deleted by the base destructor once value_ is gone, while its
  // callbacks read value_. It is therefore disarmed here, with value_ still in place.
  if (capture_) capture_->disarm();
}

void ShortcutRecorder::set(Value value) {
  value_ = std::move(value);
  apply();
}

// A missing key gives the "no shortcut" wording. The names style is one ready string; the glyph
// style joins the keycaps with single spaces, so three caps give three glyphs with two spaces.
QString ShortcutRecorder::keyText(const std::optional<blocking::HotKey>& key, KeyText::Style style) {
  if (!key) return VOSSA_FILE::qs(VOSSA_FILE::Copy::Settings::noShortcut());
  if (style == KeyText::Style::names) return VOSSA_FILE::qs(KeyText::names(*key));
  QStringList glyphs;
  for (const Keycap& cap : keycaps(*key, KeyText::Style::glyphs)) glyphs << VOSSA_FILE::qs(cap.glyph);
  return glyphs.join(QLatin1Char(' '));
}

// Speaks the stored shortcut even while recording, when the visible label shows the prompt
// instead.
QString ShortcutRecorder::spokenLabel() const {
  return VOSSA_FILE::qs(VOSSA_FILE::Copy::Settings::shortcutSpoken(value_.name.toStdString(),
                                                                   keyText(value_.hotKey, keyStyle_).toStdString()));
}

// Works out all that is shown from its arguments alone. While recording with a key already set,
// not taken and native on: the label is the prompt in the secondary colour, the clear button is
// hidden, the focus ring is on and a capture is wanted.
ShortcutRecorder::Look ShortcutRecorder::look(const Value& value, KeyText::Style style, bool focused, bool native) {
  Look look{};
  look.label = value.isRecording ? VOSSA_FILE::qs(VOSSA_FILE::Copy::Settings::typeShortcut())
                                 : keyText(value.hotKey, style);
  look.labelIsSecondary = value.isRecording || !value.hotKey;
  look.tracking = value.isRecording ? recordingTracking : keyTracking;
  look.showsClear = !value.isRecording && value.hotKey.has_value();
  look.showsAttentionRing = value.isTaken;
  // The attention ring wins over the focus ring, so the two are never on together.
  look.showsFocusRing = !value.isTaken && (focused || value.isRecording);
  look.hasCapture = native && value.isRecording;
  return look;
}

ShortcutRecorder::Look ShortcutRecorder::look() const {
  // The capture holds the keyboard focus while recording, so its focus counts as the field's own.
  const bool focused = hasFocus() || (capture_ && capture_->hasFocus()) ||
                       design::environment(this).vossaInteractionPreview == design::InteractionPreview::focused;
  return look(value_, keyStyle_, focused, design::environment(this).vossaRendersNativeControls);
}

QWidget* ShortcutRecorder::clearButton() const { return clear_; }

// Asks the owner to begin and changes nothing here: the capture appears once set() brings a value
// with isRecording true.
void ShortcutRecorder::askToRecord() {
  if (!isEnabled()) return;
  if (auto report = value_.onRecording) report(true);
}

// Reports an empty key. The old shortcut stays on show until the owner calls set().
void ShortcutRecorder::clear() {
  if (!isEnabled()) return;
  if (auto report = value_.onChange) report(std::nullopt);
}

// Measuring in sizeHint() and drawing in paintEvent() both use this font; with different letter
// spacing the label would not fit the room measured for it.
QFont ShortcutRecorder::labelFont(const Look& look) const {
  QFont font = design::metrics(design::MacTypeRole::callout, this).font(design::FontWeight::medium);
  font.setLetterSpacing(QFont::AbsoluteSpacing, look.tracking);
  return font;
}

QSize ShortcutRecorder::sizeHint() const {
  const Look shown = look();
  const double text = QFontMetricsF(labelFont(shown)).horizontalAdvance(shown.label);
  double width = leadingPadding + text + trailingPadding;
  if (shown.showsClear) width += spacing + clearSide;
  const double line = design::metrics(design::MacTypeRole::callout, this).leading();
  // Rounds up so that a fraction of a pixel does not clip the text: 100.2 becomes 101. The
  // minimums then apply.
  return {std::max(minimumWidth, static_cast<int>(std::ceil(width))),
          std::max(minimumHeight, static_cast<int>(std::ceil(line)))};
}

// Brings rings, names, clear button, capture and size in line with the current look. Run it after
// any change that look() depends on; it can be repeated freely, since syncCapture() acts just when
// the wanted state differs.
void ShortcutRecorder::apply() {
  const Look shown = look();
  design::PlainText::setAccessibleName(this, spokenLabel());
  design::PlainText::setAccessibleName(clear_, VOSSA_FILE::qs(VOSSA_FILE::Copy::Settings::clearShortcut(value_.name.toStdString())));
  clear_->setVisible(shown.showsClear);
  design::vossaAttentionRing(this, design::CardShape(radius),
                             shown.showsAttentionRing ? std::optional(design::Palette::noticeIcon) : std::nullopt);
  design::vossaFocusRing(this, design::CardShape(radius), shown.showsFocusRing);
  syncCapture(shown.hasCapture);
  if (QAccessible::isActive()) {
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
  }
  updateGeometry();
  update();
}

void ShortcutRecorder::syncCapture(bool wanted) {
  if (wanted && !capture_) {
    capture_ = new ShortcutCapture(
        executor_, beeper_,
        [this](blocking::HotKey key) {
          // The value may change under the first call: read both callbacks now.
          const auto onRecording = value_.onRecording;
          const auto onChange = value_.onChange;
          // The end of recording is reported before the new key. A cancel sends the first of these
          // reports alone, so the stored shortcut stays as it is.
          if (onRecording) onRecording(false);
          if (onChange) onChange(key);
        },
        [this] {
          if (auto report = value_.onRecording) report(false);
        },
        this);
    capture_->setGeometry(rect());
    // Puts the capture beneath the clear button in the stacking order.
    capture_->lower();
    capture_->show();
  } else if (!wanted && capture_) {
    ShortcutCapture* capture = capture_;
    // Cleared before the focus moves: setFocus() below leads to focusInEvent() and a nested
    // apply(), which then finds no capture and does not take it down twice.
    capture_ = nullptr;
    capture->disarm();
    // Hands the keyboard back to the field if the capture still has it. If the user has already
    // gone elsewhere, the focus is left there.
    if (capture->hasFocus() && isVisible() && isEnabled()) setFocus(Qt::OtherFocusReason);
    capture->hide();
    // Later: this may run inside the capture's own key handling.
    capture->deleteLater();
  }
}

void ShortcutRecorder::paintEvent(QPaintEvent*) {
  const Look shown = look();
  const design::EnvironmentValues env = design::environment(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QRectF bounds = QRectF(rect());
  const design::CardShape shape(radius);
  p.fillPath(shape.path(bounds), design::Palette::surface2.resolve(env));
  p.fillPath(shape.strokeInside(bounds, 1), design::Palette::line.resolve(env));

  double trailing = trailingPadding;
  // Keeps the same room that sizeHint() added. The button ends trailingPadding from the edge and
  // is clearSide wide, so the text stops one spacing before it.
  if (shown.showsClear) trailing += clearSide + spacing;
  QRectF textRect = bounds.adjusted(leadingPadding, 0, -trailing, 0);
  if (layoutDirection() == Qt::RightToLeft) textRect = bounds.adjusted(trailing, 0, -leadingPadding, 0);
  p.setFont(labelFont(shown));
  p.setPen((shown.labelIsSecondary ? design::Palette::textSecondary : design::Palette::textPrimary).resolve(env));
  p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, shown.label);
}

void ShortcutRecorder::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Must match the room paintEvent() leaves: at the trailing edge, which is the left one in a
  // right-to-left layout.
  const int x = layoutDirection() == Qt::RightToLeft ? trailingPadding : width() - trailingPadding - clearSide;
  clear_->move(x, (height() - clearSide) / 2);
  if (capture_) capture_->setGeometry(rect());
}

void ShortcutRecorder::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  // Accepting the press makes this widget receive the matching release.
  event->accept();
}

void ShortcutRecorder::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  // Counts as a click when the press began here and the release is still inside, so dragging off
  // the field before letting go calls it off.
  const bool click = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  if (click) askToRecord();
}

void ShortcutRecorder::keyPressEvent(QKeyEvent* event) {
  const bool starts = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // With a modifier held, or while already recording, the key goes to the base class, which leaves
  // it to the parent.
  if (!starts || event->modifiers() != Qt::NoModifier || value_.isRecording) return QWidget::keyPressEvent(event);
  event->accept();
  askToRecord();
}

void ShortcutRecorder::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  apply();
}

void ShortcutRecorder::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  apply();
}

bool ShortcutRecorder::event(QEvent* event) {
  if (event->type() == design::EnvironmentChangeEvent::eventType() || event->type() == QEvent::EnabledChange ||
      event->type() == QEvent::LayoutDirectionChange) {
    // The base class goes first, so apply() reads the state after the change.
    const bool handled = QWidget::event(event);
    apply();
    return handled;
  }
  return QWidget::event(event);
}

}  // namespace vossa::features
