// The native switch in a real top-level window on the private X server, used as a person would:
// found by its accessible name, clicked with the pointer and flipped back with Space (xdotool).

#include <VossaDesign/PlainText.h>
#include <VossaDesign/Switch.h>

#include "X11Testing.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>

using namespace vossa::design;
using namespace vossa::design::x11_testing;

namespace {
namespace VOSSA_FILE {

TEST(SwitchX11, AClickAndSpaceFlipTheCallersValueAndARedrawKeepsFocusAndPointer) {
  bool isOn = false;
  int writes = 0;
  const Binding<bool> binding([&isOn] { return isOn; }, [&](const bool& v) {
    ++writes;
    isOn = v;
  });

  QWidget window;
  window.setWindowTitle(QStringLiteral("Switch"));
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(40, 40, 40, 40);
  auto* title = new QLabel(&window);
  PlainText::setLabel(title, QStringLiteral("Wind Down"));
  column->addWidget(title);
  auto* sw = new VossaSwitch({binding, QStringLiteral("Ultra Hard"), SwitchSize::regular}, &window);
  column->addWidget(sw);
  window.show();
  ASSERT_TRUE(xdotool({"windowactivate", "--sync", std::to_string(window.winId())}));
  ASSERT_TRUE(eventually([&] { return window.isActiveWindow(); }));

  QAccessibleInterface* element = findByName(QAccessible::queryAccessibleInterface(&window), "Ultra Hard");
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->role(), QAccessible::CheckBox);
  EXPECT_FALSE(element->state().checked);

  const QPoint centre = element->rect().center();
  ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(centre.x()), std::to_string(centre.y())}));
  ASSERT_TRUE(xdotool({"click", "1"}));
  ASSERT_TRUE(eventually([&] { return isOn; }));
  EXPECT_TRUE(element->state().checked);

  ASSERT_TRUE(xdotool({"key", "space"}));
  ASSERT_TRUE(eventually([&] { return writes == 2; }));
  EXPECT_FALSE(isOn);
  EXPECT_FALSE(element->state().checked);

  // The caller redraws the switch while it has focus and the pointer over it: the same widget
  // keeps both, and shows the new value and label.
  QWidget* form = sw->formWidget();
  ASSERT_TRUE(eventually([&] { return form->hasFocus() && form->underMouse(); }));
  bool locked = true;
  sw->set({Binding<bool>([&locked] { return locked; }, [&locked](const bool& v) { locked = v; }),
           QStringLiteral("Ultra Hard until 7:00"), SwitchSize::regular});
  QCoreApplication::processEvents();
  EXPECT_EQ(sw->formWidget(), form);
  EXPECT_TRUE(form->hasFocus());
  EXPECT_TRUE(form->underMouse());
  EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Ultra Hard until 7:00"));
  EXPECT_TRUE(element->state().checked);
  EXPECT_EQ(writes, 2);
}

}  // namespace VOSSA_FILE
}  // namespace
