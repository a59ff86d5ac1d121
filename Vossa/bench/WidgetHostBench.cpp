// The widget host as a user runs it, on a private X server with openbox and a private bus, with
// three widgets and the controls placed (a medium and a large status widget, the breathe widget
// and the controls window): how soon the first widget is painted after the program's exec (the
// median of several starts), then, once it settled, the processor time it takes per 60 s and its
// resident memory.
//
// VOSSA_IDLE_SECONDS sets the measured idle stretch (60 s unless given); VOSSA_START_ROUNDS the
// number of starts (5 unless given).

#include "DesktopScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {
namespace VOSSA_FILE {

using namespace vossa::bench;
using Clock = std::chrono::steady_clock;

double idleSeconds() {
  const char* given = std::getenv("VOSSA_IDLE_SECONDS");
  return given ? std::atof(given) : 60.0;
}

int rounds() {
  const char* given = std::getenv("VOSSA_START_ROUNDS");
  return given ? std::max(1, std::atoi(given)) : 5;
}

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void placeThreeWidgetsAndTheControls(const Desktop& desktop) {
  std::filesystem::create_directories(desktop.home / "config/app.vossa.Vossa");
  std::ofstream(desktop.home / "config/app.vossa.Vossa/widget-host.json")
      << R"({"placements": [{"kind": "status", "size": "medium"}, {"kind": "status", "size": "large"},)"
      << R"( {"kind": "breathe", "size": "small"}, {"kind": "controls", "size": "medium"}]})";
}

void widgetHost(benchmark::State& state) {
  Desktop desktop;
  if (!desktop.failure.empty()) {
    state.SkipWithError(desktop.failure.c_str());
    return;
  }
  placeThreeWidgetsAndTheControls(desktop);
  const std::string log = desktop.home / "host.log";
  for (auto _ : state) {
    // Starts, each until the first widget is painted.
    std::vector<double> starts;
    for (int round = 0; round < rounds(); ++round) {
      std::filesystem::remove(log);
      const auto spawned = Clock::now();
      Spawned host({VOSSA_WIDGETS_PROGRAM}, log);
      if (!waitFor([&] { return readText(log).find("first widget painted") != std::string::npos; },
                   std::chrono::seconds(60), std::chrono::milliseconds(2))) {
        state.SkipWithError(("no widget was painted: " + readText(log)).c_str());
        return;
      }
      starts.push_back(std::chrono::duration<double>(Clock::now() - spawned).count());
      host.stop(SIGTERM);
    }
    std::sort(starts.begin(), starts.end());

    Spawned host({VOSSA_WIDGETS_PROGRAM}, log);
    waitFor([&] { return readText(log).find("first widget painted") != std::string::npos; }, std::chrono::seconds(60));
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double before = cpuSeconds(host.pid);
    const auto started = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds()));
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    const double cpu = cpuSeconds(host.pid) - before;
    const Resident memory = resident(host.pid);
    if (const std::string how = host.ended(); !how.empty()) {
      state.SkipWithError(("the host ended while it was measured (" + how + ")").c_str());
      return;
    }
    host.stop(SIGTERM);
    state.SetIterationTime(elapsed);
    state.counters["first_paint_ms"] = starts[starts.size() / 2] * 1000;
    state.counters["cpu_s_per_60s"] = cpu * 60.0 / elapsed;
    state.counters["rss_MB"] = memory.total() / 1024.0;
    state.counters["pss_MB"] = memory.proportional / 1024.0;
    state.counters["fonts_MB"] = memory.fonts / 1024.0;
    state.counters["heap_MB"] = memory.heap / 1024.0;
  }
}

}  // namespace VOSSA_FILE
}  // namespace

BENCHMARK(VOSSA_FILE::widgetHost)->Name("WidgetHostThreeWidgetsAndControls")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
