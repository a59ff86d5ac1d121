// runningApplications() on a private Xvfb with openbox: 100 managed windows of 20 processes.

#include <support/PrivateDisplay.h>
#include <support/WindowOwners.h>

#include <Foundation/PollExecutor.h>
#include <Platform/X11Workspace.h>

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {
namespace VOSSA_FILE {

using vossa::testsupport::startWindowOwner;

// Setup and the wait for the windows come before the timed loop, so their cost stays out of the
// measurement.
void BM_RunningApplications(benchmark::State& state) {
  auto display = vossa::testsupport::startPrivateDisplay();
  if (!display) {
    state.SkipWithError(display.error().c_str());
    return;
  }
  std::vector<pid_t> owners;
  // 20 owners with 5 windows each give the 100 that the wait below counts up to.
  for (int i = 0; i < 20; ++i) owners.push_back(startWindowOwner(5));
  vossa::PollExecutor loop;
  auto x = vossa::platform::X11Connection::open(loop);
  if (!x) {
    state.SkipWithError(x.error().c_str());
    return;
  }
  vossa::platform::X11Workspace workspace(**x, loop, vossa::platform::ApplicationDirectory({}, "C"));
  // Wait until the window manager manages all of them.
  std::size_t windows = 0;
  // Up to 600 tries with 50 ms between them allow about 30 seconds. The count starts again at 0
  // each time because a snapshot is counted in full.
  for (int tries = 0; tries < 600 && windows < 100; ++tries) {
    windows = 0;
    for (auto& s : workspace.snapshot()) windows += s.windows.size();
    if (windows < 100) ::usleep(50000);
  }
  // There is no return here: after SkipWithError the timed loop makes no iterations, and control
  // still reaches stopWindowOwners.
  if (windows < 100) state.SkipWithError("the window manager did not manage 100 windows");
  for (auto _ : state) benchmark::DoNotOptimize(workspace.runningApplications());
  state.counters["apps"] = static_cast<double>(workspace.runningApplications().size());
  vossa::testsupport::stopWindowOwners(owners);
}
BENCHMARK(BM_RunningApplications)->Unit(benchmark::kMillisecond);

}  // namespace VOSSA_FILE
}  // namespace
