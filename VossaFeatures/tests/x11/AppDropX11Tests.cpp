// An application dragged in from another program on the private X server: vossa-testapp offers a
// desktop entry's file URL as a file manager does, the real pointer carries it over a widget that
// takes application drops, and the drop goes through the X drag-and-drop protocol end to end.

#include <VossaFeatures/AppDropState.h>
#include <VossaFeatures/AppDropTarget.h>

#include <x11/X11Testing.h>

#include "support/DropKit.h"

#include <Foundation/ManualExecutor.h>
#include <Foundation/UUID.h>
#include <Platform/FakeWorkspace.h>
#include <VossaAppCore/InstalledApp.h>
#include <VossaAppCore/SystemAppCatalog.h>
#include <support/TestAppProcess.h>

#include <QPoint>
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
using Strings = std::vector<std::string>;

TEST(AppDropX11, AnEntryDraggedFromAnotherProgramIsNamedWhileHoveringAndAddedOnceOnRelease) {
  ManualExecutor executor;
  platform::FakeWorkspace workspace;
  drop_kit::DropFolder files;
  const std::string entry = files.entry("org.example.Sketch.desktop", "Sketch Pad");
  appcore::SystemAppCatalog catalog(workspace, executor, {.root = files.path(), .locale = std::nullopt});
  AppDropState state;
  const UUID key;
  Strings added;

  QWidget window;
  window.setWindowTitle(QStringLiteral("Drop target"));
  window.setGeometry(900, 500, 320, 240);  // clear of where the source opens
  auto* area = new QWidget(&window);
  area->setGeometry(40, 40, 240, 160);
  new AppDropTarget(area, catalog, state, key, [&](const appcore::InstalledApp& app) { added.push_back(app.name); },
                    executor);
  window.show();
  ASSERT_TRUE(activate(window));

  testsupport::TestAppProcess source(VOSSA_TESTAPP, {"--id", "org.example.Files", "--window", "240x180:Drag source"});
  ASSERT_TRUE(source.ready());
  // Press over the source's window, as a person starts a drag, and let it start dragging there.
  ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "^Drag source$", "windowactivate", "--sync", "%1",
                       "mousemove", "--sync", "--window", "%1", "120", "90", "mousedown", "1"}));
  source.send("drag " + entry);
  ASSERT_EQ(source.readLine(), "dragging");

  // Waits as eventually() does, running the executor's posts as they come.
  const auto pumped = [&](const std::function<bool()>& done,
                          std::chrono::milliseconds patience = std::chrono::seconds(20)) {
    return eventually(
        [&] {
          executor.runUntilIdle();
          return done();
        },
        patience);
  };
  const QPoint inside = area->mapToGlobal(area->rect().center());
  for (const QPoint& step : {inside - QPoint(60, 40), inside}) {
    ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(step.x()), std::to_string(step.y())}));
  }
  EXPECT_TRUE(pumped([&] { return state.target.get() == key && state.name.get() == "Sketch Pad"; }))
      << "hovering names the application";
  EXPECT_TRUE(added.empty());

  ASSERT_TRUE(xdotool({"mouseup", "1"}));
  ASSERT_TRUE(pumped([&] { return !added.empty(); }));
  EXPECT_EQ(source.readLine(), "dropped 1") << "the source sees its copy taken";
  pumped([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_EQ(added, Strings{"Sketch Pad"}) << "added once";
  EXPECT_EQ(state.target.get(), std::nullopt);
  EXPECT_EQ(state.name.get(), std::nullopt);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
