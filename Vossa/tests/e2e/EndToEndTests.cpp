// The real application on a private X server with openbox and trayer's XEMBED tray, a private
// session bus and a session's own folders: the store written by vossa-fixture, Vossa started
// directly, the keep-alive agent beside it. It blocks vossa-testapp under the desktop id "slack"
// with veils, sends Chromium's tab on example.com to its pause page, and comes back through the
// agent after a kill during the Block. Keys pressed on the veil's pause run a breath ended early and
// a stay-off that the store then holds. On Chromium's pause page, keys and clicks run breaths that
// the store holds, open the site under a gentle Block and stay off under a firm one. Without the
// fixture, scripts/run starts it with a tray item and nothing veiled, and hands a link over to it.

#include "RealSession.h"
#include <support/Chromium.h>
#include "DemoFixture.h"
#include "XTree.h"

#include <Platform/ServiceManager.h>
#include <SharedState/KeepAliveState.h>
#include <VossaBlocking/ExtensionScriptHost.h>
#include <VossaData/DatabaseStore.h>
#include <DomainModel/ActivityEvent.h>
#include <VossaIdentity.h>
#include <support/TestAppProcess.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using apptest::Process;
using apptest::Session;
using apptest::XTree;
using Clock = std::chrono::steady_clock;
using e2e::commandLine;
using e2e::get;
using e2e::Group;
using e2e::keepAliveRecord;
using e2e::PageServer;
using e2e::secondsSince;
using e2e::storedEvents;
using e2e::windowOf;
using e2e::within;

void installSlackEntry(const Session& session) { e2e::installDesktopEntry(session, "slack", "Slack"); }

const std::string bundleMacOS = std::filesystem::path(VOSSA_APP_PROGRAM).parent_path().string();

// The session's home and Slack's desktop entry, and the store vossa-fixture writes with its firm
// Block over Slack.
void blockSlack(const Session& session, const std::vector<std::string>& env) {
  std::filesystem::create_directories(session.root / "home");
  installSlackEntry(session);
  Process fixture(session.root, {bundleMacOS + "/vossa-fixture", "--app", "com.tinyspeck.slackmacgap"}, env);
  ASSERT_EQ(fixture.wait(), 0) << fixture.standardError();
}

void savePicture(const std::string& name) {
  QDir().mkpath("review");
  const QPixmap shot = QApplication::primaryScreen()->grabWindow(0);
  EXPECT_TRUE(shot.save(QString::fromStdString("review/" + name + ".png"))) << name;
}

// What stands above `window` in the stacking order, bottom to top, for a failure's message: each
// window's owner and frame, and `window`'s own frame.
std::string stackingAbove(XTree& x, xcb_window_t window) {
  const auto stack = x.stacking();
  if (std::find(stack.begin(), stack.end(), window) == stack.end()) return "the window is not in the stacking order";
  auto describe = [&](const auto& g) {
    return std::to_string(g.x) + "," + std::to_string(g.y) + " " + std::to_string(g.width) + "x" +
           std::to_string(g.height);
  };
  std::string out = "the window's frame " + describe(x.frame(window)) + "; the stacking, bottom to top:";
  for (xcb_window_t w : stack)
    out += std::string(w == window ? " [this" : " [") + " pid " + std::to_string(x.pidOf(w)) + " " +
           describe(x.geometry(w)) + "]";
  return out;
}

// Every window of `owner` at the top of the tree or in a window manager's frame, with whether it
// is mapped, for a failure's message: a panel the window manager never took stands unmapped at the
// top, outside the stacking order.
std::string windowsOf(XTree& x, pid_t owner) {
  std::string out;
  for (xcb_window_t top : x.children(x.rootWindow())) {
    std::vector<xcb_window_t> candidates{top};
    for (xcb_window_t child : x.children(top)) candidates.push_back(child);
    for (xcb_window_t w : candidates) {
      if (x.pidOf(w) != owner) continue;
      const auto g = x.geometry(w);
      out += std::string(" [") + (w == top ? "top " : "framed ") + (x.isViewable(w) ? "mapped " : "unmapped ") +
             std::to_string(g.x) + "," + std::to_string(g.y) + " " + std::to_string(g.width) + "x" +
             std::to_string(g.height) + "]";
    }
  }
  return out;
}

// Where every thread of a running process stands, for a failure's message: a process that shows
// nothing may be waiting on something.
std::string threadStacks(pid_t pid) {
  const std::string command = "gdb -batch -nx -p " + std::to_string(pid) + " -ex 'thread apply all bt 30' 2>&1";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out.empty() ? "(gdb printed nothing)" : out;
}

void xdotool(const std::string& arguments) {
  [[maybe_unused]] int status = std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str());
}

// Points at the status item in the tray: Qt shows its tooltip in a window of its own, whose text is
// drawn, not published, so the picture shows it. Whether the tooltip window came up.
bool hoverStatusItem(XTree& x, pid_t trayer, pid_t vossa, const std::string& picture) {
  const xcb_window_t icon = x.embedded(trayer, vossa);
  if (icon == XCB_WINDOW_NONE) return false;
  const auto where = x.geometry(icon);
  xdotool("mousemove " + std::to_string(where.x + where.width / 2) + " " + std::to_string(where.y + where.height / 2));
  const bool shown = within(10, [&] {
    for (xcb_window_t w : x.children(x.rootWindow()))
      if (x.pidOf(w) == vossa && x.isViewable(w) && x.has(w, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_TOOLTIP"))
        return true;
    return false;
  });
  savePicture(picture);
  xdotool("mousemove 960 700");
  return shown;
}

TEST(EndToEnd, TheRealApplicationBlocksAWindowAndAPageAndComesBackAfterAKill) {
  XTree x;
  Session session;
  std::filesystem::create_directories(session.root / "home");
  installSlackEntry(session);
  // A user who went through the setup: Vossa is a login item (else the item says something needs
  // fixing rather than that a Block runs).
  const std::string bundle = std::filesystem::path(bundleMacOS).parent_path().parent_path().string();
  const std::string autostart = vossa::platform::autostartEntryPath(session.config);
  auto entry = vossa::platform::autostartEntryText(bundle, std::nullopt);
  ASSERT_TRUE(entry) << entry.error();
  std::filesystem::create_directories(std::filesystem::path(autostart).parent_path());
  std::ofstream(autostart) << *entry;
  // Debug lines too, so that a failure's message carries Vossa's start-up steps.
  const auto env = demotest::onDisplay(session, {"VOSSA_LOG_DEBUG=1"});

  Process trayer(session.root,
                 {"/usr/bin/trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"},
                 env);
  ASSERT_TRUE(within(30, [&] { return x.selectionOwner("_NET_SYSTEM_TRAY_S0") != XCB_WINDOW_NONE; }))
      << "trayer never took the tray";

  Process fixture(session.root,
                  {bundleMacOS + "/vossa-fixture", "--app", "com.tinyspeck.slackmacgap", "--website", "example.com"},
                  env);
  ASSERT_EQ(fixture.wait(), 0) << fixture.standardError();

  auto vossa = std::make_unique<Process>(session.root, std::vector<std::string>{VOSSA_APP_PROGRAM}, env);
  const pid_t first = vossa->pid();
  // The agent ends before Vossa on every way out of the test, so that it brings nothing back.
  Process agent(session.root, {bundleMacOS + "/VossaKeepAlive"}, env);

  // The status item, embedded in the tray.
  EXPECT_TRUE(within(60, [&] { return x.embeds(trayer.pid(), first) || vossa->status(); }) && !vossa->status())
      << "no window of Vossa below trayer's\n"
      << vossa->standardError();

  // The test app as Slack, in the background: a veil right above its window, with its frame.
  vossa::testsupport::TestAppProcess slack(VOSSA_TESTAPP, {"--id", "slack", "--window", "640x480:Work"});
  ASSERT_TRUE(slack.ready());
  const auto work = windowOf(x, slack.pid());
  ASSERT_TRUE(work);
  EXPECT_TRUE(within(30, [&] { return x.veilOver(*work, first).has_value(); }))
      << "no veil over Slack's window; " << stackingAbove(x, *work) << "; what Vossa " << first << " said:\n"
      << vossa->standardError() << "\nwhere its threads stand:\n"
      << threadStacks(first);

  // Brought to the front, its window gets the panel that stays above.
  xdotool("windowactivate --sync " + std::to_string(*work));
  EXPECT_TRUE(within(30, [&] {
    auto veil = x.veilOver(*work, first);
    return veil && x.has(*veil, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");
  })) << "no panel above Slack's front window";
  savePicture("e2e-slack-veiled");

  // Chromium on example.com, in front: its tab goes to Vossa's pause page.
  PageServer pages;
  ASSERT_GT(pages.port(), 0);
  const std::string configHome = session.config;
  auto manifest = vossa::blocking::ExtensionScriptHost::writeHostManifest(configHome + "/chromium/NativeMessagingHosts",
                                                                          VOSSA_BROWSER_HOST);
  ASSERT_TRUE(manifest) << manifest.error();
  std::vector<std::string> browserArgv = vossa::testsupport::chromiumArguments(VOSSA_EXTENSION_DIR);
  browserArgv.insert(browserArgv.begin(), "/usr/bin/setsid");  // a process group of its own
  browserArgv.push_back("--host-resolver-rules=MAP example.com 127.0.0.1:" + std::to_string(pages.port()));
  browserArgv.push_back("--remote-debugging-port=0");
  browserArgv.push_back("http://example.com/");
  Process chromium(session.root, browserArgv, env);
  Group chromiumGroup{chromium.pid()};
  std::optional<xcb_window_t> browserWindow;
  ASSERT_TRUE(within(120, [&] {
    // Chromium's windows belong to a process of the group setsid made.
    for (xcb_window_t w : x.stacking())
      if (const pid_t owner = x.pidOf(w); owner > 0 && ::getpgid(owner) == chromium.pid()) browserWindow = w;
    return browserWindow.has_value();
  })) << "Chromium showed no window";
  std::string devtools;
  ASSERT_TRUE(within(60, [&] {
    std::ifstream in(configHome + "/chromium/DevToolsActivePort");
    std::string port;
    if (!std::getline(in, port) || port.empty()) return false;
    devtools = "http://127.0.0.1:" + port;
    return true;
  })) << "Chromium wrote no DevToolsActivePort";
  const auto pageURL = [&]() -> std::string {
    const auto [status, body] = get(devtools + "/json/list");
    std::smatch match;
    static const std::regex pageEntry("\"type\": \"page\",\\s*\"url\": \"([^\"]*)\"");
    return status == 200 && std::regex_search(body, match, pageEntry) ? match[1].str() : "";
  };
  // An impostor beside the real browser: a program that only calls itself "chromium" starts the
  // host and would answer that its front tab shows example.org. It runs no installed browser's
  // executable, so Vossa refuses its host and never asks it; the real tab is still paused.
  const std::string impostorState = session.root / "impostor.json";
  std::ofstream(impostorState) << R"({"windows":[{"url":"http://example.org/"}],"answers":"normal"})";
  Process impostor(session.root, {VOSSA_FAKE_BROWSER, "--host", VOSSA_BROWSER_HOST, "--state", impostorState}, env);
  EXPECT_TRUE(within(30, [&] { return impostor.status().has_value(); })) << "the impostor's host was let in";
  // The example.com page loads, then the browser comes to the front. Chromium opens its window in
  // front, so Vossa's watcher may have sent the tab to the pause page already.
  const std::regex pause("http://127\\.0\\.0\\.1:[0-9]+/[^/]+/pause\\?r=[0-9A-Fa-f-]{36}");
  EXPECT_TRUE(within(60, [&] {
    const std::string now = pageURL();
    return now.find("example.com") != std::string::npos || std::regex_match(now, pause);
  })) << pageURL();
  const auto fronted = Clock::now();
  xdotool("windowactivate --sync " + std::to_string(*browserWindow));
  std::string url;
  const bool paused = within(30, [&] { return std::regex_match(url = pageURL(), pause); });
  std::printf("[ e2e ] Chromium's tab reached the pause page in %.2f s\n", secondsSince(fronted));
  EXPECT_TRUE(paused) << "the tab shows " << url << "\n" << vossa->standardError();
  if (paused) { EXPECT_EQ(get(url).first, 200) << url; }
  savePicture("e2e-chromium-paused");
  // The impostor was never asked (it writes "handled" into its state after a request).
  EXPECT_EQ(apptest::readText(impostorState).find("handled"), std::string::npos) << apptest::readText(impostorState);

  // With the browser covered, the status item says the Block runs: "Vossa, a Block is running".
  // The blocking service looks at the browsers' coverage again every 5 s while one is missing.
  std::this_thread::sleep_for(std::chrono::seconds(6));
  EXPECT_TRUE(hoverStatusItem(x, trayer.pid(), first, "e2e-tooltip")) << "no tooltip over the status item";

  // Killed during the Block: the record is not clean, and the agent brings Vossa back.
  ASSERT_TRUE(within(30, [&] {
    auto record = keepAliveRecord(session);
    return record && record->pid == first && record->commitmentUntil;
  })) << "Vossa wrote no keep-alive record with the commitment";
  const auto killed = Clock::now();
  ::kill(first, SIGTERM);
  EXPECT_EQ(vossa->wait(), -SIGTERM);
  const auto left = keepAliveRecord(session);
  ASSERT_TRUE(left);
  EXPECT_FALSE(left->clean);
  pid_t second = 0;
  const bool back = within(30, [&] {
    auto record = keepAliveRecord(session);
    if (!record || record->pid == first || record->pid <= 0) return false;
    second = record->pid;
    return true;
  });
  std::printf("[ e2e ] the agent started Vossa again in %.2f s\n", secondsSince(killed));
  ASSERT_TRUE(back) << "no new Vossa within 30 s";
  const auto argv = commandLine(second);
  const auto flag = std::find(argv.begin(), argv.end(), "-vossaRelaunchedAfterQuit");
  EXPECT_TRUE(flag != argv.end() && flag + 1 != argv.end() && flag[1] == "YES")
      << apptest::readText("/proc/" + std::to_string(second) + "/cmdline");
  // Slack brought back to the front (from behind the browser): the new Vossa's veil right above it.
  // The new Vossa may still be starting and bring its first-run window to the front just after
  // Slack came there; then Slack is clicked again, as a person would, every few seconds.
  auto describe = [&] {
    const xcb_window_t active = x.active();
    return "active pid " + std::to_string(active == XCB_WINDOW_NONE ? 0 : x.pidOf(active)) + ", " +
           stackingAbove(x, *work);
  };
  const auto waiting = Clock::now();
  std::string changes = "\n  before: " + describe(), last;
  std::optional<Clock::time_point> activated;
  EXPECT_TRUE(within(60,
                     [&] {
                       if (!activated || secondsSince(*activated) > 5) {
                         xdotool("windowactivate --sync " + std::to_string(*work));
                         activated = Clock::now();
                         changes += "\n  Slack activated after " + std::to_string(secondsSince(waiting)) + " s";
                       }
                       // What stood where while waiting, each change once, for a failure's message.
                       if (std::string now = describe(); now != last)
                         changes += "\n  after " + std::to_string(secondsSince(waiting)) + " s: " + (last = now);
                       return x.veilOver(*work, second).has_value();
                     }))
      << "the new Vossa veiled nothing; its windows:" << windowsOf(x, second) << "; what stood where:" << changes << "\nthe new Vossa " << second
      << (::kill(second, 0) == 0 ? " runs" : " has ended") << "; what the agent and the new Vossa said:\n"
      << agent.standardError() << "\nwhere the new Vossa's threads stand:\n"
      << threadStacks(second);
  savePicture("e2e-relaunched");

  // A second window of Slack's, opened now: the new Vossa veils it too. (It comes in front with the
  // focus, so it may be the window of a new reach: it is large enough for a veil, not a room.)
  slack.send("window 640x480 Second");
  std::optional<xcb_window_t> secondWindow;
  ASSERT_TRUE(within(30, [&] {
    for (xcb_window_t w : x.stacking())
      if (w != *work && x.pidOf(w) == slack.pid()) secondWindow = w;
    return secondWindow.has_value();
  })) << "Slack's second window never came";
  EXPECT_TRUE(within(30, [&] { return x.veilOver(*secondWindow, second).has_value(); }))
      << "no veil over Slack's second window; the new Vossa's windows:" << windowsOf(x, second) << "; "
      << stackingAbove(x, *secondWindow)
      << "\nwhat the agent and the new Vossa said:\n" << agent.standardError();

  // The agent first, so that it brings nothing back; then the relaunched Vossa.
  agent.terminate();
  ::kill(second, SIGKILL);
}

TEST(EndToEnd, AStoppedVossaIsResumedByTheAgentAndVeilsAWindowOpenedMeanwhile) {
  XTree x;
  Session session;
  const auto env = demotest::onDisplay(session);
  ASSERT_NO_FATAL_FAILURE(blockSlack(session, env));
  Process vossa(session.root, {VOSSA_APP_PROGRAM}, env);
  // The agent ends before Vossa on every way out of the test, so that it brings nothing back.
  Process agent(session.root, {bundleMacOS + "/VossaKeepAlive"}, env);

  vossa::testsupport::TestAppProcess slack(VOSSA_TESTAPP, {"--id", "slack", "--window", "640x480:Work"});
  ASSERT_TRUE(slack.ready());
  const auto work = windowOf(x, slack.pid());
  ASSERT_TRUE(work);
  ASSERT_TRUE(within(60, [&] { return x.veilOver(*work, vossa.pid()).has_value(); })) << vossa.standardError();
  ASSERT_TRUE(within(30, [&] {
    auto record = keepAliveRecord(session);
    return record && record->pid == vossa.pid() && record->commitmentUntil;
  })) << "Vossa wrote no keep-alive record with the commitment";
  // Whichever Vossa the record names: the agent may have ended a stopped one and started another.
  const auto current = [&] {
    auto record = keepAliveRecord(session);
    return record ? static_cast<pid_t>(record->pid) : 0;
  };

  // Stopped once, then Slack opens another window: it is veiled once the agent has resumed Vossa.
  struct Round {
    const char* name;
    bool everySecond;
  };
  for (const Round round : {Round{"stopped once", false}, Round{"stopped every second", true}}) {
    const pid_t stopped = current();
    ASSERT_GT(stopped, 0) << round.name;
    const auto start = Clock::now();
    std::atomic<bool> stopping{true};
    std::thread stopper([&] {
      do {
        ::kill(stopped, SIGSTOP);
        std::this_thread::sleep_for(std::chrono::seconds(1));
      } while (round.everySecond && stopping);
    });
    vossa::testsupport::TestAppProcess later(VOSSA_TESTAPP,
                                             {"--id", "slack", "--window", std::string("640x480:") + round.name});
    ASSERT_TRUE(later.ready()) << round.name;
    const auto window = windowOf(x, later.pid());
    ASSERT_TRUE(window) << round.name;
    const bool veiled = within(60, [&] { return x.veilOver(*window, current()).has_value(); });
    std::printf("[ e2e ] %s: the new window was veiled %.2f s after the first stop (Vossa %d, then %d)\n", round.name,
                secondsSince(start), static_cast<int>(stopped), static_cast<int>(current()));
    stopping = false;
    stopper.join();
    ::kill(stopped, SIGCONT);
    EXPECT_TRUE(veiled) << round.name << "; " << stackingAbove(x, *window) << "\nwhat the agent and Vossa said:\n"
                        << agent.standardError() << "\n" << vossa.standardError();
  }

  agent.terminate();
  if (const pid_t last = current(); last > 0 && last != vossa.pid()) ::kill(last, SIGKILL);
}

TEST(EndToEnd, WithoutTheFixtureScriptsRunStartsVossaWithATrayItemAndNoVeil) {
  XTree x;
  Session session;
  std::filesystem::create_directories(session.root / "home");
  installSlackEntry(session);
  demotest::RunBuild build{session.root};
  const auto env = demotest::onDisplay(session, {"VOSSA_BUILD_DIR=" + build.path});

  Process trayer(session.root,
                 {"/usr/bin/trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"},
                 env);
  ASSERT_TRUE(within(30, [&] { return x.selectionOwner("_NET_SYSTEM_TRAY_S0") != XCB_WINDOW_NONE; }));
  vossa::testsupport::TestAppProcess slack(VOSSA_TESTAPP, {"--id", "slack", "--window", "640x480:Work"});
  ASSERT_TRUE(slack.ready());
  const auto work = windowOf(x, slack.pid());
  ASSERT_TRUE(work);

  Process run(session.root, {VOSSA_RUN_SCRIPT, "--no-build"}, env);  // scripts/run execs Vossa
  ASSERT_TRUE(within(60, [&] { return x.embeds(trayer.pid(), run.pid()) || run.status(); }) && !run.status())
      << run.standardError();
  // Nothing of Vossa's stands above the test app.
  xdotool("windowactivate --sync " + std::to_string(*work));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_FALSE(x.veilOver(*work, run.pid()));
  for (xcb_window_t w : x.stacking())
    EXPECT_FALSE(x.pidOf(w) == run.pid() && x.has(w, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE")) << "a veil: " << w;

  Process link(session.root, {VOSSA_RUN_SCRIPT, "--no-build", "vossa://today"}, env);
  EXPECT_EQ(link.wait(), 0) << link.standardError();
  EXPECT_FALSE(run.status()) << run.standardError();
  run.terminate();
}


// The panel of `owner` that covers `window` exactly (a veil over it), if one shows.
std::optional<xcb_window_t> panelOver(XTree& x, xcb_window_t window, pid_t owner) {
  const auto frame = x.frame(window);
  for (xcb_window_t w : x.stacking())
    if (x.pidOf(w) == owner && x.isViewable(w) && x.geometry(w) == frame) return w;
  return std::nullopt;
}

// How many colours a window's picture holds: a veil with nothing on it is one fill.
int coloursOf(xcb_window_t window) {
  const QImage image = QApplication::primaryScreen()->grabWindow(window).toImage();
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  return static_cast<int>(colours.size());
}

// The pause on a real veil. The fixture's firm Block covers the test app as Slack with two
// windows; the one brought to the front gets the pause, the other the resting line. Keys as a
// person presses them choose five minutes, begin, end the breath early and stay off from the
// check-in; the store then holds the breath and the stay-off.
TEST(EndToEnd, APausedWindowTakesAFiveMinuteBreathEndedEarlyAndAStayOffFromTheCheckIn) {
  XTree x;
  Session session;
  const auto env = demotest::onDisplay(session);
  ASSERT_NO_FATAL_FAILURE(blockSlack(session, env));
  Process vossa(session.root, {VOSSA_APP_PROGRAM}, env);

  vossa::testsupport::TestAppProcess slack(
      VOSSA_TESTAPP, {"--id", "slack", "--window", "640x480:Work", "--window", "640x480:Other"});
  ASSERT_TRUE(slack.ready());
  std::vector<xcb_window_t> windows;
  ASSERT_TRUE(within(30, [&] {
    windows.clear();
    for (xcb_window_t w : x.stacking())
      if (x.pidOf(w) == slack.pid()) windows.push_back(w);
    return windows.size() == 2;
  }));
  EXPECT_TRUE(within(60, [&] { return panelOver(x, windows[0], vossa.pid()) && panelOver(x, windows[1], vossa.pid()); }))
      << "not both of Slack's windows are veiled; " << stackingAbove(x, windows[0]) << "\n" << vossa.standardError();

  // Brought to the front: the panel over the window reached for becomes the active window. Vossa's
  // first-run window may come to the front just after; then Slack is clicked again, as a person
  // would, every few seconds.
  std::optional<xcb_window_t> reached, pausePanel;
  std::optional<Clock::time_point> activated;
  ASSERT_TRUE(within(60, [&] {
    if (!activated || secondsSince(*activated) > 5) {
      xdotool("windowactivate --sync " + std::to_string(windows[0]));
      activated = Clock::now();
    }
    const xcb_window_t active = x.active();
    for (xcb_window_t w : windows)
      if (auto panel = panelOver(x, w, vossa.pid()); panel && *panel == active) {
        reached = w;
        pausePanel = panel;
      }
    return reached.has_value();
  })) << "no pause panel took the keyboard; the active window is pid " << x.pidOf(x.active()) << " at "
      << x.geometry(x.active()).x << "," << x.geometry(x.active()).y << "; " << stackingAbove(x, windows[0]) << "\n"
      << vossa.standardError();
  const xcb_window_t other = windows[0] == *reached ? windows[1] : windows[0];
  const auto restingPanel = panelOver(x, other, vossa.pid());
  ASSERT_TRUE(restingPanel);
  // Both panels show their content over the fill: the picker, and the resting line.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_GT(coloursOf(*pausePanel), 20);
  EXPECT_GT(coloursOf(*restingPanel), 20);
  savePicture("pause-veil-picker");

  // Five minutes, begun; ended early; the check-in's Return stays off.
  xdotool("key 3");
  xdotool("key Return");
  std::this_thread::sleep_for(std::chrono::seconds(4));
  savePicture("pause-veil-player");
  xdotool("key Escape");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  savePicture("pause-veil-check-in");
  xdotool("key Return");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  savePicture("pause-veil-stayed-off-fading");
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  savePicture("pause-veil-stayed-off");

  // The store holds the breath (from the pause, calm for five minutes, not completed) and a
  // stay-off from the check-in; nothing was opened.
  std::vector<vossa::domain::ActivityEvent> events;
  const auto count = [&](auto matches) {
    return std::count_if(events.begin(), events.end(), [&](const vossa::domain::ActivityEvent& e) { return matches(e); });
  };
  const auto breathEndedEarly = [](const vossa::domain::ActivityEvent& e) {
    const auto* breath = e.as<vossa::domain::ActivityEvent::Breath>();
    return breath && breath->record.entry == vossa::domain::BreathEntry::pause &&
           breath->record.session ==
               vossa::domain::SessionKey{vossa::domain::BreathStyle::calm, vossa::domain::BreathLength::five} &&
           !breath->record.completed;
  };
  const auto stayedOffFromCheckIn = [](const vossa::domain::ActivityEvent& e) {
    const auto* stayed = e.as<vossa::domain::ActivityEvent::StayedOff>();
    return stayed && stayed->source == vossa::domain::StayedOffSource::checkIn;
  };
  EXPECT_TRUE(within(30, [&] {
    auto stored = storedEvents(session);
    if (!stored) return false;
    events = std::move(*stored);
    return count(breathEndedEarly) == 1 && count(stayedOffFromCheckIn) == 1;
  })) << "events in the store: " << events.size() << "\n" << vossa.standardError();
  EXPECT_EQ(count([](const vossa::domain::ActivityEvent& e) { return e.as<vossa::domain::ActivityEvent::Breath>() != nullptr; }), 1);
  EXPECT_EQ(count([](const vossa::domain::ActivityEvent& e) { return e.as<vossa::domain::ActivityEvent::Unlock>() != nullptr; }), 0);
  vossa.terminate();
}

// The pause page in Chromium with Vossa's tab-page controller: vossa-fixture's Block over
// example.com (gentle or firm), Vossa, and Chromium with the extension brought to the front on
// example.com, whose tab goes to the pause page. Keys and clicks as a person gives them.
class PausePageRun {
 public:
  // Starts everything and waits for the tab to show the pause page.
  void start(bool gentle) {
    std::filesystem::create_directories(session.root / "home");
    env = demotest::onDisplay(session, {"VOSSA_LOG_DEBUG=1"});
    std::vector<std::string> fixtureArgv{bundleMacOS + "/vossa-fixture", "--first-run-done", "--website", "example.com"};
    if (gentle) fixtureArgv.push_back("--gentle");
    Process fixture(session.root, fixtureArgv, env);
    ASSERT_EQ(fixture.wait(), 0) << fixture.standardError();
    vossa = std::make_unique<Process>(session.root, std::vector<std::string>{VOSSA_APP_PROGRAM}, env);

    ASSERT_GT(pages.port(), 0);
    auto manifest = vossa::blocking::ExtensionScriptHost::writeHostManifest(session.config + "/chromium/NativeMessagingHosts",
                                                                            VOSSA_BROWSER_HOST);
    ASSERT_TRUE(manifest) << manifest.error();
    std::vector<std::string> argv = vossa::testsupport::chromiumArguments(VOSSA_EXTENSION_DIR);
    argv.insert(argv.begin(), "/usr/bin/setsid");  // a process group of its own
    argv.push_back("--host-resolver-rules=MAP example.com 127.0.0.1:" + std::to_string(pages.port()));
    argv.push_back("--remote-debugging-port=0");
    argv.push_back("--autoplay-policy=no-user-gesture-required");
    argv.push_back("http://example.com/");
    chromium = std::make_unique<Process>(session.root, argv, env);
    group.leader = chromium->pid();
    ASSERT_TRUE(within(120, [&] {
      for (xcb_window_t w : x.stacking())
        if (const pid_t owner = x.pidOf(w); owner > 0 && ::getpgid(owner) == chromium->pid()) window = w;
      return window != XCB_WINDOW_NONE;
    })) << "Chromium showed no window";
    ASSERT_TRUE(within(60, [&] {
      std::ifstream in(session.config + "/chromium/DevToolsActivePort");
      std::string port;
      if (!std::getline(in, port) || port.empty()) return false;
      devtools = "http://127.0.0.1:" + port;
      return true;
    })) << "Chromium wrote no DevToolsActivePort";
    EXPECT_TRUE(within(60, [&] {
      const std::string now = page().url;
      return now.find("example.com") != std::string::npos || std::regex_match(now, pause);
    })) << page().url;
    const auto fronted = Clock::now();
    xdotool("windowactivate --sync " + std::to_string(window));
    const bool paused = within(30, [&] { return std::regex_match(pauseURL = page().url, pause); });
    std::printf("[ e2e ] Chromium's tab reached the pause page in %.2f s\n", secondsSince(fronted));
    ASSERT_TRUE(paused) << "the tab shows " << pauseURL << "\n" << vossa->standardError();
    // The page takes the keys: a click on its empty top corner, as a person would.
    const auto frame = x.geometry(window);
    EXPECT_TRUE(within(30, [&] { return page().title.find("Breathe first") != std::string::npos; })) << page().title;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    xdotool("mousemove " + std::to_string(frame.x + 20) + " " + std::to_string(frame.y + frame.height - 20) + " click 1");
  }

  // Vossa first; then Chromium's whole group, then its leader.
  ~PausePageRun() {
    if (vossa) vossa->terminate();
  }

  e2e::Page page() const { return e2e::firstPage(devtools); }

  // The activity events in the store once `done` holds for them (or after 30 s).
  std::vector<vossa::domain::ActivityEvent> events(
      const std::function<bool(const std::vector<vossa::domain::ActivityEvent>&)>& done) const {
    return e2e::storedEventsOnce(session, done);
  }

  XTree x;
  Session session;
  std::vector<std::string> env;
  std::unique_ptr<Process> vossa;
  PageServer pages;
  std::unique_ptr<Process> chromium;
  Group group;
  std::string devtools;
  xcb_window_t window = XCB_WINDOW_NONE;
  std::string pauseURL;
  const std::regex pause{"http://127\\.0\\.0\\.1:[0-9]+/[^/]+/pause\\?r=[0-9A-Fa-f-]{36}"};
};

std::vector<vossa::domain::BreathRecord> breathsOf(const std::vector<vossa::domain::ActivityEvent>& events) {
  std::vector<vossa::domain::BreathRecord> out;
  for (const auto& e : events)
    if (const auto* b = e.as<vossa::domain::ActivityEvent::Breath>()) out.push_back(b->record);
  return out;
}

const vossa::domain::SessionKey calmOne{vossa::domain::BreathStyle::calm, vossa::domain::BreathLength::one};

// A gentle Block: a breath ended early is logged as such; a completed one, then "5 min", sends the
// tab back to the site and opens it for 300 s. The page's fonts come from Vossa.
TEST(EndToEnd, ThePausePageInChromiumLogsItsBreathsAndOpensTheSiteAfterACompletedOne) {
  PausePageRun run;
  ASSERT_NO_FATAL_FAILURE(run.start(true));
  const std::string base = run.pauseURL.substr(0, run.pauseURL.find("/pause?"));
  for (const char* font : {"Nunito-wght.woff2", "Newsreader-Roman-opsz.woff2", "Newsreader-Italic-20.woff2",
                           "MPLUSRounded1c-Light.ttf", "MPLUSRounded1c-Regular.ttf", "MPLUSRounded1c-Medium.ttf",
                           "MPLUSRounded1c-Bold.ttf"})
    EXPECT_EQ(get(base + "/fonts/" + font).first, 200) << font;
  savePicture("e2e-pause-page-picker");

  // One minute, begun, ended early.
  xdotool("key 1");
  xdotool("key Return");
  std::this_thread::sleep_for(std::chrono::seconds(3));
  savePicture("e2e-pause-page-breath");
  xdotool("key Escape");
  auto events = run.events([](const auto& e) { return breathsOf(e).size() == 1; });
  auto breaths = breathsOf(events);
  ASSERT_EQ(breaths.size(), 1u) << run.vossa->standardError();
  EXPECT_EQ(breaths[0].session, calmOne);
  EXPECT_EQ(breaths[0].entry, vossa::domain::BreathEntry::pause);
  EXPECT_FALSE(breaths[0].completed);
  EXPECT_GT(breaths[0].secondsBreathed, 0);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  savePicture("e2e-pause-page-check-in-early");

  // The page again (the reach still stands): one minute, breathed to its end.
  xdotool("key F5");
  std::this_thread::sleep_for(std::chrono::seconds(2));
  xdotool("key 1");
  xdotool("key Return");
  const auto begun = Clock::now();
  bool completed = false;
  within(120, [&] {
    auto now = breathsOf(run.events([](const auto&) { return true; }));
    completed = now.size() == 2 && now[1].completed;
    return completed;
  });
  std::printf("[ e2e ] the one-minute breath on the page ended after %.1f s\n", secondsSince(begun));
  ASSERT_TRUE(completed) << run.vossa->standardError();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  savePicture("e2e-pause-page-check-in");

  // The check-in's "5 min": past the three moods and staying off.
  for (int i = 0; i < 5; ++i) xdotool("key Tab");
  xdotool("key Return");
  EXPECT_TRUE(within(30, [&] { return run.page().url.find("example.com") != std::string::npos; }))
      << "the tab shows " << run.page().url;
  events = run.events([](const auto& e) {
    return std::any_of(e.begin(), e.end(), [](const auto& a) { return a.template as<vossa::domain::ActivityEvent::Unlock>(); });
  });
  std::optional<vossa::domain::UnlockGrant> grant;
  for (const auto& e : events)
    if (const auto* u = e.as<vossa::domain::ActivityEvent::Unlock>()) grant = u->grant;
  ASSERT_TRUE(grant) << run.vossa->standardError();
  EXPECT_EQ(grant->window, vossa::domain::UnlockWindow::five);
  EXPECT_EQ(grant->end() - grant->start, 300.0);
  savePicture("e2e-pause-page-opened");

  // Every resource the page asked for was there.
  EXPECT_EQ(run.vossa->standardError().find("Tab page resource not found"), std::string::npos)
      << run.vossa->standardError();
}

// A firm Block: Escape on the picker stays off; the tab leaves the pause page and the stay-off is
// logged.
TEST(EndToEnd, ThePausePageInChromiumStaysOffUnderAFirmBlock) {
  PausePageRun run;
  ASSERT_NO_FATAL_FAILURE(run.start(false));
  xdotool("key Escape");
  const auto events = run.events([](const auto& e) {
    return std::any_of(e.begin(), e.end(), [](const auto& a) { return a.template as<vossa::domain::ActivityEvent::StayedOff>(); });
  });
  std::optional<vossa::domain::StayedOffSource> source;
  for (const auto& e : events)
    if (const auto* s = e.as<vossa::domain::ActivityEvent::StayedOff>()) source = s->source;
  EXPECT_EQ(source, vossa::domain::StayedOffSource::picker) << run.vossa->standardError();
  EXPECT_TRUE(within(30, [&] { return !std::regex_match(run.page().url, run.pause); }))
      << "the tab still shows " << run.page().url;
  EXPECT_TRUE(breathsOf(events).empty());
}

}  // namespace VOSSA_FILE
}  // namespace
