#pragma once
// Keeps blocked websites out of the user's browsers.
//
// While a covered browser that the user allowed to be scripted is the frontmost application, the
// watcher reads the URL of its front tab every 1.5 s, and at once when the browser says that its
// front tab or that tab's address changed (the script host's frontTabChanged: only a word that
// something changed, so the URL read is still the browser's own answer), or that its extension
// connected (browserConnected: a browser that came to the front before it could be scripted is
// read at the connection, not at the next poll). A word that comes while
// a read runs brings one more read after it. For one poll interval after a tab was sent to the
// pause page, a read that still finds the blocked URL in that browser is passed over: the tab has
// not left it yet, and the site would be reached twice. When the policy blocks the URL's host, it
// records a website reach, tells the policy, and loads the reach's pause page from the loopback
// tab-page server into that tab. When the reach ends, it puts the blocked URL back (the user
// opened the site) or sends the tab to the last unblocked URL seen in that browser, closing it
// when there is none (the user stayed off). It owns the tab-page server and answers its requests
// (TabPageRoutes.cpp), and reports which installed browsers are covered.
//
// The live blocking service owns the watcher and drives it: start and stop with the service,
// every activation of another application and every termination, a refresh after each of its own
// refreshes, and the finish of every website reach. The watcher reaches the policy and the three
// tab-page callbacks through the service, held weakly as a BrowserWatcherOwner.
//
// Threads: everything runs on the main executor. Scripts run on each browser's own worker
// (BrowserScripting) and answer on the main executor; the server's requests are posted to the
// main executor and answered from there, except the resources (the timeline, audio and fonts):
// their operation is looked up there and run on the watcher's resource thread, which answers, so
// converting a long sound never holds up the interface.

#include <VossaBlocking/BlockingHealth.h>
#include <VossaBlocking/BlockingService.h>
#include <VossaBlocking/BrowserScripting.h>
#include <VossaBlocking/KnownBrowser.h>
#include <VossaBlocking/Reach.h>
#include <VossaBlocking/TabPageEvent.h>
#include <VossaBlocking/TabPageServer.h>

#include <Foundation/Date.h>
#include <Foundation/Logger.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>
#include <Foundation/UUID.h>
#include <Foundation/UserDefaults.h>
#include <Platform/RunningApp.h>
#include <Platform/ScriptHost.h>
#include <Platform/Workspace.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vossa::blocking {

// What the watcher reads from the service that owns it: the policy and the three tab-page
// callbacks that the tab-page controller installs. Each is read at the moment it is needed. The
// watcher holds its owner weakly, through the owner's lifetime.
class BrowserWatcherOwner {
 public:
  // The page's HTML for a reach and its links.
  using TabPageHTML = std::function<std::string(const Reach&, const TabPageLinks&)>;
  // The answer for a resource route (its path and query items); none when there is no such
  // resource. May be called from any thread.
  using TabPageResource =
      std::function<std::optional<TabPageServer::Response>(const std::string& path,
                                                           const std::map<std::string, std::string>& query)>;
  // An event the page posted for a reach.
  using TabPageEventHandler = std::function<void(const Reach&, const TabPageEvent&)>;

  virtual ~BrowserWatcherOwner() = default;

  // The policy that judges hosts and hears of reaches; null when there is none.
  virtual BlockingPolicy* policy() const = 0;

  TabPageHTML tabPageHTML;
  TabPageResource tabPageResource;
  TabPageEventHandler onTabPageEvent;

  // Ends when the owner is destroyed.
  std::weak_ptr<const void> lifetime() const { return lifetime_.weak(); }

 private:
  LifetimeToken lifetime_;
};

class BrowserWatcher {
 public:
  // One blocked tab.
  struct TabReach {
    Reach reach;                      // handed to the policy: a website target, presented as the tab page
    KnownBrowser browser;             // whose tab was blocked
    std::string blocked;              // the tab's URL exactly as read when it was blocked
    std::optional<std::string> back;  // the browser's last unblocked URL at that moment
    std::string page;                 // the pause page loaded for this reach

    bool operator==(const TabReach&) const = default;
  };

  using Clock = std::function<Date()>;

  static constexpr TimeInterval pollInterval = 1.5;
  static constexpr TimeInterval pollTolerance = 0.3;

  // No owner, no server, no front browser, no timer. The executor, the workspace (the frontmost
  // application, installed browsers) and the defaults (stored coverage) must outlive the watcher;
  // browsers are scripted through `scripts` (none: no browser can be read or moved); `now` dates
  // the reaches.
  BrowserWatcher(MainExecutor& executor, platform::Workspace& workspace, UserDefaults& defaults,
                 std::shared_ptr<platform::ScriptHost> scripts, Clock now = &Date::now);
  ~BrowserWatcher();
  BrowserWatcher(const BrowserWatcher&) = delete;
  BrowserWatcher& operator=(const BrowserWatcher&) = delete;

  // The owning service, held weakly; null to forget it.
  void setService(BrowserWatcherOwner* owner);
  BrowserWatcherOwner* service() const;

  // Makes and starts a new tab-page server (replacing any earlier one) without waiting for it to
  // listen, and looks at the frontmost application.
  void start();
  // Stops the timer and the server. The front browser, reaches, last unblocked URLs and scripting
  // objects are kept.
  void stop();
  // Another application became active: watches it when it is a covered browser with automation
  // granted (checking at once and keeping one timer); a covered browser not asked yet keeps the
  // timer too and is watched from the first tick that finds it granted; else stops watching.
  void frontApplicationChanged(const platform::RunningApp& app);
  // An application quit: forgets the watched browser when it was that one.
  void applicationTerminated(const platform::RunningApp& app);
  // Checks the front tab again after the policy changed.
  void refresh();
  // Ends a website reach: with the pause page still in that browser's front tab, stay off sends
  // the tab back to the last unblocked URL (or closes it without one) and open puts the blocked
  // URL back. The reach is forgotten either way.
  void finish(const Reach& reach, const PauseOutcome& outcome);

  // Answers a tab-page request (TabPageRoutes.cpp). Main thread.
  TabPageServer::Response handle(const TabPageServer::Request& request);
  // For a GET of a resource route: the owner's resource operation, empty when the request is to
  // be answered 404 (no owner, no server, a name that is not allowed, or no operation); none for
  // any other request (TabPageRoutes.cpp). Main thread.
  std::optional<BrowserWatcherOwner::TabPageResource> resourceOperation(const TabPageServer::Request& request) const;

  // The installed known browsers, in the table's order, with their coverage as `scripts` answers
  // the consent; stores what it learns (see the next).
  static std::vector<BrowserCoverage> coverage(platform::ScriptHost* scripts, const platform::Workspace& workspace,
                                               UserDefaults& defaults);
  std::vector<BrowserCoverage> coverage() const { return coverage(scripts_.get(), workspace_, defaults_); }
  // One browser's coverage; none when it is not installed. Firefox and Zen are not covered yet.
  // The others follow the automation consent; when the system cannot answer (the browser is not
  // running, or there is no script host), the stored state stands (needsPermission when none is
  // stored).
  static std::optional<BrowserCoverage> coverage(platform::ScriptHost* scripts, const KnownBrowser& browser,
                                                 const platform::Workspace& workspace, UserDefaults& defaults);

  // ---- State, as the fields hold it ----
  const TabPageServer* server() const { return server_.get(); }
  const std::optional<KnownBrowser>& front() const { return front_; }
  bool isPolling() const { return poll_.isActive(); }
  bool isReading() const { return reading_; }
  const std::map<std::string, std::string>& lastOpen() const { return lastOpen_; }
  const std::unordered_map<UUID, TabReach>& reaches() const { return reaches_; }

 private:
  void checkNow();
  // The read (with its redirect) ended: reads again when a word came meanwhile.
  void readEnded();
  void frontTabChanged(const std::string& bundleID);
  // The browser's extension connected: a browser in front that waited for it is read at once.
  void browserConnected(const std::string& bundleID);
  // Reads the front tab now (or once more after a read in flight) when the browser is the one in
  // front, watched or waiting for its consent; logs why.
  void readFront(const std::string& bundleID, const char* why);
  BrowserScripting& scripting(const KnownBrowser& browser);
  void check(BrowserScripting& scripting, const KnownBrowser& browser);
  void judge(const std::string& text, BrowserScripting& scripting, const KnownBrowser& browser);
  bool isOwnPage(const std::string& url) const;
  // Records the reach and redirects the tab; `done` runs when the redirect has answered (or at
  // once when nothing was redirected).
  void block(const std::string& url, const std::string& host, const KnownBrowser& browser,
             BrowserScripting& scripting, std::function<void()> done);
  void stopWatching();
  BlockingPolicy* currentPolicy() const;

  MainExecutor& executor_;
  platform::Workspace& workspace_;
  UserDefaults& defaults_;
  std::shared_ptr<platform::ScriptHost> scripts_;
  Clock now_;

  BrowserWatcherOwner* service_ = nullptr;
  std::weak_ptr<const void> serviceLifetime_;
  std::unique_ptr<TabPageServer> server_;
  // The thread that runs resource operations, one after another; made with the server.
  class ResourceThread;
  std::shared_ptr<ResourceThread> resourceThread_;
  std::optional<KnownBrowser> front_;
  // The covered browser in front whose consent was not asked yet; the poll asks again.
  std::optional<KnownBrowser> awaitingConsent_;
  TimerHandle poll_;
  bool reading_ = false;
  bool readAgain_ = false;
  // Per browser: the blocked URL of the tab last sent to the pause page, and when the redirect
  // answered (on the executor's clock).
  struct Redirected {
    std::string blocked;
    TimeInterval at = 0;
  };
  std::map<std::string, Redirected> redirected_;
  Connection tabChanges_;
  Connection connections_;
  std::map<std::string, std::string> lastOpen_;
  std::unordered_map<UUID, TabReach> reaches_;
  std::map<std::string, std::unique_ptr<BrowserScripting>> scripting_;
  Logger log_;
  LifetimeToken lifetime_;
};

}  // namespace vossa::blocking
