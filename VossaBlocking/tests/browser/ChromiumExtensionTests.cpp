// Debian's Chromium, on the test's private X server with a private profile, loads our extension;
// the extension starts the real native-messaging host, which connects to a live
// ExtensionScriptHost. The browser watcher then drives the real tab through it.
//
// One scenario in one test: starting Chromium is the expensive part, and each step builds on the
// tab the previous step left.

#include <support/Chromium.h>
#include "../BrowserWatcherFixture.h"

#include <VossaBlocking/AutomationConsent.h>
#include <VossaBlocking/BrowserMessages.h>
#include <VossaBlocking/BrowserScripting.h>
#include <VossaBlocking/BrowserWatcher.h>
#include <VossaBlocking/ExtensionScriptHost.h>
#include <VossaBlocking/KnownBrowser.h>
#include <VossaBlocking/TabPageServer.h>

#include <Foundation/ManualExecutor.h>
#include <Foundation/UserDefaults.h>
#include <Platform/FakeWorkspace.h>
#include <Platform/RuntimeFolder.h>
#include <Platform/ScriptHost.h>
#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::blocking;

const std::string chromiumID = "org.chromium.Chromium";
using testsupport::chromiumProgram;

// The browser in a process group of its own, so that its helper processes end with it: asked to
// quit at the end, and killed when it does not.
class Browser {
 public:
  explicit Browser(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (::posix_spawn(&pid_, args[0], nullptr, &attributes, args.data(), environ) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attributes);
  }
  ~Browser() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    int status = 0;
    const bool ended = testsupport::eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 30);
    ::kill(-pid_, SIGKILL);
    if (!ended) ::waitpid(pid_, &status, 0);
  }
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

class ChromiumExtension : public ::testing::Test {
 protected:
  // Runs the executor until `done` holds, for at most about `seconds` of real time.
  bool waitFor(const std::function<bool()>& done, int seconds = 60) {
    return testsupport::runUntil(executor, done, seconds);
  }

  // The front tab's URL as the extension reads it; none for no window, "failed" on a failure.
  std::optional<std::string> frontURL(BrowserScripting& scripting) {
    std::optional<BrowserScripting::Result<std::optional<std::string>>> read;
    scripting.activeTabURL([&](auto result) { read = std::move(result); });
    if (!waitFor([&] { return read.has_value(); })) return "no answer";
    if (!*read) return "failed";
    return **read;
  }

  // Waits until the front tab shows `url` (the browser loads and commits in its own time).
  bool waitForFrontURL(BrowserScripting& scripting, const std::string& url) {
    std::optional<std::string> last;
    if (testsupport::eventually([&] { return (last = frontURL(scripting)) == url; }, 60,
                                [&] { executor.waitAndRun(0.5); }))
      return true;
    ADD_FAILURE() << "the front tab shows " << last.value_or("no URL") << ", not " << url;
    return false;
  }

  BrowserScripting::Result<void> wait(const std::function<void(BrowserScripting::Completion<void>)>& operation) {
    std::optional<BrowserScripting::Result<void>> done;
    operation([&](auto result) { done = std::move(result); });
    if (!waitFor([&] { return done.has_value(); })) return unexpected(BrowserScripting::Failure::notRunning());
    return *done;
  }

  testsupport::TempFolder folder;
  std::string runtime = folder / "run";
  std::string home = folder / "home";
  testsupport::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime};
  testsupport::ScopedEnv homeEnv{"HOME", home};
  testsupport::ScopedEnv configEnv{"XDG_CONFIG_HOME", folder / "home/.config"};
  testsupport::ScopedEnv cacheEnv{"XDG_CACHE_HOME", folder / "home/.cache"};
  ManualExecutor executor;
  platform::FakeWorkspace workspace;
};

TEST_F(ChromiumExtension, TheWatcherDrivesARealTabThroughTheExtension) {
  ASSERT_EQ(::access(chromiumProgram, X_OK), 0) << chromiumProgram << " is missing: run scripts/bootstrap";
  ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
  const std::string profile = folder / "profile";
  ASSERT_EQ(::mkdir(profile.c_str(), 0700), 0);
  // Chromium looks for the user's native-messaging hosts in its profile folder.
  auto written = ExtensionScriptHost::writeHostManifest(profile + "/NativeMessagingHosts", VOSSA_BROWSER_HOST);
  ASSERT_TRUE(written) << written.error();

  // The application's side: the script host on the socket, Chromium running and in front.
  ExtensionScriptHost::Options options;
  auto socketFolder = platform::runtimeFolder();
  ASSERT_TRUE(socketFolder) << socketFolder.error();
  options.socketPath = *socketFolder + "/" + std::string(browser_messages::socketName);
  options.consentFile = folder / "config/browsers.json";
  options.configHome = folder / "config";
  options.hostProgram = VOSSA_BROWSER_HOST;
  options.realTimeLimit = 120;
  auto host = std::make_shared<ExtensionScriptHost>(executor, workspace, options, nullptr);
  auto started = host->start();
  ASSERT_TRUE(started) << started.error();
  platform::RunningApp chromium;
  chromium.pid = 4100;
  chromium.bundleIdentifier = chromiumID;
  chromium.localizedName = "Chromium";
  chromium.isActive = true;
  workspace.addApp(chromium);

  // Two pages of a loopback server, under the name "localhost" (the pause page is on 127.0.0.1).
  std::atomic<int> pageRequests = 0;
  TabPageServer pages(executor, [&](TabPageServer::Request request, TabPageServer::Reply reply) {
    ++pageRequests;
    reply(TabPageServer::Response::text("<!doctype html><title>" + request.path + "</title><p>Reading", "text/html"));
  });
  std::optional<Expected<void, TabPageServer::StartError>> pagesStarted;
  pages.start([&](auto result) { pagesStarted = std::move(result); });
  ASSERT_TRUE(waitFor([&] { return pagesStarted.has_value(); }));
  ASSERT_TRUE(*pagesStarted) << pagesStarted->error().description;
  const std::string base = "http://localhost:" + std::to_string(*pages.port()) + "/" + pages.token();
  const std::string first = base + "/article", second = base + "/notes";

  std::vector<std::string> argv = testsupport::chromiumArguments(VOSSA_EXTENSION_DIR);
  argv.push_back("--user-data-dir=" + profile);
  argv.push_back(first);
  argv.push_back(second);
  Browser browser(argv);
  ASSERT_TRUE(browser.started());

  // The extension connects at start: consent is granted from then on.
  ASSERT_TRUE(waitFor([&] { return !host->connectedBrowsers().empty(); }, 120))
      << "the extension did not connect to the host";
  EXPECT_EQ(host->connectedBrowsers(), std::vector<std::string>{chromiumID});
  EXPECT_TRUE(AutomationConsent::status(host.get(), chromiumID, false).isGranted());

  // The front tab is one of the two pages; the other is the one left when it closes.
  BrowserScripting scripting(*KnownBrowser::named(chromiumID), executor, host);
  std::optional<std::string> front;
  ASSERT_TRUE(waitFor([&] {
    front = frontURL(scripting);
    return front == first || front == second;
  }, 120)) << "the front tab shows " << front.value_or("no URL");
  const std::string shown = *front, other = shown == first ? second : first;

  // The watcher blocking "localhost" sends the tab to the pause page, which Chromium loads.
  UserDefaults defaults(folder / "defaults.json");
  browser_watcher_fixture::FakePolicy policy;
  policy.blocked = {"localhost"};
  browser_watcher_fixture::FakeOwner owner;
  owner.current = &policy;
  std::atomic<int> pauseRequests = 0;
  owner.tabPageHTML = [&](const Reach&, const TabPageLinks&) {
    ++pauseRequests;
    return std::string("<!doctype html><title>Pause</title><p>Take a breath");
  };
  BrowserWatcher watcher(executor, workspace, defaults, host);
  watcher.setService(&owner);
  watcher.start();
  ASSERT_TRUE(waitFor([&] { return watcher.server() && watcher.server()->port(); }));
  watcher.frontApplicationChanged(chromium);
  ASSERT_TRUE(waitFor([&] { return watcher.reaches().size() == 1 && !watcher.isReading(); }));
  const auto tabReach = watcher.reaches().begin()->second;
  EXPECT_EQ(tabReach.blocked, shown);
  ASSERT_EQ(policy.reached.size(), 1u);
  ASSERT_TRUE(waitForFrontURL(scripting, tabReach.page));
  EXPECT_TRUE(waitFor([&] { return pauseRequests > 0; })) << "Chromium never asked for the pause page";

  // Opening the site puts its URL back.
  policy.blocked.clear();
  watcher.finish(tabReach.reach, PauseOutcome::open(Date::now().addingTimeInterval(600)));
  EXPECT_TRUE(waitForFrontURL(scripting, shown));

  std::optional<BrowserScripting::Result<BrowserScripting::WindowPrivacy>> privacy;
  scripting.frontWindowPrivacy([&](auto result) { privacy = std::move(result); });
  ASSERT_TRUE(waitFor([&] { return privacy.has_value(); }));
  ASSERT_TRUE(*privacy);
  EXPECT_EQ(**privacy, BrowserScripting::WindowPrivacy::normal);

  // Closing the front tab leaves the other page in front.
  auto closed = wait([&](auto done) { scripting.closeActiveTab(std::move(done)); });
  EXPECT_TRUE(closed);
  EXPECT_TRUE(waitForFrontURL(scripting, other));

  watcher.stop();
}

}  // namespace VOSSA_FILE
}  // namespace
