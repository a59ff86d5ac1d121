#pragma once
// The system setup of the live application: a thin adapter over the blocking module's wrappers
// (window access, scripting consent, login item, keep-alive agent, helper daemon and client, the
// bundle guard), the workspace and the settings opener. It keeps almost no state of its own.
//
// Every wrapper comes in through Ports, so tests drive the setup with fakes. Browser consent may
// wait for the user as long as they take, so it is asked on a worker thread and the answer is
// handed back to the main thread. The helper client is made on the first request that needs it
// and kept; a program without a helper identity has none, and every helper request then answers
// silent at once.

#include <VossaAppCore/SystemSetup.h>

#include <Foundation/Logger.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/UserDefaults.h>
#include <Platform/ServiceManager.h>
#include <Platform/Workspace.h>
#include <VossaBlocking/AppBundleGuard.h>
#include <VossaBlocking/AutomationConsent.h>
#include <VossaBlocking/LoginItem.h>
#include <VossaBlocking/UserDatabase.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::appcore {

class LiveSystemSetup final : public SystemSetup {
 public:
  // The requests the setup sends to the privileged helper; the live one is a HelperClient.
  class HelperLink {
   public:
    virtual ~HelperLink() = default;
    virtual void begin(const std::string& appPath, Date until, Date started, Answer<HelperReply> answer) = 0;
    virtual void heartbeat(bool sessionEnding, Answer<HelperReply> answer) = 0;
    virtual void end(Answer<HelperReply> answer) = 0;
    // Blocks for at most half a second.
    virtual void sessionEnding() = 0;
  };

  // What the setup works through. Empty members get the real ones when the setup is made; only
  // the workspace must be given (the application shares one).
  struct Ports {
    std::shared_ptr<platform::Workspace> workspace;
    // Registrations: the live manager for the running bundle, whose login-item settings open
    // through `openSettings`.
    std::shared_ptr<platform::ServiceManager> services;
    // Opens a settings topic: a SettingsOpener whose own panes go nowhere unless the application
    // gives its own opener.
    std::function<void(SystemSettingsPane)> openSettings;
    // Whether other applications' windows can be covered (AccessibilityPermission over the
    // program's window system); unset: never.
    std::function<bool()> accessibilityGranted;
    std::function<void()> promptAccessibility;
    // Asked on a worker thread: may block until the user answers. AutomationConsent over the
    // program's script host; unset: no host (unknown, -1).
    std::function<blocking::AutomationConsent(const std::string& bundleID, bool prompt)> automationConsent;
    // Runs a task on a thread of its own (a detached thread).
    std::function<void(std::function<void()>)> runInBackground;
    // Read once, when the setup is made.
    std::shared_ptr<blocking::UserDatabase> users;
    // The guard of the running bundle, 2 s deliberate, over `defaults`.
    std::shared_ptr<blocking::AppBundleGuard> appGuard;
    // The application's standard user defaults, for the guard made here; must outlive the setup.
    // None: the setup opens the standard defaults file itself, which is safe only while nothing
    // else in the process writes that file (each suite writes the whole file on a change).
    UserDefaults* defaults = nullptr;
    // Makes the helper client; none without a helper identity (HelperClient::forThisApp).
    std::function<std::unique_ptr<HelperLink>()> makeHelperLink;
    // The helper daemon's identity (none: the running application's information dictionary).
    std::optional<InfoDictionary> info;
  };

  // `bundleID`: the application's bundle identifier, named in the notifications pane's address
  // and the helper daemon's. `executor` must outlive the setup.
  LiveSystemSetup(std::string bundleID, MainExecutor& executor, Ports ports);
  ~LiveSystemSetup() override;
  LiveSystemSetup(const LiveSystemSetup&) = delete;
  LiveSystemSetup& operator=(const LiveSystemSetup&) = delete;

  // How often and how far apart launchHidden looks for the browser it started.
  static constexpr int launchChecks = 20;
  static constexpr TimeInterval launchCheckInterval = 0.25;

  const std::string& bundleID() const { return bundleID_; }

  bool isAccessibilityTrusted() const override;
  void promptAccessibility() override;
  void requestAutomation(const KnownBrowser& browser, Answer<BrowserCoverage::State> answer) override;
  void setLoginItem(bool on, Answer<LoginItemState> answer) override;
  void setKeepAliveAgent(bool on, std::function<void()> done) override;
  LoginItemState keepAliveAgentState() override;
  bool isAdministrator() const override { return isAdministrator_; }
  void open(SystemSettingsPane pane) override;
  void open(const std::string& url) override;
  void guardApp(bool on) override;
  std::string appPath() const override;
  bool appReleased() const override;
  const std::function<void()>& onAppChange() const override { return onAppChange_; }
  void setOnAppChange(std::function<void()> callback) override;
  HelperState helperState() const override;
  void installHelper(Answer<HelperState> answer) override;
  void uninstallHelper(Answer<HelperState> answer) override;
  void helperBegin(const std::string& appPath, Date until, Date started, Answer<HelperReply> answer) override;
  void helperHeartbeat(Answer<HelperReply> answer) override;
  void helperEnd(Answer<HelperReply> answer) override;
  void helperSessionEnding() override;

  // The consent's meaning for browser coverage: granted is covered, denied is denied, anything
  // else (not asked, not running, an unknown status) needs permission.
  static BrowserCoverage::State coverage(const blocking::AutomationConsent& consent);

 private:
  struct Launch;

  // Starts the browser hidden when it is installed and waits (on timers) until it runs, then
  // calls `then`.
  void launchHidden(const std::string& bundleID, std::function<void()> then);
  void lookForLaunched(std::shared_ptr<Launch> launch);
  void finishLaunch(std::shared_ptr<Launch> launch);
  bool isRunning(const std::string& bundleID) const;
  void askConsent(const std::string& bundleID, Answer<BrowserCoverage::State> answer);
  void unregisterHelper(Answer<HelperState> answer);
  // The helper client, made on first use; null when the program has no helper identity.
  HelperLink* helper();

  std::string bundleID_;
  MainExecutor& executor_;
  // Owned here when the ports brought neither a guard nor defaults; made before the ports are
  // completed.
  std::unique_ptr<UserDefaults> defaults_;
  Ports ports_;
  blocking::LoginItem loginItem_;
  blocking::KeepAliveAgent agent_;
  helper::HelperDaemon daemon_;
  std::function<void()> onAppChange_;
  bool isAdministrator_;
  // Made once: not looked for again when absent.
  bool helperMade_ = false;
  std::unique_ptr<HelperLink> helper_;
  Logger log_;
  // The launches being waited for; their timers end with the setup.
  std::vector<std::shared_ptr<Launch>> launches_;
  LifetimeToken token_;
};

}  // namespace vossa::appcore
