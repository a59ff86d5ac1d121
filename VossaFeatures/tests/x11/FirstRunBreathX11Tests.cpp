// The first run's breath page in a real window on the private X server: found by its accessible
// name as a screen reader finds it, and Escape pressed by xdotool ends the breath once; the first
// run moves on to the setup and a second Escape does nothing more.

#include <VossaFeatures/FirstRun/FirstRunBreathSteps.h>
#include <VossaFeatures/FirstRun/FirstRunModel.h>

#include <support/BreathKit.h>
#include <x11/X11Testing.h>

#include <DomainModel/ActivityEvent.h>

#include <QAccessible>
#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;

TEST(FirstRunBreathX11, EscapeEndsTheBreathOnce) {
  breathtest::BreathKit k;
  k.start();
  FirstRunModel firstRun(*k.model);
  int moves = 0;
  Connection heard = firstRun.stepChanged().connect([&](FirstRunModel::Step) { ++moves; });

  QWidget window;
  window.setWindowTitle(QStringLiteral("Welcome"));
  auto* column = new QVBoxLayout(&window);
  column->addWidget(new FirstRunBreathingStep(firstRun));
  window.setGeometry(60, 60, 640, 520);
  firstRun.begin();
  window.show();
  ASSERT_TRUE(eventually([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
  ASSERT_TRUE(activate(window));
  ASSERT_NE(findByName(QAccessible::queryAccessibleInterface(&window), QStringLiteral("Calm breath, 1 minute, 0% done")),
            nullptr);

  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_TRUE(eventually([&] { return firstRun.step() == FirstRunModel::Step::setup; }));
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  // Whatever may still be on its way is delivered before counting.
  eventually([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_EQ(moves, 2);  // to the breath, then on to the setup
  EXPECT_EQ(k.count<domain::ActivityEvent::Breath>(), 1u);
  EXPECT_TRUE(firstRun.player()->isFinished());
  EXPECT_FALSE(firstRun.player()->completed());
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
