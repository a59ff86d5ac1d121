// A fix line in a real top-level window on the private X server, used as a person would: its fix
// button found by its accessible name and clicked once with the pointer (xdotool).

#include <VossaDesign/Notices.h>

#include "X11Testing.h"

#include <QAccessible>
#include <QApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace vossa::design;
using namespace vossa::design::x11_testing;

namespace {
namespace VOSSA_FILE {

TEST(FixLineX11, OneRealClickRunsTheFixOnceAndTheLineStaysAsItWas) {
  int fixes = 0;
  QWidget window;
  window.setWindowTitle(QStringLiteral("Fix line"));
  window.resize(360, 120);
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(24, 24, 24, 24);
  auto* line = new FixLine({QStringLiteral("Blocking is paused: Vossa needs permission."),
                            NowAction{QStringLiteral("Fix"), [&fixes] { ++fixes; }}},
                           &window);
  column->addWidget(line);
  column->addStretch();
  window.show();
  ASSERT_TRUE(xdotool({"windowactivate", "--sync", std::to_string(window.winId())}));
  ASSERT_TRUE(eventually([&] { return window.isActiveWindow() && line->isVisible(); }));

  QAccessibleInterface* button = findByName(QAccessible::queryAccessibleInterface(&window), QStringLiteral("Fix"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->role(), QAccessible::Button);
  const QRect lineBefore = line->geometry();
  const QRect buttonBefore = button->rect();
  const QList<QWidget*> partsBefore = line->findChildren<QWidget*>();

  const QPoint centre = buttonBefore.center();
  ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(centre.x()), std::to_string(centre.y())}));
  ASSERT_TRUE(xdotool({"click", "1"}));
  ASSERT_TRUE(eventually([&] { return fixes > 0; }));
  // Give a second run every chance to show itself before counting.
  eventually([&] { return fixes > 1; }, std::chrono::seconds(1));
  EXPECT_EQ(fixes, 1);

  EXPECT_TRUE(line->isVisible());
  EXPECT_EQ(line->geometry(), lineBefore);
  EXPECT_EQ(button->rect(), buttonBefore);
  EXPECT_EQ(line->findChildren<QWidget*>(), partsBefore);
  EXPECT_EQ(line->value().text, QStringLiteral("Blocking is paused: Vossa needs permission."));
}

}  // namespace VOSSA_FILE
}  // namespace
