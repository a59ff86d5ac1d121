/*
 * Checks how LoginItem and KeepAliveAgent turn a service manager's status into a state, and which
 * register and unregister calls they pass on. Each test builds them over a FakeServiceManager,
 * sets statuses by service name, then compares results and the fake's log of calls.
 */
#include <VossaBlocking/LoginItem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace vossa::blocking;
using vossa::platform::FakeServiceManager;
using vossa::platform::ServiceStatus;

namespace {
namespace VOSSA_FILE {

const std::string agentName = "app.vossa.Vossa.keepalive.service";
const std::string itemName = "app.vossa.Vossa.desktop";

// Starts from "not called" so that a callback that never runs can't pass for success, which is
// nullopt. The callback writes to a local by reference, so it has to run before unregisterService
// returns.
std::optional<std::string> unregister(auto& service) {
  std::optional<std::string> result = "not called";
  service.unregisterService([&](std::optional<std::string> error) { result = std::move(error); });
  return result;
}


TEST(LoginItemTests, EveryStatusMapsToAState) {
  struct Case {
    ServiceStatus status;
    LoginItemState state;
  };
  for (auto [status, state] : {Case{ServiceStatus::enabled, LoginItemState::enabled},
                               Case{ServiceStatus::requiresApproval, LoginItemState::requiresApproval},
                               Case{ServiceStatus::notRegistered, LoginItemState::notRegistered},
                               Case{ServiceStatus::notFound, LoginItemState::notRegistered}}) {
    FakeServiceManager services;
    services.setStatus(itemName, status);
    services.setStatus(agentName, status);
    EXPECT_EQ(LoginItem(services).state(), state);
    KeepAliveAgent agent(services, "app.vossa.Vossa");
    EXPECT_EQ(agent.state(), state);
    // Only enabled counts as registered; an agent that still needs approval does not.
    EXPECT_EQ(agent.isRegistered(), state == LoginItemState::enabled);
  }
}

TEST(LoginItemTests, TheLoginItemAlwaysAsksTheAgentOnlyWhenThereIsSomethingToDo) {
  struct Case {
    ServiceStatus status;
    int itemRegisters, itemUnregisters, agentRegisters, agentUnregisters;
  };
  // The login item passes on both calls whatever the status. The agent skips registering when
  // enabled and unregistering when notRegistered. For notFound it skips neither, although notFound
  // and notRegistered map to the same state.
  for (auto c : {Case{ServiceStatus::enabled, 1, 1, 0, 1}, Case{ServiceStatus::requiresApproval, 1, 1, 1, 1},
                 Case{ServiceStatus::notRegistered, 1, 1, 1, 0}, Case{ServiceStatus::notFound, 1, 1, 1, 1}}) {
    SCOPED_TRACE(static_cast<int>(c.status));
    FakeServiceManager services;
    services.setStatus(itemName, c.status);
    services.setStatus(agentName, c.status);
    LoginItem item(services);
    KeepAliveAgent agent(services, "app.vossa.Vossa");
    EXPECT_TRUE(item.registerService());
    EXPECT_EQ(unregister(item), std::nullopt);
    EXPECT_TRUE(agent.registerService());
    // A skipped unregister must still run the callback: with notRegistered the log shows no call,
    // yet the result is nullopt.
    EXPECT_EQ(unregister(agent), std::nullopt);
    auto count = [&](const std::string& entry) { return std::count(services.log.begin(), services.log.end(), entry); };
    EXPECT_EQ(count("register " + itemName), c.itemRegisters);
    EXPECT_EQ(count("unregister " + itemName), c.itemUnregisters);
    EXPECT_EQ(count("register " + agentName), c.agentRegisters);
    EXPECT_EQ(count("unregister " + agentName), c.agentUnregisters);
  }
}

TEST(LoginItemTests, ErrorsReachTheCallerUnchanged) {
  FakeServiceManager services;
  services.failure = "denied";
  LoginItem item(services);
  KeepAliveAgent agent(services, "app.vossa.Vossa");
  // The agent skips unregistering when notRegistered, so it is set to enabled here to make the
  // call reach the failing service.
  services.setStatus(agentName, ServiceStatus::enabled);
  EXPECT_EQ(item.registerService().error(), "denied");
  EXPECT_EQ(unregister(item), "denied");
  EXPECT_EQ(unregister(agent), "denied");
  item.openSettings();
  EXPECT_EQ(services.log.back(), "openSettings");
}

TEST(LoginItemTests, TheAgentsNameFollowsTheBundleIdentifierOrTheBuiltInOne) {
  FakeServiceManager services;
  EXPECT_EQ(KeepAliveAgent(services, "com.example.Other").service().name, "com.example.Other.keepalive.service");
  // A missing identifier and an empty one both select the built-in name.
  EXPECT_EQ(KeepAliveAgent(services, std::nullopt).service().name, agentName);
  EXPECT_EQ(KeepAliveAgent(services, "").service().name, agentName);
}

}  // namespace VOSSA_FILE
}  // namespace
