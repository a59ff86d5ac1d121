// A later launch handed over to the running application opens the main window when none of the
// application's own windows shows, whatever else of it is on screen: a veil over a blocked app's
// window is no window of Vossa's, so starting Vossa again while one shows still brings Vossa up.

#include "QuitFixture.h"

#include "WindowContents.h"
#include "WindowCoordinator.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using appcore::Router;

struct HandOver : ::testing::Test, quittest::QuitFixture {
  ~HandOver() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // Launched on the running seed with the program's window coordinator; a veil shows (a visible
  // top-level window of the process that is not one of the coordinator's).
  void SetUp() override {
    launch(appcore::Seed::running);
    delegate.startUp = [](AppDelegate&) {};
    delegate.launchingFinished({});
    delegate.windows = std::make_unique<WindowCoordinator>(*delegate.model, delegate.router, nullptr, defaults,
                                                          WindowContents::application());
    delegate.hasVisibleWindows = [] { return true; };
    delegate.router.openWindow = [this](const Router::Window& window) { opened.push_back(window); };
  }

  std::vector<Router::Window> opened;
};

TEST_F(HandOver, ALaterLaunchOpensTheMainWindowWhileOnlyAVeilShowsAndNothingWhileAWindowOfItsOwnShows) {
  delegate.handOver({});
  EXPECT_EQ(opened, std::vector<Router::Window>{Router::Window::main()});

  QWidget* own = delegate.windows->showFirstRun();
  ASSERT_NE(own, nullptr);
  own->setAttribute(Qt::WA_DontShowOnScreen);
  own->show();
  QCoreApplication::processEvents();
  opened.clear();
  delegate.handOver({});
  EXPECT_TRUE(opened.empty());
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
