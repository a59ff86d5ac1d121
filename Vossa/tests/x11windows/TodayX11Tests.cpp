// The Today section in the program's own main window on a real X server: a gentle Block runs, the
// window opens on Today with the now card "today.now" and, beside Breathe now, the caption naming
// the breathe hot key in the desktop's key names. A person clicks "Turn off…" on the card, the
// question comes up over the window, Escape keeps the Block; the second time Return turns it off.

#include "windows/WindowFixture.h"

#include <support/OtherXClient.h>

#include <VossaAppCoreTestKit/AppModelKit.h>
#include <VossaCopy/Copy.h>
#include <VossaFeatures/AlertPresenter.h>
#include <VossaDesign/RoleText.h>
#include <VossaFeatures/Today/TodayView.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <string>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using appcore::Router;

class TodayX11Test : public ::testing::Test, public windowtest::WindowFixture {
 protected:
  TodayX11Test() {
    // The program's own window contents, and a gentle Block running from 09:00.
    model->start(false);
    coordinator.reset();
    coordinator = std::make_unique<WindowCoordinator>(*model, router, nullptr, defaults, WindowContents::application());
  }

  // Runs the model's posted work and the window's events until `done` holds.
  bool settled(const std::function<bool()>& done) {
    return eventually([&] {
      kit.exec.runUntilIdle();
      return done();
    });
  }
  QMessageBox* alert(QWidget* main) const {
    return main->findChild<QMessageBox*>(QString::fromLatin1(features::MessageBoxAlertPresenter::objectName));
  }
  bool click(QWidget* widget) {
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    return testsupport::xdotool(
        {"mousemove", "--sync", std::to_string(centre.x()), std::to_string(centre.y()), "click", "1"});
  }
};

TEST_F(TodayX11Test, aPersonTurnsTheRunningBlockOffFromTheNowCard) {
  const domain::Block work = appcore::modeltest::workBlock(domain::Mode::gentle);
  ASSERT_TRUE(model->save(work).has_value());
  kit.exec.advance(60);
  ASSERT_TRUE(model->settings->breatheShortcut) << "the default breathe hot key";

  router.show(Router::Window::main());
  QWidget* main = coordinator->mainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(*router.section, Router::Section::today);
  ASSERT_TRUE(settled([&] { return main->findChild<QWidget*>(QStringLiteral("today.now")) != nullptr; }));
  auto* caption = dynamic_cast<design::RoleText*>(main->findChild<QWidget*>(QStringLiteral("today.breatheShortcut")));
  ASSERT_NE(caption, nullptr);
  EXPECT_TRUE(caption->isVisible());
  EXPECT_EQ(caption->text().toStdString(), copy::Copy::Today::fromAnywhere("Ctrl+Alt+Super+B"));

  ASSERT_TRUE(testsupport::xdotool({"windowactivate", "--sync", std::to_string(main->winId())}));
  ASSERT_TRUE(eventually([&] { return main->isActiveWindow(); }));
  auto action = [&] { return main->findChild<QAbstractButton*>(QStringLiteral("today.now.action")); };
  ASSERT_TRUE(settled([&] { return action() && action()->isVisible(); }));
  EXPECT_EQ(action()->accessibleName().toStdString(), copy::Copy::Today::turnOff());

  // Escape keeps the Block.
  ASSERT_TRUE(click(action()));
  ASSERT_TRUE(settled([&] { return alert(main) && alert(main)->isActiveWindow(); }));
  EXPECT_EQ(alert(main)->windowModality(), Qt::WindowModal);
  EXPECT_EQ(alert(main)->text().toStdString(), copy::Copy::Today::turnOffTitle("Work"));
  ASSERT_TRUE(testsupport::xdotool({"key", "Escape"}));
  ASSERT_TRUE(settled([&] { return !alert(main); }));
  EXPECT_TRUE(model->block(work.id)->isEnabled);

  // Return turns it off.
  ASSERT_TRUE(settled([&] { return action() && action()->isVisible(); }));
  ASSERT_TRUE(click(action()));
  ASSERT_TRUE(settled([&] { return alert(main) && alert(main)->isActiveWindow(); }));
  ASSERT_TRUE(testsupport::xdotool({"key", "Return"}));
  EXPECT_TRUE(settled([&] { return !model->block(work.id)->isEnabled; }));
  EXPECT_TRUE(settled([&] { return !alert(main); }));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
