/*
 * Asks for widget reloads while no session bus can be reached, and expects a single log message
 * and no timer left behind.
 */
#include <Platform/WidgetCenter.h>

#include <Foundation/Logger.h>
#include <Foundation/ManualExecutor.h>

#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <string>

namespace vossa::platform {
namespace {
namespace VOSSA_FILE {

using testsupport::ScopedEnv;
using testsupport::TempFolder;

TEST(BusWidgetCenterTests, WithoutASessionBusReloadsAreDroppedAndToldOnce) {
  TempFolder folder;
  // The address names a socket in a fresh folder where nothing listens, so connecting has to fail.
  ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder / "no-bus"));
  ManualExecutor executor;
  vossa::LogCapture capture;
  BusWidgetCenter center(executor);
  center.reloadAllTimelines();
  center.reloadAllControls();
  center.reloadAllTimelines();
  executor.runUntilIdle();
  EXPECT_TRUE(executor.armedTimers().empty());
  const auto messages = capture.messages();
  ASSERT_EQ(messages.size(), 1u);
  // Searching backwards from position 0 matches only a prefix, which leaves the reason after it
  // free to vary.
  EXPECT_EQ(messages[0].rfind("No session bus, so widgets are not reloaded: cannot connect to the session bus", 0), 0u)
      << messages[0];
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::platform
