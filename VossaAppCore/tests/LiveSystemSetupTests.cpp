/*
 * Checks the setup that talks to the system, with the service manager, helper link, workspace and
 * permission question replaced by the fixture's recorders. A test prepares the ports, calls make()
 * and compares what was recorded with what the callbacks got. Work meant for another thread
 * collects in background until runBackground() runs it, and timers move when the executor is
 * advanced, so no test waits for real time. The last test leaves most ports at their defaults.
 */
#include "SystemSetupFixture.h"

#include <Foundation/Logger.h>
#include <VossaBlocking/UserAccount.h>
#include <support/Scoped.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vossa::appcore::live_setup_tests {

using namespace vossa;
using namespace vossa::appcore;
using namespace vossa::appcore::testing;
using blocking::AutomationConsent;
using platform::RunningApp;
using platform::ServiceStatus;
using State = BrowserCoverage::State;


const KnownBrowser chrome{"com.google.Chrome", "Google Chrome", KnownBrowser::Family::chromium};
const KnownBrowser zen{"app.zen-browser.zen", "Zen", KnownBrowser::Family::uncovered};

RunningApp running(const std::string& id, std::int32_t pid = 4000) {
  RunningApp app;
  app.pid = pid;
  app.bundleIdentifier = id;
  return app;
}

struct LiveSetupTest : ::testing::Test, LiveSetupFixture {
  // Returns what was answered during the call, or an empty value. The callback refers to a local
  // variable, so this wrapper suits a browser answered at once; tests with a delayed answer keep
  // their own variable alive instead.
  std::optional<State> automation(LiveSystemSetup& setup, const KnownBrowser& browser) {
    std::optional<State> answer;
    setup.requestAutomation(browser, [&](State s) {
      EXPECT_FALSE(answer) << "answered twice";
      answer = s;
    });
    return answer;
  }
};


TEST_F(LiveSetupTest, UninstallSendsTheEndOnlyToAnEnabledHelper) {
  for (auto status : {ServiceStatus::requiresApproval, ServiceStatus::notRegistered}) {
    SCOPED_TRACE(static_cast<int>(status));
    // The recorders belong to the fixture and outlive each setup, so the requests and the link
    // count start again for each status.
    helperRequests.clear();
    helperLinksMade = 0;
    services->setStatus(daemonSocket, status);
    auto setup = make();
    std::optional<HelperState> state;
    setup->uninstallHelper([&](HelperState s) { state = s; });
    // A helper that is not enabled gets no end request and no link is even created, yet the caller
    // still receives a state.
    EXPECT_TRUE(helperRequests.empty());
    EXPECT_EQ(helperLinksMade, 0);
    EXPECT_TRUE(state);
  }

  // Enabled: the end goes first, the removal waits for its reply.
  services->log.clear();
  services->setStatus(daemonSocket, ServiceStatus::enabled);
  auto setup = make();
  std::optional<HelperState> state;
  // The link comes into being with the first request, so this heartbeat has to come before link is
  // used on the next line.
  setup->helperHeartbeat([](HelperReply) {});
  link->holdAnswers = true;
  setup->uninstallHelper([&](HelperState s) { state = s; });
  EXPECT_EQ(helperRequests, (std::vector<std::string>{"heartbeat", "end"}));
  // With the end unanswered, neither the removal nor the caller's answer may have happened yet.
  EXPECT_TRUE(services->log.empty());
  EXPECT_FALSE(state);
  // A silent reply is enough to go on: a helper that does not respond must not block its own
  // removal.
  link->pending.back()(HelperReply::silent);
  EXPECT_EQ(services->log, std::vector<std::string>{"unregister " + daemonSocket});
  EXPECT_EQ(state, HelperState::enabled);  // what the manager reports afterwards
}

TEST_F(LiveSetupTest, HelperRegistrationFailuresAreLoggedAndTheStateAfterwardsAnswers) {
  // Capture has to begin before the attempts, or their records would be missed.
  LogCapture logs;
  auto setup = make();
  services->failure = "Not authorized";
  // This status stays as it is through both failed attempts. Since it is not enabled, the
  // uninstall sends no end request and goes straight to the removal.
  services->setStatus(daemonSocket, ServiceStatus::requiresApproval);
  std::vector<HelperState> states;
  setup->installHelper([&](HelperState s) { states.push_back(s); });
  setup->uninstallHelper([&](HelperState s) { states.push_back(s); });
  EXPECT_EQ(states, (std::vector<HelperState>{HelperState::requiresApproval, HelperState::requiresApproval}));

  auto records = logs.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].category, "Helper");
  // The two failures differ in level: a failed registration is a notice, a failed removal an
  // error.
  EXPECT_EQ(records[0].level, LogLevel::notice);
  EXPECT_EQ(records[0].message, "Registering the helper: Not authorized");
  EXPECT_EQ(records[1].level, LogLevel::error);
  EXPECT_EQ(records[1].message, "Unregistering the helper: Not authorized");
}

TEST_F(LiveSetupTest, WithoutAHelperIdentityEveryRequestIsSilentAndNoClientIsLookedForAgain) {
  hasHelper = false;
  services->setStatus(daemonSocket, ServiceStatus::enabled);
  auto setup = make();
  std::vector<HelperReply> replies;
  auto record = [&](HelperReply r) { replies.push_back(r); };
  setup->helperBegin("/Applications/Vossa.app", Date(2000), Date(1000), record);
  setup->helperHeartbeat(record);
  setup->helperEnd(record);
  setup->helperSessionEnding();
  std::optional<HelperState> state;
  setup->uninstallHelper([&](HelperState s) { state = s; });
  EXPECT_EQ(replies, std::vector<HelperReply>(3, HelperReply::silent));
  // Four direct requests and the end sent by the uninstall all needed a client, but the search ran
  // once: finding none is remembered too.
  EXPECT_EQ(helperLinksMade, 1);
  // The missing client does not stop the removal, which still reaches the service manager.
  EXPECT_EQ(services->log, std::vector<std::string>{"unregister " + daemonSocket});
  EXPECT_TRUE(state);
}

TEST_F(LiveSetupTest, HelperRequestsGoToOneClientAsGiven) {
  auto setup = make();
  std::vector<HelperReply> replies;
  auto record = [&](HelperReply r) { replies.push_back(r); };
  setup->helperBegin("/Applications/Vossa.app", Date(2000), Date(1000), record);
  // Possible from here on because the begin above created the link. The replies so far were
  // holding, and those that follow are notHolding.
  link->reply = HelperReply::notHolding;
  setup->helperHeartbeat(record);
  setup->helperEnd(record);
  setup->helperSessionEnding();
  // The end of the session comes first and its start second, the order in which begin was given
  // them. The session-ending notice is recorded but brings no reply, so four requests yield three
  // replies.
  EXPECT_EQ(helperRequests, (std::vector<std::string>{"begin /Applications/Vossa.app 2000.000000 1000.000000",
                                                      "heartbeat", "end", "sessionEnding"}));
  EXPECT_EQ(replies, (std::vector<HelperReply>{HelperReply::holding, HelperReply::notHolding, HelperReply::notHolding}));
  EXPECT_EQ(helperLinksMade, 1);
}

TEST_F(LiveSetupTest, AnUncoveredBrowserIsNeitherAskedNorLaunched) {
  auto setup = make();
  // Gives the browser an installed path, so that the absence of a launch comes from its family and
  // not from a missing program.
  workspace->setInstalledPath(zen.bundleID, "/usr/share/applications/zen.desktop");
  EXPECT_EQ(automation(*setup, zen), State::notCoveredYet);
  EXPECT_TRUE(consentAsked.empty());
  EXPECT_TRUE(background.empty());
  EXPECT_TRUE(workspace->launched.empty());
}

TEST_F(LiveSetupTest, ARunningBrowserIsAskedOffTheMainThreadWithoutALaunch) {
  struct Case {
    AutomationConsent consent;
    State state;
  };
  // Granted and denied map to states of their own. The remaining outcomes, an unknown error code
  // included, become needsPermission, which leaves room to ask again.
  for (const auto& c : {Case{AutomationConsent::granted(), State::covered}, Case{AutomationConsent::denied(), State::denied},
                        Case{AutomationConsent::notAsked(), State::needsPermission},
                        Case{AutomationConsent::browserNotRunning(), State::needsPermission},
                        Case{AutomationConsent::unknown(-1), State::needsPermission}}) {
    consentAsked.clear();
    consent = c.consent;
    workspace->setRunningApplications({running(chrome.bundleID)});
    workspace->setInstalledPath(chrome.bundleID, "/usr/share/applications/google-chrome.desktop");
    auto setup = make();
    std::optional<State> answer;
    setup->requestAutomation(chrome, [&](State s) { answer = s; });
    // The request returns with no answer and no question put; both wait for the background work to
    // be run below.
    EXPECT_FALSE(answer);
    EXPECT_TRUE(consentAsked.empty());
    runBackground();
    EXPECT_EQ(answer, c.state);
    // The word "prompt" shows that the question was allowed to put a dialog before the user.
    EXPECT_EQ(consentAsked, std::vector<std::string>{"com.google.Chrome prompt"});
    EXPECT_TRUE(workspace->launched.empty());
  }
}

TEST_F(LiveSetupTest, AStoppedBrowserIsLaunchedHiddenOnceAndLookedForTwentyTimes) {
  workspace->setInstalledPath(chrome.bundleID, "/usr/share/applications/google-chrome.desktop");
  auto setup = make();
  std::optional<State> answer;
  setup->requestAutomation(chrome, [&](State s) { answer = s; });
  EXPECT_EQ(workspace->launched, (std::vector<platform::FakeWorkspace::Launch>{{chrome.bundleID, true}}));

  // Twenty looks, a quarter second after each: the question waits five seconds in all.
  executor.advance(4.99);
  // 20 looks times 0.25 s make 5 s, so at 4.99 s the question must still be waiting and the last
  // 0.01 s releases it.
  EXPECT_TRUE(background.empty());
  executor.advance(0.01);
  ASSERT_EQ(background.size(), 1u);
  // No timer may remain once the looks are used up, or the browser would be asked about a second
  // time.
  EXPECT_TRUE(executor.armedTimers().empty());
  runBackground();
  EXPECT_EQ(answer, State::covered);
  EXPECT_EQ(workspace->launched.size(), 1u);
}

TEST_F(LiveSetupTest, TheQuestionFollowsAsSoonAsTheLaunchedBrowserRuns) {
  workspace->setInstalledPath(chrome.bundleID, "/usr/share/applications/google-chrome.desktop");
  auto setup = make();
  std::optional<State> answer;
  setup->requestAutomation(chrome, [&](State s) { answer = s; });
  // The looks at 0.25 s and 0.5 s have passed without success by now. The browser appears between
  // two looks, and its arrival alone triggers nothing.
  executor.advance(0.6);
  workspace->addApp(running(chrome.bundleID));
  EXPECT_TRUE(background.empty());
  executor.advance(0.15);  // the look at 0.75 s finds it
  EXPECT_EQ(background.size(), 1u);
  EXPECT_TRUE(executor.armedTimers().empty());
}

TEST_F(LiveSetupTest, ABrowserThatIsNotInstalledIsAskedAtOnce) {
  auto setup = make();
  setup->requestAutomation(chrome, [](State) {});
  // Without an installed path there is nothing to launch or wait for, but the question still goes
  // to the background.
  EXPECT_TRUE(workspace->launched.empty());
  EXPECT_EQ(background.size(), 1u);
}

TEST_F(LiveSetupTest, AnAnswerAfterTheSetupIsGoneAndAPendingLaunchAreDropped) {
  workspace->setInstalledPath(chrome.bundleID, "/usr/share/applications/google-chrome.desktop");
  int answers = 0;
  {
    auto setup = make();
    setup->requestAutomation(chrome, [&](State) { ++answers; });  // waits for the launch
    // The first request is waiting on a timer. Marking the browser as running sends the second
    // straight to the background, so both kinds of pending work exist when the setup is destroyed.
    workspace->setRunningApplications({running(chrome.bundleID)});
    setup->requestAutomation(chrome, [&](State) { ++answers; });  // asked now
  }
  runBackground();
  // Ten seconds is twice the full wait, so a timer that survived the setup would have shown itself
  // as a second question. The one question counted below is the background one, whose answer is
  // dropped.
  executor.advance(10);
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(consentAsked.size(), 1u);
}

TEST_F(LiveSetupTest, LoginItemAnswersTheStateReadAfterTheAttempt) {
  auto setup = make();
  services->setStatus(loginItemEntry, ServiceStatus::requiresApproval);
  services->failure = "The unit is masked";
  std::vector<LoginItemState> answers;
  setup->setLoginItem(false, [&](LoginItemState s) { answers.push_back(s); });
  setup->setLoginItem(true, [&](LoginItemState s) { answers.push_back(s); });
  // Both attempts fail, so the answers carry the state the service manager reports and not the one
  // asked for.
  EXPECT_EQ(answers, std::vector<LoginItemState>(2, LoginItemState::requiresApproval));
  EXPECT_EQ(services->log, (std::vector<std::string>{"unregister " + loginItemEntry, "register " + loginItemEntry}));

  int done = 0;
  // The failure is still set here. The agent's callback carries no state and runs all the same.
  setup->setKeepAliveAgent(true, [&] { ++done; });
  setup->setKeepAliveAgent(false, [&] { ++done; });
  EXPECT_EQ(done, 2);
}

TEST_F(LiveSetupTest, LoginItemsOpenThroughTheServiceManagerAndOtherPanesThroughTheOpener) {
  auto setup = make();
  // Goes through all panes in their listed order. The login items pane shows up in the service
  // manager's log, so it is absent from the opener's list.
  for (auto pane : allSystemSettingsPanes) setup->open(pane);
  setup->open(std::string("https://vossa.example/help"));
  EXPECT_EQ(services->log, std::vector<std::string>{"openSettings"});
  EXPECT_EQ(panesOpened, (std::vector<SystemSettingsPane>{SystemSettingsPane::accessibility, SystemSettingsPane::automation,
                                                          SystemSettingsPane::notifications, SystemSettingsPane::appearance,
                                                          SystemSettingsPane::display}));
  EXPECT_EQ(workspace->opened, std::vector<std::string>{"https://vossa.example/help"});
}

TEST_F(LiveSetupTest, AdministratorIsReadOnceAtCreation) {
  users->uid = 1000;
  users->gid = 1000;
  users->users = {{"ana", 1000, 1000}};
  users->groups["sudo"] = {27, {}};
  users->groups["users"] = {100, {"ana"}};
  auto before = make();
  // Changed after the first setup was made: that one keeps its earlier answer, and a new one sees
  // the membership.
  users->groups["sudo"].members = {"ana"};
  EXPECT_FALSE(before->isAdministrator());
  EXPECT_TRUE(make()->isAdministrator());
}

TEST_F(LiveSetupTest, AppChangeCallbackIsTheGuardsAndTheGuardAnswersPathAndRelease) {
  auto setup = make();
  int changes = 0;
  setup->setOnAppChange([&] { ++changes; });
  ASSERT_TRUE(appGuard->onChange());
  appGuard->onChange()();
  EXPECT_EQ(changes, 1);
  // An empty callback has to reach the guard as well, so that a caller can detach itself.
  setup->setOnAppChange(nullptr);
  EXPECT_FALSE(appGuard->onChange());

  EXPECT_EQ(setup->appPath(), folder / "Vossa.app");
  EXPECT_FALSE(setup->appReleased());
  // Changed after creation, so the answer has to come from the port at the time of the call and
  // not from a stored value.
  trusted = false;
  EXPECT_FALSE(setup->isAccessibilityTrusted());
  setup->promptAccessibility();
  EXPECT_TRUE(prompted);
}

// Only the workspace given: the rest are the machine's own. A program without a helper identity
// has no client; the settings opener and the user database are real.
TEST(LiveSystemSetupDefaults, TheRealPortsServeAProgramWithoutAHelperIdentity) {
  // Declared first and so destroyed last: the variables pointing into the folder are dealt with
  // before it goes. They keep the real ports away from the user's own configuration and state.
  testsupport::TempFolder home;
  testsupport::ScopedEnv config("XDG_CONFIG_HOME", home / "config");
  testsupport::ScopedEnv state("XDG_STATE_HOME", home / "state");
  testsupport::ScopedInfo info("{}");
  ManualExecutor executor;
  LiveSystemSetup::Ports ports;
  auto workspace = std::make_shared<platform::FakeWorkspace>();
  ports.workspace = workspace;
  LiveSystemSetup setup("app.vossa.Vossa", executor, ports);

  blocking::SystemUserDatabase users;
  // Compared with a direct reading of the same database, because the right answer depends on the
  // account that runs the test.
  EXPECT_EQ(setup.isAdministrator(), blocking::UserAccount::isAdministrator(users));
  EXPECT_EQ(setup.helperState(), HelperState::notRegistered);
  std::vector<HelperReply> replies;
  setup.helperBegin("/Applications/Vossa.app", Date(2000), Date(1000), [&](HelperReply r) { replies.push_back(r); });
  setup.helperEnd([&](HelperReply r) { replies.push_back(r); });
  setup.helperSessionEnding();
  EXPECT_EQ(replies, std::vector<HelperReply>(2, HelperReply::silent));
  EXPECT_FALSE(setup.appReleased());
  setup.open(std::string("https://vossa.example/"));
  EXPECT_EQ(workspace->opened, std::vector<std::string>{"https://vossa.example/"});
}


}  // namespace vossa::appcore::live_setup_tests
