#include <VossaBlocking/AutomationConsent.h>
#include <VossaBlocking/BrowserCoverageState.h>
#include <VossaBlocking/BrowserWatcher.h>

#include <utility>

#include <DomainModel/Websites.h>
#include <Foundation/URLComponents.h>
#include <VossaIdentity.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

namespace vossa::blocking {

// One thread running posted jobs in order. After stop() nothing more runs: queued jobs are dropped
// (a dropped reply closes its connection without an answer) and posts are ignored. The queue
// belongs to the thread too, so the thread may outlive this object when a job of its own held the
// last reference.
class BrowserWatcher::ResourceThread {
 public:
  ResourceThread() : queue_(std::make_shared<Queue>()), thread_([queue = queue_] { queue->run(); }) {}
  ~ResourceThread() { stop(); }

  void post(std::function<void()> job) {
    {
      std::lock_guard lock(queue_->mutex);
      if (queue_->stopping) return;
      queue_->jobs.push_back(std::move(job));
    }
    queue_->wake.notify_one();
  }

  // Waits for a running job to end; from the thread itself, lets it end on its own.
  void stop() {
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(queue_->mutex);
      queue_->stopping = true;
      dropped.swap(queue_->jobs);
    }
    queue_->wake.notify_one();
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else {
      thread_.join();
    }
  }

 private:
  struct Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;

    void run() {
      std::unique_lock lock(mutex);
      while (true) {
        wake.wait(lock, [this] { return stopping || !jobs.empty(); });
        if (stopping) return;
        std::function<void()> job = std::move(jobs.front());
        jobs.pop_front();
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
      }
    }
  };

  std::shared_ptr<Queue> queue_;
  std::thread thread_;  // last: started once the queue exists
};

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
      log_(std::string(identity::identifierPrefix), "Browsers") {
  if (scripts_) {
    tabChanges_ = scripts_->frontTabChanged.connect([this](const std::string& bundleID) { frontTabChanged(bundleID); });
    connections_ = scripts_->browserConnected.connect([this](const std::string& bundleID) { browserConnected(bundleID); });
  }
}

BrowserWatcher::~BrowserWatcher() {
  poll_.cancel();
  if (server_) server_->stop();
  if (resourceThread_) resourceThread_->stop();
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
  // Each request goes to the main thread. A resource's operation is looked up there and run on the
  // resource thread, which answers; everything else is answered on the main thread. A request that
  // arrives after the watcher is gone is not found.
  auto answer = guarded(lifetime_, [this](const TabPageServer::Request& request) {
    return std::optional<TabPageServer::Response>(handle(request));
  });
  auto operation = guarded(lifetime_, [this](const TabPageServer::Request& request) {
    return resourceOperation(request);
  });
  if (server_) server_->stop();
  if (resourceThread_) resourceThread_->stop();
  resourceThread_ = std::make_shared<ResourceThread>();
  auto handler = [executor = &executor_, answer, operation, resources = resourceThread_, log = log_](
                     TabPageServer::Request request, TabPageServer::Reply reply) {
    executor->post([answer, operation, resources, log, request = std::move(request), reply = std::move(reply)]() mutable {
      auto resource = operation(request);
      if (resource && *resource) {
        resources->post([resource = std::move(*resource), log, request = std::move(request), reply = std::move(reply)] {
          auto found = resource(request.path, request.query);
          // A page that misses a font or a sound falls back quietly; the log says which.
          if (!found) log.info("Tab page resource not found: %{public}s", request.path);
          reply(found.value_or(TabPageServer::Response::notFound()));
        });
        return;
      }
      reply(answer(request).value_or(TabPageServer::Response::notFound()));
    });
  };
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
  if (resourceThread_) {
    resourceThread_->stop();
    resourceThread_.reset();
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
  readAgain_ = false;
  poll_.cancel();
}

void BrowserWatcher::refresh() { checkNow(); }

void BrowserWatcher::frontTabChanged(const std::string& bundleID) { readFront(bundleID, "it changed"); }

void BrowserWatcher::browserConnected(const std::string& bundleID) { readFront(bundleID, "its extension connected"); }

void BrowserWatcher::readFront(const std::string& bundleID, const char* why) {
  executor_.assertMainThread();
  const std::optional<KnownBrowser>& watched = front_ ? front_ : awaitingConsent_;
  if (!watched || watched->bundleID != bundleID) return;
  if (reading_) {
    readAgain_ = true;
    return;
  }
  log_.info("Reading the front tab of %{public}s: %{public}s", watched->name, why);
  checkNow();
}

void BrowserWatcher::readEnded() {
  reading_ = false;
  if (!std::exchange(readAgain_, false)) return;
  if (front_) log_.info("Reading the front tab of %{public}s again: it changed during the last read", front_->name);
  checkNow();
}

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
    if (!answer || !*answer) return readEnded();
    judge(**answer, scripting, browser);
  });
}

void BrowserWatcher::judge(const std::string& text, BrowserScripting& scripting,
                           const KnownBrowser& browser) {
  auto done = [this] { readEnded(); };
  if (auto it = redirected_.find(browser.bundleID); it != redirected_.end()) {
    if (it->second.blocked == text && executor_.now() - it->second.at < pollInterval) return done();
    redirected_.erase(it);
  }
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
  scripting.setActiveTabURL(*page, [this, url, bundleID = browser.bundleID,
                                    done = std::move(done)](BrowserScripting::Result<void> result) {
    if (result) redirected_[bundleID] = Redirected{url, executor_.now()};
    done();
  });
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
