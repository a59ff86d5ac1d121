// The Lists section in a real window on the private X server: a real click selects a row and gives
// the table the keys, and Down then moves the selection; a desktop entry dragged by another program
// (vossa-testapp) under the real pointer onto a row names the application while it hovers and is
// added to that row's list when released.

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
#include <QRect>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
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

// The Lists section alone in a plain window at `frame`, shown and active.
struct ListsWindow {
  ListsWindow(featuretest::BlockKit& kit, QRect frame) : kit(kit) {
    window.setWindowTitle(QStringLiteral("Lists"));
    window.setGeometry(frame);
    auto* column = new QVBoxLayout(&window);
    view = new ListsView(kit.model, kit.router, kit.state);
    column->addWidget(view);
    window.show();
  }
  // Waits for `done`, running the model's work while it looks.
  bool pumped(const std::function<bool()>& done, std::chrono::milliseconds patience = std::chrono::seconds(20)) {
    return eventually(
        [&] {
          kit.seeded.exec.runUntilIdle();
          return done();
        },
        patience);
  }

  featuretest::BlockKit& kit;
  QWidget window;
  ListsView* view = nullptr;
};

TEST(ListsX11, ARealClickSelectsARowAndTheArrowKeysMoveOn) {
  featuretest::BlockKit kit;
  const domain::AppList first = ownList("Reading"), second = ownList("Games night");
  kit.use({}, {first, second});

  ListsWindow lists(kit, QRect(200, 200, 380, 320));
  ASSERT_TRUE(activate(lists.window));
  ListsView* view = lists.view;

  // A click selects the first row; Down then selects the second.
  ListTableRow* reading = view->row(first.id);
  ASSERT_TRUE(moveTo(reading->mapToGlobal(reading->rect().center())));
  ASSERT_TRUE(xdotool({"click", "1"}));
  ASSERT_TRUE(lists.pumped([&] { return kit.router.selectedList.get() == first.id; }));
  ASSERT_TRUE(xdotool({"key", "Down"}));
  EXPECT_TRUE(lists.pumped([&] { return kit.router.selectedList.get() == second.id; }));
}

TEST(ListsX11, AnEntryDraggedFromAnotherProgramOntoARowIsNamedWhileHoveringAndAddedToThatList) {
  featuretest::BlockKit kit;
  drop_kit::DropFolder files;
  const std::string entry = files.entry("org.example.Sketch.desktop", "Sketch Pad");
  dynamic_cast<appcore::FakeAppCatalog&>(*kit.model.env().catalog)
      .apps.push_back({domain::AppID("org.example.Sketch"), "Sketch Pad", entry, std::nullopt});
  const domain::AppList first = ownList("Reading"), second = ownList("Games night");
  kit.use({}, {first, second});

  ListsWindow lists(kit, QRect(900, 500, 380, 320));  // clear of where the source opens
  ASSERT_TRUE(activate(lists.window));
  ListsView* view = lists.view;

  testsupport::TestAppProcess source(VOSSA_TESTAPP, {"--id", "org.example.Files", "--window", "240x180:Drag source"});
  ASSERT_TRUE(source.ready());
  ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "^Drag source$", "windowactivate", "--sync", "%1",
                       "mousemove", "--sync", "--window", "%1", "120", "90", "mousedown", "1"}));
  source.send("drag " + entry);
  ASSERT_EQ(source.readLine(), "dragging");
  // The pointer moves from another thread while this one keeps the events flowing: the source
  // sends the next position only after this window has answered the last one (XdndStatus), and
  // a motion made while that answer is outstanding is never sent on.
  ListTableRow* target = view->row(second.id);
  const QPoint inside = target->mapToGlobal(target->rect().center());
  std::atomic<bool> moved{false};
  std::thread person([&] {
    bool ok = true;
    for (int step = 0; ok && step <= 6; ++step) {
      ok = moveTo(inside - QPoint(60, 40) + QPoint(60, 40) * step / 6);
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    moved = ok;
  });
  const bool hovered = lists.pumped([&] {
    return moved && kit.state.appDrop.target.get() == second.id &&
           view->row(second.id)->value().dropLine == QString::fromStdString(copy::Copy::Lists::dropToAdd("Sketch Pad"));
  });
  person.join();
  ASSERT_TRUE(moved);
  EXPECT_TRUE(hovered) << "the row under the pointer did not name the application";
  ASSERT_TRUE(xdotool({"mouseup", "1"}));
  EXPECT_TRUE(lists.pumped([&] { return !kit.model.list(second.id)->apps().empty(); })) << "nothing added";
  EXPECT_EQ(source.readLine(), "dropped 1");
  EXPECT_TRUE(kit.model.list(first.id)->apps().empty());
  EXPECT_EQ(kit.state.appDrop.target.get(), std::nullopt);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
