/*
 * Checks a switch widget against a boolean its caller owns, in two forms: drawn, used when the
 * environment turns native controls off, and native, a QAbstractButton. A test hands the switch a
 * Binding over the caller's value, acts through clicks, set() or environment changes, then
 * compares the widget, its accessibility element and what reached the setter. Drawn switches are
 * also measured from pictures. Knob motion depends on the motion executor: without one the knob
 * lands at once, with one it moves as the test advances time.
 */
#include <VossaDesign/Palette.h>
#include <VossaDesign/Switch.h>
#include <VossaDesign/SystemSettings.h>
#include <VossaDesign/Tween.h>

#include <Foundation/ManualExecutor.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include "ComponentTesting.h"

#include <memory>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

using namespace vossa::design::testing_support;

// The caller's side of a switch: its value and how often the switch wrote it.
struct Caller {
  bool isOn = false;
  int writes = 0;
  // Both lambdas hold a pointer to this Caller, so it has to outlive the switch; the tests declare
  // it before the switch for that reason.
  Binding<bool> binding() {
    return Binding<bool>([this] { return isOn; }, [this](const bool& v) {
      ++writes;
      isOn = v;
    });
  }
};

constexpr int scale = 4;  // device pixels per point in the pictures

// DrawChildren alone leaves out the window background, so pixels the switch does not paint stay at
// alpha 0. The clear-corner checks depend on that.
QImage picture(QWidget& widget) {
  QImage image(widget.size() * scale, QImage::Format_ARGB32_Premultiplied);
  // With the ratio set, painting stays in points while the image holds the extra pixels: a 38 by
  // 22 switch fills 152 by 88.
  image.setDevicePixelRatio(scale);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// In points: the first and last column of the middle row where the pixel is nearer white than
// the track's colour.
std::pair<double, double> knobSpan(const QImage& image, QRgb track) {
  const int y = image.height() / 2;
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x) {
    const QRgb p = image.pixel(x, y);
    // A clear pixel is 1020 away from white, the largest sum possible, so with the strict
    // comparison below it cannot count as knob. Ties go to the track.
    const int toWhite = std::abs(qRed(p) - 255) + std::abs(qGreen(p) - 255) + std::abs(qBlue(p) - 255) + std::abs(qAlpha(p) - 255);
    const int toTrack = std::abs(qRed(p) - qRed(track)) + std::abs(qGreen(p) - qGreen(track)) +
                        std::abs(qBlue(p) - qBlue(track)) + std::abs(qAlpha(p) - qAlpha(track));
    if (toWhite < toTrack) {
      if (first < 0) first = x;
      last = x;
    }
  }
  // last + 1 is the knob's far edge rather than its last pixel: columns 72 to 143 give 18 and 36,
  // a width of 18.
  return {double(first) / scale, double(last + 1) / scale};
}

class SwitchTest : public DesignTest {
 protected:
  // A drawn switch in a window that turns native controls off.
  std::unique_ptr<QWidget> drawnWindow() {
    auto window = std::make_unique<QWidget>();
    // Set before a switch is created in the window, because the tests expect the drawn form
    // straight after construction.
    setVossaRendersNativeControls(window.get(), false);
    return window;
  }
};

TEST_F(SwitchTest, DrawnSwitchPicturesTheTableForEverySizeAndValue) {
  struct Case {
    SwitchSize size;
    bool on;
    double width, height, knob;
  };
  const Case cases[] = {
      {SwitchSize::regular, true, 38, 22, 18},  {SwitchSize::regular, false, 38, 22, 18},
      {SwitchSize::small, true, 32, 18, 14},    {SwitchSize::small, false, 32, 18, 14},
      {SwitchSize::mini, true, 26, 15, 11},     {SwitchSize::mini, false, 26, 15, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << int(c.size) << (c.on ? " on" : " off"));
    EXPECT_EQ(SwitchSizes::metrics(c.size), (SwitchSizes::Metrics{c.width, c.height, c.knob}));
    auto window = drawnWindow();
    Caller caller{c.on};
    VossaSwitch sw({caller.binding(), QStringLiteral("Ultra Hard"), c.size}, window.get());
    // No layout is at work here, so the switch is given its hinted size by hand; the measured
    // margins depend on it.
    sw.resize(sw.sizeHint());
    ASSERT_EQ(sw.form(), VossaSwitch::Form::drawn);
    EXPECT_EQ(sw.size(), QSize(int(c.width), int(c.height)));

    const QImage image = picture(sw);
    const EnvironmentValues e = environment(&sw);
    // The picture's format is premultiplied and pixel() returns its values as stored, so the
    // expected colour has to be premultiplied too.
    const QRgb track = premultiplied((c.on ? Palette::toggleOn : Palette::ringTrack).resolve(e));
    // The track: its colour at the end the knob is away from, and a capsule (clear corners).
    const int midY = image.height() / 2;
    // Three points in from the end opposite the knob: column 12 when on, and 152 - 12 = 140 for a
    // regular switch that is off.
    const int farX = c.on ? scale * 3 : image.width() - scale * 3;
    EXPECT_TRUE(near(image.pixel(farX, midY), track)) << std::hex << image.pixel(farX, midY) << " " << track;
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
    // The knob: white, its diameter, 2 pt from the trailing end when on and the leading end when off.
    const auto [left, right] = knobSpan(image, track);
    EXPECT_NEAR(right - left, c.knob, 0.5);
    if (c.on)
      EXPECT_NEAR(c.width - right, VossaSwitch::knobInset, 0.5);
    else
      EXPECT_NEAR(left, VossaSwitch::knobInset, 0.5);
    // Back from points to pixels: a regular switch that is on spans 18 to 36, so its centre is 27
    // points, column 108.
    const int knobCentre = int((left + right) / 2 * scale);
    EXPECT_EQ(image.pixel(knobCentre, midY), qRgba(255, 255, 255, 255));
  }
}

TEST_F(SwitchTest, DrawnSwitchTakesNoInputAndFadesWhenDisabledWhileItsValueFollowsTheBinding) {
  auto window = drawnWindow();
  Caller caller{true};
  VossaSwitch sw({caller.binding(), QStringLiteral("Ultra Hard"), SwitchSize::regular}, window.get());
  sw.resize(sw.sizeHint());
  QWidget* drawn = sw.formWidget();
  EXPECT_EQ(drawn->focusPolicy(), Qt::NoFocus);

  const QPointF centre = QRectF(drawn->rect()).center();
  // sendEvent delivers straight to the target whatever has the focus, so the space key reaches
  // even a NoFocus widget. The outer switch gets the same events, since it could act on them
  // itself.
  for (QWidget* target : {drawn, static_cast<QWidget*>(&sw)}) {
    QMouseEvent press(QEvent::MouseButtonPress, centre, target->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, target->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QKeyEvent spaceDown(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    for (QEvent* event : std::initializer_list<QEvent*>{&press, &release, &spaceDown, &spaceUp})
      QApplication::sendEvent(target, event);
  }
  // A click and a space press that both toggled would bring isOn back to true; the write count
  // exposes such a pair.
  EXPECT_EQ(caller.writes, 0);
  EXPECT_TRUE(caller.isOn);

  QAccessibleInterface* element = QAccessible::queryAccessibleInterface(drawn);
  EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Ultra Hard"));
  EXPECT_EQ(element->childCount(), 0);
  EXPECT_TRUE(element->state().checkable);

  const QImage enabled = picture(sw);
  // Disabling the window disables the switch inside it, which is how the fade is brought about
  // without touching the switch.
  window->setEnabled(false);
  const QImage disabled = picture(sw);
  const int midY = enabled.height() / 2;
  // The second column is 152 - 44 = 108, the centre of the knob while the switch is on.
  for (int x : {scale * 3, enabled.width() - scale * 11}) {  // track, knob
    EXPECT_NEAR(qAlpha(disabled.pixel(x, midY)), qAlpha(enabled.pixel(x, midY)) / 2.0, 2) << x;
  }
  EXPECT_EQ(qAlpha(enabled.pixel(enabled.width() - scale * 11, midY)), 255);

  struct Step {
    bool isOn;
    const char* value;
  };
  for (const Step step : {Step{false, "0"}, Step{true, "1"}}) {
    // The value changes without the setter running, so set() is what brings the change to the
    // switch.
    caller.isOn = step.isOn;
    sw.set({caller.binding(), QStringLiteral("Ultra Hard"), SwitchSize::regular});
    EXPECT_EQ(element->text(QAccessible::Value), QString::fromLatin1(step.value));
    EXPECT_EQ(element->state().checked, step.isOn);
    EXPECT_EQ(sw.knobPosition(), step.isOn ? 1 : 0);
  }
  // set() has to update the drawn widget in place; the accessibility element fetched earlier
  // belongs to it and is read after each step.
  EXPECT_EQ(sw.formWidget(), drawn);
}

TEST_F(SwitchTest, NativeSwitchWritesTheBindingAndShowsWhatTheCallerKeeps) {
  QWidget window;
  Caller caller;
  // The markup and the ampersand must reach assistive technology as typed, neither parsed as rich
  // text nor taken for a shortcut marker.
  VossaSwitch sw({caller.binding(), QStringLiteral("Lock <b>settings</b> & more"), SwitchSize::small}, &window);
  ASSERT_EQ(sw.form(), VossaSwitch::Form::native);
  auto* button = dynamic_cast<QAbstractButton*>(sw.formWidget());
  ASSERT_NE(button, nullptr);

  QAccessibleInterface* element = QAccessible::queryAccessibleInterface(button);
  EXPECT_EQ(element->role(), QAccessible::CheckBox);
  EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Lock <b>settings</b> & more"));
  EXPECT_FALSE(element->state().checked);

  button->click();
  EXPECT_EQ(caller.writes, 1);
  EXPECT_TRUE(caller.isOn);
  EXPECT_TRUE(element->state().checked);
  EXPECT_EQ(sw.knobPosition(), 1);  // no motion executor: no animation

  // A caller that refuses the new value: the switch keeps showing what the caller reads.
  Binding<bool> refusing([] { return true; }, [&caller](const bool&) { ++caller.writes; });
  sw.set({refusing, QStringLiteral("Locked"), SwitchSize::small});
  // The button shows true, so this click offers false. The write is counted, but the getter still
  // answers true and the button has to return to checked.
  button->click();
  EXPECT_EQ(caller.writes, 2);
  EXPECT_TRUE(button->isChecked());

  // Without a setter the switch is a picture: no click changes it and it takes no focus.
  sw.set({Binding<bool>::constant(false), QStringLiteral("Locked"), SwitchSize::small});
  EXPECT_FALSE(button->isChecked());
  button->click();
  EXPECT_FALSE(button->isChecked());
  EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
  // One button serves all three bindings, which also keeps the pointers taken at the start valid.
  EXPECT_EQ(sw.formWidget(), button);
}

TEST_F(SwitchTest, ACallerMayRedrawOrRemoveTheSwitchFromItsSetter) {
  QWidget window;
  bool isOn = false;
  VossaSwitch* sw = nullptr;
  // The caller redraws the switch with a new binding from inside the setter.
  std::function<Binding<bool>()> redrawing = [&]() {
    // Each write builds another binding of the same kind, so the setter replaces the binding it
    // belongs to while the click is still being handled. The references are followed only on a
    // click, when sw is already assigned.
    return Binding<bool>([&isOn] { return isOn; }, [&](const bool& v) {
      isOn = v;
      sw->set({redrawing(), QStringLiteral("Breathe first"), SwitchSize::regular});
    });
  };
  sw = new VossaSwitch({redrawing(), QStringLiteral("Breathe first"), SwitchSize::regular}, &window);
  auto* button = dynamic_cast<QAbstractButton*>(sw->formWidget());
  button->click();
  EXPECT_TRUE(isOn);
  EXPECT_TRUE(button->isChecked());

  // The caller removes the row holding the switch as it takes the value.
  sw->set({Binding<bool>([&isOn] { return isOn; },
                         [&](const bool& v) {
                           // Stored before the delete, because destroying the switch can destroy
                           // the binding that holds this lambda and its captures.
                           isOn = v;
                           delete sw;
                         }),
           QStringLiteral("Breathe first"), SwitchSize::regular});
  // The button is checked, so the click offers false. Afterwards button and sw both dangle; the
  // checks use just isOn and the window.
  button->click();
  EXPECT_FALSE(isOn);
  EXPECT_TRUE(window.findChildren<VossaSwitch*>().isEmpty());
}

TEST_F(SwitchTest, NativeKnobMovesOnTheMotionExecutorAndJumpsUnderReduceMotion) {
  // Declared first so that it outlives the switch whose knob it moves.
  vossa::ManualExecutor executor;
  setMotionExecutor(&executor);
  QWidget window;
  Caller caller;
  VossaSwitch sw({caller.binding(), QStringLiteral("Ultra Hard"), SwitchSize::regular}, &window);
  auto* button = dynamic_cast<QAbstractButton*>(sw.formWidget());

  button->click();
  // The click has written the value, but the knob waits for the executor's time to advance.
  EXPECT_EQ(sw.knobPosition(), 0);
  executor.advance(VossaSwitch::knobAnimation().duration / 2);
  EXPECT_GT(sw.knobPosition(), 0);
  EXPECT_LT(sw.knobPosition(), 1);
  // Half a duration plus a whole one runs past the end: the knob must stop at exactly 1 and leave
  // no timer armed.
  executor.advance(VossaSwitch::knobAnimation().duration);
  EXPECT_EQ(sw.knobPosition(), 1);
  EXPECT_TRUE(executor.armedTimers().empty());

  // A value the caller changed elsewhere moves the knob the same way.
  caller.isOn = false;
  sw.set({caller.binding(), QStringLiteral("Ultra Hard"), SwitchSize::regular});
  executor.advance(VossaSwitch::knobAnimation().duration / 2);
  EXPECT_LT(sw.knobPosition(), 1);
  executor.advance(VossaSwitch::knobAnimation().duration);
  EXPECT_EQ(sw.knobPosition(), 0);

  setVossaAccessibility(&window, VossaAccessibility{.reduceMotion = true});
  // With reduced motion the knob has to arrive within the click itself, without any advance of the
  // executor.
  button->click();
  EXPECT_EQ(sw.knobPosition(), 1);
  EXPECT_TRUE(executor.armedTimers().empty());
}

TEST_F(SwitchTest, TheFormFollowsTheEnvironmentAtItsNextChangeAndCarriesTheCallersIdentifier) {
  QWidget window;
  QWidget row(&window);
  Caller caller{true};
  // The switch sits under row rather than directly under the window, so the environment changes
  // below have to reach it through a parent.
  VossaSwitch sw({caller.binding(), QStringLiteral("Ultra Hard"), SwitchSize::mini}, &row);
  sw.setObjectName(QStringLiteral("block.ultraHard"));
  QWidget* native = sw.formWidget();
  ASSERT_EQ(sw.form(), VossaSwitch::Form::native);
  EXPECT_EQ(sw.focusProxy(), native);
  EXPECT_EQ(native->objectName(), QStringLiteral("block.ultraHard"));

  setVossaRendersNativeControls(&window, false);
  EXPECT_EQ(sw.form(), VossaSwitch::Form::drawn);
  // The native widget need not exist any more, so its pointer is compared and not followed.
  EXPECT_NE(sw.formWidget(), native);
  EXPECT_EQ(sw.formWidget()->objectName(), QStringLiteral("block.ultraHard"));
  // The drawn form takes no focus, so a proxy left over from the native button would be wrong
  // here.
  EXPECT_EQ(sw.focusProxy(), nullptr);
  EXPECT_EQ(sw.knobPosition(), 1);

  // nullopt removes the window's own setting, and the switch returns to the form it had before one
  // was made.
  setVossaRendersNativeControls(&window, std::nullopt);
  EXPECT_EQ(sw.form(), VossaSwitch::Form::native);
  EXPECT_TRUE(dynamic_cast<QAbstractButton*>(sw.formWidget())->isChecked());
}

}  // namespace VOSSA_FILE
}  // namespace
