/*
 * Runs HelperDaemon against a FakeServiceManager and checks how the Info dictionary and the
 * service status decide what happens. The dictionary must yield an identity before the service
 * manager is asked for anything. With one, the status is mapped to a HelperState and also decides
 * whether a register or unregister request goes out. The fake's log holds those requests in order,
 * so an empty log proves that a call succeeded without doing anything.
 */
#include <VossaHelperCore/HelperDaemon.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace vossa;
using namespace vossa::helper;
using platform::FakeServiceManager;
using platform::ServiceStatus;

namespace {
namespace VOSSA_FILE {

const std::string socketName = "app.vossa.Vossa.helper.socket";

std::optional<InfoDictionary> dictionary(const char* json) { return InfoDictionary::parse(json); }

// Starts from "not called" because nullopt means success: a callback that never ran would
// otherwise pass for one. The callback has to run before unregisterService returns, since it
// writes to a local by reference.
std::optional<std::string> unregister(HelperDaemon& daemon) {
  std::optional<std::string> result = "not called";
  daemon.unregisterService([&](std::optional<std::string> error) { result = std::move(error); });
  return result;
}


TEST(HelperDaemonTests, WithoutAnIdentityNothingRunsAndNothingFails) {
  // No key, a ten-character ID in lower case and no dictionary at all each count as having no
  // identity.
  for (auto info : {dictionary("{}"), dictionary(R"({"VossaTeamID":"lowercase1"})"), std::optional<InfoDictionary>()}) {
    FakeServiceManager services;
    // The service is enabled here, so the notRegistered state below can't have come from its
    // status.
    services.setStatus(socketName, ServiceStatus::enabled);
    HelperDaemon daemon(services, info, "app.vossa.Vossa");
    EXPECT_EQ(daemon.identity(), std::nullopt);
    EXPECT_EQ(daemon.state(), HelperState::notRegistered);
    EXPECT_TRUE(daemon.registerService());
    EXPECT_EQ(unregister(daemon), std::nullopt);
    EXPECT_TRUE(services.log.empty());
  }
}

TEST(HelperDaemonTests, StatusesMapToStatesAndDecideWhatRuns) {
  struct Case {
    ServiceStatus status;
    HelperState state;
    bool registers, unregisters;
  };
  // An enabled service is not registered again. notFound reads as notRegistered to callers, yet
  // unlike that status it still sends an unregister.
  for (auto c : {Case{ServiceStatus::enabled, HelperState::enabled, false, true},
                 Case{ServiceStatus::requiresApproval, HelperState::requiresApproval, true, true},
                 Case{ServiceStatus::notRegistered, HelperState::notRegistered, true, false},
                 Case{ServiceStatus::notFound, HelperState::notRegistered, true, true}}) {
    SCOPED_TRACE(static_cast<int>(c.status));
    FakeServiceManager services;
    services.setStatus(socketName, c.status);
    HelperDaemon daemon(services, dictionary(R"({"VossaTeamID":"ABCDE12345"})"), "app.vossa.Vossa");
    EXPECT_EQ(daemon.state(), c.state);
    EXPECT_TRUE(daemon.registerService());
    EXPECT_EQ(unregister(daemon), std::nullopt);
    std::vector<std::string> expected;
    if (c.registers) expected.push_back("register " + socketName);
    if (c.unregisters) expected.push_back("unregister " + socketName);
    EXPECT_EQ(services.log, expected);
  }
}

TEST(HelperDaemonTests, TheInstallersErrorReachesTheCaller) {
  FakeServiceManager services;
  services.failure = "The helper could not be installed.";
  HelperDaemon daemon(services, dictionary(R"({"VossaTeamID":"ABCDE12345"})"), "app.vossa.Vossa");
  auto result = daemon.registerService();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "The helper could not be installed.");
}

}  // namespace VOSSA_FILE
}  // namespace
