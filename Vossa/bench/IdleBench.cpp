// The idle application: the program started as a user starts it, on a private X server with a
// window manager and a private bus, with the live environment on temporary XDG folders. Once its
// start-up has settled it is left alone and measured: the processor time it takes per 60 s and its
// resident memory, split by what the pages hold: font files, ICU's code and data, anonymous memory
// (the heap, stacks and the libraries' written data) and the other files' pages.
//
// Measured three times: alone; with vossa-fixture's firm Block over Slack while two windows of
// vossa-testapp as Slack stand veiled; and that scene with trayer's tray holding the status item
// and the keep-alive agent running, as a user runs it. Nobody touches the X server's keyboard or
// mouse. The whole scene is measured twice more: first while someone is at the computer (the X
// server's idle time set back every 5 s, as input would, with no event for any window), then, after
// a quiet 80 s, once nobody has touched it for over a minute (the idle orbs rest then).
//
// VOSSA_IDLE_SECONDS sets the measured stretch (300 s unless given).

#include "DesktopScene.h"

#include <benchmark/benchmark.h>

namespace {
namespace VOSSA_FILE {

using namespace vossa::bench;

double idleSeconds() {
  const char* given = std::getenv("VOSSA_IDLE_SECONDS");
  return given ? std::atof(given) : 300.0;
}

// What someone at the computer does to the X server's idle time: sets it back to 0, as a key
// press would, without an event for any window.
void touchTheComputer() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) == 0) {
    xcb_force_screen_saver(c, XCB_SCREEN_SAVER_RESET);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // handled before we go
  }
  xcb_disconnect(c);
}

// What runs beside the application while it idles.
enum class Scene {
  // Nothing: no Block, no other application.
  alone,
  // vossa-fixture's firm Block over Slack, and two windows of vossa-testapp as Slack, both veiled.
  blockingTwoWindows,
  // The same with everything a user runs: trayer's tray holding the status item (its orb breathes
  // while the Block runs) and the keep-alive agent watching the application. The processor time
  // and memory are the application's and the agent's together (the tray is the desktop's).
  wholeScene,
};

// The Block over Slack and Slack's two windows, started before the application.
std::unique_ptr<Spawned> slackUnderAFirmBlock(const Desktop& desktop, benchmark::State& state) {
  std::filesystem::create_directories(desktop.home / "data/applications");
  std::ofstream(desktop.home / "data/applications/slack.desktop")
      << "[Desktop Entry]\nType=Application\nName=Slack\nExec=vossa-testapp --id slack\n";
  if (Spawned({VOSSA_FIXTURE_PROGRAM, "--first-run-done", "--app", "com.tinyspeck.slackmacgap"}).wait() != 0) {
    state.SkipWithError("vossa-fixture failed");
    return nullptr;
  }
  return std::make_unique<Spawned>(
      std::vector<std::string>{VOSSA_TESTAPP, "--id", "slack", "--window", "640x480:Work", "--window", "500x400:Other"});
}

void idleApplication(benchmark::State& state, Scene scene) {
  Desktop desktop;
  if (!desktop.failure.empty()) {
    state.SkipWithError(desktop.failure.c_str());
    return;
  }
  std::unique_ptr<Spawned> tray, slack;
  if (scene == Scene::wholeScene) {
    apptest::XTree x;
    tray = std::make_unique<Spawned>(std::vector<std::string>{"trayer", "--edge", "top"});
    if (!waitFor([&] { return trayIsOwned(x); }, std::chrono::seconds(30))) {
      state.SkipWithError("trayer never took the tray");
      return;
    }
  }
  if (scene != Scene::alone && !(slack = slackUnderAFirmBlock(desktop, state))) return;

  for (auto _ : state) {
    Spawned app({VOSSA_APP_PROGRAM});
    if (app.pid <= 0) {
      state.SkipWithError("the application did not start");
      return;
    }
    // The start-up has run once the primary serves later launches; then it settles.
    waitFor([&] { return std::filesystem::exists(desktop.instanceSocket()); }, std::chrono::seconds(60));
    std::unique_ptr<Spawned> agent;
    if (scene == Scene::wholeScene) agent = std::make_unique<Spawned>(std::vector<std::string>{VOSSA_KEEPALIVE_PROGRAM});
    std::this_thread::sleep_for(std::chrono::seconds(15));
    if (scene == Scene::wholeScene && !apptest::XTree().embeds(tray->pid, app.pid)) {
      state.SkipWithError("the status item is not in the tray");
      return;
    }

    std::vector<pid_t> measured{app.pid};
    if (agent) measured.push_back(agent->pid);
    auto cpuOfAll = [&] {
      double sum = 0;
      for (pid_t pid : measured) sum += cpuSeconds(pid);
      return sum;
    };
    const double seconds = idleSeconds();
    if (scene == Scene::wholeScene) {
      // Someone at the computer, touching it every 5 s; then nobody for a minute and more, when
      // the idle orbs have finished their breath and rest.
      const double before = cpuOfAll();
      const auto started = std::chrono::steady_clock::now();
      const auto until = started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                       std::chrono::duration<double>(seconds));
      while (std::chrono::steady_clock::now() < until) {
        touchTheComputer();
        std::this_thread::sleep_until(std::min(until, std::chrono::steady_clock::now() + std::chrono::seconds(5)));
      }
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      state.counters["cpu_present_s_per_60s"] = (cpuOfAll() - before) * 60.0 / elapsed;
      std::this_thread::sleep_for(std::chrono::seconds(80));
    }
    const double before = cpuOfAll();
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double cpu = cpuOfAll() - before;
    Resident memory;
    for (pid_t pid : measured) {
      const Resident one = resident(pid);
      memory.fonts += one.fonts;
      memory.icu += one.icu;
      memory.heap += one.heap;
      memory.other += one.other;
      memory.proportional += one.proportional;
    }
    const double agentMB = agent ? resident(agent->pid).total() / 1024.0 : 0;
    for (Spawned* process : {&app, agent.get()}) {
      if (!process) continue;
      if (const std::string how = process->ended(); !how.empty()) {
        state.SkipWithError(("a measured process ended while it was measured (" + how + ")").c_str());
        return;
      }
    }
    // The agent first, or it would start the application again.
    if (agent) agent->stop(SIGTERM);
    app.stop(SIGTERM);

    state.SetIterationTime(elapsed);
    state.counters["cpu_s_per_60s"] = cpu * 60.0 / elapsed;
    state.counters["rss_MB"] = memory.total() / 1024.0;
    state.counters["pss_MB"] = memory.proportional / 1024.0;
    state.counters["fonts_MB"] = memory.fonts / 1024.0;
    state.counters["icu_MB"] = memory.icu / 1024.0;
    state.counters["heap_MB"] = memory.heap / 1024.0;
    state.counters["other_MB"] = memory.other / 1024.0;
    if (agent) state.counters["agent_rss_MB"] = agentMB;
  }
}

void idleAlone(benchmark::State& state) { idleApplication(state, Scene::alone); }
void idleBlocking(benchmark::State& state) { idleApplication(state, Scene::blockingTwoWindows); }
void idleWholeScene(benchmark::State& state) { idleApplication(state, Scene::wholeScene); }

}  // namespace VOSSA_FILE
}  // namespace

BENCHMARK(VOSSA_FILE::idleAlone)->Name("IdleApplication")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(VOSSA_FILE::idleBlocking)
    ->Name("IdleApplicationBlockingTwoVeiledWindows")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(VOSSA_FILE::idleWholeScene)
    ->Name("IdleWholeSceneTrayAndAgent")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
