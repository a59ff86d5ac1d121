// The primary's windows on a real X server: their WM_CLASS is the one its desktop entry names, so
// the workspace's naming rule gives them the application's bundle identifier (label "x11").

#include "AppProcesses.h"

#include <Foundation/PollExecutor.h>
#include <Platform/ApplicationDirectory.h>
#include <Platform/DesktopEntry.h>
#include <Platform/X11Workspace.h>
#include <support/PrivateDisplay.h>
#include <support/RunUntil.h>
#include <support/TestAppProcess.h>

#include <gtest/gtest.h>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using apptest::Process;
using apptest::Session;
using namespace vossa;

TEST(PrimaryWindowsOnX11, CarryTheEntrysWindowClassAndAreNamedByTheBundleIdentifier) {
  Session session;
  auto environment = session.environment();
  // An entry already in the environment goes first: with two ASAN_OPTIONS entries, a lookup by
  // name could find the old one and not the value pushed below.
  std::erase_if(environment, [](const std::string& e) { return e.starts_with("ASAN_OPTIONS="); });
  environment.push_back(std::string("ASAN_OPTIONS=") + testsupport::kTestAppAsanOptions);  // Qt's X libraries
  Process primary(session.root, {VOSSA_RECORDING_APP, "vossa://main"}, environment);
  // A status from the primary ends the wait too, so an early exit does not use up the whole
  // timeout.
  ASSERT_TRUE(eventually([&] { return session.recorded().size() == 2 || primary.status(); }))
      << primary.standardError();

  auto entry = platform::DesktopEntry::read(session.data + "/applications/app.vossa.Vossa.desktop");
  ASSERT_TRUE(entry);
  const auto startupWMClass = entry->string("StartupWMClass");
  ASSERT_TRUE(startupWMClass);

  // Declared before the connection and the workspace that use it, so it is destroyed after them.
  PollExecutor loop;
  auto connection = platform::X11Connection::open(loop);
  ASSERT_TRUE(connection) << connection.error();
  platform::X11Workspace workspace(**connection, loop,
                                   platform::ApplicationDirectory({session.data + "/applications"}, "C"));
  std::optional<platform::X11Workspace::Snapshot> found;
  // Each check takes a new snapshot, since the window may appear only after the wait has begun;
  // the match by pid passes over other applications.
  ASSERT_TRUE(testsupport::runUntil(loop, [&] {
    for (auto& app : workspace.snapshot())
      if (app.app.pid == primary.pid()) found = app;
    return found.has_value();
  })) << primary.standardError();

  ASSERT_FALSE(found->windows.empty());
  auto windowClass = platform::readProperties(**connection, {found->windows.front()}, XCB_ATOM_WM_CLASS).front();
  ASSERT_TRUE(windowClass && windowClass->texts());
  // WM_CLASS holds two strings, the instance name and then the class, so index 1 below is the one
  // to compare with StartupWMClass.
  ASSERT_EQ(windowClass->texts()->size(), 2u);
  EXPECT_EQ(windowClass->texts()->at(1), *startupWMClass);
  // The identifier equals the entry's file name, app.vossa.Vossa.desktop, without its suffix.
  EXPECT_EQ(found->app.bundleIdentifier, "app.vossa.Vossa");
  EXPECT_EQ(found->app.localizedName, "Vossa");
  primary.terminate();
}

}  // namespace VOSSA_FILE
}  // namespace

int main(int argc, char** argv) { return vossa::testsupport::runTestsOnPrivateDisplay(argc, argv); }
