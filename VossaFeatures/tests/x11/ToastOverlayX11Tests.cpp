// The toast layer over a section in a real top-level window on the private X server, clicked with
// the pointer (xdotool): a click on the toast stays on the toast, a click anywhere else reaches the
// section below, and once the toast's time is up the place it held passes clicks through again.

#include <VossaFeatures/MainWindowView.h>

#include "../support/SeededModel.h"

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Seed.h>
#include <VossaDesign/Motion.h>

#include <x11/X11Testing.h>

#include <QAccessible>
#include <QApplication>
#include <QGridLayout>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using namespace design::x11_testing;

bool clickAt(const QPoint& global) {
  return xdotool({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())}) &&
         xdotool({"click", "1"});
}

TEST(ToastOverlayX11, ClicksReachTheSectionEverywhereButOnTheToast) {
  featuretest::SeededModel seeded(appcore::Seed::firm, "Europe/Berlin", 10, 0);
  appcore::AppModel& model = *seeded.model;

  QWidget window;
  window.setWindowTitle(QStringLiteral("Toast"));
  auto* grid = new QGridLayout(&window);
  grid->setContentsMargins(0, 0, 0, 0);
  auto* section = new QPushButton(QStringLiteral("Section"), &window);
  section->setMinimumSize(480, 300);
  int sectionClicks = 0;
  QObject::connect(section, &QPushButton::clicked, &window, [&] { ++sectionClicks; });
  grid->addWidget(section, 0, 0);
  grid->addWidget(new ToastOverlay(model, &window), 0, 0);
  window.move(60, 60);
  window.show();
  ASSERT_TRUE(eventually([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));

  model.toast.set(appcore::Toast("Block saved"));
  QAccessibleInterface* toast = nullptr;
  ASSERT_TRUE(eventually([&] {
    toast = findByName(QAccessible::queryAccessibleInterface(&window), QStringLiteral("Block saved"));
    return toast != nullptr && toast->rect().height() > 0;
  }));
  const QPoint onTheToast = toast->rect().center();

  ASSERT_TRUE(clickAt(onTheToast));
  ASSERT_TRUE(clickAt(window.mapToGlobal(QPoint(window.width() / 2, window.height() - 40))));
  EXPECT_TRUE(eventually([&] { return sectionClicks == 1; }));
  eventually([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(sectionClicks, 1);

  // Its three seconds are up: the toast is gone and its place takes clicks for the section.
  seeded.exec.advance(design::ToastTiming::visible);
  EXPECT_FALSE(model.toast.get().has_value());
  ASSERT_TRUE(clickAt(onTheToast));
  EXPECT_TRUE(eventually([&] { return sectionClicks == 2; }));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
