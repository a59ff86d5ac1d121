// The native text field in a real top-level window on the private X server, typed into with real
// key events (xdotool) as a person would.

#include <VossaFeatures/NativeControls.h>

#include <x11/X11Testing.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vossa::features;

namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;

// The field's binding reads and writes the local `name`, so `writes` keeps what the field wrote,
// in order, and the submit handler can copy what the binding held when it ran. The steps depend on
// their order: xdotool's keys go to whatever holds the keyboard, so the window is made active and
// the line edit focused before the typing starts.
TEST(NativeEntriesX11, TypingIntoTheTextFieldWritesTheBindingAndReturnSubmitsOnce) {
  QString name;
  std::vector<QString> writes;
  int submits = 0;
  QString submitted;

  QWidget window;
  window.setWindowTitle(QStringLiteral("Entries"));
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(40, 40, 40, 40);
  auto* field = new VossaTextField({QStringLiteral("List name"), QStringLiteral("Name"),
                                    Binding<QString>([&name] { return name; },
                                                     [&](const QString& text) {
                                                       writes.push_back(text);
                                                       name = text;
                                                     }),
                                    false,
                                    [&] {
                                      ++submits;
                                      // Copied from the binding and not from the field, so the
                                      // check on `submitted` shows that the last keystroke was
                                      // written before the submit ran.
                                      submitted = name;
                                    }},
                                   &window);
  column->addWidget(field);
  window.resize(320, 120);
  window.show();
  ASSERT_TRUE(activate(window));

  // Found as a screen reader finds it, and clicked into.
  QAccessibleInterface* element = findByName(QAccessible::queryAccessibleInterface(&window), QStringLiteral("List name"));
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->role(), QAccessible::EditableText);
  const QPoint centre = element->rect().center();
  ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(centre.x()), std::to_string(centre.y())}));
  ASSERT_TRUE(xdotool({"click", "1"}));
  auto* edit = dynamic_cast<QLineEdit*>(field->formWidget());
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(eventually([&] { return edit->hasFocus(); }));

  ASSERT_TRUE(xdotool({"type", "--delay", "60", "Deep work"}));
  ASSERT_TRUE(eventually([&] { return name == QStringLiteral("Deep work"); }));
  // One write for each keystroke, the space included: "Deep work" is 4 + 1 + 4 = 9, and the first
  // write holds only "D". An extra write on focus would raise the count.
  EXPECT_EQ(writes.front(), QStringLiteral("D"));
  EXPECT_EQ(writes.size(), 9U);
  EXPECT_EQ(submits, 0);

  ASSERT_TRUE(xdotool({"key", "Return"}));
  ASSERT_TRUE(eventually([&] { return submits >= 1; }));
  // The wait above ends at the first submit, so pending events are run before the count is
  // compared, to let a second one show.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(submits, 1);
  EXPECT_EQ(submitted, QStringLiteral("Deep work"));
  EXPECT_EQ(edit->text(), QStringLiteral("Deep work"));
}

}  // namespace VOSSA_FILE
}  // namespace
