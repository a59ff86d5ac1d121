// The pause page after a navigation, side by side in one run on a private Xvfb with openbox:
// Debian's Chromium with our extension, its host and the browser watcher (on a real event loop,
// its 1.5 s poll live), and another Chromium with a bare extension that redirects from
// tabs.onUpdated, written here. Each round types a blocked address into each browser in turn and
// times from the Return key to the pause page's request at the local server. Reported: the
// medians (manual time is ours) and their ratio.

#include <support/Chromium.h>
#include <support/PrivateDisplay.h>
#include <support/RunUntil.h>
#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <VossaBlocking/BlockingService.h>
#include <VossaBlocking/BrowserMessages.h>
#include <VossaBlocking/BrowserWatcher.h>
#include <VossaBlocking/ExtensionScriptHost.h>
#include <VossaBlocking/TabPageServer.h>

#include <Foundation/PollExecutor.h>
#include <Foundation/UserDefaults.h>
#include <Platform/FakeWorkspace.h>
#include <Platform/RuntimeFolder.h>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::blocking;
using Clock = std::chrono::steady_clock;

// Blocks "localhost".
class Policy final : public BlockingPolicy {
 public:
  std::optional<BlockDecision> decision(const AppIdentity&) override { return std::nullopt; }
  std::optional<BlockDecision> decision(const std::string& host, const KnownBrowser&) override {
    if (host != "localhost") return std::nullopt;
    return BlockDecision{"Blocked", std::nullopt, std::nullopt, std::nullopt};
  }
  void didReach(const Reach&) override {}
  platform::AnyView veilContent(const Reach&) override { return {}; }
  platform::AnyView restingContent(const AppIdentity&, const BlockDecision&, BlockDecision::Resting) override {
    return {};
  }
};

class Owner final : public BrowserWatcherOwner {
 public:
  mutable Policy blocking;
  BlockingPolicy* policy() const override { return &blocking; }
};

// True only when the shell ran and xdotool exited with 0. The arguments pass through a shell, so
// callers must quote whatever it would otherwise interpret.
bool xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

// Types `url` into the address bar of the browser window of process `pid`; the moment of Return.
std::optional<Clock::time_point> navigate(pid_t pid, const std::string& url) {
  // Both browsers share the title suffix, so the pid picks the window. The keys that follow name
  // no window and go to whichever has the focus, hence the wait for activation.
  if (!xdotool("search --sync --onlyvisible --pid " + std::to_string(pid) + " --name ' - Chromium$' windowactivate --sync") ||
      !xdotool("key --clearmodifiers ctrl+l") || !xdotool("type --delay 5 '" + url + "'"))
    return std::nullopt;
  // Read before xdotool is launched, so each time includes starting the shell and xdotool, for
  // both browsers alike.
  const auto at = Clock::now();
  if (!xdotool("key --clearmodifiers Return")) return std::nullopt;
  return at;
}

// Taken by value because sorting reorders it. With 20 values it averages the sorted indices 9 and
// 10; with 3 it returns index 1. An empty list gives 0, which the ratio below checks for.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Locals are destroyed in reverse order: the browser processes go before the watcher, host, page
// server and loop they use, and the environment settings and display go after those.
void BM_PausePageAfterNavigationBesideBareRedirect(benchmark::State& state) {
  auto display = testsupport::startPrivateDisplay();
  if (!display) return state.SkipWithError(display.error().c_str());
  testsupport::TempFolder folder;
  const std::string runtime = folder / "run", home = folder / "home";
  ::mkdir(runtime.c_str(), 0700);
  ::mkdir(home.c_str(), 0700);
  testsupport::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime};
  testsupport::ScopedEnv homeEnv{"HOME", home};
  testsupport::ScopedEnv configEnv{"XDG_CONFIG_HOME", folder / "home/.config"};
  testsupport::ScopedEnv cacheEnv{"XDG_CACHE_HOME", folder / "home/.cache"};

  PollExecutor loop;
  platform::FakeWorkspace workspace;
  // The pages: anything under /blocked, and the bare extension's pause page.
  std::atomic<std::int64_t> barePause{0};
  // The title matters: Chromium adds its own suffix to it, and navigate finds the window by that
  // suffix.
  TabPageServer pages(loop, [&](TabPageServer::Request request, TabPageServer::Reply reply) {
    if (request.path == "/pause") barePause = Clock::now().time_since_epoch().count();
    reply(TabPageServer::Response::text("<!doctype html><title>" + request.path + "</title><p>Page", "text/html"));
  });
  bool listening = false;
  pages.start([&](auto result) { listening = result.has_value(); });
  if (!testsupport::runUntil(loop, [&] { return listening; })) return state.SkipWithError("no page server");
  const std::string base = "http://localhost:" + std::to_string(*pages.port()) + "/" + pages.token();

  // Our side: the host on the socket, the watcher with Chromium in front.
  const std::string ourProfile = folder / "ours";
  ::mkdir(ourProfile.c_str(), 0700);
  if (!ExtensionScriptHost::writeHostManifest(ourProfile + "/NativeMessagingHosts", VOSSA_BROWSER_HOST))
    return state.SkipWithError("host manifest not written");
  ExtensionScriptHost::Options options;
  // The host program that Chromium starts is given no path and works it out by itself, so both
  // sides must arrive at the same socket.
  options.socketPath = *platform::runtimeFolder() + "/" + std::string(browser_messages::socketName);
  options.consentFile = folder / "config/browsers.json";
  options.configHome = folder / "config";
  options.hostProgram = VOSSA_BROWSER_HOST;
  auto host = std::make_shared<ExtensionScriptHost>(loop, workspace, options, nullptr);
  if (!host->start()) return state.SkipWithError("the script host did not start");
  platform::RunningApp chromium;
  // A made-up pid for the fake workspace; the keystrokes go to the real process through
  // ours.pid().
  chromium.pid = 4100;
  chromium.bundleIdentifier = "org.chromium.Chromium";
  chromium.localizedName = "Chromium";
  chromium.isActive = true;
  workspace.addApp(chromium);
  UserDefaults defaults(folder / "defaults.json");
  Owner owner;
  std::atomic<std::int64_t> ourPause{0};
  owner.tabPageHTML = [&](const Reach&, const TabPageLinks&) {
    ourPause = Clock::now().time_since_epoch().count();
    return std::string("<!doctype html><title>Pause</title><p>Take a breath");
  };
  BrowserWatcher watcher(loop, workspace, defaults, host);
  watcher.setService(&owner);
  watcher.start();
  if (!testsupport::runUntil(loop, [&] { return watcher.server() && watcher.server()->port(); }))
    return state.SkipWithError("the pause page server did not start");

  // The bare side: 17 lines that send any tab whose address turns to /blocked to the pause page.
  const std::string bareDir = folder / "bare", bareProfile = folder / "bare-profile";
  ::mkdir(bareDir.c_str(), 0700);
  ::mkdir(bareProfile.c_str(), 0700);
  std::ofstream(bareDir + "/manifest.json") << R"({"manifest_version": 3, "name": "Bare redirect", "version": "1.0",
 "permissions": ["tabs"], "background": {"service_worker": "background.js"}})";
  // The script embeds base, so the page server has to be listening by now. The target /pause does
  // not contain /blocked, so a redirect does not trigger another.
  std::ofstream(bareDir + "/background.js") << "const pause = '" << base << "/pause';\n"
      << "chrome.tabs.onUpdated.addListener((tabId, changeInfo) => {\n"
      << "  if (changeInfo.url && changeInfo.url.includes('/blocked')) chrome.tabs.update(tabId, {url: pause});\n"
      << "});\n";

  auto ourArgs = testsupport::chromiumArguments(VOSSA_EXTENSION_DIR);
  // Separate profiles keep the two processes apart: a second Chromium started on a profile already
  // in use hands its address to the running one and exits.
  ourArgs.push_back("--user-data-dir=" + ourProfile);
  ourArgs.push_back(base + "/start");
  auto bareArgs = testsupport::chromiumArguments(bareDir);
  bareArgs.push_back("--user-data-dir=" + bareProfile);
  bareArgs.push_back(base + "/start");
  testsupport::ChromiumProcess ours(ourArgs), bare(bareArgs);
  if (!ours.started() || !bare.started()) return state.SkipWithError("Chromium did not start");
  if (!testsupport::runUntil(loop, [&] { return !host->connectedBrowsers().empty(); }, 120))
    return state.SkipWithError("the extension did not connect");
  watcher.frontApplicationChanged(chromium);
  // A condition that never holds makes runUntil use its whole limit, and unlike a sleep this keeps
  // the loop serving both browsers meanwhile.
  testsupport::runUntil(loop, [] { return false; }, 3);  // both browsers settle

  std::vector<double> ourTimes, bareTimes;
  int round = 0;
  for (auto _ : state) {
    ++round;
    const auto time = [&](pid_t pid, std::atomic<std::int64_t>& arrival, std::vector<double>& into) {
      // The wait compares with this earlier stamp rather than with 0, because stamps stay from
      // round to round and the start page, also on localhost, may already have brought up our
      // pause page.
      const std::int64_t before = arrival;
      // The round number makes each address a fresh navigation, /blocked3 in round 3, and still
      // contains the /blocked that the bare script looks for.
      auto at = navigate(pid, base + "/blocked" + std::to_string(round));
      if (!at) return false;
      if (!testsupport::runUntil(loop, [&] { return arrival != before; }, 30)) return false;
      // Both ends come from the same steady clock, so they can be subtracted: Return at 5.00 s and
      // a request at 5.12 s store 0.12, reported as 120 ms if it is the median.
      const auto arrived = Clock::time_point(Clock::duration(arrival.load()));
      into.push_back(std::chrono::duration<double>(arrived - *at).count());
      testsupport::runUntil(loop, [] { return false; }, 0.5);  // the page shows
      return true;
    };
    if (!time(ours.pid(), ourPause, ourTimes) || !time(bare.pid(), barePause, bareTimes)) {
      state.SkipWithError("a pause page did not come");
      break;
    }
    // Manual timing needs a time from every completed round; the bare browser's times reach only
    // the counters.
    state.SetIterationTime(ourTimes.back());
  }
  state.counters["ours_median_ms"] = median(ourTimes) * 1000;
  state.counters["bare_median_ms"] = median(bareTimes) * 1000;
  // Below 1 means ours was quicker: medians of 90 ms and 120 ms give 0.75. With no bare times the
  // ratio is 0 instead of a division by zero.
  state.counters["ratio"] = median(bareTimes) > 0 ? median(ourTimes) / median(bareTimes) : 0;
  watcher.stop();
}
// A fixed count keeps the library from calling the function repeatedly to find one, which would
// start the display and both browsers again each time.
BENCHMARK(BM_PausePageAfterNavigationBesideBareRedirect)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace VOSSA_FILE
}  // namespace
