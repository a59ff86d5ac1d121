// What every system setup does alike, and the live one over the real registrations.

#include "SystemSetupFixture.h"

#include <VossaAppCore/FakeSystemSetup.h>

#include <Foundation/Files.h>
#include <Platform/AgentUnit.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace vossa::appcore::setup_contract_tests {

using namespace vossa;
using namespace vossa::appcore;
using namespace vossa::appcore::testing;


// Tests call settle() before they count answers that may come late. For the live setup it refers
// to the fixture, so it must not be called once the fixture is gone.
struct Made {
  std::shared_ptr<SystemSetup> setup;
  // Runs whatever the setup left for later: background work, posts, timers.
  std::function<void()> settle;
};

// `name` ends up in the test's name. `make` gets a fixture that belongs to the test, so one test's
// records do not reach the next.
struct Implementation {
  std::string name;
  std::function<Made(LiveSetupFixture&)> make;
};

std::vector<Implementation> implementations() {
  return {
      {"live",
       [](LiveSetupFixture& f) {
         // The order matters: the first pass runs queued tasks and what they post, advancing
         // virtual time by 10 fires timers due by then, and the second pass runs tasks queued in
         // the meantime. The fake needs no settling, so its function is empty.
         return Made{f.make(), [&f] {
                       f.runBackground();
                       f.executor.advance(10);
                       f.runBackground();
                     }};
       }},
      {"fake", [](LiveSetupFixture&) { return Made{std::make_shared<FakeSystemSetup>(std::weak_ptr<blocking::FakeBlockingService>(), true), [] {}}; }},
  };
}

class SystemSetupContract : public ::testing::TestWithParam<Implementation> {};


// The requests are made one after another without settling in between, so opposite ones, such as
// login item on and off, may overlap. Neither may swallow or repeat the other's answer.
TEST_P(SystemSetupContract, EveryAsynchronousRequestAnswersExactlyOnce) {
  LiveSetupFixture fixture;
  fixture.workspace->setInstalledPath("com.google.Chrome", "/usr/share/applications/google-chrome.desktop");
  Made made = GetParam().make(fixture);
  SystemSetup& setup = *made.setup;

  std::map<std::string, int> answers;
  // The callback accepts any arguments, or none, so it fits every kind of answer. It copies the
  // name but refers to `answers`, which must live until the last answer has come.
  auto count = [&](std::string name) { return [&answers, name](auto...) { ++answers[name]; }; };
  setup.requestAutomation({"com.google.Chrome", "Google Chrome", KnownBrowser::Family::chromium}, count("automation"));
  setup.requestAutomation({"org.mozilla.firefox", "Firefox", KnownBrowser::Family::uncovered}, count("uncovered"));
  setup.setLoginItem(true, count("loginItem on"));
  setup.setLoginItem(false, count("loginItem off"));
  setup.setKeepAliveAgent(true, count("agent on"));
  setup.setKeepAliveAgent(false, count("agent off"));
  setup.installHelper(count("install"));
  setup.helperBegin("/Applications/Vossa.app", Date(2000), Date(1000), count("begin"));
  setup.helperHeartbeat(count("heartbeat"));
  setup.helperEnd(count("end"));
  setup.uninstallHelper(count("uninstall"));
  made.settle();

  const std::map<std::string, int> once = {
      {"automation", 1}, {"uncovered", 1}, {"loginItem on", 1}, {"loginItem off", 1}, {"agent on", 1}, {"agent off", 1},
      {"install", 1},    {"begin", 1},     {"heartbeat", 1},    {"end", 1},           {"uninstall", 1}};
  // Comparing whole maps catches both faults: a request that never answered has no key, and one
  // that answered twice has a 2.
  EXPECT_EQ(answers, once);
}

TEST_P(SystemSetupContract, AnUncoveredBrowserIsNotCoveredYet) {
  LiveSetupFixture fixture;
  Made made = GetParam().make(fixture);
  std::optional<BrowserCoverage::State> state;
  made.setup->requestAutomation({"org.mozilla.firefox", "Firefox", KnownBrowser::Family::uncovered},
                                [&](BrowserCoverage::State s) { state = s; });
  // Nothing is settled first, so the answer must come before requestAutomation() returns. Without
  // one, `state` would still be empty and the comparison would fail.
  EXPECT_EQ(state, BrowserCoverage::State::notCoveredYet);
}

// GoogleTest allows only letters, digits and underscores in these names, and they must differ,
// which limits what an Implementation may be called.
INSTANTIATE_TEST_SUITE_P(Implementations, SystemSetupContract, ::testing::ValuesIn(implementations()),
                         [](const auto& info) { return info.param.name; });

// The live setup over the service manager as it runs without systemd: the login item is the
// autostart entry, the agent the file-backed registration.
TEST(LiveSystemSetupSmoke, RegistersTheLoginItemAndTheAgentInTemporaryFolders) {
  LiveSetupFixture fixture;
  const std::string bundle = fixture.folder / "Applications/Vossa.app";
  const std::string agentUnit = "app.vossa.Vossa.keepalive.service";
  std::filesystem::create_directories(bundle + "/Contents/Library/LaunchAgents");
  // The result is true on failure, hence ASSERT_FALSE. The unit has to be in the bundle before the
  // agent is registered.
  ASSERT_FALSE(writeFileAtomically(bundle + "/Contents/Library/LaunchAgents/" + agentUnit, platform::agentUnitText(bundle)));

  platform::ServiceSetup services;
  services.bundlePath = bundle;
  services.configHome = fixture.folder / "config";
  services.stateHome = fixture.folder / "state";
  services.systemdBooted = false;
  auto ports = fixture.ports();
  // Only the service manager is replaced; the other ports stay the fixture's fakes. This must
  // happen before the setup is built from them.
  ports.services = platform::makeServiceManager(services, fixture.executor);
  LiveSystemSetup setup("app.vossa.Vossa", fixture.executor, ports);

  std::vector<LoginItemState> states;
  setup.setLoginItem(true, [&](LoginItemState s) { states.push_back(s); });
  // The executor has not run yet, so the entry has to be written before setLoginItem() returns.
  EXPECT_TRUE(std::filesystem::exists(platform::autostartEntryPath(fixture.folder / "config")));
  setup.setLoginItem(false, [&](LoginItemState s) { states.push_back(s); });
  fixture.executor.runUntilIdle();
  // The answers must come in the order of the requests, although the second was made before the
  // executor ran.
  EXPECT_EQ(states, (std::vector<LoginItemState>{LoginItemState::enabled, LoginItemState::notRegistered}));

  bool done = false;
  setup.setKeepAliveAgent(true, [&] { done = true; });
  fixture.executor.runUntilIdle();
  EXPECT_TRUE(done);
  EXPECT_EQ(setup.keepAliveAgentState(), LoginItemState::enabled);
  // Without this reset, the answer to the first request would satisfy the check on the second.
  done = false;
  setup.setKeepAliveAgent(false, [&] { done = true; });
  fixture.executor.runUntilIdle();
  EXPECT_TRUE(done);
  EXPECT_EQ(setup.keepAliveAgentState(), LoginItemState::notRegistered);
}

}  // namespace vossa::appcore::setup_contract_tests
