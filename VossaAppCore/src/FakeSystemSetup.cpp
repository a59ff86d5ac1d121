/*
 * Plays the system's side of the setup in memory: permissions, login items, the guard on the
 * application and the helper. Most requests are first noted in the list of calls, then change the
 * pretended state and answer inside the same call; a held helper installation is the exception and
 * waits until it is released. What touches health is also written to the fake blocking service, so
 * the two agree. Further methods play what the user does in the system's settings, and these leave
 * no call behind.
 */
#include <VossaAppCore/FakeSystemSetup.h>

#include <Foundation/Bundle.h>
#include <Foundation/Logger.h>
#include <VossaBlocking/BrowserCoverageState.h>

#include <ostream>
#include <utility>

namespace vossa::appcore {

using blocking::BlockingHealth;

namespace {
namespace VOSSA_FILE {

std::string flag(bool on) { return on ? "(true)" : "(false)"; }

std::string_view plainName(FakeSystemSetup::Call::Plain plain) {
  using Plain = FakeSystemSetup::Call::Plain;
  switch (plain) {
    case Plain::promptAccessibility: return "promptAccessibility";
    case Plain::installHelper: return "installHelper";
    case Plain::uninstallHelper: return "uninstallHelper";
    case Plain::helperHeartbeat: return "helperHeartbeat";
    case Plain::helperEnd: return "helperEnd";
    case Plain::helperSessionEnding: return "helperSessionEnding";
  }
  return "?";
}

}  // namespace VOSSA_FILE
}  // namespace

std::string FakeSystemSetup::Call::description() const {
  struct Describe {
    std::string operator()(const RequestAutomation& c) const { return "requestAutomation(" + c.bundleID + ")"; }
    std::string operator()(const LoginItemCase& c) const { return "loginItem" + VOSSA_FILE::flag(c.on); }
    std::string operator()(const KeepAliveAgentCase& c) const { return "keepAliveAgent" + VOSSA_FILE::flag(c.on); }
    std::string operator()(const Open& c) const { return "open(" + std::string(rawValue(c.pane)) + ")"; }
    std::string operator()(const OpenURL& c) const { return "openURL(" + c.url + ")"; }
    std::string operator()(const GuardApp& c) const { return "guardApp" + VOSSA_FILE::flag(c.on); }
    std::string operator()(const HelperBegin& c) const {
      return "helperBegin(" + formatLog("%{public}.0f, %{public}.0f", {c.until.timeIntervalSinceReferenceDate(),
                                                                     c.started.timeIntervalSinceReferenceDate()}) +
             ")";
    }
    std::string operator()(Plain p) const { return std::string(VOSSA_FILE::plainName(p)); }
  };
  // Each kind of call needs its own overload in Describe, or this doesn't compile.
  return std::visit(Describe{}, value_);
}

void PrintTo(const FakeSystemSetup::Call& call, std::ostream* os) { *os << call.description(); }

// The blocking service is held weakly, so this object doesn't keep it alive.
FakeSystemSetup::FakeSystemSetup(std::weak_ptr<blocking::FakeBlockingService> blocking, bool accessibilityTrusted)
    : blocking(std::move(blocking)),
      accessibilityTrusted_(accessibilityTrusted),
      appPath_(bundlePlacesOf(executablePath()).bundle) {}

// The health is copied, changed and handed back whole, so the service gets it through setHealth
// like any other change. Once the service is gone nothing happens, and the callers still update
// their own state and answer.
void FakeSystemSetup::changeHealth(const std::function<void(BlockingHealth&)>& change) {
  auto service = blocking.lock();
  if (!service) return;
  BlockingHealth health = service->health();
  change(health);
  service->setHealth(std::move(health));
}

void FakeSystemSetup::markAccessibilityGranted() {
  accessibilityTrusted_ = true;
  changeHealth([](BlockingHealth& h) { h.accessibility = true; });
}

void FakeSystemSetup::promptAccessibility() {
  calls.push_back(Call::promptAccessibility());
  if (grantsAccessibilityOnPrompt) markAccessibilityGranted();
}

void FakeSystemSetup::requestAutomation(const KnownBrowser& browser, Answer<BrowserCoverage::State> answer) {
  calls.push_back(Call::requestAutomation(browser.bundleID));
  BrowserCoverage::State state = BrowserCoverage::State::covered;
  // A browser of the uncovered family stays uncovered even if an answer was prepared for it.
  // Otherwise the prepared answer counts, and without one the browser is covered.
  if (browser.family == KnownBrowser::Family::uncovered)
    state = BrowserCoverage::State::notCoveredYet;
  else if (auto found = automationAnswers.find(browser.bundleID); found != automationAnswers.end())
    state = found->second;
  // The browser's entry is updated, or added if there is none. This happens before the answer, so
  // whoever receives it already finds the new health.
  changeHealth([&](BlockingHealth& h) {
    for (auto& entry : h.browsers)
      if (entry.browser == browser) {
        entry.state = state;
        return;
      }
    h.browsers.push_back({browser, state});
  });
  answer(state);
}

void FakeSystemSetup::setLoginItem(bool on, Answer<LoginItemState> answer) {
  calls.push_back(Call::loginItem(on));
  // Turning on gives the prepared answer, which need not be enabled; turning off always ends as
  // not registered.
  LoginItemState state = on ? loginItemAnswer : LoginItemState::notRegistered;
  changeHealth([&](BlockingHealth& h) { h.loginItem = state; });
  answer(state);
}

void FakeSystemSetup::setKeepAliveAgent(bool on, std::function<void()> done) {
  calls.push_back(Call::keepAliveAgent(on));
  if (!on)
    agentState_ = LoginItemState::notRegistered;
  else
    agentState_ = switchedOffInLoginItems ? LoginItemState::requiresApproval : LoginItemState::enabled;
  // Only an enabled agent counts as registered; one waiting for approval doesn't.
  changeHealth([&](BlockingHealth& h) { h.keepAliveRegistered = agentState_ == LoginItemState::enabled; });
  done();
}

LoginItemState FakeSystemSetup::keepAliveAgentState() {
  // Each question is counted, so reading the state has an effect of its own.
  ++loginItemsReads;
  return agentState_;
}

void FakeSystemSetup::open(SystemSettingsPane pane) { calls.push_back(Call::open(pane)); }

void FakeSystemSetup::open(const std::string& url) { calls.push_back(Call::openURL(url)); }

void FakeSystemSetup::guardApp(bool on) {
  // A release turns the guard off but leaves it to be turned off once more, which also forgets
  // the release; so turning off acts while the bundle is released.
  bool forgetsRelease = !on && appReleased_;
  // Without a release, a repeated request changes nothing and is not noted. After one, the guard
  // is already off, yet turning it off is noted once and the release forgotten; a second time does
  // nothing.
  if (on == appGuarded && !forgetsRelease) return;
  calls.push_back(Call::guardApp(on));
  appGuarded = on;
  if (!on) appReleased_ = false;
}

void FakeSystemSetup::installHelper(Answer<HelperState> answer) {
  calls.push_back(Call::installHelper());
  // The call is noted, but the state stays as it is and the answer waits for answerHeldInstall.
  if (holdsHelperInstall) {
    heldInstalls_.push_back(std::move(answer));
    return;
  }
  answer(installedState());
}

HelperState FakeSystemSetup::installedState() {
  // Only a helper that is not registered moves. One waiting for approval stays so when installed
  // again, and a failing installation leaves it not registered.
  if (helperState_ == HelperState::notRegistered && !helperInstallFails)
    helperState_ = approvesHelperOnInstall ? HelperState::enabled : HelperState::requiresApproval;
  return helperState_;
}

int FakeSystemSetup::answerHeldInstall() {
  // Taken out first: an answer may ask for another installation, which is held anew.
  std::vector<Answer<HelperState>> held = std::exchange(heldInstalls_, {});
  for (Answer<HelperState>& answer : held) {
    // Dropped once answered, with whatever it held.
    Answer<HelperState> once = std::move(answer);
    once(installedState());
  }
  // Moving the answers out leaves the vector's size alone, so this is the number answered;
  // installations asked for meanwhile are not in it.
  return static_cast<int>(held.size());
}

void FakeSystemSetup::uninstallHelper(Answer<HelperState> answer) {
  calls.push_back(Call::uninstallHelper());
  helperState_ = HelperState::notRegistered;
  // The hold goes with the helper, so one installed later starts without it.
  helperHolding.reset();
  answer(HelperState::notRegistered);
}

void FakeSystemSetup::helperBegin(const std::string&, Date until, Date started, Answer<HelperReply> answer) {
  calls.push_back(Call::helperBegin(until, started));
  // Whether the helper listens is asked before whether it accepts, so a silent one never answers
  // that it is not holding. A new hold replaces the one before.
  if (!helperListens()) return answer(HelperReply::silent);
  if (!helperAccepts) return answer(HelperReply::notHolding);
  helperHolding = HelperHold{until, started};
  answer(HelperReply::holding);
}

void FakeSystemSetup::helperHeartbeat(Answer<HelperReply> answer) {
  calls.push_back(Call::helperHeartbeat());
  if (!helperListens()) return answer(HelperReply::silent);
  answer(helperHolding ? HelperReply::holding : HelperReply::notHolding);
}

void FakeSystemSetup::helperEnd(Answer<HelperReply> answer) {
  calls.push_back(Call::helperEnd());
  if (!helperListens()) return answer(HelperReply::silent);
  // Ending without a hold is fine and gets the same answer.
  helperHolding.reset();
  answer(HelperReply::notHolding);
}

void FakeSystemSetup::helperSessionEnding() { calls.push_back(Call::helperSessionEnding()); }

void FakeSystemSetup::grantAccessibility() { markAccessibilityGranted(); }

void FakeSystemSetup::switchVossaOffInLoginItems() {
  switchedOffInLoginItems = true;
  if (agentState_ == LoginItemState::enabled) agentState_ = LoginItemState::requiresApproval;
  // Noted before the state changes below, since switching back on must enable only a helper that
  // was on.
  helperWasOnWhenSwitchedOff = helperState_ == HelperState::enabled;
  if (helperWasOnWhenSwitchedOff) {
    helperState_ = HelperState::requiresApproval;
    helperHolding.reset();
  }
  changeHealth([](BlockingHealth& h) { h.keepAliveRegistered = false; });
}

void FakeSystemSetup::switchVossaBackOnInLoginItems() {
  switchedOffInLoginItems = false;
  // Only an agent waiting for approval is enabled again; one that was never registered stays so.
  // The helper's hold was dropped when it was switched off and is not brought back.
  if (agentState_ == LoginItemState::requiresApproval) agentState_ = LoginItemState::enabled;
  if (helperWasOnWhenSwitchedOff) helperState_ = HelperState::enabled;
  helperWasOnWhenSwitchedOff = false;
  changeHealth([&](BlockingHealth& h) { h.keepAliveRegistered = agentState_ == LoginItemState::enabled; });
}

void FakeSystemSetup::pretendAccount(const std::string& word) { administrator_ = word != "standard"; }

void FakeSystemSetup::pretendHelper(const std::string& word) {
  // A silent helper is an enabled one that doesn't answer. Words other than the three tested below
  // mean that it is not registered.
  helperAnswers = word != "silent";
  if (word == "on" || word == "silent")
    helperState_ = HelperState::enabled;
  else if (word == "waiting")
    helperState_ = HelperState::requiresApproval;
  else
    helperState_ = HelperState::notRegistered;
}

void FakeSystemSetup::releaseApp(const std::string& path) {
  appGuarded = false;
  appReleased_ = true;
  appPath_ = path;
  // Called last, so the handler already finds the guard off, the release noted and the new path in
  // place.
  if (onAppChange_) onAppChange_();
}

}  // namespace vossa::appcore
