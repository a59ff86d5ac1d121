#pragma once
// The system setup of seeded runs and tests: it changes nothing on the machine. It records every
// request in `calls`, in order, keeps pretend states, answers from the fields below (all readable
// and writable) and mirrors what it pretends into the health of a fake blocking service, which it
// holds weakly. Every answer comes before the call returns.

#include <VossaAppCore/SystemSetup.h>

#include <Foundation/Date.h>
#include <VossaBlocking/FakeBlockingService.h>

#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vossa::appcore {

class FakeSystemSetup final : public SystemSetup {
 public:
  // One recorded request. Cases: requestAutomation (the browser's bundle identifier), loginItem,
  // keepAliveAgent, open (a pane), openURL, guardApp, helperBegin (until, started; not the path),
  // promptAccessibility, installHelper, uninstallHelper, helperHeartbeat, helperEnd,
  // helperSessionEnding.
  class Call {
   public:
    struct RequestAutomation {
      std::string bundleID;
      bool operator==(const RequestAutomation&) const = default;
    };
    struct LoginItemCase {
      bool on = false;
      bool operator==(const LoginItemCase&) const = default;
    };
    struct KeepAliveAgentCase {
      bool on = false;
      bool operator==(const KeepAliveAgentCase&) const = default;
    };
    struct Open {
      SystemSettingsPane pane;
      bool operator==(const Open&) const = default;
    };
    struct OpenURL {
      std::string url;
      bool operator==(const OpenURL&) const = default;
    };
    struct GuardApp {
      bool on = false;
      bool operator==(const GuardApp&) const = default;
    };
    struct HelperBegin {
      Date until;
      Date started;
      bool operator==(const HelperBegin&) const = default;
    };
    // The cases without a value.
    enum class Plain { promptAccessibility, installHelper, uninstallHelper, helperHeartbeat, helperEnd, helperSessionEnding };

    using Value = std::variant<RequestAutomation, LoginItemCase, KeepAliveAgentCase, Open, OpenURL, GuardApp,
                               HelperBegin, Plain>;

    Call(Value value) : value_(std::move(value)) {}
    static Call requestAutomation(std::string bundleID) { return Call(RequestAutomation{std::move(bundleID)}); }
    static Call loginItem(bool on) { return Call(LoginItemCase{on}); }
    static Call keepAliveAgent(bool on) { return Call(KeepAliveAgentCase{on}); }
    static Call open(SystemSettingsPane pane) { return Call(Open{pane}); }
    static Call openURL(std::string url) { return Call(OpenURL{std::move(url)}); }
    static Call guardApp(bool on) { return Call(GuardApp{on}); }
    static Call helperBegin(Date until, Date started) { return Call(HelperBegin{until, started}); }
    static Call promptAccessibility() { return Call(Plain::promptAccessibility); }
    static Call installHelper() { return Call(Plain::installHelper); }
    static Call uninstallHelper() { return Call(Plain::uninstallHelper); }
    static Call helperHeartbeat() { return Call(Plain::helperHeartbeat); }
    static Call helperEnd() { return Call(Plain::helperEnd); }
    static Call helperSessionEnding() { return Call(Plain::helperSessionEnding); }

    const Value& value() const { return value_; }
    // The case name with its values: "loginItem(true)", "open(automation)", "helperEnd".
    std::string description() const;

    bool operator==(const Call&) const = default;

   private:
    Value value_;
  };

  // The commitment the pretend helper holds.
  struct HelperHold {
    Date until;
    Date started;
    bool operator==(const HelperHold&) const = default;
  };

  // `blocking` is held weakly: the health goes nowhere once it is gone.
  FakeSystemSetup(std::weak_ptr<blocking::FakeBlockingService> blocking, bool accessibilityTrusted);

  // ---- SystemSetup ----
  // Counts the question in `trustReads`.
  bool isAccessibilityTrusted() const override {
    ++trustReads;
    return accessibilityTrusted_;
  }
  void promptAccessibility() override;
  // uncovered browsers answer notCoveredYet, others their `automationAnswers` entry, else covered.
  void requestAutomation(const KnownBrowser& browser, Answer<BrowserCoverage::State> answer) override;
  // on: `loginItemAnswer`; off: notRegistered.
  void setLoginItem(bool on, Answer<LoginItemState> answer) override;
  void setKeepAliveAgent(bool on, std::function<void()> done) override;
  // Counts the read in `loginItemsReads`.
  LoginItemState keepAliveAgentState() override;
  bool isAdministrator() const override { return administrator_; }
  void open(SystemSettingsPane pane) override;
  void open(const std::string& url) override;
  void guardApp(bool on) override;
  std::string appPath() const override { return appPath_; }
  bool appReleased() const override { return appReleased_; }
  const std::function<void()>& onAppChange() const override { return onAppChange_; }
  void setOnAppChange(std::function<void()> callback) override { onAppChange_ = std::move(callback); }
  // Counts the read in `helperStateReads`.
  HelperState helperState() const override {
    ++helperStateReads;
    return helperState_;
  }
  // Recorded in `calls` at once; answered at once unless `holdsHelperInstall` holds the answer.
  void installHelper(Answer<HelperState> answer) override;
  void uninstallHelper(Answer<HelperState> answer) override;
  void helperBegin(const std::string& appPath, Date until, Date started, Answer<HelperReply> answer) override;
  void helperHeartbeat(Answer<HelperReply> answer) override;
  void helperEnd(Answer<HelperReply> answer) override;
  void helperSessionEnding() override;

  // ---- Writing the values the interface reads ----
  void setAccessibilityTrusted(bool trusted) { accessibilityTrusted_ = trusted; }
  // Does not count as a read.
  void setKeepAliveAgentState(LoginItemState state) { agentState_ = state; }
  void setAdministrator(bool administrator) { administrator_ = administrator; }
  void setAppPath(std::string path) { appPath_ = std::move(path); }
  void setAppReleased(bool released) { appReleased_ = released; }
  void setHelperState(HelperState state) { helperState_ = state; }

  // ---- Pretending what the user or the system did ----
  // Trusts the process and marks accessibility granted in the health.
  void grantAccessibility();
  // The user switched the application's background items off (or back on) in the settings.
  void switchVossaOffInLoginItems();
  void switchVossaBackOnInLoginItems();
  // "standard": not an administrator; any other word: an administrator.
  void pretendAccount(const std::string& word);
  // "on": enabled and answering; "silent": enabled but never answering; "waiting": waiting for
  // the user's approval; any other word: not registered.
  void pretendHelper(const std::string& word);
  void approveHelper() { helperState_ = HelperState::enabled; }
  // Answers the held installations, oldest first, as installHelper would answer now (so a test
  // sets the state to answer before releasing it); a held answer nobody releases is never given.
  // Returns how many it answered.
  int answerHeldInstall();
  int heldInstalls() const { return static_cast<int>(heldInstalls_.size()); }
  // The helper lost its commitment.
  void helperForgets() { helperHolding.reset(); }
  // The user deliberately moved the bundle away: not guarded, released, at `path`; runs
  // onAppChange.
  void releaseApp(const std::string& path);

  // ---- Fields ----
  std::vector<Call> calls;
  bool grantsAccessibilityOnPrompt = false;
  std::map<std::string, BrowserCoverage::State> automationAnswers;
  LoginItemState loginItemAnswer = LoginItemState::enabled;
  std::weak_ptr<blocking::FakeBlockingService> blocking;
  int loginItemsReads = 0;
  // How often the trust was asked for.
  mutable int trustReads = 0;
  bool switchedOffInLoginItems = false;
  bool helperWasOnWhenSwitchedOff = false;
  bool appGuarded = false;
  bool approvesHelperOnInstall = false;
  bool helperAnswers = true;
  bool helperAccepts = true;
  bool helperInstallFails = false;
  // While set, installHelper keeps its answer until answerHeldInstall().
  bool holdsHelperInstall = false;
  // How often the helper's state was asked for.
  mutable int helperStateReads = 0;
  std::optional<HelperHold> helperHolding;

 private:
  // Changes one part of the fake blocking service's health, when the service still exists.
  void changeHealth(const std::function<void(blocking::BlockingHealth&)>& change);
  void markAccessibilityGranted();
  // The helper is enabled and answers.
  bool helperListens() const { return helperState_ == HelperState::enabled && helperAnswers; }
  // What an installation leaves: a helper not registered becomes enabled or waits for approval,
  // unless the installation fails.
  HelperState installedState();

  bool accessibilityTrusted_;
  LoginItemState agentState_ = LoginItemState::enabled;
  bool administrator_ = true;
  std::string appPath_;
  bool appReleased_ = false;
  std::function<void()> onAppChange_;
  HelperState helperState_ = HelperState::notRegistered;
  std::vector<Answer<HelperState>> heldInstalls_;
};

// For test failure messages.
void PrintTo(const FakeSystemSetup::Call& call, std::ostream* os);

}  // namespace vossa::appcore
