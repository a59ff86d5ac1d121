// The Blocks section in a real top-level window on the private X server, used with the real
// pointer (xdotool) as a person would: a list row of the first Block's page, beside the table on
// a wide window, dragged onto another Block's row adds that list to it.

#include <VossaFeatures/Blocks/BlockDetailView.h>
#include <VossaFeatures/Blocks/BlocksView.h>
#include <VossaFeatures/MainWindowMetrics.h>
#include <VossaFeatures/RecordingAlertPresenter.h>

#include <support/BlockKit.h>
#include <x11/X11Testing.h>

#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/TimeOfDay.h>
#include <DomainModel/Weekday.h>
#include <VossaDesign/EnvironmentEntry.h>

#include <QApplication>
#include <QPoint>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;
using featuretest::BlockKit;
namespace dt = domain::domaintest;

bool pointAt(QPoint global) {
  return xdotool({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())});
}

TEST(BlocksX11, AListRowOfTheDetailDraggedOntoAnotherBlocksRowAddsTheList) {
  BlockKit kit;
  const domain::AppList chat = dt::testList({.id = UUID(), .name = "Chat", .websites = {"chat.example"}});
  const domain::Block first = BlockKit::saturday("First", {chat.id});
  const domain::Block second = BlockKit::saturday("Second");
  kit.use({first, second}, {chat});

  QWidget window;
  window.setWindowTitle(QStringLiteral("Blocks"));
  design::setEnvironmentEntry(&window, mainWindowMetrics, MainWindowMetrics{{1280, 800}});
  RecordingAlertPresenter alerts;
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(0, 0, 0, 0);
  auto* view = new BlocksView(kit.model, kit.router, kit.state, &alerts);
  column->addWidget(view);
  window.resize(1060, 760);
  window.show();
  ASSERT_TRUE(activate(window));
  kit.seeded.exec.runUntilIdle();  // the start task
  ASSERT_TRUE(eventually([&] { return view->detail() != nullptr && !view->detail()->listRows().empty(); }));
  ASSERT_EQ(view->rows().size(), 2u);

  // Pressed on the list row, moved in steps onto the second row, released there. The drag runs an
  // event loop of its own until the drop, so the pointer is moved from another thread while this
  // one keeps the events flowing.
  QWidget* listRow = view->detail()->listRows().front();
  QWidget* target = view->rows()[1];
  const QPoint from = listRow->mapToGlobal(QPoint(listRow->width() / 3, listRow->height() / 2));
  const QPoint to = target->mapToGlobal(QPoint(target->width() / 3, target->height() / 2));
  std::atomic<bool> moved{false};
  std::thread person([&] {
    bool ok = pointAt(from) && xdotool({"mousedown", "1"});
    for (int step = 1; ok && step <= 12; ++step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      ok = pointAt(from + (to - from) * step / 12);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    moved = xdotool({"mouseup", "1"}) && ok;
  });
  const bool added = eventually([&] { return kit.model.block(second.id)->listIDs == std::vector<UUID>{chat.id}; });
  person.join();
  ASSERT_TRUE(moved);
  EXPECT_TRUE(added);
  EXPECT_EQ(*kit.state.draggedList, std::nullopt);
  EXPECT_TRUE(eventually([&] { return !kit.state.blockDropTarget->has_value(); }));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
