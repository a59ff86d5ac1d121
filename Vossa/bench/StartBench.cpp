// How soon the application is there for a person: from the exec of the program to its status
// item docked in trayer's tray, and to the first veil over an open window of a blocked
// application. Each round starts the program anew on the same private X server (openbox, trayer)
// and bus and stops it once both came; the folders keep what the first round wrote, as a user's
// do from one start to the next.
//
// VOSSA_START_ROUNDS sets the number of rounds (20 unless given). The medians are the counters.

#include "DesktopScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>

namespace {
namespace VOSSA_FILE {

using namespace vossa::bench;
using Clock = std::chrono::steady_clock;

int rounds() {
  const char* given = std::getenv("VOSSA_START_ROUNDS");
  return given ? std::max(1, std::atoi(given)) : 20;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void startToTrayAndVeil(benchmark::State& state) {
  Desktop desktop;
  if (!desktop.failure.empty()) {
    state.SkipWithError(desktop.failure.c_str());
    return;
  }
  apptest::XTree x;
  Spawned trayer({"trayer", "--edge", "top"});
  if (!waitFor([&] { return trayIsOwned(x); }, std::chrono::seconds(30))) {
    state.SkipWithError("trayer never took the tray");
    return;
  }
  std::filesystem::create_directories(desktop.home / "data/applications");
  std::ofstream(desktop.home / "data/applications/slack.desktop")
      << "[Desktop Entry]\nType=Application\nName=Slack\nExec=vossa-testapp --id slack\n";
  if (Spawned({VOSSA_FIXTURE_PROGRAM, "--first-run-done", "--app", "com.tinyspeck.slackmacgap"}).wait() != 0) {
    state.SkipWithError("vossa-fixture failed");
    return;
  }
  Spawned slack({VOSSA_TESTAPP, "--id", "slack", "--window", "640x480:Work"});
  std::optional<xcb_window_t> work;
  if (!waitFor([&] { return (work = windowOf(x, slack.pid)).has_value(); }, std::chrono::seconds(30))) {
    state.SkipWithError("Slack's window never came");
    return;
  }

  std::vector<double> toTray, toVeil;
  for (auto _ : state) {
    for (int round = 0; round < rounds(); ++round) {
      const auto started = Clock::now();
      Spawned app({VOSSA_APP_PROGRAM});
      std::optional<double> docked, veiled;
      const bool came = waitFor(
          [&] {
            const double since = std::chrono::duration<double>(Clock::now() - started).count();
            if (!docked && x.embeds(trayer.pid, app.pid)) docked = since;
            if (!veiled && x.veilOver(*work, app.pid)) veiled = since;
            return docked && veiled;
          },
          std::chrono::seconds(60), std::chrono::milliseconds(5));
      if (!came) {
        state.SkipWithError(!docked ? "the status item never docked in the tray" : "no veil came over Slack's window");
        return;
      }
      toTray.push_back(*docked);
      toVeil.push_back(*veiled);
      app.stop(SIGTERM);
      // The next start finds the instance socket gone, as after a quit.
      waitFor([&] { return !std::filesystem::exists(desktop.instanceSocket()); }, std::chrono::seconds(10));
    }
  }
  state.counters["to_tray_s"] = median(toTray);
  state.counters["to_veil_s"] = median(toVeil);
  state.counters["to_tray_min_s"] = *std::min_element(toTray.begin(), toTray.end());
  state.counters["to_tray_max_s"] = *std::max_element(toTray.begin(), toTray.end());
}

}  // namespace VOSSA_FILE
}  // namespace

BENCHMARK(VOSSA_FILE::startToTrayAndVeil)->Name("ExecToTrayIconAndFirstVeil")->Iterations(1)->Unit(benchmark::kSecond);
