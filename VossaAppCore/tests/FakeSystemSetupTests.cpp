/*
 * Checks the in-memory double for system setup, which covers the helper, background items, app
 * guard and browser permission. The fixture ties it to a fake blocking service, and what the setup
 * changes is read back from that service's health. Small wrappers turn callback answers into
 * return values, which works while the double answers before the call returns. State carries over
 * from step to step within a test, so the order of the steps is part of what is checked.
 */
#include <VossaAppCore/FakeSystemSetup.h>

#include <Platform/Screens.h>
#include <VossaBlocking/RecordingVeilPanel.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::appcore::fake_setup_tests {

using namespace vossa;
using namespace vossa::appcore;
using blocking::BlockingHealth;
using blocking::FakeBlockingService;
using Call = FakeSystemSetup::Call;
using State = BrowserCoverage::State;


const KnownBrowser chrome{"com.google.Chrome", "Google Chrome", KnownBrowser::Family::chromium};
const KnownBrowser safari{"com.apple.Safari", "Safari", KnownBrowser::Family::safari};
const KnownBrowser firefox{"org.mozilla.firefox", "Firefox", KnownBrowser::Family::uncovered};

// A fake setup tied to a fake blocking service whose health it mirrors.
struct FakeSetupTest : ::testing::Test {
  // Declared before the setup because members are initialized in declaration order and the setup's
  // initializer uses this pointer.
  std::shared_ptr<FakeBlockingService> blocking = std::make_shared<FakeBlockingService>(
      BlockingHealth::unknown(), std::vector<FakeBlockingService::FakeApp>{},
      FakeBlockingService::Ports{std::make_shared<blocking::RecordingVeilPanelFactory>(),
                                 std::make_shared<blocking::RecordingStandInWindows>(),
                                 std::make_shared<platform::FakeScreens>(), [] { return Date(0); }});
  FakeSystemSetup setup{blocking, false};

  const BlockingHealth& health() const { return blocking->health(); }

  // Returns the reply given during the call. If the callback has not run by then, value() throws
  // and the test fails, so this wrapper does not suit a delayed answer.
  HelperReply begin(Date until = Date(2000), Date started = Date(1000)) {
    std::optional<HelperReply> reply;
    setup.helperBegin("/Applications/Vossa.app", until, started, [&](HelperReply r) { reply = r; });
    return reply.value();
  }
  HelperReply heartbeat() {
    std::optional<HelperReply> reply;
    setup.helperHeartbeat([&](HelperReply r) { reply = r; });
    return reply.value();
  }
  HelperReply end() {
    std::optional<HelperReply> reply;
    setup.helperEnd([&](HelperReply r) { reply = r; });
    return reply.value();
  }
  // Needs an immediate answer as well: with holdsHelperInstall set the callback stays unanswered
  // and value() would throw. The test of held installations therefore calls installHelper
  // directly.
  HelperState install() {
    std::optional<HelperState> state;
    setup.installHelper([&](HelperState s) { state = s; });
    return state.value();
  }
  State automation(const KnownBrowser& browser) {
    std::optional<State> state;
    setup.requestAutomation(browser, [&](State s) { state = s; });
    return state.value();
  }
  // Returns void because ASSERT_TRUE needs that. A failed assertion leaves this function but not
  // the test that called it.
  void agent(bool on) {
    bool done = false;
    setup.setKeepAliveAgent(on, [&] { done = true; });
    ASSERT_TRUE(done);
  }
};


TEST_F(FakeSetupTest, PretendHelperWordsSetStateAndWhetherItAnswers) {
  struct Case {
    std::string word;
    HelperState state;
    bool answers;
  };
  // "silent" and "on" give the same state and differ in whether the helper answers. An empty word
  // counts as "off".
  for (const auto& c : {Case{"on", HelperState::enabled, true}, Case{"silent", HelperState::enabled, false},
                        Case{"waiting", HelperState::requiresApproval, true},
                        Case{"off", HelperState::notRegistered, true}, Case{"", HelperState::notRegistered, true}}) {
    SCOPED_TRACE(c.word);
    setup.pretendHelper(c.word);
    EXPECT_EQ(setup.helperState(), c.state);
    EXPECT_EQ(setup.helperAnswers, c.answers);
  }
}

TEST_F(FakeSetupTest, ASilentOrUnapprovedHelperAnswersSilentButEveryRequestIsRecorded) {
  for (std::string word : {"silent", "waiting"}) {
    SCOPED_TRACE(word);
    // The same setup serves both words, so the record is emptied first. pretendHelper adds nothing
    // to it, which is why exactly four calls are expected below.
    setup.calls.clear();
    setup.pretendHelper(word);
    EXPECT_EQ(begin(Date(2000), Date(1000)), HelperReply::silent);
    EXPECT_EQ(heartbeat(), HelperReply::silent);
    EXPECT_EQ(end(), HelperReply::silent);
    setup.helperSessionEnding();
    EXPECT_EQ(setup.calls, (std::vector<Call>{Call::helperBegin(Date(2000), Date(1000)), Call::helperHeartbeat(),
                                              Call::helperEnd(), Call::helperSessionEnding()}));
    // Begin was recorded but must not have created a hold, whether the helper was silent or still
    // waiting for approval.
    EXPECT_FALSE(setup.helperHolding);
  }
}

TEST_F(FakeSetupTest, HelperInstallsHoldsForgetsAndEnds) {
  // A failed registration leaves the helper where it was. Without the failure it moves to waiting
  // for approval, and approval is a separate step that the requests below depend on.
  setup.helperInstallFails = true;
  EXPECT_EQ(install(), HelperState::notRegistered);
  setup.helperInstallFails = false;
  EXPECT_EQ(install(), HelperState::requiresApproval);
  EXPECT_EQ(install(), HelperState::requiresApproval);  // only a registered-less helper moves
  setup.approveHelper();

  // An enabled helper can still refuse. The reply is then notHolding, not silent, and no hold is
  // stored.
  setup.helperAccepts = false;
  EXPECT_EQ(begin(), HelperReply::notHolding);
  EXPECT_FALSE(setup.helperHolding);
  setup.helperAccepts = true;
  EXPECT_EQ(begin(Date(5000), Date(4000)), HelperReply::holding);
  EXPECT_EQ(setup.helperHolding, (FakeSystemSetup::HelperHold{Date(5000), Date(4000)}));
  EXPECT_EQ(heartbeat(), HelperReply::holding);
  // The helper stays enabled but loses its hold, so a heartbeat does not bring the hold back; a
  // new begin is needed.
  setup.helperForgets();
  EXPECT_EQ(heartbeat(), HelperReply::notHolding);
  EXPECT_EQ(begin(), HelperReply::holding);
  // notHolding is the normal reply to a successful end, the same word a refused begin gets.
  EXPECT_EQ(end(), HelperReply::notHolding);
  EXPECT_FALSE(setup.helperHolding);

  // Starts another hold so that the uninstall has something to clear; after the end above the last
  // check would pass anyway.
  EXPECT_EQ(begin(), HelperReply::holding);
  std::optional<HelperState> state;
  setup.uninstallHelper([&](HelperState s) { state = s; });
  EXPECT_EQ(state, HelperState::notRegistered);
  EXPECT_EQ(setup.helperState(), HelperState::notRegistered);
  EXPECT_FALSE(setup.helperHolding);

  // A second setup on the same blocking service, so the first one's history has no part in this.
  // With approval on install, one request goes straight to enabled.
  FakeSystemSetup approving{blocking, true};
  approving.approvesHelperOnInstall = true;
  std::optional<HelperState> approved;
  approving.installHelper([&](HelperState s) { approved = s; });
  EXPECT_EQ(approved, HelperState::enabled);
}


// A held installation is recorded at once and answered only when released, with the state the
// fake has then, each answer once and then let go.
TEST_F(FakeSetupTest, AHeldInstallationAnswersOnlyWhenReleased) {
  setup.holdsHelperInstall = true;
  std::vector<HelperState> answers;
  // The first callback copies this pointer, which raises its use count to 2. Back at 1, the count
  // proves that the answered callback was destroyed and not just skipped.
  auto kept = std::make_shared<int>(0);
  setup.installHelper([&answers, kept](HelperState s) { answers.push_back(s); });
  setup.installHelper([&answers](HelperState s) { answers.push_back(s); });
  EXPECT_EQ(setup.calls, (std::vector<Call>{Call::installHelper(), Call::installHelper()}));
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(setup.heldInstalls(), 2);

  // Set after both requests were made, yet both answers report the failure: the outcome is worked
  // out on release, not when the request arrives.
  setup.helperInstallFails = true;
  EXPECT_EQ(setup.answerHeldInstall(), 2);
  EXPECT_EQ(answers, (std::vector<HelperState>{HelperState::notRegistered, HelperState::notRegistered}));
  EXPECT_EQ(kept.use_count(), 1);  // the answered callback is gone
  EXPECT_EQ(setup.answerHeldInstall(), 0);

  setup.helperInstallFails = false;
  setup.installHelper([&answers](HelperState s) { answers.push_back(s); });
  // Still the two earlier answers, since the third request is held until the release below.
  EXPECT_EQ(answers.size(), 2u);
  setup.answerHeldInstall();
  EXPECT_EQ(answers.back(), HelperState::requiresApproval);

  setup.holdsHelperInstall = false;
  setup.installHelper([&answers](HelperState s) { answers.push_back(s); });
  // Two answers from the first release, one from the second and one given at once now that holding
  // is off.
  EXPECT_EQ(answers.size(), 4u);
  EXPECT_EQ(setup.heldInstalls(), 0);
}
TEST_F(FakeSetupTest, BackgroundItemsSwitchedOffHoldTheAgentAndHelperUntilSwitchedBackOn) {
  setup.pretendHelper("on");
  ASSERT_EQ(begin(), HelperReply::holding);
  agent(true);
  EXPECT_TRUE(health().keepAliveRegistered);

  // One switch stops both the agent and the helper, and the helper's hold goes with it.
  setup.switchVossaOffInLoginItems();
  EXPECT_EQ(setup.helperState(), HelperState::requiresApproval);
  EXPECT_FALSE(setup.helperHolding);
  EXPECT_FALSE(health().keepAliveRegistered);

  // Asking for the agent while the switch is off does not override the user: it waits for approval
  // and the health still reports it as not registered.
  agent(true);
  EXPECT_EQ(setup.keepAliveAgentState(), LoginItemState::requiresApproval);
  EXPECT_FALSE(health().keepAliveRegistered);

  // Both come back without a new request. The helper returns because it was on at switch-off, and
  // the flag that remembered this is cleared afterwards. The hold it had is not checked here.
  setup.switchVossaBackOnInLoginItems();
  EXPECT_EQ(setup.keepAliveAgentState(), LoginItemState::enabled);
  EXPECT_EQ(setup.helperState(), HelperState::enabled);
  EXPECT_TRUE(health().keepAliveRegistered);
  EXPECT_FALSE(setup.helperWasOnWhenSwitchedOff);

  // A helper that was not on stays as it was.
  setup.pretendHelper("off");
  setup.switchVossaOffInLoginItems();
  setup.switchVossaBackOnInLoginItems();
  EXPECT_EQ(setup.helperState(), HelperState::notRegistered);

  agent(false);
  EXPECT_EQ(setup.keepAliveAgentState(), LoginItemState::notRegistered);
  EXPECT_FALSE(health().keepAliveRegistered);
}

TEST_F(FakeSetupTest, EveryReadOfTheAgentStateIsCounted) {
  // Reading the state has a side effect, the count, so an extra read in a test changes what
  // loginItemsReads reports. Setting the state leaves the count alone.
  for (int i = 0; i < 3; ++i) setup.keepAliveAgentState();
  EXPECT_EQ(setup.loginItemsReads, 3);
  setup.setKeepAliveAgentState(LoginItemState::notRegistered);
  EXPECT_EQ(setup.loginItemsReads, 3);
}

TEST_F(FakeSetupTest, GuardRecordsOnlyChangesAndTurningOffForgetsARelease) {
  int changes = 0;
  setup.setOnAppChange([&] { ++changes; });
  setup.guardApp(true);
  // Repeats the current setting, so it must leave no second record.
  setup.guardApp(true);
  EXPECT_EQ(setup.calls, std::vector<Call>{Call::guardApp(true)});

  // The release runs the change callback once, ends the guard and moves the reported path. It is
  // not itself recorded among the calls.
  setup.releaseApp("/home/u/.local/share/Trash/files/Vossa.app");
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(setup.appReleased());
  EXPECT_FALSE(setup.appGuarded);
  EXPECT_EQ(setup.appPath(), "/home/u/.local/share/Trash/files/Vossa.app");

  // The guard already reads as off, yet this call is recorded because it still has a release to
  // forget. The next identical call finds nothing to change, and the record stays at two.
  setup.guardApp(false);
  EXPECT_FALSE(setup.appReleased());
  EXPECT_EQ(setup.calls, (std::vector<Call>{Call::guardApp(true), Call::guardApp(false)}));
  setup.guardApp(false);
  EXPECT_EQ(setup.calls.size(), 2u);
}

TEST_F(FakeSetupTest, AutomationAnswersAndWritesEachBrowsersEntryOnce) {
  // Answers are set by bundle identifier. Chrome has none at this point and gets covered, the
  // default for a browser the setup can cover.
  setup.automationAnswers[safari.bundleID] = State::denied;
  EXPECT_EQ(automation(chrome), State::covered);
  EXPECT_EQ(automation(safari), State::denied);
  // A browser of the uncovered family ignores the answer set for it and reports notCoveredYet.
  setup.automationAnswers[firefox.bundleID] = State::covered;
  EXPECT_EQ(automation(firefox), State::notCoveredYet);
  setup.automationAnswers[chrome.bundleID] = State::needsPermission;
  EXPECT_EQ(automation(chrome), State::needsPermission);

  // Chrome was asked twice but has one entry, updated in place: it keeps its first position with
  // the later answer.
  EXPECT_EQ(health().browsers, (std::vector<BrowserCoverage>{
                                   {chrome, State::needsPermission}, {safari, State::denied}, {firefox, State::notCoveredYet}}));
  // An entry matches only on all three fields: a renamed browser is another entry.
  KnownBrowser renamed = chrome;
  renamed.name = "Chrome";
  automation(renamed);
  EXPECT_EQ(health().browsers.size(), 4u);
  EXPECT_EQ(setup.calls.front(), Call::requestAutomation("com.google.Chrome"));
}

TEST_F(FakeSetupTest, AccessibilityAndLoginItemReachTheHealth) {
  setup.promptAccessibility();
  // A prompt alone grants nothing; the grant follows a prompt only while
  // grantsAccessibilityOnPrompt is set.
  EXPECT_FALSE(setup.isAccessibilityTrusted());
  EXPECT_FALSE(health().accessibility);
  setup.grantsAccessibilityOnPrompt = true;
  setup.promptAccessibility();
  EXPECT_TRUE(setup.isAccessibilityTrusted());
  EXPECT_TRUE(health().accessibility);

  setup.loginItemAnswer = LoginItemState::requiresApproval;
  std::vector<LoginItemState> answers;
  setup.setLoginItem(true, [&](LoginItemState s) { answers.push_back(s); });
  EXPECT_EQ(health().loginItem, LoginItemState::requiresApproval);
  // The prepared answer applies to switching on. Switching off gives notRegistered although
  // loginItemAnswer still says requiresApproval.
  setup.setLoginItem(false, [&](LoginItemState s) { answers.push_back(s); });
  EXPECT_EQ(health().loginItem, LoginItemState::notRegistered);
  EXPECT_EQ(answers, (std::vector<LoginItemState>{LoginItemState::requiresApproval, LoginItemState::notRegistered}));

  setup.open(SystemSettingsPane::automation);
  setup.open(std::string("https://vossa.example/help"));
  EXPECT_EQ(setup.calls, (std::vector<Call>{Call::promptAccessibility(), Call::promptAccessibility(),
                                            Call::loginItem(true), Call::loginItem(false),
                                            Call::open(SystemSettingsPane::automation),
                                            Call::openURL("https://vossa.example/help")}));
}

TEST_F(FakeSetupTest, WithoutTheBlockingServiceEverythingStillAnswers) {
  // From here health() must not be called, because it dereferences this pointer. The checks
  // therefore read the setup's own state.
  blocking.reset();
  setup.grantAccessibility();
  EXPECT_TRUE(setup.isAccessibilityTrusted());
  EXPECT_EQ(automation(chrome), State::covered);
  agent(true);
  setup.switchVossaOffInLoginItems();
  EXPECT_EQ(setup.keepAliveAgentState(), LoginItemState::requiresApproval);
}

TEST_F(FakeSetupTest, AccountWordsDecideAdministrator) {
  // Just the exact word "standard" takes the rights away. A capital letter or an empty word leaves
  // the account an administrator.
  for (auto [word, admin] : {std::pair{"standard", false}, {"admin", true}, {"Standard", true}, {"", true}}) {
    setup.pretendAccount(word);
    EXPECT_EQ(setup.isAdministrator(), admin) << word;
  }
}

}  // namespace vossa::appcore::fake_setup_tests
