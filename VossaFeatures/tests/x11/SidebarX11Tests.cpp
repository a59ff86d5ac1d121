// The sidebar in a real top-level window on the private X server, clicked with the real pointer
// (xdotool) as a person would, its rows found as a screen reader finds them.

#include <VossaFeatures/SidebarView.h>

#include <support/SeededModel.h>
#include <x11/X11Testing.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/Seed.h>
#include <VossaCopy/Copy.h>

#include <QAccessible>
#include <QApplication>
#include <QPoint>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

using namespace vossa::features;
using Section = vossa::appcore::Router::Section;

namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;

bool clickAt(QPoint global) {
  return xdotool({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())}) &&
         xdotool({"click", "1"});
}

TEST(SidebarX11, ARealClickOnARowSelectsItsSectionAndTheEmptySpaceBelowKeepsIt) {
  featuretest::SeededModel seeded(vossa::appcore::Seed::running, "UTC", 10, 0);
  vossa::appcore::Router router;
  QWidget window;
  window.setWindowTitle(QStringLiteral("Sidebar"));
  auto* sidebar = new SidebarView(*seeded.model, router, &window);
  window.resize(220, 560);
  sidebar->setGeometry(0, 0, 220, 560);
  window.show();
  ASSERT_TRUE(activate(window));

  QAccessibleInterface* lists = findByName(QAccessible::queryAccessibleInterface(&window),
                                           QString::fromStdString(vossa::copy::Copy::Window::lists()));
  ASSERT_NE(lists, nullptr);
  EXPECT_EQ(lists->role(), QAccessible::ListItem);
  ASSERT_TRUE(clickAt(lists->rect().center()));
  ASSERT_TRUE(eventually([&] { return *router.section == Section::lists; }));
  EXPECT_TRUE(eventually([&] { return lists->state().selected; }));

  // Between the last row and the footer: the list's empty space.
  const QWidget* last = sidebar->rows().back();
  const QPoint below = last->mapToGlobal(QPoint(last->width() / 2, last->height() + 60));
  ASSERT_LT(below.y(), sidebar->phone()->mapToGlobal(QPoint(0, 0)).y());
  sidebar->list()->clearFocus();
  ASSERT_FALSE(sidebar->list()->hasFocus());
  ASSERT_TRUE(clickAt(below));
  // The click lands: the list takes keyboard focus from it, and the section stays.
  ASSERT_TRUE(eventually([&] { return sidebar->list()->hasFocus(); }));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(*router.section, Section::lists);
  EXPECT_TRUE(sidebar->row(Section::lists)->isSelected());
}

}  // namespace VOSSA_FILE
}  // namespace
