/*
 * Checks registration of the login item, the agent and the daemon socket on a machine treated as
 * having no systemd. The login item lives in an autostart entry under the config folder, the other
 * two in a services file under the state folder, and status is worked out from what is found there
 * for the manager's own bundle path. A fixture gives each test its own temporary home, and several
 * managers made from it share those folders, which is how a moved bundle is played through.
 */
#include <Platform/DesktopEntry.h>
#include <Platform/ServiceManager.h>

#include "PlatformTesting.h"
#include "ServiceTesting.h"

#include <Foundation/Files.h>
#include <Foundation/ManualExecutor.h>
#include <Platform/AgentUnit.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

using namespace vossa::platform;
using vossa::ManualExecutor;
using vossa::platform::testing::TempFolder;

namespace {
namespace VOSSA_FILE {

const Service& loginItem = vossa::platform::testing::loginItemService;
const Service& agent = vossa::platform::testing::agentService;
const Service& daemonSocket = vossa::platform::testing::daemonService;

// A bundle (with its agent's unit) in a temporary home, and a manager without systemd for it.
struct ServiceFixture {
  // Tests declare their managers after the fixture, so the managers are destroyed first, while the
  // folder and the executor still exist.
  TempFolder home;
  ManualExecutor executor;

  // The name may hold slashes, since the missing folders in between are created too. The unit text
  // is made from the full path, so bundles in different places carry different units.
  std::string makeBundle(const std::string& name) {
    std::string bundle = home / name;
    std::filesystem::create_directories(bundle + "/Contents/Library/LaunchAgents");
    std::ofstream(bundle + "/Contents/Library/LaunchAgents/" + agent.name) << vossa::platform::agentUnitText(bundle);
    return bundle;
  }

  std::unique_ptr<ServiceManager> manager(const std::string& bundle) {
    ServiceSetup setup;
    setup.bundlePath = bundle;
    setup.configHome = home / "config";
    setup.stateHome = home / "state";
    // Keeps the agent and the socket away from the systemd of the machine that runs the tests.
    setup.systemdBooted = false;
    return makeServiceManager(setup, executor);
  }

  std::string entryPath() { return autostartEntryPath(home / "config"); }
};

// Appends without looking for an earlier line with the same key, so the line lands in whichever
// group the entry file ends with.
void setEntryKey(const std::string& path, const std::string& line) {
  std::ofstream(path, std::ios::app) << line << "\n";
}


TEST(ServiceManagerTests, AutostartEntryNamesAnAwkwardBundlePathExactly) {
  ServiceFixture f;
  // Spaces and quotes need quoting in an entry's command line, and a percent sign starts a field
  // code there, so it must be doubled. The slash puts the bundle one folder deeper.
  const std::string bundle = f.makeBundle("My \"Apps\" 100%/Vossa.app");
  auto manager = f.manager(bundle);
  EXPECT_EQ(manager->status(loginItem), ServiceStatus::notRegistered);
  ASSERT_TRUE(manager->registerService(loginItem));
  EXPECT_EQ(manager->status(loginItem), ServiceStatus::enabled);

  // Needs desktop-file-validate to be installed: a missing program makes the shell return a
  // nonzero status, which fails the check as an invalid entry does.
  const std::string command = "desktop-file-validate '" + f.entryPath() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  auto entry = DesktopEntry::read(f.entryPath());
  ASSERT_TRUE(entry);
  auto argv = entry->commandLine("C");
  ASSERT_TRUE(argv) << argv.error();
  // One argument exactly: the path was not split at its spaces, and its percent sign came back
  // single.
  EXPECT_EQ(*argv, std::vector<std::string>{bundle + "/Contents/MacOS/Vossa"});
}

TEST(ServiceManagerTests, TheUsersSwitchReadsRequiresApprovalAndSurvivesRegister) {
  for (const std::string line : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
    SCOPED_TRACE(line);
    ServiceFixture f;
    auto manager = f.manager(f.makeBundle("Vossa.app"));
    ASSERT_TRUE(manager->registerService(loginItem));
    setEntryKey(f.entryPath(), line);
    EXPECT_EQ(manager->status(loginItem), ServiceStatus::requiresApproval);
    // Registering again succeeds but must not switch the item back on, as the user's choice
    // outranks the application's request.
    ASSERT_TRUE(manager->registerService(loginItem));
    EXPECT_EQ(manager->status(loginItem), ServiceStatus::requiresApproval);
  }
}

TEST(ServiceManagerTests, AMovedBundleIsNotRegisteredUntilRegisterRewritesEntryAndUnit) {
  ServiceFixture f;
  auto old = f.manager(f.makeBundle("Vossa.app"));
  ASSERT_TRUE(old->registerService(loginItem));
  ASSERT_TRUE(old->registerService(agent));
  setEntryKey(f.entryPath(), "Hidden=true");

  auto moved = f.manager(f.makeBundle("Elsewhere/Vossa.app"));
  // The entry is there and switched off, yet it names the old bundle. The path mismatch counts
  // before the switch, so this reads notRegistered and not requiresApproval.
  EXPECT_EQ(moved->status(loginItem), ServiceStatus::notRegistered);
  EXPECT_EQ(moved->status(agent), ServiceStatus::notRegistered);
  ASSERT_TRUE(moved->registerService(loginItem));
  ASSERT_TRUE(moved->registerService(agent));
  EXPECT_EQ(moved->status(loginItem), ServiceStatus::requiresApproval);  // the switch stayed
  EXPECT_EQ(moved->status(agent), ServiceStatus::enabled);
  // Both managers share one entry file, so rewriting it for the new place takes the registration
  // from the old one.
  EXPECT_EQ(old->status(loginItem), ServiceStatus::notRegistered);
}

TEST(ServiceManagerTests, APathWithAControlCharacterIsRefusedAndNothingIsWritten) {
  ServiceFixture f;
  // The line break is valid in a file name, but entries and units are line-based, so such a path
  // would spill into a line of its own.
  auto manager = f.manager(f.makeBundle("Line\nBreak/Vossa.app"));
  for (const auto& service : {loginItem, agent, daemonSocket}) {
    auto result = manager->registerService(service);
    EXPECT_FALSE(result);
  }
  // Not even the folders may appear, so the refusal has to come before any are created.
  EXPECT_FALSE(std::filesystem::exists(f.home / "config"));
  EXPECT_FALSE(std::filesystem::exists(f.home / "state"));
}

TEST(ServiceManagerTests, WithoutSystemdTheStandInKeepsRegistrations) {
  ServiceFixture f;
  auto manager = f.manager(f.makeBundle("Vossa.app"));
  for (const auto& service : {agent, daemonSocket}) {
    SCOPED_TRACE(service.name);
    EXPECT_EQ(manager->status(service), ServiceStatus::notRegistered);
    ASSERT_TRUE(manager->registerService(service));
    EXPECT_EQ(manager->status(service), ServiceStatus::enabled);
    // An empty result also shows that the completion ran before the call returned, without the
    // executor being driven, because unregisterNow starts from "not called".
    EXPECT_EQ(vossa::platform::testing::unregisterNow(*manager, service), std::nullopt);
    EXPECT_EQ(manager->status(service), ServiceStatus::notRegistered);
  }
  struct stat info {};
  // The file outlives the last unregistering. The mask strips the file type bits, leaving 0600:
  // read and write for the owner and nothing for others.
  ASSERT_EQ(::stat((f.home / "state/app.vossa.Vossa/services.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ServiceManagerTests, ABundleWithoutTheAgentsUnitReadsNotFound) {
  ServiceFixture f;
  std::filesystem::create_directories(f.home / "Bare.app/Contents");
  auto manager = f.manager(f.home / "Bare.app");
  EXPECT_EQ(manager->status(agent), ServiceStatus::notFound);
  EXPECT_FALSE(manager->registerService(agent));
}

TEST(ServiceManagerTests, UnregisteringTheLoginItemRemovesTheEntry) {
  ServiceFixture f;
  auto manager = f.manager(f.makeBundle("Vossa.app"));
  ASSERT_TRUE(manager->registerService(loginItem));
  EXPECT_EQ(vossa::platform::testing::unregisterNow(*manager, loginItem), std::nullopt);
  EXPECT_EQ(manager->status(loginItem), ServiceStatus::notRegistered);
  EXPECT_EQ(vossa::platform::testing::unregisterNow(*manager, loginItem), std::nullopt);  // nothing there is no error
}

}  // namespace VOSSA_FILE
}  // namespace
