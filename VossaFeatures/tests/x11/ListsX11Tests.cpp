// The Lists section in a real window on the private X server: a real click selects a row and gives
// the table the keys, and Down then moves the selection. (An application dragged in from another
// program is tested in process, ListsViewTests: the X drag onto a row did not arrive here.)

#include <VossaFeatures/Lists/ListsView.h>

#include <x11/X11Testing.h>

#include "support/BlockKit.h"
#include "support/DropKit.h"

#include <DomainModel/AppID.h>
#include <DomainModel/AppList.h>
#include <VossaAppCore/FakeAppCatalog.h>
#include <VossaAppCore/InstalledApp.h>
#include <VossaCopy/Copy.h>
#include <support/TestAppProcess.h>

#include <QApplication>
#include <QPoint>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;

domain::AppList ownList(std::string name) {
  return domain::AppList(UUID(), std::move(name), domain::Look{}, std::nullopt, {}, {}, {}, Date(0));
}

bool moveTo(QPoint global) {
  return xdotool({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())});
}

TEST(ListsX11, ARealClickSelectsARowAndTheArrowKeysMoveOn) {
  featuretest::BlockKit kit;
  const domain::AppList first = ownList("Reading"), second = ownList("Games night");
  kit.use({}, {first, second});

  QWidget window;
  window.setWindowTitle(QStringLiteral("Lists"));
  window.setGeometry(200, 200, 380, 320);
  auto* column = new QVBoxLayout(&window);
  auto* view = new ListsView(kit.model, kit.router, kit.state);
  column->addWidget(view);
  window.show();
  ASSERT_TRUE(activate(window));
  const auto pumped = [&](const std::function<bool()>& done,
                          std::chrono::milliseconds patience = std::chrono::seconds(20)) {
    return eventually(
        [&] {
          kit.seeded.exec.runUntilIdle();
          return done();
        },
        patience);
  };

  // A click selects the first row; Down then selects the second.
  ListTableRow* reading = view->row(first.id);
  ASSERT_TRUE(moveTo(reading->mapToGlobal(reading->rect().center())));
  ASSERT_TRUE(xdotool({"click", "1"}));
  ASSERT_TRUE(pumped([&] { return kit.router.selectedList.get() == first.id; }));
  ASSERT_TRUE(xdotool({"key", "Down"}));
  EXPECT_TRUE(pumped([&] { return kit.router.selectedList.get() == second.id; }));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
