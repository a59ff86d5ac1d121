/*
 * Builds five form controls (text field, time field, checkbox, capsule button and their custom
 * looks) and compares what they write, show and paint with what a caller would expect. Where a
 * control is hosted, data makes a round trip: input reaches the form widget, the control writes
 * through a binding into a Caller, and the widget must then show what the binding reads back. Look
 * tests skip the window and measure or paint a look directly. Each hosted test declares its state
 * before its window, because the controls hold bindings and callbacks that refer to that state and
 * the window, destroyed first, takes them down with it.
 */
#include <VossaFeatures/NativeControls.h>

#include <ComponentTesting.h>
#include <Foundation/Calendar.h>
#include <Foundation/Date.h>
#include <Foundation/Locale.h>
#include <VossaAppCore/CalendarSource.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/Palette.h>
#include <support/Calendars.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

using namespace vossa::features;
namespace design = vossa::design;
namespace ts = vossa::design::testing_support;
using vossa::Calendar;
using vossa::Date;
using vossa::DateComponents;

namespace {
namespace VOSSA_FILE {

// The caller's side of a control: its value and every value the control wrote.
template <class T>
struct Caller {
  T value;
  std::vector<T> writes;
  // Both closures capture this, so a Caller must stay in place and outlive every control given its
  // binding. The setter records before it stores, so writes keeps the full history while value
  // holds just the latest one; a test can tell one write from two equal ones.
  Binding<T> binding() {
    return Binding<T>([this] { return value; }, [this](const T& v) {
      writes.push_back(v);
      value = v;
    });
  }
};

// A shown, active window in native or custom controls, the control laid in a column with room
// around it for a focus ring.
std::unique_ptr<QWidget> windowWith(QWidget* control, bool native) {
  auto window = ts::host();
  // The choice of form is set on the window before the control joins it, so the control is first
  // shown in the form under test.
  design::setVossaRendersNativeControls(window.get(), native);
  auto* column = new QVBoxLayout(window.get());
  column->setContentsMargins(20, 20, 20, 20);
  // Adding the control to the window's layout makes the window its parent and owner. That is why
  // tests create controls with plain new and never delete them, and why their raw pointers are
  // valid just as long as the returned window.
  column->addWidget(control, 0, Qt::AlignTop);
  window->resize(260, 80);
  // Focus and key input depend on an active window. Processing events afterwards lets the show,
  // layout and activation finish, so geometry and focus are settled when a test begins.
  window->activateWindow();
  QApplication::setActiveWindow(window.get());
  QApplication::processEvents();
  return window;
}

QImage paintLook(QSizeF size, const std::function<void(QPainter&)>& paint) {
  // The size is in points and the image in device pixels. The extra pixel each way keeps an edge
  // that falls on a fraction of a pixel from being cut off.
  QImage image((size * ts::scale).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ts::scale);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paint(painter);
  return image;
}

QRgb at(const QImage& image, QPointF point) {
  // pixel() ignores the device pixel ratio, so points are scaled by hand here, while a painter on
  // the same image scales by itself.
  return image.pixel(static_cast<int>(point.x() * ts::scale), static_cast<int>(point.y() * ts::scale));
}

// A colour laid over another, as a picture holds it.
QRgb over(const QColor& top, const QColor& ground) {
  // Blending through a real painter in the same premultiplied format gives the same kind of
  // rounding as the painted controls, which keeps the colour tolerances small.
  QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
  image.fill(ground);
  QPainter painter(&image);
  painter.fillRect(0, 0, 1, 1, top);
  return image.pixel(0, 0);
}

class NativeEntries : public ts::DesignTest {};

// ---- Text field

TEST_F(NativeEntries, CustomTextFieldShowsTheStoredTextOrThePlaceholderOnOneLine) {
  const design::EnvironmentValues e;
  const QString longText = QStringLiteral("Reading, writing, and every site of the long afternoon");
  struct Case {
    const char* name;
    QString text;
    std::optional<double> width;
    QString shown;  // empty: cut from `text`
    bool placeholder;
  };
  const Case cases[] = {
      {"a space is a text", QStringLiteral(" "), 200, QStringLiteral(" "), false},
      {"empty shows the placeholder", QString(), 200, QStringLiteral("Name"), true},
      {"markup is text", QStringLiteral("<b>Deep</b> & wide"), std::nullopt, QStringLiteral("<b>Deep</b> & wide"), false},
      {"too wide is cut at the end", longText, 120, QString(), false},
  };
  for (const Case& c : cases) {
    // An unset width lets the text decide the size, so the width check below is skipped for that
    // case.
    SCOPED_TRACE(c.name);
    const FieldLook look = FieldLook::textField(c.text, QStringLiteral("Name"), c.width, e);
    EXPECT_EQ(look.isPlaceholder, c.placeholder);
    EXPECT_EQ(look.textColor(e), (c.placeholder ? design::Palette::textSecondary : design::Palette::textPrimary).resolve(e));
    if (c.shown.isEmpty()) {
      // The text must be a true prefix followed by one ellipsis character. A size above 3 means at
      // least three characters of the original survive, so a lone ellipsis would fail.
      ASSERT_TRUE(look.text.endsWith(QChar(0x2026)));
      EXPECT_TRUE(c.text.startsWith(look.text.chopped(1)));
      EXPECT_GT(look.text.size(), 3);
    } else {
      EXPECT_EQ(look.text, c.shown);
    }
    if (c.width) {
      EXPECT_DOUBLE_EQ(look.size.width(), *c.width);
    }
    EXPECT_DOUBLE_EQ(look.textRect.left(), FieldLook::padding);
    // Holds for each case, cut or not: the text never runs into the padding on the right.
    EXPECT_LE(look.textRect.right(), look.size.width() - FieldLook::padding);
    // One line, at least 24 pt.
    EXPECT_DOUBLE_EQ(look.size.height(), std::max(FieldLook::minHeight, look.textRect.height()));
  }
}

TEST_F(NativeEntries, TheFocusRingShowsOnlyAroundTheCustomTextFieldThatAsksForIt) {
  struct Case {
    bool native;
    bool showsFocus;
    bool ring;
  };
  // The third case asks for the ring in native form and must not get the custom one, so both
  // conditions are needed for a ring.
  for (const Case c : {Case{false, true, true}, Case{false, false, false}, Case{true, true, false}}) {
    SCOPED_TRACE(testing::Message() << (c.native ? "native" : "custom") << (c.showsFocus ? ", shows focus" : ""));
    Caller<QString> name{QStringLiteral("Evenings")};
    auto* field = new VossaTextField({QStringLiteral("Name"), QStringLiteral("Name"), name.binding(), c.showsFocus, [] {}});
    auto window = windowWith(field, c.native);
    ASSERT_EQ(field->native(), c.native);
    const QImage image = ts::picture(*window);
    // 3.5 pt left of the field's edge, halfway down: inside the ring's band, 2 to 5 pt out.
    const QPoint left = field->mapTo(window.get(), QPoint(0, field->height() / 2));
    // With the field's left edge at 20, this samples x = 16.5, which is inside the column's margin
    // and so outside the field itself.
    const QRgb pixel = at(image, QPointF(left.x() - 3.5, left.y()));
    const QColor ring = design::FocusRingStyle::resolve(design::environment(field));
    // Comparing two booleans makes the same line prove presence and absence: a missing ring and an
    // unwanted ring both fail.
    EXPECT_EQ(ts::near(pixel, ts::premultiplied(ring), 8), c.ring) << QColor(pixel).name().toStdString();
  }
}

TEST_F(NativeEntries, NativeTextFieldWritesEveryEditAndSubmitsOnceOnReturn) {
  Caller<QString> name{QString()};
  int submits = 0;
  QString submitted;
  auto* field = new VossaTextField({QStringLiteral("Name"), QStringLiteral("Name"), name.binding(), true, [&] {
                                      ++submits;
                                      // Copies the caller's value at the moment of submission,
                                      // which shows that the last edit had been written before the
                                      // submit ran.
                                      submitted = name.value;
                                    }});
  auto window = windowWith(field, true);
  auto* edit = dynamic_cast<QLineEdit*>(field->formWidget());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->placeholderText(), QStringLiteral("Name"));
  EXPECT_EQ(edit->accessibleName(), QStringLiteral("Name"));
  edit->setFocus();

  // Letter key codes in Qt equal the uppercase character, so "a" becomes Key_A while the typed
  // text stays lowercase. Each key must cause one write of the whole text, not of the added
  // letter.
  for (const char* key : {"a", "b", "c"}) ts::pressKey(*window, Qt::Key(QChar(key[0]).toUpper().unicode()), key);
  EXPECT_EQ(name.writes, (std::vector<QString>{"a", "ab", "abc"}));
  ts::pressKey(*window, Qt::Key_Return, QStringLiteral("\r"));
  // Gives any queued submit a chance to run, so a second one would be counted too.
  QApplication::processEvents();
  EXPECT_EQ(submits, 1);
  EXPECT_EQ(submitted, QStringLiteral("abc"));

  // A caller that refuses an edit keeps its own text in the field.
  field->set({QStringLiteral("Name"), QStringLiteral("Name"), Binding<QString>([] { return QStringLiteral("kept"); }, [](const QString&) {}),
              true, [] {}});
  EXPECT_EQ(edit->text(), QStringLiteral("kept"));
  // The setter drops the write, so the line edit briefly holds a text the caller never accepted.
  // The field has to read the binding again after an edit to return to "kept". The edit pointer is
  // still used here, so set() must keep the same widget.
  ts::pressKey(*window, Qt::Key_X, QStringLiteral("x"));
  EXPECT_EQ(edit->text(), QStringLiteral("kept"));
}

// ---- Time field

TEST_F(NativeEntries, NativeTimeFieldWritesTheHourAndMinuteOnTheDatesOwnDay) {
  const Calendar berlin = vossa::testsupport::zonedCalendar("Europe/Berlin");
  const auto source = std::make_shared<vossa::appcore::FixedCalendarSource>(berlin, vossa::Locale("en_GB"));
  const auto wall = [&](int month, int day, int hour, int minute, int second) {
    // Dereferences without a check, so the components must name a time that the Berlin calendar
    // can place.
    return *berlin.date(DateComponents{2026, month, std::nullopt, day, hour, minute, second, std::nullopt});
  };
  // Used for the repeated hour alone. On 25 October 2026, 02:30 occurs in Berlin at 00:30 UTC and
  // again at 01:30 UTC; naming the instant in this calendar states the first one without relying
  // on how the Berlin calendar settles the ambiguity.
  const Calendar utc;
  struct Case {
    const char* name;
    Date date;
    QTime edited;
    std::optional<Date> written;
    QString shown;
  };
  const Case cases[] = {
      {"the seconds stay", wall(3, 28, 9, 15, 42), QTime(17, 30), wall(3, 28, 17, 30, 42), QStringLiteral("17:30")},
      {"a skipped time is the first instant after the jump", wall(3, 29, 10, 0, 0), QTime(2, 30), wall(3, 29, 3, 0, 0),
       QStringLiteral("03:00")},
      {"a repeated time is its first occurrence", wall(10, 25, 10, 0, 0), QTime(2, 30),
       *utc.date(DateComponents{2026, 10, std::nullopt, 25, 0, 30, 0, std::nullopt}), QStringLiteral("02:30")},
      {"a date the calendar cannot place is left alone", Date(std::numeric_limits<double>::quiet_NaN()), QTime(8, 5),
       std::nullopt, QStringLiteral("08:05")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Caller<Date> start{c.date};
    // The text "9:15" is for the custom form. The native form formats the date by the source's
    // locale, so the expected strings follow en_GB's 24-hour clock.
    auto* field = new VossaTimeField({QStringLiteral("Starts"), start.binding(), QStringLiteral("9:15")}, source);
    auto window = windowWith(field, true);
    auto* edit = dynamic_cast<QTimeEdit*>(field->formWidget());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->buttonSymbols(), QAbstractSpinBox::NoButtons);
    EXPECT_EQ(edit->accessibleName(), QStringLiteral("Starts"));

    edit->setTime(c.edited);
    if (c.written) {
      // Exactly one write is allowed. In the skipped-time case the editor goes from 02:30 to 03:00
      // after the write, and that correction must not come back as a second write.
      ASSERT_EQ(start.writes.size(), 1U);
      EXPECT_EQ(start.value, *c.written) << start.value.timeIntervalSinceReferenceDate();
    } else {
      // Checks the history and not the value, since a NaN date would not compare equal even to
      // itself.
      EXPECT_TRUE(start.writes.empty());
    }
    // Read after the write, so this shows the stored instant: 02:30 on 29 March has become 03:00.
    // With nothing written, the edited time stays on display.
    EXPECT_EQ(edit->text(), c.shown);
  }

  // The interface locale's own short form.
  {
    Caller<Date> start{wall(3, 28, 9, 15, 42)};
    auto* field = new VossaTimeField(
        {QStringLiteral("Starts"), start.binding(), QString()},
        std::make_shared<vossa::appcore::FixedCalendarSource>(berlin, vossa::Locale("en_US")));
    auto window = windowWith(field, true);
    auto* edit = dynamic_cast<QTimeEdit*>(field->formWidget());
    ASSERT_NE(edit, nullptr);
    // The start and the end are checked apart, which leaves open the kind of space the locale puts
    // between the digits and AM.
    EXPECT_TRUE(edit->text().startsWith(QStringLiteral("9:15"))) << edit->text().toStdString();
    EXPECT_TRUE(edit->text().endsWith(QStringLiteral("AM"))) << edit->text().toStdString();
  }

  // The custom form shows the caller's text, whatever the date says.
  Caller<Date> start{wall(3, 28, 9, 15, 42)};
  // The date says 9:15 and the text says 7:00 PM; they disagree so that the test shows which of
  // the two is drawn.
  auto* field = new VossaTimeField({QStringLiteral("Starts"), start.binding(), QStringLiteral("7:00 PM")}, source);
  auto window = windowWith(field, false);
  ASSERT_FALSE(field->native());
  EXPECT_EQ(field->look().text, QStringLiteral("7:00 PM"));
  EXPECT_TRUE(field->look().tabularDigits);
}

TEST_F(NativeEntries, SettingHourAndMinuteKeepsThePartOfASecond) {
  const Calendar berlin = vossa::testsupport::zonedCalendar("Europe/Berlin");
  // A quarter is exact in binary, so the sum can be compared for equality. 09:00:05.25 must become
  // 21:45:05.25, with both the whole second and its fraction kept.
  const Date date = *berlin.date(DateComponents{2026, 6, std::nullopt, 1, 9, 0, 5, std::nullopt}) + 0.25;
  const std::optional<Date> set = VossaTimeField::settingHourAndMinute(date, 21, 45, berlin);
  ASSERT_TRUE(set);
  EXPECT_EQ(*set, *berlin.date(DateComponents{2026, 6, std::nullopt, 1, 21, 45, 5, std::nullopt}) + 0.25);
}

// ---- Checkbox

TEST_F(NativeEntries, CustomCheckboxDrawsItsBoxFromTheValueAlone) {
  const design::EnvironmentValues e;
  const QColor surface = design::Palette::surface2.resolve(e);
  for (const bool isOn : {true, false}) {
    SCOPED_TRACE(isOn ? "on" : "off");
    const CheckboxLook look = CheckboxLook::make(isOn, QStringLiteral("Ultra Hard"), e);
    EXPECT_DOUBLE_EQ(look.boxRect.width(), CheckboxLook::boxSide);
    EXPECT_DOUBLE_EQ(look.labelRect.left(), look.boxRect.right() + CheckboxLook::spacing);
    // Painting at the origin makes the look's own rectangles usable as image coordinates below.
    const QImage image = paintLook(look.size, [&](QPainter& painter) { look.paint(painter, QPointF(0, 0), e); });
    // The middle of the box's left edge, inside the 1 pt outline.
    const QRgb edge = at(image, QPointF(look.boxRect.left() + 0.4, look.boxRect.center().y()));
    int white = 0;
    // Walks the box in device pixels and counts those close to white, the colour of the mark. The
    // count just has to exceed 40, so the mark's exact shape can change without breaking the test.
    for (int y = 0; y < static_cast<int>(CheckboxLook::boxSide * ts::scale); ++y)
      for (int x = 0; x < static_cast<int>(CheckboxLook::boxSide * ts::scale); ++x)
        if (ts::near(image.pixel(static_cast<int>(look.boxRect.left() * ts::scale) + x,
                                 static_cast<int>(look.boxRect.top() * ts::scale) + y),
                     qRgba(255, 255, 255, 255), 4))
          ++white;
    if (isOn) {
      EXPECT_TRUE(ts::near(edge, ts::premultiplied(design::Palette::toggleOn.resolve(e)), 3));
      EXPECT_GT(white, 40);
    } else {
      // The off outline is laid over the box's fill, so the expected colour is the blend of the
      // two and not the line colour by itself.
      EXPECT_TRUE(ts::near(edge, over(design::Palette::line.resolve(e), surface), 3)) << QColor(edge).name().toStdString();
      EXPECT_TRUE(ts::near(at(image, look.boxRect.center()), ts::premultiplied(surface), 3));
    }
  }
}

TEST_F(NativeEntries, CheckboxFlipsTheBindingOnAClickAndOnSpaceAndIsOneToggleWhenDrawn) {
  Caller<bool> arrive{false};
  auto* box = new VossaCheckbox({arrive.binding(), QStringLiteral("Arrive first")});
  auto window = windowWith(box, true);
  auto* check = dynamic_cast<QCheckBox*>(box->formWidget());
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->text(), QStringLiteral("Arrive first"));

  check->click();
  EXPECT_EQ(arrive.writes, std::vector<bool>{true});
  EXPECT_TRUE(check->isChecked());
  // The space key acts on the focused widget, so focus has to be moved to the box first.
  check->setFocus();
  ts::pressKey(*window, Qt::Key_Space, QStringLiteral(" "));
  EXPECT_EQ(arrive.writes, (std::vector<bool>{true, false}));
  EXPECT_FALSE(check->isChecked());

  // A caller that keeps its value: the box shows what the binding reads.
  box->set({Binding<bool>([] { return false; }, [](const bool&) {}), QStringLiteral("Arrive first")});
  // A QCheckBox flips its own state on a click before anyone can refuse. The control must set it
  // back from the binding, which still reads false.
  check->click();
  EXPECT_FALSE(check->isChecked());

  // Switches the form of a control already on screen. The check pointer belongs to the native form
  // and is not used past this point; formWidget() is asked again instead.
  design::setVossaRendersNativeControls(window.get(), false);
  QApplication::processEvents();
  box->set({arrive.binding(), QStringLiteral("Arrive first")});
  // Changes the value behind the control's back. The binding has just a getter and a setter and
  // announces nothing, so the new value is picked up through the set() that follows.
  arrive.value = true;
  box->set({arrive.binding(), QStringLiteral("Arrive first")});
  ASSERT_FALSE(box->native());
  const std::optional<design::AccessibleElement> element = design::accessibleElement(box->formWidget());
  ASSERT_TRUE(element);
  EXPECT_EQ(element->label, QStringLiteral("Arrive first"));
  EXPECT_EQ(element->traits.toggle, std::optional<bool>(true));
  // The drawn box and its label must be read out as one element, not as two.
  EXPECT_EQ(ts::readElements(*box), QStringList{QStringLiteral("Arrive first")});
}

// ---- Capsule button

TEST_F(NativeEntries, CapsuleButtonInADisabledParentRunsNothingAndTurnsItsLabelSecondary) {
  int runs = 0;
  auto* button = new VossaCapsuleButton({QStringLiteral("Add apps"), [&runs] { ++runs; }});
  auto window = windowWith(button, true);
  auto* push = dynamic_cast<QPushButton*>(button->formWidget());
  ASSERT_NE(push, nullptr);
  EXPECT_EQ(push->text(), QStringLiteral("Add apps"));
  push->click();
  QApplication::processEvents();
  EXPECT_EQ(runs, 1);
  EXPECT_LT(push->sizeHint().width(), 80);  // sized to its label, not as a dialog's button

  // Qt passes the disabled state down to child widgets, so the button is disabled without being
  // told directly. Both a click and the space key must then leave the count at 1.
  window->setEnabled(false);
  push->click();
  push->setFocus();
  ts::pressKey(*window, Qt::Key_Space, QStringLiteral(" "));
  QApplication::processEvents();
  EXPECT_EQ(runs, 1);

  // One environment serves both colour checks. Since it is the same object each time, the change
  // of label colour has to come from look(), which is asked again after the window is enabled and
  // must reflect the new state at once, with no events processed in between.
  const design::EnvironmentValues e = design::environment(button);
  design::setVossaRendersNativeControls(window.get(), false);
  QApplication::processEvents();
  ASSERT_FALSE(button->native());
  EXPECT_EQ(button->look().labelColor(e), design::Palette::textSecondary.resolve(e));
  window->setEnabled(true);
  EXPECT_EQ(button->look().labelColor(e), design::Palette::accentText.resolve(e));
}

}  // namespace VOSSA_FILE
}  // namespace
