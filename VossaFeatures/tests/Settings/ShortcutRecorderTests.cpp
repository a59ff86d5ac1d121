// The shortcut recorder: the capture's answer to each key pressed as the window system delivers it
// (window shortcuts first), its single report and its cancel when focus leaves; the Qt key table;
// the field's key text, spoken element, look and input. Pictures of the field's states in both
// appearances go to review/shortcut-recorder.png.
#include <VossaFeatures/Settings/ShortcutRecorder.h>

#include <ComponentTesting.h>

#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>

#include <Foundation/ManualExecutor.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using blocking::HotKey;
using design::testing_support::clickInWindow;
using design::testing_support::pressKey;

// Counts the beeps instead of sounding them, so a test can tell one beep from two.
class RecordingBeeper final : public Beeper {
 public:
  void beep() override { ++beeps; }
  int beeps = 0;
};

// Writes a report as text so it can share one log with the other callbacks: key code 40 with
// modifiers 6400 becomes "change 40/6400", and no key becomes "clear".
std::string describe(const std::optional<HotKey>& key) {
  return key ? "change " + std::to_string(key->keyCode) + "/" + std::to_string(key->carbonModifiers) : "clear";
}

// A recorder in a shown, active window beside a text field, whose owner only writes down what
// it is told (it never changes the recorder's value).
struct RecorderWindow {
  explicit RecorderWindow(bool recording, std::optional<HotKey> key = HotKey::focusNow()) {
    window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    // Made without a parent; adding it to the column below gives it to the window, which deletes
    // it.
    recorder = new ShortcutRecorder(value(recording, key), executor, beeper);
    recorder->setObjectName(QStringLiteral("recorder"));
    other = new QLineEdit;
    column->addWidget(recorder);
    column->addWidget(other);
    // Stands for a menu command of the window. Both of its key combinations are also pressed in
    // the capture test, so a shortcut that got ahead of the capture would leave "menu" in the log.
    menuShortcut = new QAction(window.get());
    menuShortcut->setShortcuts({QKeySequence(Qt::CTRL | Qt::ALT | Qt::META | Qt::Key_K), QKeySequence(Qt::CTRL | Qt::Key_Tab)});
    window->addAction(menuShortcut);
    QObject::connect(menuShortcut, &QAction::triggered, window.get(), [this] { log.push_back("menu"); });
    window->resize(300, 120);
    window->show();
    window->activateWindow();
    // Keyboard focus and window shortcuts work in the active window, so the window is made active
    // before the first key is pressed.
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
    executor.runUntilIdle();  // the capture takes focus on the next turn
  }

  // The callbacks write to the log and do not call set(). The recorder therefore stays in the
  // recording state after it has reported, which lets the tests press further keys at a capture
  // that is already done.
  ShortcutRecorder::Value value(bool recording, std::optional<HotKey> key) {
    return {QStringLiteral("Focus now"), key, false, recording,
            [this](bool on) { log.push_back(on ? "recording true" : "recording false"); },
            [this](std::optional<HotKey> k) { log.push_back(describe(k)); }};
  }

  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The key goes to the window, not straight to the focused widget, so the window's shortcuts
    // get their chance first, as with a real key press.
    pressKey(*window, key, QString(), modifiers);
  }

  // The executor and the beeper stand before the window and are destroyed after it, because the
  // recorder inside the window was given both.
  ManualExecutor executor;
  RecordingBeeper beeper;
  std::unique_ptr<QWidget> window;
  ShortcutRecorder* recorder = nullptr;
  QLineEdit* other = nullptr;
  QAction* menuShortcut = nullptr;
  std::vector<std::string> log;
};

constexpr auto ctrl = Qt::ControlModifier;
constexpr auto alt = Qt::AltModifier;
constexpr auto shift = Qt::ShiftModifier;
constexpr auto super = Qt::MetaModifier;

TEST(ShortcutCapture, EachKeyCapturesCancelsOrBeepsOnceAndNoShortcutFires) {
  // The modifier numbers are sums. Ctrl alone gives 256; Shift+Ctrl gives 768, so Shift is 512;
  // Shift+Alt gives 2560, so Alt is 2048; and Ctrl+Alt+Super gives 6400, which leaves 4096 for
  // Super.
  const struct {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // A captured key reports twice: first that recording is over, then the new key. Plain Escape
    // sends just the first, and a refused key or a lone modifier sends nothing.
    std::vector<std::string> log;
    // A full key press that cannot be a shortcut beeps once: no modifier, Shift by itself, or a
    // key such as F5, Tab, Return or Escape even with Ctrl or Alt. A modifier pressed alone is the
    // start of a combination, so it stays silent.
    int beeps;
  } cases[] = {
      {"Ctrl+Alt+Super+K", Qt::Key_K, ctrl | alt | super, {"recording false", "change 40/6400"}, 0},
      {"Shift+Alt+S", Qt::Key_S, shift | alt, {"recording false", "change 1/2560"}, 0},
      {"Shift+Ctrl+A", Qt::Key_A, shift | ctrl, {"recording false", "change 0/768"}, 0},
      {"Ctrl+Space", Qt::Key_Space, ctrl, {"recording false", "change 49/256"}, 0},
      {"Shift+A", Qt::Key_A, shift, {}, 1},
      {"A", Qt::Key_A, Qt::NoModifier, {}, 1},
      {"Ctrl+F5", Qt::Key_F5, ctrl, {}, 1},
      {"Ctrl+Tab", Qt::Key_Tab, ctrl, {}, 1},
      {"Alt+Escape", Qt::Key_Escape, alt, {}, 1},
      {"Tab", Qt::Key_Tab, Qt::NoModifier, {}, 1},
      {"Ctrl+Return", Qt::Key_Return, ctrl, {}, 1},
      {"Escape", Qt::Key_Escape, Qt::NoModifier, {"recording false"}, 0},
      {"Ctrl alone", Qt::Key_Control, ctrl, {}, 0},
      {"Super alone", Qt::Key_Super_L, super, {}, 0},
  };
  for (const auto& c : cases) {
    // Each row gets a new window, because a capture that has reported is done and would ignore the
    // next row's key.
    RecorderWindow w(true);
    ShortcutCapture* capture = w.recorder->capture();
    ASSERT_NE(capture, nullptr) << c.what;
    // If the capture lacked the focus, the key would go to another widget and the row would say
    // nothing about the capture.
    ASSERT_EQ(QApplication::focusWidget(), capture) << c.what;
    w.press(c.key, c.modifiers);
    EXPECT_EQ(w.log, c.log) << c.what;
    EXPECT_EQ(w.beeper.beeps, c.beeps) << c.what;
    // Done follows from having reported, so it is also true after Escape, where no key was
    // captured.
    EXPECT_EQ(capture->done(), !c.log.empty()) << c.what;
    // A beep keeps listening: the focus stays and Tab did not move it.
    EXPECT_EQ(QApplication::focusWidget(), capture) << c.what;

    // Whatever follows, one capture has reported at most once.
    w.press(Qt::Key_L, ctrl | alt | super);
    w.press(Qt::Key_Escape);
    // Rows that reported nothing are still listening, and there Ctrl+Alt+Super+L is a valid
    // shortcut that gets captured. So the log has to be unchanged just for the rows that had
    // already reported.
    if (!c.log.empty()) {
      EXPECT_EQ(w.log, c.log) << c.what;
    }
  }
}

TEST(ShortcutCapture, FocusLeavingCancelsOnceButTheWindowLosingActivationDoesNot) {
  RecorderWindow w(true);
  ShortcutCapture* capture = w.recorder->capture();
  ASSERT_EQ(QApplication::focusWidget(), capture);

  // This is the focus event Qt sends when the whole window loses activation. It is sent by hand,
  // so the focus itself stays on the capture, and the recording must go on.
  QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(capture, &deactivated);
  EXPECT_TRUE(w.log.empty());

  // A real move of the focus to another widget cancels, with the same single report as Escape.
  w.other->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(w.log, std::vector<std::string>{"recording false"});
  // Bringing the focus back neither starts a new recording nor reports the cancel again.
  w.recorder->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(w.log, std::vector<std::string>{"recording false"});
  EXPECT_EQ(w.beeper.beeps, 0);
}

TEST(ShortcutCapture, ExistsOnlyWhileRecordingNativelyAndLeavesQuietly) {
  RecorderWindow w(false);
  EXPECT_EQ(w.recorder->capture(), nullptr);

  w.recorder->set(w.value(true, HotKey::focusNow()));
  ASSERT_NE(w.recorder->capture(), nullptr);
  // The capture exists as soon as the value is set, but taking the focus is work left with the
  // executor, which has not run yet.
  EXPECT_NE(QApplication::focusWidget(), w.recorder->capture()) << "not before the next turn";
  w.executor.runUntilIdle();
  EXPECT_EQ(QApplication::focusWidget(), w.recorder->capture());

  // The owner ends recording: the capture goes without reporting, and the field keeps the focus.
  w.recorder->set(w.value(false, HotKey::focusNow()));
  // The capture had the focus when it was removed. The recorder has to take it over, or the user
  // would lose their place in the window.
  EXPECT_EQ(w.recorder->capture(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), w.recorder);
  // Handles the events left over from the capture's removal, so a late focus-out that counted as a
  // cancel would show in the log.
  QApplication::processEvents();
  EXPECT_TRUE(w.log.empty());

  // Drawn controls record without a capture.
  design::setVossaRendersNativeControls(w.window.get(), false);
  // With native controls off there is no capture, so the recording state shows in the look alone,
  // through the focus ring.
  w.recorder->set(w.value(true, HotKey::focusNow()));
  EXPECT_EQ(w.recorder->capture(), nullptr);
  EXPECT_TRUE(w.recorder->look().showsFocusRing);
}

// Code 0 is the letter A itself, so it cannot also mean "not found". A key the table does not know
// has to give some other code, or pressing it would record A.
TEST(ShortcutKeys, EveryQtKeyMapsToItsPlaceAndNoneWithoutARowToTheLetterA) {
  EXPECT_EQ(ShortcutKeys::keyCode(Qt::Key_A), 0u);
  EXPECT_EQ(ShortcutKeys::keyCode(Qt::Key_K), 40u);
  EXPECT_EQ(ShortcutKeys::keyCode(Qt::Key_Space), 49u);
  EXPECT_EQ(ShortcutKeys::keyCode(Qt::Key_Escape), 53u);
  EXPECT_EQ(ShortcutKeys::keyCode(Qt::Key_7), 26u);
  EXPECT_EQ(ShortcutKeys::keyCode(Qt::Key_F1), 122u);
  // Starts with values that have no place on the table's keyboard, then adds the printable ASCII
  // range, where Qt's key values equal the characters, and 512 values from Escape upwards for the
  // special keys.
  std::vector<int> keys{0, Qt::Key_unknown, Qt::Key_F35, Qt::Key_Launch0, Qt::Key_Exclam, Qt::Key_Eacute};
  for (int k = 0x20; k <= 0x7e; ++k) keys.push_back(k);
  for (int k = Qt::Key_Escape; k <= Qt::Key_Escape + 0x1ff; ++k) keys.push_back(k);
  for (int key : keys) {
    const std::uint32_t code = ShortcutKeys::keyCode(key);
    if (key != Qt::Key_A) {
      EXPECT_NE(code, 0u) << std::hex << key;
    }
    // Every key with a name in the hot-key table reads as that name.
    if (blocking::HotKey::keyNames().contains(code)) {
      const std::string name = blocking::HotKey::keyNames().at(code);
      EXPECT_TRUE(name == "Space" ? key == Qt::Key_Space : name == std::string(1, static_cast<char>(key)))
          << std::hex << key << " reads " << name;
    }
  }
  // The keypad's digits are not the main keyboard's.
  QKeyEvent keypadSeven(QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier);
  // Both sevens are Qt::Key_7 and differ just in the keypad modifier. That is why this overload
  // takes the event: it gives 89 here, where the bare key gave 26.
  EXPECT_EQ(ShortcutKeys::keyCode(keypadSeven), 89u);
  // Code 89 has no name in the table, so the keypad's seven is not mistaken for the named key 7.
  EXPECT_FALSE(blocking::HotKey::keyNames().contains(89u));
}

TEST(ShortcutRecorder, KeyTextAndSpokenElement) {
  EXPECT_EQ(ShortcutRecorder::keyText(HotKey::focusNow(), KeyText::Style::names), QStringLiteral("Ctrl+Alt+Super+F"));
  // The field puts spaces between the glyphs, while the names are joined with plus signs.
  EXPECT_EQ(ShortcutRecorder::keyText(HotKey::focusNow(), KeyText::Style::glyphs),
            QStringLiteral("\u2303 \u2325 \u2318 F"));
  EXPECT_EQ(ShortcutRecorder::keyText(std::nullopt, KeyText::Style::names), QStringLiteral("None"));

  RecorderWindow w(false);
  // The same element is asked again after each change below, so its texts have to come from the
  // recorder's present value.
  QAccessibleInterface* element = QAccessible::queryAccessibleInterface(w.recorder);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->role(), QAccessible::Button);
  EXPECT_EQ(element->childCount(), 0) << "the clear button is the element's action, not a child";
  EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Focus now shortcut, Ctrl+Alt+Super+F"));
  ASSERT_NE(element->actionInterface(), nullptr);
  // The clear action carries the shortcut's name, which tells a listener which of several
  // recorders it would clear.
  EXPECT_EQ(element->actionInterface()->actionNames(),
            (QStringList{QAccessibleActionInterface::pressAction(), QStringLiteral("Clear the Focus now shortcut")}));

  // While recording it still speaks the stored key; without one it speaks "None".
  w.recorder->set(w.value(true, HotKey::focusNow()));
  EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Focus now shortcut, Ctrl+Alt+Super+F"));
  w.recorder->set(w.value(false, std::nullopt));
  EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Focus now shortcut, None"));

  // The default action asks for recording; the named one clears, with or without a key.
  element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  element->actionInterface()->doAction(QStringLiteral("Clear the Focus now shortcut"));
  // Each action leaves one entry. The second one clears although the value set above has no key.
  EXPECT_EQ(w.log, (std::vector<std::string>{"recording true", "clear"}));
}

// look() works out the appearance from its arguments, so no window is needed. Recording replaces
// the label, hides the clear button and sets the tracking to 0. A taken key shows the attention
// ring and suppresses the focus ring. In the last row both apply: the label comes from recording
// and the ring from being taken.
TEST(ShortcutRecorder, LookOfEachState) {
  const HotKey key = HotKey::breatheNow();
  const struct {
    const char* what;
    std::optional<HotKey> key;
    bool taken, recording, focused;
    QString label;
    bool secondary, clear, attention, focusRing;
    double tracking;
  } cases[] = {
      {"idle with a key", key, false, false, false, "Ctrl+Alt+Super+B", false, true, false, false, 0.7},
      {"idle without a key", std::nullopt, false, false, false, "None", true, false, false, false, 0.7},
      {"focused", key, false, false, true, "Ctrl+Alt+Super+B", false, true, false, true, 0.7},
      {"recording", key, false, true, false, "Type a shortcut", true, false, false, true, 0},
      {"taken", key, true, false, false, "Ctrl+Alt+Super+B", false, true, true, false, 0.7},
      {"taken, focused and recording", key, true, true, true, "Type a shortcut", true, false, true, false, 0},
  };
  for (const auto& c : cases) {
    const ShortcutRecorder::Value value{QStringLiteral("Breathe now"), c.key, c.taken, c.recording, {}, {}};
    const ShortcutRecorder::Look look = ShortcutRecorder::look(value, KeyText::Style::names, c.focused, true);
    EXPECT_EQ(look.label, c.label) << c.what;
    EXPECT_EQ(look.labelIsSecondary, c.secondary) << c.what;
    EXPECT_EQ(look.showsClear, c.clear) << c.what;
    EXPECT_EQ(look.showsAttentionRing, c.attention) << c.what;
    EXPECT_EQ(look.showsFocusRing, c.focusRing) << c.what;
    // Compared exactly, so look() has to hand on the constant 0.7 without calculating with it.
    EXPECT_EQ(look.tracking, c.tracking) << c.what;
    // With the last argument true, a capture belongs to every recording state, whether or not the
    // key is taken.
    EXPECT_EQ(look.hasCapture, c.recording) << c.what;
  }
}

// Whether the parent holds a companion ring of that name for the widget now.
bool ringShown(const QWidget& widget, const char* name) {
  // The rings are looked for among the field's siblings, because they lie outside its rectangle,
  // where a child would be clipped. The widget must have a parent. A ring that exists but is
  // hidden does not count.
  for (QObject* child : widget.parentWidget()->children())
    if (auto* w = qobject_cast<QWidget*>(child); w && w->objectName() == QLatin1String(name) && w->isVisible())
      return true;
  return false;
}

TEST(ShortcutRecorder, TakenDrawsTheNoticeRingAndNeverTheFocusRing) {
  RecorderWindow w(false);
  w.recorder->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(ringShown(*w.recorder, "vossaFocusRing"));
  EXPECT_FALSE(ringShown(*w.recorder, "vossaAttentionRing"));

  // Differs from the present value in isTaken alone. The field keeps the focus, so the swap of the
  // rings comes from the taken state.
  auto taken = w.value(false, HotKey::focusNow());
  taken.isTaken = true;
  w.recorder->set(taken);
  EXPECT_FALSE(ringShown(*w.recorder, "vossaFocusRing"));
  EXPECT_TRUE(ringShown(*w.recorder, "vossaAttentionRing"));

  // The ring lies 2 to 5 points outside the field, in the notice colour.
  QApplication::processEvents();
  const QImage window = design::testing_support::picture(*w.window, 1);
  // Half the height plus 4 above the centre is about 4 points above the top edge, within the
  // ring's band. The picture is taken at scale 1, so the field's geometry in the window can be
  // used as pixel positions.
  const QPoint outside = w.recorder->geometry().center() - QPoint(0, w.recorder->height() / 2 + 4);
  // The tolerance of 40 leaves room for blending with the background at the ring's edges.
  EXPECT_TRUE(design::testing_support::near(window.pixel(outside),
                                            design::Palette::noticeIcon.resolve(w.recorder).rgba(), 40))
      << std::hex << window.pixel(outside);
}

TEST(ShortcutRecorder, ClickSpaceAndReturnAskToRecordOnlyWhileEnabled) {
  RecorderWindow w(false);
  // A point near the field's top left corner, inside the recorder.
  clickInWindow(*w.window, w.recorder->geometry().topLeft() + QPoint(20, 8));
  EXPECT_EQ(w.log, std::vector<std::string>{"recording true"});

  w.log.clear();
  w.recorder->setFocus(Qt::TabFocusReason);
  w.press(Qt::Key_Space);
  w.press(Qt::Key_Return);
  // Two requests, because the owner does not answer the first: the recorder does not start
  // recording by itself and asks again at the next key.
  EXPECT_EQ(w.log, (std::vector<std::string>{"recording true", "recording true"}));

  // The clear button clears.
  w.log.clear();
  auto* clear = static_cast<QAbstractButton*>(w.recorder->clearButton());
  ASSERT_TRUE(clear->isVisible());
  clear->click();
  // There is no "recording true" beside it, so a click on the clear button does not also count as
  // a click on the field.
  EXPECT_EQ(w.log, std::vector<std::string>{"clear"});

  // Disabled: no focus, no click, no action.
  w.log.clear();
  // The focus is moved away first, so that the check below shows whether the disabled recorder
  // accepts it anew.
  w.other->setFocus();
  w.recorder->setEnabled(false);
  w.recorder->setFocus(Qt::TabFocusReason);
  EXPECT_FALSE(w.recorder->hasFocus());
  clickInWindow(*w.window, w.recorder->geometry().topLeft() + QPoint(20, 8));
  // This way in uses neither mouse nor focus, so the action has to look at the enabled state
  // itself.
  QAccessible::queryAccessibleInterface(w.recorder)->actionInterface()->doAction(
      QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(w.log.empty());
}

TEST(ShortcutRecorder, Pictures) {
  std::vector<QImage> pages;
  for (bool dark : {false, true}) {
    auto host = design::testing_support::host(dark);
    ManualExecutor executor;
    RecordingBeeper beeper;
    auto* column = new QVBoxLayout(host.get());
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(14);
    // Adds one field with empty callbacks, since nothing is pressed here. Left alignment keeps the
    // field from being stretched across the column.
    const auto field = [&](std::optional<HotKey> key, bool taken, bool recording) {
      auto* recorder = new ShortcutRecorder({QStringLiteral("Breathe now"), key, taken, recording, {}, {}}, executor, beeper);
      column->addWidget(recorder, 0, Qt::AlignLeft);
    };
    field(HotKey::breatheNow(), false, false);
    field(std::nullopt, false, false);
    // The capture of this field does not take the focus, because the executor is not run in this
    // test.
    field(HotKey::breatheNow(), false, true);
    field(HotKey::focusNow(), true, false);
    // Takes up the height left over, so the four fields stay together at the top.
    column->addStretch();
    host->resize(220, 170);
    QApplication::processEvents();
    pages.push_back(design::testing_support::picture(*host, 2));
  }
  // Both appearances, light first, go into a single picture.
  EXPECT_TRUE(design::testing_support::saveReview(pages, QStringLiteral("shortcut-recorder.png")));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
