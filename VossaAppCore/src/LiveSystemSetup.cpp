/*
 * Connects setup questions to the running system: window access, browser consent, login item,
 * keep-alive agent, bundle guard and helper. The constructor fills ports the caller left empty,
 * then builds the services on the completed set, so one port can be replaced while the rest stay
 * real. Answers arrive through callbacks, some before the call returns and some later; work the
 * setup itself waits for is wrapped with its token. Asking a browser for consent may first start
 * it hidden and look for it on a timer. The helper link is made on first use and then kept.
 */
#include <VossaAppCore/LiveSystemSetup.h>

#include <Foundation/Bundle.h>
#include <Foundation/Fatal.h>
#include <VossaBlocking/AccessibilityPermission.h>
#include <VossaBlocking/UserAccount.h>
#include <VossaHelperCore/HelperClient.h>
#include <VossaIdentity.h>

#include <algorithm>
#include <thread>

namespace vossa::appcore {

using blocking::AutomationConsent;

namespace {
namespace VOSSA_FILE {

// The helper link of the live application: the helper client, as it is.
class ClientLink final : public LiveSystemSetup::HelperLink {
 public:
  explicit ClientLink(std::unique_ptr<helper::HelperClient> client) : client_(std::move(client)) {}
  void begin(const std::string& appPath, Date until, Date started, SystemSetup::Answer<HelperReply> answer) override {
    client_->begin(appPath, until, started, std::move(answer));
  }
  void heartbeat(bool sessionEnding, SystemSetup::Answer<HelperReply> answer) override {
    client_->heartbeat(sessionEnding, std::move(answer));
  }
  void end(SystemSetup::Answer<HelperReply> answer) override { client_->end(std::move(answer)); }
  void sessionEnding() override { client_->sessionEnding(); }

 private:
  std::unique_ptr<helper::HelperClient> client_;
};

// Worked out from the path of the running executable, so the services and the guard both refer to
// the bundle that was started.
std::string mainBundlePath() { return bundlePlacesOf(executablePath()).bundle; }

// The ports with every empty member replaced by the real one.
LiveSystemSetup::Ports completed(LiveSystemSetup::Ports ports, MainExecutor& executor, UserDefaults* ownDefaults) {
  if (!ports.workspace) fatal("LiveSystemSetup: made without a workspace");
  if (!ports.openSettings) {
    // Shared, because a std::function must be copyable and its copies then keep one opener alive
    // between them.
    auto opener = std::make_shared<platform::SettingsOpener>(nullptr);
    ports.openSettings = [opener](SystemSettingsPane pane) { opener->open(pane); };
  }
  // Has to come after openSettings is filled, since the service setup below takes its own copy of
  // that function.
  if (!ports.services) {
    platform::ServiceSetup setup;
    setup.bundlePath = mainBundlePath();
    setup.openSettings = [open = ports.openSettings] { open(SystemSettingsPane::loginItems); };
    ports.services = platform::makeServiceManager(std::move(setup), executor);
  }
  // Without a window system nothing can be covered; without a script host no browser answers.
  if (!ports.accessibilityGranted) ports.accessibilityGranted = [] { return false; };
  if (!ports.promptAccessibility) ports.promptAccessibility = &blocking::AccessibilityPermission::prompt;
  if (!ports.automationConsent)
    ports.automationConsent = [](const std::string& bundleID, bool prompt) {
      return AutomationConsent::status(nullptr, bundleID, prompt);
    };
  // The default thread is detached and nobody joins it, so a task may still be running after the
  // setup is destroyed and must not touch its members.
  if (!ports.runInBackground)
    ports.runInBackground = [](std::function<void()> task) { std::thread(std::move(task)).detach(); };
  if (!ports.users) ports.users = std::make_shared<blocking::SystemUserDatabase>();
  if (!ports.appGuard) {
    auto clock = [] { return Date::now(); };
    // ownDefaults is null when the caller gave defaults or a guard. This branch runs without a
    // guard, so whenever ports.defaults is also missing the constructor has made ownDefaults.
    UserDefaults& defaults = ports.defaults ? *ports.defaults : *ownDefaults;
    ports.appGuard = std::make_shared<blocking::AppBundleGuard>(mainBundlePath(), 2.0, defaults, executor, clock);
  }
  // The factory keeps a reference to the executor and may return null; the helper calls then
  // answer silent.
  if (!ports.makeHelperLink)
    ports.makeHelperLink = [&executor]() -> std::unique_ptr<LiveSystemSetup::HelperLink> {
      auto client = helper::HelperClient::forThisApp(executor);
      if (!client) return nullptr;
      return std::make_unique<ClientLink>(std::move(client));
    };
  return ports;
}

helper::HelperDaemon makeDaemon(platform::ServiceManager& services, const std::optional<InfoDictionary>& info,
                                const std::string& bundleID) {
  if (info) return helper::HelperDaemon(services, info, bundleID);
  return helper::HelperDaemon(services);
}

}  // namespace VOSSA_FILE
}  // namespace

// One hidden browser start being waited for. launches_ holds the owning pointer while the timers
// hold weak ones, so dropping the entry also ends the waiting.
struct LiveSystemSetup::Launch {
  std::string bundleID;
  int checks = 0;
  TimerHandle timer;
  std::function<void()> then;
};

// Members are initialised in the order the class declares them, not the order written here. That
// order must keep defaults_ before ports_, which uses it and moves the ports away, and ports_
// before the services, daemon and administrator check, which all read from it.
LiveSystemSetup::LiveSystemSetup(std::string bundleID, MainExecutor& executor, Ports ports)
    : bundleID_(std::move(bundleID)),
      executor_(executor),
      defaults_(ports.appGuard || ports.defaults ? nullptr : std::make_unique<UserDefaults>(UserDefaults::defaultPath())),
      ports_(VOSSA_FILE::completed(std::move(ports), executor, defaults_.get())),
      loginItem_(*ports_.services),
      agent_(*ports_.services, bundleID_),
      daemon_(VOSSA_FILE::makeDaemon(*ports_.services, ports_.info, bundleID_)),
      isAdministrator_(blocking::UserAccount::isAdministrator(*ports_.users)),
      log_(std::string(identity::identifierPrefix), "Helper") {}

LiveSystemSetup::~LiveSystemSetup() {
  // The ports share the guard, which may live on: the callback set through the setup ends with it.
  ports_.appGuard->setOnChange(nullptr);
}

// ---- Window access and browser consent ------------------------------------------------------

bool LiveSystemSetup::isAccessibilityTrusted() const { return ports_.accessibilityGranted(); }

void LiveSystemSetup::promptAccessibility() { ports_.promptAccessibility(); }

// Whatever is neither granted nor denied counts as needing permission, so an unanswered question
// can be asked again.
BrowserCoverage::State LiveSystemSetup::coverage(const AutomationConsent& consent) {
  if (consent.isGranted()) return BrowserCoverage::State::covered;
  if (consent == AutomationConsent::denied()) return BrowserCoverage::State::denied;
  return BrowserCoverage::State::needsPermission;
}

// An uncovered browser is answered at once without any question. A running one is asked directly,
// and one that is not running is started hidden first, with the answer carried along in the
// callback.
void LiveSystemSetup::requestAutomation(const KnownBrowser& browser, Answer<BrowserCoverage::State> answer) {
  if (browser.family == KnownBrowser::Family::uncovered) return answer(BrowserCoverage::State::notCoveredYet);
  if (isRunning(browser.bundleID)) return askConsent(browser.bundleID, std::move(answer));
  launchHidden(browser.bundleID, [this, id = browser.bundleID, answer = std::move(answer)]() mutable {
    askConsent(id, std::move(answer));
  });
}

bool LiveSystemSetup::isRunning(const std::string& bundleID) const {
  auto apps = ports_.workspace->runningApplications();
  return std::any_of(apps.begin(), apps.end(), [&](const auto& app) { return app.bundleIdentifier == bundleID; });
}

void LiveSystemSetup::askConsent(const std::string& bundleID, Answer<BrowserCoverage::State> answer) {
  // The question may wait for the user as long as they take: off the main thread, and the answer
  // comes back through the executor (dropped when the setup is gone by then).
  auto ask = ports_.automationConsent;
  // The background task carries the executor as a pointer and never touches this object, so the
  // executor must outlive the question.
  MainExecutor* executor = &executor_;
  ports_.runInBackground([ask, bundleID, executor, answer = guarded(token_, std::move(answer))]() mutable {
    BrowserCoverage::State state = coverage(ask(bundleID, true));
    executor->post([state, answer = std::move(answer)]() mutable { answer(state); });
  });
}

// Calls then exactly once while the setup lives: at once when the browser is not installed,
// otherwise after it is found or the looks run out.
void LiveSystemSetup::launchHidden(const std::string& bundleID, std::function<void()> then) {
  if (!ports_.workspace->installedPath(bundleID)) return then();
  // Whether or not the start worked, the browser is looked for: it may be starting already.
  ports_.workspace->launch(bundleID, true);
  auto launch = std::make_shared<Launch>();
  launch->bundleID = bundleID;
  launch->then = std::move(then);
  // The entry must be stored before the first look: afterwards only weak pointers remain, and they
  // would find nothing without an owner.
  launches_.push_back(launch);
  lookForLaunched(launch);
}

// Looks now, then once per interval until launchChecks looks are used up. If launchChecks were 3,
// the looks would fall at 0, 1 and 2 intervals, and the question would follow at 3 even with no
// browser found.
void LiveSystemSetup::lookForLaunched(std::shared_ptr<Launch> launch) {
  ++launch->checks;
  bool found = isRunning(launch->bundleID);
  if (found) return finishLaunch(std::move(launch));
  // The timers hold the launch weakly: the setup owns it, and its timers end with it.
  std::weak_ptr<Launch> weak = launch;
  if (launch->checks < launchChecks) {
    launch->timer = executor_.oneShot(launchCheckInterval, 0, [this, weak] {
      if (auto alive = weak.lock()) lookForLaunched(std::move(alive));
    });
    return;
  }
  // The last look found nothing: one more wait, then the question is asked regardless.
  launch->timer = executor_.oneShot(launchCheckInterval, 0, [this, weak] {
    if (auto alive = weak.lock()) finishLaunch(std::move(alive));
  });
}

// Taken by value so that the launch survives its removal from launches_. The entry is gone before
// the callback runs, so the callback sees a list without this finished launch.
void LiveSystemSetup::finishLaunch(std::shared_ptr<Launch> launch) {
  std::erase(launches_, launch);
  auto then = std::move(launch->then);
  then();
}

// ---- Login item and keep-alive agent --------------------------------------------------------

void LiveSystemSetup::setLoginItem(bool on, Answer<LoginItemState> answer) {
  // Turning on finishes before the call returns, while turning off answers later. Both report the
  // state read back afterwards rather than the error, so a failed change shows up as an unchanged
  // state.
  if (on) {
    (void)loginItem_.registerService();  // the state read below tells the outcome
    return answer(loginItem_.state());
  }
  loginItem_.unregisterService(
      guarded(token_, [this, answer = std::move(answer)](std::optional<std::string>) { answer(loginItem_.state()); }));
}

// done carries no result: it runs after a failure as well, and the caller reads
// keepAliveAgentState to learn the outcome.
void LiveSystemSetup::setKeepAliveAgent(bool on, std::function<void()> done) {
  if (on) {
    (void)agent_.registerService();
    return done();
  }
  agent_.unregisterService(guarded(token_, [done = std::move(done)](std::optional<std::string>) { done(); }));
}

LoginItemState LiveSystemSetup::keepAliveAgentState() { return agent_.state(); }

// ---- Settings -------------------------------------------------------------------------------

void LiveSystemSetup::open(SystemSettingsPane pane) {
  // This pane goes through the login item service; the others use the settings port directly.
  if (pane == SystemSettingsPane::loginItems) return loginItem_.openSettings();
  ports_.openSettings(pane);
}

void LiveSystemSetup::open(const std::string& url) { ports_.workspace->open(url); }

// ---- Bundle guard ---------------------------------------------------------------------------

void LiveSystemSetup::guardApp(bool on) { ports_.appGuard->guardApp(on); }

std::string LiveSystemSetup::appPath() const { return ports_.appGuard->currentURL(); }

bool LiveSystemSetup::appReleased() const { return ports_.appGuard->isReleased(); }

void LiveSystemSetup::setOnAppChange(std::function<void()> callback) {
  onAppChange_ = std::move(callback);
  ports_.appGuard->setOnChange(onAppChange_);
}

// ---- Helper ---------------------------------------------------------------------------------

LiveSystemSetup::HelperLink* LiveSystemSetup::helper() {
  // The flag is separate from the pointer so that a factory result of null is remembered too and
  // the factory is not called again on each request.
  if (!helperMade_) {
    helperMade_ = true;
    helper_ = ports_.makeHelperLink();
  }
  return helper_.get();
}

HelperState LiveSystemSetup::helperState() const { return daemon_.state(); }

void LiveSystemSetup::installHelper(Answer<HelperState> answer) {
  // A failed registration is only logged; the caller learns of it from the state in the answer.
  if (auto registered = daemon_.registerService(); !registered)
    log_.notice("Registering the helper: %{public}s", registered.error());
  answer(daemon_.state());
}

void LiveSystemSetup::uninstallHelper(Answer<HelperState> answer) {
  // An enabled helper is first told to end, so that it drops any commitment it holds.
  HelperLink* link = daemon_.state() == HelperState::enabled ? helper() : nullptr;
  // Without a link, because the helper is not enabled or no client could be made, there is nobody
  // to tell and unregistering starts directly.
  if (!link) return unregisterHelper(std::move(answer));
  // Unregistering waits for the reply but ignores what it says, so a helper that answers silent is
  // still removed.
  link->end(guarded(token_,
                    [this, answer = std::move(answer)](HelperReply) mutable { unregisterHelper(std::move(answer)); }));
}

void LiveSystemSetup::unregisterHelper(Answer<HelperState> answer) {
  daemon_.unregisterService(guarded(token_, [this, answer = std::move(answer)](std::optional<std::string> error) {
    if (error) log_.error("Unregistering the helper: %{public}s", *error);
    answer(daemon_.state());
  }));
}

void LiveSystemSetup::helperBegin(const std::string& appPath, Date until, Date started, Answer<HelperReply> answer) {
  HelperLink* link = helper();
  // Without a link the answer comes before this call returns, so callers must cope with being
  // answered immediately.
  if (!link) return answer(HelperReply::silent);
  link->begin(appPath, until, started, std::move(answer));
}

void LiveSystemSetup::helperHeartbeat(Answer<HelperReply> answer) {
  HelperLink* link = helper();
  if (!link) return answer(HelperReply::silent);
  link->heartbeat(false, std::move(answer));
}

void LiveSystemSetup::helperEnd(Answer<HelperReply> answer) {
  HelperLink* link = helper();
  if (!link) return answer(HelperReply::silent);
  link->end(std::move(answer));
}

void LiveSystemSetup::helperSessionEnding() {
  // No reply is expected here, so a missing link is simply passed over.
  if (HelperLink* link = helper()) link->sessionEnding();
}

}  // namespace vossa::appcore
