#include <VossaBlocking/AutomationConsent.h>
#include <VossaBlocking/BrowserCoverageState.h>
#include <VossaBlocking/BrowserWatcher.h>

#include <utility>

#include <DomainModel/Websites.h>
#include <Foundation/URLComponents.h>
#include <VossaIdentity.h>

#include <type_traits>
#include <utility>

namespace vossa::blocking {

std::string coverageKey(std::string_view bundleID) { return "vossa.browser." + std::string(bundleID); }

std::string_view storedName(BrowserCoverage::State state) {
  switch (state) {
    case BrowserCoverage::State::covered:
      return "covered";
    case BrowserCoverage::State::needsPermission:
      return "needsPermission";
    case BrowserCoverage::State::denied:
      return "denied";
    case BrowserCoverage::State::notCoveredYet:
      return "notCoveredYet";
  }
  return "needsPermission";
}

std::optional<BrowserCoverage::State> coverageState(std::string_view stored) {
  for (auto state : {BrowserCoverage::State::covered, BrowserCoverage::State::needsPermission,
                     BrowserCoverage::State::denied, BrowserCoverage::State::notCoveredYet})
    if (storedName(state) == stored) return state;
  return std::nullopt;
}

BrowserWatcher::BrowserWatcher(MainExecutor& executor, platform::Workspace& workspace, UserDefaults& defaults,
                               std::shared_ptr<platform::ScriptHost> scripts, Clock now)
    : executor_(executor),
      workspace_(workspace),
      defaults_(defaults),
      scripts_(std::move(scripts)),
      now_(std::move(now)),
      log_(std::string(identity::identifierPrefix), "Browsers") {}

BrowserWatcher::~BrowserWatcher() {
  poll_.cancel();
  if (server_) server_->stop();
}

void BrowserWatcher::setService(BrowserWatcherOwner* owner) {
  service_ = owner;
  serviceLifetime_ = owner ? owner->lifetime() : std::weak_ptr<const void>();
}

BrowserWatcherOwner* BrowserWatcher::service() const { return serviceLifetime_.expired() ? nullptr : service_; }

BlockingPolicy* BrowserWatcher::currentPolicy() const {
  BrowserWatcherOwner* owner = service();
  return owner ? owner->policy() : nullptr;
}

void BrowserWatcher::start() {
  executor_.assertMainThread();
  // Each request goes to the main thread and is answered from there; a request that arrives
  // after the watcher is gone is not found.
  auto answer = guarded(lifetime_, [this](const TabPageServer::Request& request) {
    return std::optional<TabPageServer::Response>(handle(request));
  });
  auto handler = [executor = &executor_, answer](TabPageServer::Request request, TabPageServer::Reply reply) {
    executor->post([answer, request = std::move(request), reply = std::move(reply)]() mutable {
      reply(answer(request).value_or(TabPageServer::Response::notFound()));
    });
  };
  if (server_) server_->stop();
  server_ = std::make_unique<TabPageServer>(executor_, std::move(handler));
  // The completion is dropped with its server, so `this` is alive whenever it runs.
  server_->start([this](const Expected<void, TabPageServer::StartError>& result) {
    if (!result) log_.error("Tab page server didn't start: %{public}s", result.error().description);
  });
  if (auto app = workspace_.frontmostApplication()) frontApplicationChanged(*app);
}

void BrowserWatcher::stop() {
  executor_.assertMainThread();
  poll_.cancel();
  if (server_) {
    server_->stop();
    server_.reset();
  }
}

void BrowserWatcher::frontApplicationChanged(const platform::RunningApp& app) {
  executor_.assertMainThread();
  std::optional<KnownBrowser> row = app.bundleIdentifier ? KnownBrowser::named(*app.bundleIdentifier) : std::nullopt;
  if (!row || row->family == KnownBrowser::Family::uncovered) return stopWatching();
  const AutomationConsent consent = AutomationConsent::status(scripts_.get(), row->bundleID, false);
  if (consent.isGranted()) {
    front_ = row;
    awaitingConsent_.reset();
    checkNow();
  } else if (std::holds_alternative<AutomationConsent::NotAsked>(consent.value())) {
    // A browser whose extension has not connected yet (it connects a moment after the browser
    // starts, often while the browser is already in front): watched from the tick on which it has.
    front_.reset();
    awaitingConsent_ = row;
  } else {
    return stopWatching();
  }
  if (!poll_.isActive())
    poll_ = executor_.repeating(pollInterval, pollTolerance, [this] {
      executor_.assertMainThread();
      checkNow();
    });
}

void BrowserWatcher::applicationTerminated(const platform::RunningApp& app) {
  executor_.assertMainThread();
  if (front_ && app.bundleIdentifier == front_->bundleID) stopWatching();
  if (awaitingConsent_ && app.bundleIdentifier == awaitingConsent_->bundleID) stopWatching();
}

void BrowserWatcher::stopWatching() {
  front_.reset();
  awaitingConsent_.reset();
  poll_.cancel();
}

void BrowserWatcher::refresh() { checkNow(); }

void BrowserWatcher::checkNow() {
  executor_.assertMainThread();
  if (!front_ && awaitingConsent_ &&
      AutomationConsent::status(scripts_.get(), awaitingConsent_->bundleID, false).isGranted())
    front_ = std::exchange(awaitingConsent_, std::nullopt);
  if (!front_ || reading_) return;
  reading_ = true;
  KnownBrowser browser = *front_;
  check(scripting(browser), browser);
}

BrowserScripting& BrowserWatcher::scripting(const KnownBrowser& browser) {
  auto& slot = scripting_[browser.bundleID];
  if (!slot) slot = std::make_unique<BrowserScripting>(browser, executor_, scripts_);
  return *slot;
}

void BrowserWatcher::check(BrowserScripting& scripting, const KnownBrowser& browser) {
  // Answers come on the main thread and only while the scripting object (and so the watcher)
  // exists.
  scripting.activeTabURL([this, &scripting, browser](BrowserScripting::Result<std::optional<std::string>> answer) {
    if (!answer || !*answer) {
      reading_ = false;
      return;
    }
    judge(**answer, scripting, browser);
  });
}

void BrowserWatcher::judge(const std::string& text, BrowserScripting& scripting,
                           const KnownBrowser& browser) {
  auto done = [this] { reading_ = false; };
  auto url = URLComponents::parse(text);
  // The pause page itself is never judged nor remembered as unblocked.
  if (!url || isOwnPage(text) || !url->host) return done();
  // The host comes from the browser: judged, reached and remembered in one normal form.
  std::string host = domain::Websites::normalizedHost(*url->host);
  if (host.empty() || (url->scheme != "http" && url->scheme != "https")) return done();

  BlockingPolicy* policy = currentPolicy();
  if (policy && policy->decision(host, browser)) {
    block(text, host, browser, scripting, done);
    return;
  }
  lastOpen_[browser.bundleID] = text;
  done();
}

bool BrowserWatcher::isOwnPage(const std::string& text) const {
  if (!server_) return false;
  auto url = URLComponents::parse(text);
  return url && url->host == "127.0.0.1" && url->percentEncodedPath.starts_with("/" + server_->token());
}

void BrowserWatcher::block(const std::string& url, const std::string& host, const KnownBrowser& browser,
                           BrowserScripting& scripting, std::function<void()> done) {
  if (!server_) return done();
  Reach reach{UUID(), ReachTarget::website(host, browser), Reach::Presentation::tabPage(), now_()};
  // No address while the server is not listening yet: the reach is dropped untouched.
  auto page = server_->url("/pause?r=" + reach.id.uuidString());
  if (!page) return done();
  std::optional<std::string> back;
  if (auto it = lastOpen_.find(browser.bundleID); it != lastOpen_.end()) back = it->second;
  reaches_.insert_or_assign(reach.id, TabReach{reach, browser, url, back, *page});
  if (BlockingPolicy* policy = currentPolicy()) policy->didReach(reach);
  // A failed redirect leaves the reach recorded.
  scripting.setActiveTabURL(*page, [done = std::move(done)](BrowserScripting::Result<void>) { done(); });
}

void BrowserWatcher::finish(const Reach& reach, const PauseOutcome& outcome) {
  executor_.assertMainThread();
  auto it = reaches_.find(reach.id);
  if (it == reaches_.end()) return;
  TabReach tab = std::move(it->second);
  reaches_.erase(it);

  BrowserScripting& browser = scripting(tab.browser);
  browser.activeTabURL([&browser, tab, outcome](BrowserScripting::Result<std::optional<std::string>> answer) {
    // Only a tab still showing this reach's page is touched; failures are left alone.
    if (!answer || !*answer || **answer != tab.page) return;
    auto ignore = [](BrowserScripting::Result<void>) {};
    if (outcome.isStayOff()) {
      if (tab.back)
        browser.setActiveTabURL(*tab.back, ignore);
      else
        browser.closeActiveTab(ignore);
    } else {
      browser.setActiveTabURL(tab.blocked, ignore);
    }
  });
}

std::vector<BrowserCoverage> BrowserWatcher::coverage(platform::ScriptHost* scripts,
                                                      const platform::Workspace& workspace, UserDefaults& defaults) {
  std::vector<BrowserCoverage> out;
  for (const KnownBrowser& row : KnownBrowser::all())
    if (auto one = coverage(scripts, row, workspace, defaults)) out.push_back(std::move(*one));
  return out;
}

std::optional<BrowserCoverage> BrowserWatcher::coverage(platform::ScriptHost* scripts, const KnownBrowser& browser,
                                                        const platform::Workspace& workspace,
                                                        UserDefaults& defaults) {
  using State = BrowserCoverage::State;
  if (!workspace.installedPath(browser.bundleID)) return std::nullopt;
  if (browser.family == KnownBrowser::Family::uncovered) return BrowserCoverage{browser, State::notCoveredYet};

  const std::string key = coverageKey(browser.bundleID);
  // What the system answers now; when it cannot answer, the last state it did answer for.
  State state = std::visit(
      [&](const auto& consent) {
        using Case = std::decay_t<decltype(consent)>;
        if constexpr (std::is_same_v<Case, AutomationConsent::Granted>)
          return State::covered;
        else if constexpr (std::is_same_v<Case, AutomationConsent::Denied>)
          return State::denied;
        else if constexpr (std::is_same_v<Case, AutomationConsent::NotAsked>)
          return State::needsPermission;
        else
          return coverageState(defaults.string(key).value_or("")).value_or(State::needsPermission);
      },
      AutomationConsent::status(scripts, browser.bundleID, false).value());
  defaults.set(key, storedName(state));
  return BrowserCoverage{browser, state};
}

}  // namespace vossa::blocking
