// The main menu's key equivalents on a real X server, pressed by xdotool: they work in a window
// that is not the main window (the main window was never opened), the hidden Ctrl+= among them;
// the open View menu shows them in names and they still work.

#include "MainMenuController.h"
#include "windows/WindowFixture.h"

#include <support/OtherXClient.h>

#include <VossaCopy/Copy.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <string>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using appcore::Router;

class MainMenuX11Test : public ::testing::Test, public windowtest::WindowFixture {
 protected:
  MainMenuX11Test() {
    menu = std::make_unique<MainMenuController>(*model, router, coordinator.get(), nullptr);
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

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
