// The main menu's key equivalents on a real X server, pressed by xdotool: they work in a window
// that is not the main window (the main window was never opened), the hidden Ctrl+= among them;
// the open View menu shows them in names and they still work; Delete asks over the main window
// and deletes only when the alert's Delete is clicked.

#include "MainMenuController.h"
#include "windows/WindowFixture.h"

#include <support/OtherXClient.h>
#include <x11/X11Testing.h>

#include <VossaAppCoreTestKit/AppModelKit.h>
#include <VossaCopy/Copy.h>
#include <VossaFeatures/AlertPresenter.h>

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <string>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using appcore::Router;

class MainMenuX11Test : public ::testing::Test, public windowtest::WindowFixture {
 protected:
  MainMenuX11Test() {
    menu = std::make_unique<MainMenuController>(*model, router, coordinator.get(), nullptr, alerts);
    menu->build();
    menu->attachTo(*coordinator);
  }
  ~MainMenuX11Test() override { menu.reset(); }

  // Makes the window the active one through the window manager, then presses the keys in it.
  static bool press(QWidget* window, const std::string& keys) {
    const std::string id = std::to_string(window->winId());
    return testsupport::xdotool({"windowactivate", "--sync", id}) &&
           eventually([&] { return window->isActiveWindow(); }) && testsupport::xdotool({"key", keys});
  }

  features::MessageBoxAlertPresenter alerts;
  std::unique_ptr<MainMenuController> menu;
};

TEST_F(MainMenuX11Test, theKeyEquivalentsWorkInTheBreatheWindow) {
  router.show(Router::Window::breathe());
  QWidget* breathe = coordinator->breatheWindow();
  ASSERT_NE(breathe, nullptr);
  ASSERT_EQ(coordinator->mainWindow(), nullptr);

  // The hidden Bigger Text.
  ASSERT_TRUE(press(breathe, "ctrl+equal"));
  EXPECT_TRUE(eventually([&] { return model->settings->textSizeOffset == 2; }));

  // New Block: the main window comes with the sheet, and the bar goes onto it.
  ASSERT_TRUE(press(breathe, "ctrl+n"));
  EXPECT_TRUE(eventually([&] { return router.sheet->has_value(); }));
  EXPECT_EQ(*router.sheet, Router::Sheet::newBlock());
  ASSERT_NE(coordinator->mainWindow(), nullptr);
  EXPECT_EQ(menu->menu()->parentWidget(), coordinator->mainWindow());
}

TEST_F(MainMenuX11Test, theOpenViewMenuShowsTheKeysInNamesAndTheyStillWork) {
  router.show(Router::Window::main());
  QWidget* main = coordinator->mainWindow();
  ASSERT_NE(main, nullptr);
  QMenuBar* bar = menu->menu();
  ASSERT_TRUE(eventually([&] { return bar->parentWidget() == main && bar->isVisible(); }));
  QAction* view = nullptr;
  for (QAction* top : bar->actions())
    if (top->text().toStdString() == copy::Copy::Menus::view()) view = top;
  ASSERT_NE(view, nullptr);
  ASSERT_NE(*router.section, Router::Section::blocks);

  // Clicked open, as a person would.
  const QPoint centre = bar->mapToGlobal(bar->actionGeometry(view).center());
  ASSERT_TRUE(testsupport::xdotool({"windowactivate", "--sync", std::to_string(main->winId())}));
  ASSERT_TRUE(testsupport::xdotool(
      {"mousemove", "--sync", std::to_string(centre.x()), std::to_string(centre.y()), "click", "1"}));
  ASSERT_TRUE(eventually([&] { return view->menu()->isVisible(); }));
  const QList<QAction*> items = view->menu()->actions();
  ASSERT_GE(items.size(), 5);
  for (int i = 0; i < 5; ++i) {
    const std::string text = items[i]->text().toStdString();
    EXPECT_TRUE(text.ends_with("\tCtrl+" + std::to_string(i + 1))) << text;
  }

  // The real key still selects its section, with the menu open.
  ASSERT_TRUE(testsupport::xdotool({"key", "ctrl+2"}));
  EXPECT_TRUE(eventually([&] { return *router.section == Router::Section::blocks; }));
  testsupport::xdotool({"key", "Escape"});
}

TEST_F(MainMenuX11Test, deleteAsksOverTheMainWindowAndDeletesOnlyWhenTheAlertSaysSo) {
  const domain::AppList reading = appcore::modeltest::siteList("Reading", {"news.example"});
  ASSERT_TRUE(model->save(reading).has_value());
  router.show(Router::Window::main());
  QWidget* main = coordinator->mainWindow();
  ASSERT_NE(main, nullptr);
  router.section.set(Router::Section::lists);
  router.selectedList.set(reading.id);
  const auto alert = [&] {
    return main->findChild<QMessageBox*>(QString::fromLatin1(features::MessageBoxAlertPresenter::objectName));
  };

  // Escape in the alert: nothing is deleted.
  ASSERT_TRUE(press(main, "ctrl+BackSpace"));
  ASSERT_TRUE(eventually([&] { return alert() && alert()->isVisible(); }));
  EXPECT_EQ(alert()->windowModality(), Qt::WindowModal);
  EXPECT_TRUE(model->list(reading.id));
  ASSERT_TRUE(testsupport::xdotool({"key", "Escape"}));
  ASSERT_TRUE(eventually([&] { return !alert(); }));
  EXPECT_TRUE(model->list(reading.id));

  // A click on Delete, as a person would: the list goes.
  ASSERT_TRUE(press(main, "ctrl+BackSpace"));
  // Clicked once it is placed and active (the window manager places it first).
  ASSERT_TRUE(eventually([&] { return alert() && alert()->isActiveWindow(); }));
  QAccessibleInterface* button = design::x11_testing::findByName(QAccessible::queryAccessibleInterface(alert()),
                                            QString::fromStdString(copy::Copy::Lists::delete_()));
  ASSERT_NE(button, nullptr);
  const QPoint centre = button->rect().center();
  ASSERT_TRUE(testsupport::xdotool(
      {"mousemove", "--sync", std::to_string(centre.x()), std::to_string(centre.y()), "click", "1"}));
  EXPECT_TRUE(eventually([&] { return !model->list(reading.id); }));
  EXPECT_FALSE(router.selectedList->has_value());
  EXPECT_TRUE(eventually([&] { return !alert(); }));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
