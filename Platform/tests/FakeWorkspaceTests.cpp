/*
 * Drives FakeWorkspace through a scripted run of applications and checks the signals it emits, the
 * state it reports and the requests it records. The five connected signals append to one shared
 * list, so a single comparison covers their order as well as their number. Repeated calls that
 * change nothing emit nothing, whereas requests to activate or launch are recorded even when they
 * fail.
 */
#include <Platform/FakeWorkspace.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vossa::platform;

namespace {
namespace VOSSA_FILE {

// Always sets bundleIdentifier, which the handlers in the test dereference without checking.
RunningApp app(std::int32_t pid, const char* id, bool active = false) {
  RunningApp a;
  a.pid = pid;
  a.bundleIdentifier = id;
  a.isActive = active;
  return a;
}


TEST(FakeWorkspaceTests, ScriptedAppsChangeAndNotifyAsOnADesktop) {
  FakeWorkspace workspace;
  std::vector<std::string> events;
  auto note = [&](const char* what) {
    return [&events, what](const RunningApp& a) { events.push_back(std::string(what) + " " + *a.bundleIdentifier); };
  };
  auto c1 = workspace.didLaunch.connect(note("launch"));
  auto c2 = workspace.didActivate.connect(note("activate"));
  auto c3 = workspace.didHide.connect(note("hide"));
  auto c4 = workspace.didUnhide.connect(note("unhide"));
  auto c5 = workspace.didTerminate.connect(note("terminate"));

  // An application added as active emits launch and then activate; Mail, added inactive, emits
  // launch alone.
  workspace.addApp(app(10, "com.example.Notes", true));
  workspace.addApp(app(11, "com.example.Mail"));
  EXPECT_EQ(workspace.frontmostApplication()->pid, 10);
  EXPECT_TRUE(workspace.activate(11));
  EXPECT_FALSE(workspace.runningApplications()[0].isActive);  // only one application is active
  EXPECT_TRUE(workspace.hide(11));
  // Hiding the active application leaves none in front: Notes does not become active again by
  // itself.
  EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);
  workspace.unhide(11);
  workspace.unhide(11);  // not hidden any more: nothing
  workspace.terminate(10);
  workspace.terminate(10);
  EXPECT_FALSE(workspace.activate(10));
  EXPECT_EQ(events, (std::vector<std::string>{"launch com.example.Notes", "activate com.example.Notes",
                                              "launch com.example.Mail", "activate com.example.Mail",
                                              "hide com.example.Mail", "unhide com.example.Mail",
                                              "terminate com.example.Notes"}));
  // The failed request for 10 is listed too, but Notes becoming active through addApp is not, as
  // nobody asked for it with activate().
  EXPECT_EQ(workspace.activated, (std::vector<std::int32_t>{11, 10}));

  workspace.setInstalledPath("com.example.Notes", "/usr/share/applications/notes.desktop");
  EXPECT_EQ(workspace.installedPath("com.example.Notes"), "/usr/share/applications/notes.desktop");
  EXPECT_EQ(workspace.installedPath("com.example.Mail"), std::nullopt);
  // Makes launch() report failure, while the request is still listed in launched.
  workspace.launches = false;
  EXPECT_FALSE(workspace.launch("com.example.Notes", true));
  EXPECT_TRUE(workspace.open("https://vossa.example/"));
  EXPECT_EQ(workspace.launched, (std::vector<FakeWorkspace::Launch>{{"com.example.Notes", true}}));
  EXPECT_EQ(workspace.opened, (std::vector<std::string>{"https://vossa.example/"}));
}

}  // namespace VOSSA_FILE
}  // namespace
